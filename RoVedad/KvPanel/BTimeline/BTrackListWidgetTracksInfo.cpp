// The track list's feature summary for the export analytics: counts of rows
// and clips, the material ids in use by kind, and flags for the features the
// draft uses.
#include <QJsonObject>
#include <QStringList>

#include "BClip.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "clipwidget/BClipWidget.h"
#include "clipwidget/BMediaSingleton.h"

namespace {

// Asset origins ("audioType", "videoType") and material kinds
// ("assetItemType") the summary tells apart.
enum AudioOrigin { kLocalAudio = 1, kLibraryMusic = 2, kLibrarySound = 3, kVoiceOver = 4, kSpeech = 6, kClonedVoice = 7 };
constexpr int kRecordedVideo = 3;
constexpr int kLibraryVideoItem = 9;
constexpr int kFlowerTextItem = 13;
constexpr int kSubtitleItems[] = {14, 15};

}  // namespace

QJsonObject BTrackListWidget::TracksInfo()
{
    int videoTracks = 0;
    int audioTracks = 0;
    int pictures = 0;
    int videos = 0;
    QStringList stickers, filters, effects, transitions, libraryVideos, bgms, sounds, tts, subtitles, flowers, fonts;
    bool keyFrame = false;
    bool split = false;
    bool subtitleSeen = false;
    bool recordedSeen = false;
    double shotDuration = 0;
    QJsonObject info;
    const auto flag = [&info](const char* key) { info.insert(QLatin1String(key), true); };

    for (int row = 1; row < count() - 1; ++row) {
        BTrackWidget* track = GetTrackWByIndex(row);
        if (!track) {
            continue;
        }
        if (track->Type() == BTrackAudio) {
            ++audioTracks;
        } else {
            ++videoTracks;
        }
        for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
            BClip* clip = w ? w->GetClip() : nullptr;
            const int kind = w ? w->Type() : 0;
            if (!clip || kind < qma::ClipVideo || kind > qma::ClipColor) {
                continue;
            }
            const BAssetInfo& asset = clip->AssetInfo();
            const QString& id = asset.realMaterialId;
            if (!keyFrame && kind != qma::ClipThreeSeries && kind != qma::ClipTransition) {
                keyFrame = w->HasKeyFrame();
            }
            switch (kind) {
            case qma::ClipPicture:
                ++pictures;
                if (clip->IsOpenPropMatting()) {
                    flag("ChromaCutout");
                }
                break;
            case qma::ClipVideo: {
                ++videos;
                if (asset.assetItemType == kLibraryVideoItem) {
                    libraryVideos << id;
                }
                if (clip->IsOpenPropMatting()) {
                    flag("ChromaCutout");
                }
                if (clip->IsUpended()) {
                    flag("VideoUpend");
                }
                int mask = 0;
                if (clip->GetMediaParam(qma::MediaParam::MaskType, &mask, nullptr, nullptr) == 0 && mask >= 1 &&
                    mask <= 4) {
                    const char* masks[] = {"LinearMask", "MirrorMask", "RectMask", "CircleMask"};
                    flag(masks[mask - 1]);
                }
                qma::QmMediaInfo media;
                if (asset.videoType == kRecordedVideo && BMediaSingleton::obtain() &&
                    BMediaSingleton::obtain()->GetMediaInfo(asset.srcPath, media)) {
                    recordedSeen = true;
                    shotDuration += double(media.llVideoDuration);
                }
                break;
            }
            case qma::ClipAudio:
                switch (asset.audioType) {
                case kLocalAudio: flag("LocalBgm"); break;
                case kLibraryMusic:
                    bgms << id;
                    if (clip->IsSpeeded()) {
                        flag("BgmSpeedChange");
                    }
                    break;
                case kLibrarySound:
                    sounds << id;
                    if (clip->IsSpeeded()) {
                        flag("SoundEffectSpeedChange");
                    }
                    break;
                case kVoiceOver:
                    flag("audio_record_t");
                    if (clip->IsSpeeded()) {
                        flag("RecordingSpeedChange");
                    }
                    break;
                case kSpeech: tts << id; break;
                case kClonedVoice:
                    tts << id;
                    flag("useCloneVoice");
                    break;
                default: break;
                }
                break;
            case qma::ClipText:
            case qma::ClipSubtitle:
                subtitleSeen = subtitleSeen || kind == qma::ClipSubtitle;
                if (asset.assetItemType == kSubtitleItems[0] || asset.assetItemType == kSubtitleItems[1]) {
                    subtitles << id;
                } else if (asset.assetItemType == kFlowerTextItem) {
                    flowers << id;
                }
                if (clip->NetworkFontId() != 0) {
                    fonts << QString::number(clip->NetworkFontId());
                }
                break;
            case qma::ClipSticker: stickers << id; break;
            case qma::ClipThreeSeries: flag("CommandDanmaku"); break;
            case qma::ClipFilter: filters << id; break;
            case qma::ClipEffect: effects << id; break;
            case qma::ClipTransition: transitions << id; break;
            case qma::ClipColor: flag("Adjust"); break;
            default: break;
            }
        }
        const QJsonObject& marks = track->UsageMarks();
        split = split || marks.value(QStringLiteral("split")).toBool();
        if (marks.contains(QStringLiteral("SeparateAudio"))) {
            flag("SeparateAudio");
        }
    }

    const QString sep = QStringLiteral(";");
    info.insert(QStringLiteral("video_tracks"), videoTracks);
    info.insert(QStringLiteral("audio_tracks"), audioTracks);
    info.insert(QStringLiteral("pic_count"), pictures);
    info.insert(QStringLiteral("video_count"), videos);
    info.insert(QStringLiteral("videoup_stickers"), stickers.join(sep));
    info.insert(QStringLiteral("filters"), filters.join(sep));
    info.insert(QStringLiteral("effects"), effects.join(sep));
    info.insert(QStringLiteral("transitions"), transitions.join(sep));
    info.insert(QStringLiteral("videos"), libraryVideos.join(sep));
    info.insert(QStringLiteral("bgms"), bgms.join(sep));
    info.insert(QStringLiteral("sounds"), sounds.join(sep));
    if (!tts.isEmpty()) {
        info.insert(QStringLiteral("tts"), tts.join(sep));
    }
    info.insert(QStringLiteral("subtitles"), subtitles.join(sep));
    info.insert(QStringLiteral("flowers"), flowers.join(sep));
    if (recordedSeen) {
        info.insert(QStringLiteral("shot_duration"), shotDuration);
    }
    info.insert(QStringLiteral("KeyFrame"), keyFrame);
    if (subtitleSeen) {
        for (const char* key : {"RecordingToText", "VoiceToText"}) {
            if (m_usageMarks.contains(QLatin1String(key))) {
                flag(key);
            }
        }
    }
    info.insert(QStringLiteral("split"), split);
    if (!fonts.isEmpty()) {
        info.insert(QStringLiteral("fonts"), fonts.join(sep));
    }
    return info;
}
