#include "KvMediaProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTime>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "BMediaSingleton.h"
#include "KivoLog.h"
#include "SensorsDataManager.h"

const QStringList VIDEO_FORMAT = {"mp4", "mov", "avi", "rmvb", "f4v", "mkv", "m4v", "flv", "mpg", "gif", "rm"};
const QStringList AUDIO_FORMAT = {"mp3", "wav", "m4a", "wma", "ogg", "aac", "amr", "flac"};
const QStringList IMAGE_FORMAT = {"jpg", "jpeg", "png"};

namespace BCodec {
using namespace qma;
const CodecSet MP4_VIDEO_CODEC = {CodecH261, CodecH263,  CodecH264,  CodecH265, CodecVP8,
                                  CodecVP9,  CodecMPEG1, CodecMPEG2, CodecMPEG4};
const CodecSet MP4_AUDIO_CODEC = {CodecPCM, CodecAAC, CodecAC3,  CodecMP1, CodecMP2,
                                  CodecMP3, CodecDTS, CodecFLAC, CodecOPUS};
const CodecSet MPG_VIDEO_CODEC = {CodecH264, CodecH265, CodecMPEG1, CodecMPEG2, CodecMPEG4};
const CodecSet MPG_AUDIO_CODEC = {CodecPCM, CodecAAC, CodecMP1, CodecMP2, CodecMP3};
const CodecSet M4V_VIDEO_CODEC = {CodecH264, CodecMPEG4};
const CodecSet M4V_AUDIO_CODEC = {CodecAAC};
const CodecSet GIF_VIDEO_CODEC = {CodecGIF};
const CodecSet AAC_AUDIO_CODEC = {CodecAAC};
const CodecSet MP3_AUDIO_CODEC = {CodecMP3};
const CodecSet WMA_AUDIO_CODEC = {CodecWMA};
const CodecSet WAV_AUDIO_CODEC = {CodecPCM};
const CodecSet OGG_AUDIO_CODEC = {CodecPCM, CodecFLAC, CodecOPUS, CodecVorbis, CodecSpeex};
const CodecSet FLAC_AUDIO_CODEC = {CodecFLAC};
const CodecSet IMAGE_CODEC = {CodecMJPEG, CodecPNG};
const CodecSet FLV_VIDEO_CODEC = {CodecH261, CodecH263, CodecH264};
const CodecSet FLV_AUDIO_CODEC = {CodecPCM, CodecAAC, CodecMP3};
const CodecSet M4A_AUDIO_CODEC = {CodecAAC};

const std::map<QString, const CodecSet*> VIDEO_CODEC_MAP = {
    {"mp4", &MP4_VIDEO_CODEC}, {"mov", &MP4_VIDEO_CODEC}, {"avi", &MP4_VIDEO_CODEC}, {"mkv", &MP4_VIDEO_CODEC},
    {"flv", &MP4_VIDEO_CODEC}, {"f4v", &MP4_VIDEO_CODEC}, {"mpg", &MPG_VIDEO_CODEC}, {"m4v", &M4V_VIDEO_CODEC},
    {"gif", &GIF_VIDEO_CODEC}, {"jpg", &IMAGE_CODEC},     {"jpeg", &IMAGE_CODEC},    {"png", &IMAGE_CODEC},
};
const std::map<QString, const CodecSet*> AUDIO_CODEC_MAP = {
    {"mp4", &MP4_AUDIO_CODEC}, {"mov", &MP4_AUDIO_CODEC}, {"avi", &MP4_AUDIO_CODEC},   {"mkv", &MP4_AUDIO_CODEC},
    {"flv", &MP4_AUDIO_CODEC}, {"f4v", &MP4_AUDIO_CODEC}, {"mpg", &MPG_AUDIO_CODEC},   {"m4v", &M4V_AUDIO_CODEC},
    {"aac", &AAC_AUDIO_CODEC}, {"m4a", &AAC_AUDIO_CODEC}, {"mp3", &MP3_AUDIO_CODEC},   {"wma", &WMA_AUDIO_CODEC},
    {"wav", &WAV_AUDIO_CODEC}, {"ogg", &OGG_AUDIO_CODEC}, {"flac", &FLAC_AUDIO_CODEC},
};
}  // namespace BCodec

namespace {

constexpr qint64 kMaxDurationMs = 28800000;  // 8 hours pass
constexpr qint64 kMinDurationMs = 1000;
constexpr qint64 kPictureDurationMs = 5000;
constexpr int kPictureCoverHeight = 75;

std::string CodecName(qma::QmCodec codec) { return qma::QmMediaUtil::GetCodecName(codec); }

const BCodec::CodecSet* Lookup(const std::map<QString, const BCodec::CodecSet*>& map, const QString& ext)
{
    const auto it = map.find(ext);
    return it == map.end() ? nullptr : it->second;
}

// Decodes the picture straight at the cover's size (JPEG scales while it
// decodes), then smooths it to height 75.
QImage PictureCover(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    if (full.isValid() && full.height() > kPictureCoverHeight * 2) {
        const int h = kPictureCoverHeight * 2;
        reader.setScaledSize(QSize(qMax(1, int(qint64(full.width()) * h / full.height())), h));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return image;
    return image.scaledToHeight(kPictureCoverHeight, Qt::SmoothTransformation);
}

bool CodecsAccepted(const qma::QmMediaInfo& media, const QString& ext, bool video)
{
    const bool anyStream = media.nVideoStreams + media.nAudioStreams > 0;
    bool ok = anyStream;
    if (video) {
        const BCodec::CodecSet* set = Lookup(BCodec::VIDEO_CODEC_MAP, ext);
        ok = set && media.nVideoStreams == 1 && anyStream && set->count(media.eVideoCodec) > 0;
    }
    if (media.nAudioStreams > 0) {
        const BCodec::CodecSet* set = Lookup(BCodec::AUDIO_CODEC_MAP, ext);
        ok = ok && set;
        for (int i = 0; ok && i < media.nAudioStreams && i < 8; ++i)
            ok = set->count(media.audios[i].eCodec) > 0;
    }
    return ok;
}

}  // namespace

void KvLowerThreadPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux the nice value is the thread's own: PRIO_PROCESS with a
    // thread id changes that thread only.
    const id_t tid = id_t(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, tid);
    if (now < 10 && setpriority(PRIO_PROCESS, tid, 10) != 0)
        KLOG_DEBUG("cannot lower the priority of a media bin thread");
}

bool KvIsRegularFile(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool KvIsSameMaterial(const AssetItemInfo& a, const AssetItemInfo& b)
{
    if (a.itemType != b.itemType)
        return false;
    switch (a.itemType) {
    case assetItemTypeLocalVideo:
        return qAbs(a.duration - b.duration) <= 999 && a.height == b.height && a.width == b.width;
    case assetItemTypeLocalImage: return a.height == b.height && a.width == b.width;
    case assetItemTypeLocalAudio: return a.duration == b.duration;
    default: return false;
    }
}

QString KvDurationText(qint64 ms)
{
    return QTime(0, 0).addMSecs(static_cast<int>(qBound<qint64>(0, ms, 86399999))).toString(QStringLiteral("hh:mm:ss"));
}

QString KvNameOfFileName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.left(dot);
}

int KvFileTypeRank(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    int i = VIDEO_FORMAT.indexOf(ext);
    if (i >= 0)
        return i;
    i = IMAGE_FORMAT.indexOf(ext);
    if (i >= 0)
        return i + VIDEO_FORMAT.size();
    i = AUDIO_FORMAT.indexOf(ext);
    if (i >= 0)
        return i + VIDEO_FORMAT.size() + IMAGE_FORMAT.size();
    return 0;
}

namespace KvMediaProbeEvents {

void ParseMediaInfo(const qma::QmMediaInfo& info, Pairs& pairs)
{
    pairs.emplace_back("video_tracks", std::to_string(info.nVideoStreams));
    pairs.emplace_back("video_codec_1", info.nVideoStreams == 1 ? CodecName(info.eVideoCodec) : std::string("null"));
    pairs.emplace_back("video_codec_2", "null");
    pairs.emplace_back("audio_tracks", std::to_string(info.nAudioStreams));
    for (int i = 0; i < 6; ++i)
        pairs.emplace_back("audio_codec_" + std::to_string(i + 1),
                           i < info.nAudioStreams ? CodecName(info.audios[i].eCodec) : std::string("null"));
    const QTime length = QTime::fromMSecsSinceStartOfDay(static_cast<int>(info.llDuration));
    pairs.emplace_back("length", length.isValid() && info.llDuration >= 0 && info.llDuration < 86400000
                                     ? length.toString(QStringLiteral("hh:mm:ss")).toStdString()
                                     : std::string());
    pairs.emplace_back("media_type", std::to_string(info.nType));
}

void SensorForFailedImport(const qma::QmMediaInfo& info, const QString& ext, const QString& path,
                           const std::string& reason, const QString& from)
{
    Pairs pairs;
    ParseMediaInfo(info, pairs);
    pairs.emplace_back("ext_name", ext.toStdString());
    pairs.emplace_back("errortype", reason);
    pairs.emplace_back("scene", "editor");
    pairs.emplace_back("from", from.toStdString());
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.local-material.fail.show", pairs, false);
    std::string text = "\n  ";
    for (const auto& p : pairs)
        text += p.first + ": " + p.second + ";\n  ";
    KLOG_INFO("Failed to Import file {},\n  error type: {}, \n  failed information: {}", path.toStdString(), reason,
              text);
}

void SensorForSuccessedImport(const qma::QmMediaInfo& info, const QString& ext, const QString& from)
{
    Pairs pairs;
    ParseMediaInfo(info, pairs);
    pairs.emplace_back("ext_name", ext.toStdString());
    pairs.emplace_back("scene", "editor");
    pairs.emplace_back("from", from.toStdString());
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.local-material.success.show", pairs, false);
}

}  // namespace KvMediaProbeEvents

KvProbeResult KvProbeMediaFile(const QString& path, bool recorded, const QString& from)
{
    using namespace KvMediaProbeEvents;
    if (from == QLatin1String("user_action"))
        SensorsDataManager::GetInstance()->AddEvent("kivo.pc.media.import.event", {{"step", "start"}}, true);

    KvProbeResult result;
    AssetItemInfo& info = result.info;
    qma::QmMediaInfo media;
    // Only regular files are opened: a FIFO would block the open, a device
    // or folder is no media file.
    if (!KvIsRegularFile(path)) {
        SensorForFailedImport(media, QStringLiteral("null"), path, "file does't exist", from);
        return result;
    }
    const QFileInfo fileInfo(path);
    info.srcPath = path;
    info.itemName = fileInfo.fileName();
    info.displayName = KvNameOfFileName(info.itemName);

    BMediaSingleton* cache = BMediaSingleton::instance();
    const bool found = cache && cache->GetMediaInfo(path, media);

    const QString ext = fileInfo.suffix().toLower();
    const bool picture = IMAGE_FORMAT.contains(ext);
    bool video = false;
    if (picture) {
        info.itemType = assetItemTypeLocalImage;
        result.cover = PictureCover(path);
    } else if (AUDIO_FORMAT.contains(ext) || (VIDEO_FORMAT.contains(ext) && media.nVideoStreams == 0)) {
        info.itemType = assetItemTypeLocalAudio;
        info.audioType = recorded ? audioSpecificTypeRecord : audioSpecificTypeLocal;
    } else if (VIDEO_FORMAT.contains(ext)) {
        video = true;
        info.itemType = assetItemTypeLocalVideo;
        info.videoType = recorded ? videoSpecificTypeRecord : videoSpecificTypeLocal;
    } else {
        SensorForFailedImport(media, ext, path, "Unsupporetd ext_name", from);
        return result;
    }
    if (picture)
        media.llDuration = kPictureDurationMs;

    // A file the media tool cannot open is unsupported, whatever its length.
    if (!found) {
        info.itemType = assetItemTypeDefault;
        SensorForFailedImport(media, ext, path, "Unsupported codec", from);
        return result;
    }
    info.duration = media.llDuration;
    if (info.duration > kMaxDurationMs) {
        info.itemType = assetItemTypeTooLong;
        SensorForFailedImport(media, ext, path, "duration longer than 8 hours", from);
        return result;
    }
    if (info.duration < kMinDurationMs && !picture) {
        info.itemType = assetItemTypeTooShort;
        SensorForFailedImport(media, ext, path, "duration shorter than 1 second", from);
        return result;
    }
    if (!CodecsAccepted(media, ext, video || picture)) {
        info.itemType = assetItemTypeDefault;
        SensorForFailedImport(media, ext, path, "Unsupported codec", from);
        return result;
    }
    if (video || picture) {
        info.height = media.nHeight;
        info.width = media.nWidth;
    }
    if (video) {
        info.frameRateNum = media.nFrameRateNum;
        info.frameRateDen = media.nFrameRateDen;
    }
    info.durationText = KvDurationText(info.duration);
    SensorForSuccessedImport(media, ext, from);
    return result;
}
