#include "KvWidgetUtils.h"

#include "BasicVariables.h"

#include <QBitmap>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

void SetRoundedRectangleWidget(QWidget* widget, int radius)
{
    if (!widget)
        return;
    QBitmap mask(widget->size());
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(mask.rect(), radius, radius);
    p.end();
    widget->setMask(mask);
}

QPixmap TransferToRoundedRectangle(const QPixmap& picture, int radius)
{
    if (picture.isNull())
        return picture;
    QPixmap out(picture.size());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, picture.width(), picture.height()), radius, radius);
    p.setClipPath(clip);
    p.drawPixmap(0, 0, picture);
    return out;
}

QSize AdaptingSize(const QSize& bounds, const QSize& content)
{
    if (content.width() == 0 || content.height() == 0)
        return QSize(0, 0);
    const int w = static_cast<int>(static_cast<double>(bounds.height()) / content.height() * content.width());
    const int h = static_cast<int>(static_cast<double>(bounds.width()) / content.width() * content.height());
    return QSize(qMin(bounds.width(), w), qMin(bounds.height(), h));
}

QSize PaddingSize(const QSize& target, const QSize& source)
{
    if (source.width() == 0 || source.height() == 0)
        return target;
    const int w = static_cast<int>(static_cast<double>(target.height()) / source.height() * source.width());
    const int h = static_cast<int>(static_cast<double>(target.width()) / source.width() * source.height());
    return QSize(qMax(target.width(), w), qMax(target.height(), h));
}

bool IsParent(QObject* object, QObject* candidate)
{
    if (!object || object == candidate)
        return false;
    for (QObject* o = object; o; o = o->parent()) {
        if (o->parent() == candidate)
            return true;
    }
    return false;
}

QStringList GetMediaTypeSuffix(int kind)
{
    switch (kind) {
    case 1: return {"mp4", "mov", "avi", "rmvb", "f4v", "mkv", "m4v", "flv", "mpg", "wmv", "webm", "ts", "mpeg4", "rm"};
    case 2: return {"mp3", "wav", "m4a", "wma", "ogg", "aac", "amr"};
    case 3: return {"gif", "jpg", "jpeg", "png"};
    default: return {};
    }
}

int JudgeMediaType(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return 0;
    for (int kind = 1; kind <= 3; ++kind) {
        if (GetMediaTypeSuffix(kind).contains(suffix))
            return kind;
    }
    return 0;
}

int JudgeMediaTypeGifIsVideo(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("gif"))
        return 1;
    return JudgeMediaType(path);
}

QString GetTtvGuideUrl()
{
    BasicVariables::EnsureInitialized();
    return BasicVariables::ttvGuideUrl;
}

#include <KivoLog.h>

#include <QDesktopServices>
#include <QUrl>
#include <mutex>

namespace kivo {
namespace {
std::mutex g_openerMutex;
std::function<bool(const QUrl&)> g_opener;
}  // namespace

void SetExternalUrlOpener(std::function<bool(const QUrl&)> opener)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = std::move(opener);
}

namespace {
bool handOver(const QUrl& url)
{
    std::function<bool(const QUrl&)> opener;
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        opener = g_opener;
    }
    if (opener)
        return opener(url);
    return QDesktopServices::openUrl(url);
}
}  // namespace

bool OpenLocalPage(const QUrl& url, const QString& folder)
{
    const QString file = url.isLocalFile() ? QFileInfo(url.toLocalFile()).canonicalFilePath() : QString();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty() || !file.startsWith(root + QLatin1Char('/'))) {
        KLOG_WARN("refused to open local page {}", url.toString().toStdString());
        return false;
    }
    return handOver(QUrl::fromLocalFile(file));
}

bool OpenExternalUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        KLOG_WARN("refused to open a link with scheme {}", scheme.toStdString());
        return false;
    }
    return handOver(url);
}
}  // namespace kivo
