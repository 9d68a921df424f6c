#include "BTtsControl.h"

#include <QSet>

#include "BClip.h"
#include "BTrackListWidget.h"
#include "KvLocalSettings.h"
#include "clipwidget/BAudioClipWidget.h"
#include "clipwidget/BClipWidget.h"

namespace {

bool IsCaptionKind(int kind) { return kind == qma::ClipText || kind == qma::ClipSubtitle; }

}  // namespace

BTtsControl* BTtsControl::GetInstance()
{
    static BTtsControl control;
    return &control;
}

void BTtsControl::ResetBtsControl()
{
    m_trackList = nullptr;
    m_ttsMap.clear();
}

void BTtsControl::AddTtsMap(long long captionId, long long speechId) { m_ttsMap.insert(captionId, speechId); }

void BTtsControl::DetachTtsValue(long long speechId)
{
    for (auto it = m_ttsMap.begin(); it != m_ttsMap.end();) {
        it = it.value() == speechId ? m_ttsMap.erase(it) : std::next(it);
    }
}

long long BTtsControl::FindTtsTextIdFromAudioId(long long speechId) const
{
    for (auto it = m_ttsMap.cbegin(); it != m_ttsMap.cend(); ++it) {
        if (it.value() == speechId && speechId != 0) {
            return it.key();
        }
    }
    return 0;
}

BClipWidget* BTtsControl::GetClipWidget(long long clipId) const
{
    return m_trackList ? m_trackList->FindClipById(clipId) : nullptr;
}

int BTtsControl::GetTtsLastAction()
{
    return KvLocalSettings(QStringLiteral("TtsControl")).value(QStringLiteral("ttsLastAction"), 2).toInt();
}

void BTtsControl::SetTtsLastAction(int action)
{
    KvLocalSettings(QStringLiteral("TtsControl")).setValue(QStringLiteral("ttsLastAction"), action);
}

void BTtsControl::DeleteCaptionRemind(const QList<QPointer<BClipWidget>>& widgets)
{
    m_remindEscExit = false;
    if (!m_trackList) {
        return;
    }
    const QList<QPointer<BClipWidget>> selected = m_trackList->GetSelectClipWidgets();
    QList<QPointer<BClipWidget>> speech;
    for (const QPointer<BClipWidget>& w : widgets) {
        if (!w || !w->GetClip() || !IsCaptionKind(w->Type())) {
            continue;
        }
        const long long speechId = GetAudioClipIdByCaptionClipId(w->GetClip()->GetId());
        QPointer<BClipWidget> voice = speechId ? qobject_cast<BAudioClipWidget*>(GetClipWidget(speechId)) : nullptr;
        if (voice && !selected.contains(voice) && !speech.contains(voice)) {
            speech.append(voice);
        }
    }
    // Selected speech clips go with the caller's deletion anyway.
    if (speech.isEmpty() || GetTtsLastAction() != 3) {
        return;
    }
    for (const QPointer<BClipWidget>& voice : speech) {
        delete voice.data();
    }
}

void BTtsControl::DeleteCaptionRemind(const QList<QPointer<BClip>>& clips)
{
    m_remindEscExit = false;
    QList<QPointer<BClipWidget>> widgets;
    for (const QPointer<BClip>& clip : clips) {
        if (clip && m_trackList) {
            if (BClipWidget* w = m_trackList->FindClipById(clip->GetId())) {
                widgets.append(w);
            }
        }
    }
    DeleteCaptionRemind(widgets);
}
