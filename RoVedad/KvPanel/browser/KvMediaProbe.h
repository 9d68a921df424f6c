// The media bin's probe: decides whether a file is a video, an audio file or
// a picture the editor accepts, fills its material record and reports every
// outcome to analytics and the log.
//
// Widget-free and callable from any thread: the media information comes from
// the media singleton (locked cache), a picture's cover is a QImage, and the
// GUI thread turns it into the record's pixmap (CKvPageAsset::GetItemInfo).
// The old-project converter of the drafts calls KvProbeMediaFile directly and
// reads only the kind.
#pragma once

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KvRecords.h"
#include "QmMediaUtil.h"

// Accepted extensions, lower case. Their order is the order of the import
// dialog's filter and of the file-type ranks of the sorting. "gif" is video.
extern const QStringList VIDEO_FORMAT;
extern const QStringList AUDIO_FORMAT;
extern const QStringList IMAGE_FORMAT;

namespace BCodec {
using CodecSet = std::set<qma::QmCodec>;
extern const CodecSet MP4_VIDEO_CODEC, MP4_AUDIO_CODEC, MPG_VIDEO_CODEC, MPG_AUDIO_CODEC, M4V_VIDEO_CODEC,
    M4V_AUDIO_CODEC, GIF_VIDEO_CODEC, AAC_AUDIO_CODEC, MP3_AUDIO_CODEC, WMA_AUDIO_CODEC, WAV_AUDIO_CODEC,
    OGG_AUDIO_CODEC, FLAC_AUDIO_CODEC, IMAGE_CODEC, FLV_VIDEO_CODEC, FLV_AUDIO_CODEC, M4A_AUDIO_CODEC;
// The accepted codecs per lower-case extension; rm, rmvb and amr have none.
extern const std::map<QString, const CodecSet*> VIDEO_CODEC_MAP;
extern const std::map<QString, const CodecSet*> AUDIO_CODEC_MAP;
}  // namespace BCodec

// What the probe found. info.itemType is 4 video, 5 audio, 6 picture
// (accepted), or 1 (missing, not a regular file, unlisted extension,
// unreadable or unaccepted codec), 2 (longer than 8 hours), 3 (shorter than
// 1 second). cover is the picture scaled to height 75 for pictures, null
// otherwise; info.coverPixmap stays null (pixmaps belong to the GUI thread).
struct KvProbeResult {
    AssetItemInfo info;
    QImage cover;
};

// Probes the file at path. recorded: written by the recorder (origin kinds 3
// and 4); from: "user_action" (also records the start event), "record", or
// empty. Only an existing regular file is opened.
KvProbeResult KvProbeMediaFile(const QString& path, bool recorded, const QString& from);

// Lowers the calling thread's scheduling priority (nice 10) once: the bin's
// probe and cover threads call it, so that under a busy machine the GUI
// thread is not left waiting for a core behind them. A thread's priority
// cannot be raised back without privilege: call it only on threads that do
// background work for good.
void KvLowerThreadPriority();

// True for an existing regular file (symbolic links followed); false for a
// folder, FIFO, device or socket, which are never opened.
bool KvIsRegularFile(const QString& path);

// Two records describe the same material: videos within 999 ms and of equal
// size, pictures of equal size, audio files of exactly equal duration.
bool KvIsSameMaterial(const AssetItemInfo& a, const AssetItemInfo& b);

// "hh:mm:ss" of a duration in milliseconds from 0.
QString KvDurationText(qint64 ms);

// "name" of a file name: cut before its last dot, empty without a dot.
QString KvNameOfFileName(const QString& fileName);

// Rank of the path's suffix for the file-type sort: index in VIDEO_FORMAT,
// then IMAGE_FORMAT (+11), then AUDIO_FORMAT (+14); 0 for any other suffix.
int KvFileTypeRank(const QString& path);

namespace KvMediaProbeEvents {
using Pairs = std::vector<std::pair<std::string, std::string>>;
// Appends the summary pairs of a media information record.
void ParseMediaInfo(const qma::QmMediaInfo& info, Pairs& pairs);
// The refusal event and log line.
void SensorForFailedImport(const qma::QmMediaInfo& info, const QString& ext, const QString& path,
                           const std::string& reason, const QString& from);
// The acceptance event.
void SensorForSuccessedImport(const qma::QmMediaInfo& info, const QString& ext, const QString& from);
}  // namespace KvMediaProbeEvents
