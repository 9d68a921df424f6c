// The connections of the material browser (the media bin), the property
// panels and the monitor: to the current timeline, to the window and to each
// other. The timeline view's own signals are connected where it is created.
#include "CKvMainEditWindow.h"

#include "BClip.h"
#include "BEngineManager.h"
#include "BPanelManager.h"
#include "BPlayerPanel.h"
#include "BSplitter.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "CKvBrowserPanel.h"
#include "CKvPageAsset.h"
#include "KvRecords.h"

#include <QPushButton>
#include <QTimer>

void CKvMainEditWindow::connectBrowser(BTimeline* timeline)
{
    connect(browserPanel, &CKvBrowserPanel::signalAddItem, this, &CKvMainEditWindow::OnSignalAddItem);
    connect(browserPanel, &CKvBrowserPanel::signalPreview, this,
            [this](const AssetItemInfo* item, qint64 time) { onBrowserPreview(item, time); });
    connectBrowserToTimelineView();
    if (!timeline)
        return;
    connect(browserPanel, &CKvBrowserPanel::signalExitPreview, timeline, &BTimeline::ExitPreview);
    connect(timeline, &BTimeline::sigClipAdd, browserPanel, &CKvBrowserPanel::OnClipAdded);
    connect(timeline, &BTimeline::sigClipToRemove, browserPanel, &CKvBrowserPanel::OnClipToRemove);
}

void CKvMainEditWindow::connectBrowserToTimelineView()
{
    // Materials, removed, renamed, deleted, put back and found-again files of
    // the media bin reach the track list through the timeline view.
    connect(browserPanel, &CKvBrowserPanel::signalAddItems, timelineWidget, &BTimelineWidget::sigAddItems);
    connect(browserPanel, &CKvBrowserPanel::signalRestoreLostFile, timelineWidget,
            &BTimelineWidget::sigRestoreLostFile);
    connect(browserPanel, &CKvBrowserPanel::signalRemoveFile, timelineWidget,
            qOverload<const QString&>(&BTimelineWidget::sigRemoveItem));
    connect(browserPanel, &CKvBrowserPanel::SigRenameAsset, timelineWidget, &BTimelineWidget::SlotRenameAsset);
    connect(browserPanel, &CKvBrowserPanel::SigDeleteAsset, timelineWidget, &BTimelineWidget::SlotDeleteAsset);
    connect(browserPanel, &CKvBrowserPanel::SigPutbackAsset, timelineWidget, &BTimelineWidget::SlotPutbackAsset);
    connect(timelineWidget, &BTimelineWidget::sigShotClipSelected, browserPanel, &CKvBrowserPanel::OnShotClipSelected);
    // Finished recordings and the clips that storyline and text-to-video
    // layouts place are imported into the bin.
    QPointer<CKvBrowserPanel> browser = browserPanel;
    const auto toBin = [browser](auto import) {
        return [browser, import](auto... args) {
            if (browser && browser->pageAsset())
                (browser->pageAsset()->*import)(args...);
        };
    };
    connect(timelineWidget, &BTimelineWidget::sigRecordAudioFinished, browserPanel,
            toBin(&CKvPageAsset::onAutoAddAsset));
    connect(timelineWidget, &BTimelineWidget::sigRecordVideoFinished, browserPanel,
            toBin(&CKvPageAsset::onAutoAddAsset));
    connect(timelineWidget, &BTimelineWidget::sigImportClipFromStoryline, browserPanel,
            toBin(&CKvPageAsset::onImportFromStoryline));
    connect(timelineWidget, &BTimelineWidget::sigImportClipFromTtv, browserPanel,
            toBin(&CKvPageAsset::onImportFromTtv));
    // Files dropped on the timeline from outside are imported into the bin.
    connect(
        timelineWidget, &BTimelineWidget::signalDropFilesIn, browserPanel,
        [browser](QList<QString> files) {
            if (browser && browser->pageAsset())
                browser->pageAsset()->slot_timelineWidget_dropinFiles(files);
        },
        Qt::QueuedConnection);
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
    // A rotation made on the timeline reaches the panels (the monitor
    // hears it after them).
    connect(timelineWidget, &BTimelineWidget::sigRotateChanged, panelManager, &BPanelManager::onChangeRotate);
    connect(panelManager, &BPanelManager::signalVoiceClipApply, timelineWidget, &BTimelineWidget::OnAddTtsItems);
    connect(panelManager, &BPanelManager::signalVideoUpended, timelineWidget, &BTimelineWidget::OnVideoUpended);
    connect(panelManager, &BPanelManager::signalCaptionDelete, timelineWidget, &BTimelineWidget::OnClipDelete);
    connect(panelManager, &BPanelManager::signalAlignClip, timelineWidget, &BTimelineWidget::OnSetAlignClip);
    connect(panelManager, &BPanelManager::signalClipSelected, timelineWidget, &BTimelineWidget::SetClipSelect);
    connect(panelManager, &BPanelManager::signalTransitionApplyAll, timelineWidget,
            &BTimelineWidget::ApplyAllForTransition);
    connect(timelineWidget, &BTimelineWidget::sigUpendVideo, timeline, &BTimeline::sigUpendVideo);
    connect(timelineWidget, &BTimelineWidget::sigFlipVideo, timeline, &BTimeline::sigFlipVideo);
    connect(timeline, &BTimeline::sigAlignLeft, timelineWidget, &BTimelineWidget::OnAlignLeft);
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
    // The rotation flag is set before the monitor shows the angle.
    connect(panelManager, &BPanelManager::signalRotateChanged, timelineWidget, &BTimelineWidget::OnRotateChanged);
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

void CKvMainEditWindow::connectMonitor(BSplitter* upperSplitter, BSplitter* verticalSplitter)
{
    // The monitor's play button follows the media bin's listening state.
    connect(browserPanel, &CKvBrowserPanel::signalItemPressed, playerPanel,
            &BPlayerPanel::OnPlayBtnListeningStatusChanged);

    // Property panel edits reach the monitor as property-change kinds: every
    // one stops playback; rotations show their angle, the frame panel's page
    // switches the canvas's edit frame.
    QPointer<BPlayerPanel> player = playerPanel;
    auto changed = [player](BPropertyChangedType kind, int a = 0, int b = 0) {
        if (player)
            player->OnClipPropertyChangedByEditPanel(kind, a, b, 0, 0);
    };
    connect(panelManager, &BPanelManager::signalMattingStrawStatusChanged, playerPanel,
            [player](bool open, QPushButton* button) {
                if (player)
                    player->OnMattingStrawStatusChanged(open, button);
            });
    connect(panelManager, &BPanelManager::signalEditFrameTypeChanged, playerPanel,
            [changed](BEditFrameType type, QMA_MASK mask) {
                changed(EditFrameType, static_cast<int>(type), static_cast<int>(mask));
            });
    connect(panelManager, &BPanelManager::signalUpdateMaskInfo, playerPanel, [changed](bool rotated, int angle) {
        if (rotated)
            changed(Rotate, angle);
        else
            changed(MaskInfo);
    });
    connect(panelManager, &BPanelManager::signalScaleChanged, playerPanel, [changed](float, float) { changed(Scale); });
    connect(panelManager, &BPanelManager::signalPositionChanged, playerPanel,
            [changed](float, float) { changed(Position); });
    connect(panelManager, &BPanelManager::signalCaptionVertexChanged, playerPanel,
            [changed] { changed(CaptionVertex); });
    connect(panelManager, &BPanelManager::signalVideoTailored, playerPanel,
            [changed](BTailorType, int) { changed(Tailor); });
    connect(panelManager, &BPanelManager::signalTimelineStop, playerPanel, [changed] { changed(TimelineStop); });
    connect(panelManager, &BPanelManager::signalRotateChanged, playerPanel,
            [changed](int angle) { changed(Rotate, angle); });
    connect(timelineWidget, &BTimelineWidget::sigRotateChanged, playerPanel,
            [changed](int angle) { changed(Rotate, angle); });

    // Canvas edits go to the panel of the selected clip, which writes them.
    connect(playerPanel, &BPlayerPanel::SignalClipRotateChanged, panelManager, &BPanelManager::onChangeRotate);
    connect(playerPanel, &BPlayerPanel::SignalClipTranslationChanged, panelManager, &BPanelManager::onChangePosition);
    connect(playerPanel, &BPlayerPanel::SignalClipScaleChanged, panelManager, &BPanelManager::onChangeScale);
    connect(playerPanel, &BPlayerPanel::SignalClipTailorChanged, panelManager, &BPanelManager::onTailorVideo);
    connect(playerPanel, &BPlayerPanel::SignalClipMaskChanged, panelManager,
            [this](const BMaskInfo& mask, int paramId) { panelManager->onChangeMaskInfo(mask, paramId); });
    connect(playerPanel, &BPlayerPanel::SignalClipsSelected, timelineWidget, &BTimelineWidget::SetClipsSelect);
    connect(playerPanel, &BPlayerPanel::SignalTailorEnable, timelineWidget,
            &BTimelineWidget::slot_playWidget_tailorChange);
    connect(playerPanel, &BPlayerPanel::SignalMattingStrawColorChanged, panelManager,
            &BPanelManager::signalMattingStrawColorChanged);
    connect(playerPanel, &BPlayerPanel::SignalMattingStrawColorSelected, panelManager,
            &BPanelManager::signalMattingStrawColorSelected);
    connect(playerPanel, &BPlayerPanel::SignalMattingStrawInvalid, panelManager,
            &BPanelManager::SignalMattingStrawInvalid);

    // While a splitter is dragged the canvas hides its selection frame.
    for (BSplitter* splitter : {upperSplitter, verticalSplitter}) {
        connect(splitter, &BSplitter::splitterMouseMove, playerPanel, [player] {
            if (player)
                player->UpdateRectSelectedStatus(false, false);
        });
        connect(splitter, &BSplitter::splitterMouseReleased, playerPanel, [player] {
            if (player)
                player->UpdateRectSelectedStatus(true, true);
        });
    }
}
