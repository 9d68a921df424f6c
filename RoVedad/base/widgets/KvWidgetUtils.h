// Small helpers shared by the widgets and dialogs.
#pragma once

#include <QFile>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

// Reads the file (usually a Qt resource) and applies it as the widget's style
// sheet; nothing happens when it cannot be opened.
template <typename W>
void SetStyleSheetFile(W* widget, const QString& path)
{
    if (!widget)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    widget->setStyleSheet(QString::fromUtf8(bytes));
}

// Masks the widget with an antialiased rounded rectangle of its current size.
void SetRoundedRectangleWidget(QWidget* widget, int radius);
// A transparent pixmap of the same size with the picture clipped to rounded corners.
QPixmap TransferToRoundedRectangle(const QPixmap& picture, int radius);
// The largest size of content's proportions inside bounds.
QSize AdaptingSize(const QSize& bounds, const QSize& content);
// The smallest size of source's proportions that covers target.
QSize PaddingSize(const QSize& target, const QSize& source);
// True when candidate is a parent, grandparent ... of object.
bool IsParent(QObject* object, QObject* candidate);

// Media kinds by suffix: 1 video, 2 audio, 3 picture, 0 other.
QStringList GetMediaTypeSuffix(int kind);
int JudgeMediaType(const QString& path);
// As JudgeMediaType, with "gif" counted as video.
int JudgeMediaTypeGifIsVideo(const QString& path);

// The address of the text-to-video guide video.
QString GetTtvGuideUrl();

class QUrl;
namespace kivo {
// Opens an http or https address in the user's browser; other schemes are
// refused with a log line. Returns whether it was handed over.
bool OpenExternalUrl(const QUrl& url);
// Opens a local page (a file: address) in the user's browser, only when the
// file exists inside folder (links resolved); refused with a log line
// otherwise. Returns whether it was handed over.
bool OpenLocalPage(const QUrl& url, const QString& folder);
// Replaces the browser call (tests); an empty function restores it.
void SetExternalUrlOpener(std::function<bool(const QUrl&)> opener);
}  // namespace kivo
