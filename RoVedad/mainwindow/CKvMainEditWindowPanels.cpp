// The connections of the material browser (the media bin) and of the
// property panels: to the current timeline, to the window and to each other.
// The timeline widget's and the monitor's ends are connected where those
// panels are created.
#include "CKvMainEditWindow.h"

#include "BClip.h"
#include "BEngineManager.h"
#include "BPanelManager.h"
#include "BTimeline.h"
#include "CKvBrowserPanel.h"
#include "KvRecords.h"

#include <QTimer>

void CKvMainEditWindow::connectBrowser(BTimeline* timeline)
{
    connect(browserPanel, &CKvBrowserPanel::signalAddItem, this, &CKvMainEditWindow::OnSignalAddItem);
    connect(browserPanel, &CKvBrowserPanel::signalPreview, this,
            [this](const AssetItemInfo* item, qint64 time) { onBrowserPreview(item, time); });
    if (!timeline)
        return;
    connect(browserPanel, &CKvBrowserPanel::signalExitPreview, timeline, &BTimeline::ExitPreview);
    connect(timeline, &BTimeline::sigClipAdd, browserPanel, &CKvBrowserPanel::OnClipAdded);
    connect(timeline, &BTimeline::sigClipToRemove, browserPanel, &CKvBrowserPanel::OnClipToRemove);
}

void CKvMainEditWindow::connectProperties(BTimeline* timeline, QWidget* upperSplitter)
{
    // Collapsing fixes the upper area's width, so the monitor keeps its size;
    // expanding lifts the limits again.
    QPointer<QWidget> upper = upperSplitter;
    connect(panelManager, &BPanelManager::signalExpandPanel, this, [upper](bool expand) {
        if (!upper)
            return;
        if (expand) {
            upper->setMaximumWidth(167752);
            upper->setMinimumWidth(0);
        } else {
            upper->setFixedWidth(upper->width());
        }
    });
    connect(panelManager, &BPanelManager::signalSaveOperator, panelManager, [](const QString& name) {
        if (BEngineManager* engine = BEngineManager::Inst())
            engine->saveOperator(name);
    });
    if (!timeline)
        return;
    QPointer<BTimeline> current = timeline;

    // The timeline's changes into the panel that shows them.
    connect(timeline, &BTimeline::sigMuteAudio, panelManager, &BPanelManager::onMuteAudio);
    connect(timeline, &BTimeline::sigClipListAudioMute, panelManager, &BPanelManager::onClipListMuteAudio);
    connect(timeline, &BTimeline::sigClipAudioDetached, panelManager, &BPanelManager::onDetachAudio);
    connect(timeline, &BTimeline::sigClipDenoise, panelManager, &BPanelManager::onDenoise);
    connect(timeline, &BTimeline::sigFlipVideo, panelManager, &BPanelManager::onFlipClip);
    connect(timeline, &BTimeline::sigCurPos, panelManager,
            [this](long long position) { panelManager->onUpdateTimestamp(static_cast<double>(position)); });
    connect(timeline, &BTimeline::sigCurPlayPos, panelManager, &BPanelManager::onTimelinePlayed);
    connect(timeline, &BTimeline::sigPlayStoped, panelManager, &BPanelManager::onTimelineStopped);
    connect(timeline, &BTimeline::sigClipDurationChanged, panelManager, &BPanelManager::onChangeTransitionDuration);
    connect(timeline, &BTimeline::sigClipChanged, panelManager, &BPanelManager::onUpdateCaptionTimeChanged);

    // The panels' edits, seeks and playback onto the timeline.
    connect(panelManager, &BPanelManager::signalTransitionDurationChanged, timeline,
            &BTimeline::OnClipDurationChanged);
    connect(panelManager, &BPanelManager::signalCaptionTextChanged, timeline, &BTimeline::sigCaptionTextChanged);
    connect(panelManager, &BPanelManager::signalUpdateKeyframe, timeline, &BTimeline::signalUpdateKeyframe);
    connect(panelManager, &BPanelManager::signalAudioChanged, timeline, &BTimeline::sigClipAudioEdited);
    connect(panelManager, &BPanelManager::signalTimelineSeek, panelManager, [current](qint64 position) {
        if (current)
            current->SetCurPos(static_cast<double>(position), true);
    });
    connect(panelManager, &BPanelManager::signalTimelinePlay, panelManager, [current](qint64 from, qint64 to) {
        if (current)
            current->Play(from, to);
    });
    connect(panelManager, &BPanelManager::signalTimelineStop, panelManager, [current] {
        if (current)
            current->Stop(false);
    });
    // A new speed changes the timeline's length: announce it once the change
    // has been applied.
    connect(panelManager, &BPanelManager::signalSpeedChanged, timeline,
            [this, current](const QString& name, QPointer<BClip>) {
                if (!current)
                    return;
                emit current->sigClipSpeedEdited(name);
                QTimer::singleShot(0, this, [current] {
                    if (current)
                        current->GetDuration();
                });
            });
}
