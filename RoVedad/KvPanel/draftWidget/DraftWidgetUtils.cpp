#include "DraftWidgetUtils.h"

#include "CKvWidgetContainer.h"
#include "SuerMessageBox.h"
#include "UserProfile.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent>

namespace kivo {
namespace startpage {

QSize CoverShownSize(const QSize& pictureSize)
{
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return QSize();
    const float ratio = static_cast<float>(static_cast<double>(pictureSize.width()) / pictureSize.height());
    if (ratio < 1.5f)
        return QSize(static_cast<int>(ratio * kPreviewHeight), kPreviewHeight);
    return QSize(kPreviewWidth, static_cast<int>(kPreviewWidth / ratio));
}

QImage ReadCover(const QString& path, qreal devicePixelRatio)
{
    QImageReader reader(path);
    const QSize shown = CoverShownSize(reader.size());
    if (shown.isEmpty())
        return QImage();
    // Decoded at the size FitCover scales to, so that it has nothing left to do.
    const QSize box(qMax(1, static_cast<int>(shown.width() * devicePixelRatio)),
                    qMax(1, static_cast<int>(shown.height() * devicePixelRatio)));
    const QSize target = reader.size().scaled(box, Qt::KeepAspectRatio);
    if (target.width() < reader.size().width() && !target.isEmpty())
        reader.setScaledSize(target);
    return reader.read();
}

void ReadCoverLater(QObject* owner, const QString& path, qreal devicePixelRatio,
                    std::function<void(const QImage&)> apply)
{
    auto* watcher = new QFutureWatcher<QImage>(owner);
    QObject::connect(watcher, &QFutureWatcher<QImage>::finished, owner, [watcher, apply = std::move(apply)] {
        apply(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([path, devicePixelRatio] { return ReadCover(path, devicePixelRatio); }));
}

bool CheckPublishLogin(const PublishLoginTexts& texts, const std::function<void()>& relogin)
{
    const auto profile = UserProfile::GetProfile();
    auto ask = [](const QString (&text)[2]) {
        SuerMessageBox box(text[0], text[1], SuerMessageBox::BoxTypeConfirmNotice,
                           CKvWidgetContainer::GetInstance()->startWindow);
        return box.exec();
    };
    auto askThenRelogin = [&](const QString (&text)[2]) {
        if (ask(text) == 1) {
            profile->Logout();
            relogin();
        }
    };
    if (profile->GetLoginState() != QLatin1String("success")) {
        askThenRelogin(texts.notLoggedIn);
        return false;
    }
    switch (profile->CheckNetAndCookieValidation()) {
    case 1:
        ask(texts.network);
        return false;
    case 2:
        askThenRelogin(texts.expired);
        return false;
    case 3:
        ask(texts.service);
        return false;
    default:
        return true;
    }
}

QPixmap FitCover(const QImage& picture, qreal devicePixelRatio, QSize* shown)
{
    const QSize logical = CoverShownSize(picture.size());
    if (shown)
        *shown = logical;
    if (logical.isEmpty())
        return QPixmap();
    const QSize pixels(static_cast<int>(logical.width() * devicePixelRatio),
                       static_cast<int>(logical.height() * devicePixelRatio));
    QPixmap pixmap = QPixmap::fromImage(picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QString DurationText(qint64 microseconds)
{
    const qint64 minutes = microseconds / 60000000;
    const qint64 seconds = (microseconds / 1000000) % 60;
    return QString::asprintf("%02lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds));
}

}  // namespace startpage
}  // namespace kivo
