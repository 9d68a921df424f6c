// The timeline widget's speech slots: synthesized speech placed under its
// captions and text-to-video shots, speech recognition of the selection or
// of the whole timeline, the deletion of a caption with its linked speech,
// and the hidden voice-over and screen-recording buttons.
#include <QFileInfo>
#include <QPushButton>

#include "BCaptionClip.h"
#include "BEngineManager.h"
#include "BTimeLineWidgetButton.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTrackListWidget.h"
#include "BTtsControl.h"
#include "BTtvShotControl.h"
#include "KivoLog.h"
#include "SensorsDataManager.h"
#include "clipwidget/BClipWidget.h"
#include "clipwidget/BMediaSingleton.h"

namespace {

// Material kinds of synthesized speech (the asset's audio origin).
constexpr int kSpeechKind = 6;
constexpr int kClonedVoiceKind = 7;

// A speech file's asset, or false when the file is gone or cannot be probed.
bool SpeechAsset(const QString& path, const QString& text, const QString& voiceId, int kind, BAssetInfo& asset)
{
    qma::QmMediaInfo info;
    BMediaSingleton* media = BMediaSingleton::obtain();
    if (!QFileInfo(path).isFile() || !media || !media->GetMediaInfo(path, info)) {
        return false;
    }
    asset.type = qma::ClipAudio;
    asset.displayName = text;
    asset.realMaterialId = voiceId;
    asset.srcPath = QFileInfo(path).absoluteFilePath();
    asset.duration = info.llDuration;
    asset.audioType = kind;
    return true;
}

// Audio clips, and video clips whose sound is still theirs: what speech
// recognition can listen to.
bool HasOwnSound(const BClipWidget* w)
{
    if (!w || !w->GetClip()) {
        return false;
    }
    return w->Type() == qma::ClipAudio || (w->Type() == qma::ClipVideo && !w->GetClip()->IsAudioDetached());
}

}  // namespace

void BTimelineWidget::OnAddTtsItems(std::vector<std::pair<BClip*, QString>> tts_pairs,
                                    std::vector<std::tuple<qint64, QString, QString>> ttv_tuple, bool is_replace,
                                    QString voice_id, bool isClone)
{
    KLOG_INFO("receive tts replace: {} voice_name :{}", is_replace, voice_id.toStdString());
    KLOG_DEBUG("OnAddTtsItems tts size = {} ttv size = {}", tts_pairs.size(), ttv_tuple.size());
    BTtsControl* links = BTtsControl::GetInstance();
    QList<QPointer<BClipWidget>> replaced;
    for (const auto& [clip, path] : tts_pairs) {
        auto* caption = qobject_cast<BCaptionClip*>(clip);
        if (!caption) {
            KLOG_INFO("receive tts clip nullptr");
            continue;
        }
        KLOG_INFO("receive tts path: {}", path.toStdString());
        BAssetInfo asset;
        if (!SpeechAsset(path, caption->GetText(), voice_id, isClone ? kClonedVoiceKind : kSpeechKind, asset)) {
            continue;
        }
        const long long earlierId = links->GetAudioClipIdByCaptionClipId(caption->GetId());
        const QPointer<BClipWidget> earlier = earlierId ? links->GetClipWidget(earlierId) : nullptr;
        emit sigAddTtsItem(asset, caption);
        if (is_replace && earlier) {
            replaced.append(earlier);
        }
    }
    // The new speech is in place before the old one goes.
    for (const QPointer<BClipWidget>& w : replaced) {
        delete w.data();
    }
    QList<BAssetInfo> shots;
    for (const auto& [index, path, text] : ttv_tuple) {
        KLOG_DEBUG("OnAddTtsItems tts shot index = {} text = {}", index, text.toStdString());
        KLOG_INFO("receive tts path: {}", path.toStdString());
        BAssetInfo asset;
        if (SpeechAsset(path, text, voice_id, kSpeechKind, asset)) {
            asset.shotIndex = index;
            shots.append(asset);
        }
    }
    BTtvShotControl::instance()->ProcessTtvShotTts(shots, is_replace);
    if ((!tts_pairs.empty() || !ttv_tuple.empty()) && BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("Add TTS ClipWidget"));
    }
    BTtvShotControl::instance()->EndTtvShotOperation(QStringLiteral("tts"));
}

void BTimelineWidget::on_btn_CaptionIdentify_clicked()
{
    if (TrimInProgress()) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("11:语音转文字小按钮"));
    ExitPreview();
    QList<QPointer<BClipWidget>> sources;
    for (const QPointer<BClipWidget>& w : m_trackList->GetSelectClipWidgets()) {
        if (HasOwnSound(w)) {
            sources.append(w);
        }
    }
    m_trackList->CaptionIdentif(sources);
    if (auto* button = qobject_cast<BTimeLineWidgetButton*>(sender())) {
        button->setStyleSheet(QStringLiteral("background:transparent;"));
    }
}

void BTimelineWidget::OnIdentifyCaption(bool bClear)
{
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.subtitle.voice-to-text.click", {{"grey", "1"}}, true);
    if (bClear) {
        QList<QPointer<BClipWidget>> captions;
        for (const QPointer<BClipWidget>& w : m_trackList->GetAllClipWidgetList()) {
            if (w && w->Type() == qma::ClipSubtitle) {
                captions.append(w);
            }
        }
        BTtsControl::GetInstance()->DeleteCaptionRemind(captions);
        if (BTtsControl::GetInstance()->DeleteRemindDlgEscExit()) {
            return;
        }
    }
    QList<QPointer<BClipWidget>> sources;
    for (const QPointer<BClipWidget>& w : m_trackList->GetAllClipWidgetList()) {
        if (!w) {
            continue;
        }
        if (bClear && w->Type() == qma::ClipSubtitle) {
            w->deleteLater();
        } else if (HasOwnSound(w)) {
            sources.append(w);
        }
    }
    BClipWidget::SortList(sources);
    m_trackList->CaptionIdentif(sources);
}

void BTimelineWidget::OnClipDelete(QPointer<BClip> clip)
{
    BTtsControl::GetInstance()->DeleteCaptionRemind(QList<QPointer<BClip>>{clip});
    if (BTtsControl::GetInstance()->DeleteRemindDlgEscExit() || !clip) {
        return;
    }
    for (const QPointer<BClipWidget>& w : m_trackList->GetAllClipWidgetList()) {
        if (w && w->GetClip() == clip) {
            delete w.data();
            return;
        }
    }
}

void BTimelineWidget::on_btn_recordSound_clicked()
{
    // The voice-over recorder is not built yet.
    ShowNotice(tr("Recording sound is not available yet"));
}

void BTimelineWidget::on_btn_recordScreen_clicked()
{
    AddTimelineBtnClickedSensorEvent(QStringLiteral("13:录屏"));
    ExitPreview();
    // No screen-capture window is attached to the timeline.
}
