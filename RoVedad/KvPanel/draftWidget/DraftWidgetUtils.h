// Helpers shared by the start page's widgets: style sheets from resources,
// cover pictures fitted into the tiles' 120 x 80 preview, duration texts.
#pragma once

#include <QFile>
#include <QObject>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

namespace kivo {
namespace startpage {

// The tiles' preview box, in logical pixels.
constexpr int kPreviewWidth = 120;
constexpr int kPreviewHeight = 80;

// The logical size at which a picture of this size is shown in the preview
// box, its aspect ratio kept: below a ratio of 1.5 the height fills the box,
// otherwise the width. Empty for an empty size.
QSize CoverShownSize(const QSize& pictureSize);

// Reads the picture at path decoded straight at the size it is shown at on a
// screen of this device pixel ratio (no full-size decode); null when it is
// missing or unreadable.
QImage ReadCover(const QString& path, qreal devicePixelRatio);

// Reads the cover at path as ReadCover does, on a worker thread, and hands
// it to apply on the GUI thread; nothing is applied once owner is gone. The
// tiles' first paint therefore never waits for their covers.
void ReadCoverLater(QObject* owner, const QString& path, qreal devicePixelRatio,
                    std::function<void(const QImage&)> apply);

// The texts of the login check before an upload or a publication: the box
// when nobody is logged in, when the login expired, on a network failure and
// when the account service cannot be reached (headline, detail).
struct PublishLoginTexts {
    QString notLoggedIn[2];
    QString expired[2];
    QString network[2];
    QString service[2];
};

// True when the user is logged in with a valid session. Otherwise a
// confirm box (parented to the launcher window) says why; when the user
// confirms the not-logged-in or expired box, the profile logs out and
// relogin runs.
bool CheckPublishLogin(const PublishLoginTexts& texts, const std::function<void()>& relogin);

// The picture scaled smoothly to its shown size times the device pixel
// ratio, as a pixmap of that ratio; *shown gets the logical size. A null or
// empty picture gives a null pixmap and an empty size.
QPixmap FitCover(const QImage& picture, qreal devicePixelRatio, QSize* shown);

// "mm:ss" of a duration in microseconds; the minutes are not limited to two
// digits.
QString DurationText(qint64 microseconds);

}  // namespace startpage
}  // namespace kivo

// Sets the style sheet resource's text (UTF-8, up to a first NUL) on the
// widget; a resource that does not open changes nothing.
template <typename W>
void SetStyleSheetFile(W* widget, const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    widget->setStyleSheet(QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul)));
}
