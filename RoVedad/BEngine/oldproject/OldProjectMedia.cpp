#include "OldProjectMedia.h"

#include "KivoLog.h"
#include "QmMediaUtil.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace oldproject {

namespace {

// The media bin's suffix lists (pictures, video, audio).
const QStringList kPictures{"gif", "jpg", "jpeg", "png"};
const QStringList kVideo{"mp4", "mov", "avi", "rmvb", "f4v", "mkv", "m4v", "flv", "mpg", "wmv", "webm", "ts", "mpeg4", "rm"};
const QStringList kAudio{"mp3", "wav", "m4a", "wma", "ogg", "aac", "amr"};

}  // namespace

bool IsMediaFile(qma::QmMediaUtil& media, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString suffix = info.suffix().toLower();
    if (kPictures.contains(suffix))
        return QImageReader(path).canRead();
    if (!kVideo.contains(suffix) && !kAudio.contains(suffix))
        return false;
    qma::QmMediaInfo probe;
    return media.GetMediaInfo(QFile::encodeName(path).toStdString(), &probe) == 0 && probe.nType != 0;
}

bool MakeStill(qma::QmMediaUtil& media, const StillJob& job, const std::atomic<bool>* cancel, int timeoutMs)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable ready;
        QImage image;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    const std::weak_ptr<Shared> weak = shared;
    media.Close();
    // The tool delivers RGBA rows on its own thread; the first frame counts.
    const bool opened = media.OpenFile(
        [weak](qmaVideoData* frame) {
            const std::shared_ptr<Shared> s = weak.lock();
            if (!s)
                return false;
            QImage picture(frame->pData[0], frame->nWidth, frame->nHeight, frame->nStride[0], QImage::Format_RGBX8888);
            std::lock_guard<std::mutex> lock(s->mutex);
            if (!s->done) {
                s->image = picture.convertToFormat(QImage::Format_RGB888);
                s->done = true;
                s->ready.notify_all();
            }
            return true;
        },
        QFile::encodeName(job.source).toStdString());
    if (!opened || !media.QueryFrameData(job.positionMs)) {
        media.Close();
        return false;
    }
    QImage image;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!shared->done && std::chrono::steady_clock::now() < deadline && !(cancel && cancel->load()))
            shared->ready.wait_for(lock, std::chrono::milliseconds(50));
        image = shared->image;
    }
    media.Close();
    if (image.isNull())
        return false;
    QSaveFile file(job.path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPG", 95))
        return false;
    return file.commit();
}

Services MediaServices(qma::QmMediaUtil& media, const std::atomic<bool>* cancel)
{
    Services services;
    services.cancel = cancel;
    services.isMediaFile = [&media](const QString& path) { return IsMediaFile(media, path); };
    services.makeStill = [&media, cancel](const StillJob& job) { return MakeStill(media, job, cancel); };
    return services;
}

}  // namespace oldproject
