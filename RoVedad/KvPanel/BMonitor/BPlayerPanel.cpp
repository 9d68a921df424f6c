#include "BPlayerPanel.h"

#include <QEvent>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "BClip.h"
#include "BEngineManager.h"
#include "BMonitorResources.h"
#include "BPlayerPanelFullScreenWidget.h"
#include "BPlayerPanelPreviewWidget.h"
#include "BTimeline.h"
#include "KvShortCutManager.h"
#include "SensorsDataManager.h"

BPlayerPanel::BPlayerPanel(QWidget* parent) : QWidget(parent)
{
    setStyleSheet(kivo::MonitorStyleSheet());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_previewWidget = new BPlayerPanelPreviewWidget(this);
    layout->addWidget(m_previewWidget);
    connect(m_previewWidget, &BPlayerPanelPreviewWidget::SignalFullScreenControl, this,
            &BPlayerPanel::OnShowFullScreen);
    for (QShortcut* shortcut :
         KvShortCutManager::Instance()->CreateShortcuts(KvShortCutManager::PlayAndPause, this, Qt::WindowShortcut)) {
        connect(shortcut, &QShortcut::activated, this, &BPlayerPanel::OnPlayFrame);
    }
    for (QShortcut* shortcut :
         KvShortCutManager::Instance()->CreateShortcuts(KvShortCutManager::FullScreen, this, Qt::WindowShortcut)) {
        connect(shortcut, &QShortcut::activated, this, &BPlayerPanel::OnShowFullScreen);
    }
    ConnectTimeline();
}

BPlayerPanel::~BPlayerPanel() { delete m_fullScreenWidget.data(); }

void BPlayerPanel::ConnectTimeline()
{
    BEngineManager* manager = BEngineManager::Inst();
    BTimeline* timeline = manager ? manager->CurTimeline().data() : nullptr;
    if (!timeline) {
        return;
    }
    BPlayerPanelPreviewWidget* body = m_previewWidget;
    connect(timeline, &BTimeline::sigClipAdd, body, &BPlayerPanelPreviewWidget::AddClip);
    connect(timeline, &BTimeline::sigClipToRemove, body, &BPlayerPanelPreviewWidget::RemoveClip);
    connect(timeline, &BTimeline::sigSelectClipChange, body, [body](QList<QPointer<BClip>> clips) {
        body->SetCurrentClip(clips);
        body->UpdateTailorStatus();
    });
    connect(timeline, &BTimeline::sigCurPos, body, [body](long long pos) { body->SetCurrentTime(pos); });
    connect(timeline, &BTimeline::sigDurationChanged, body, [body](long long d) { body->SetDuration(d); });
    connect(timeline, &BTimeline::sigChangePreviewSize, body, [body, timeline](float ratio, int) {
        body->SetPreviewAspectRatio(ratio, timeline->GetPreviewAspectRatioType());
    });
    connect(timeline, &BTimeline::sigAspectTypeChanged, body,
            [body](int type) { body->SetPreviewAspectRatio(body->CurrentRatio(), type); });
    connect(timeline, &BTimeline::sigPreviewState, body,
            [body](bool on, const AssetItemInfo* info, long long before, long long duration, qma::QmPreviewClip* clip,
                   long long trimIn,
                   long long trimOut) { body->SetPreviewState(on, info, before, duration, clip, trimIn, trimOut); });
    connect(timeline, &BTimeline::sigPreviewPlayPos, body, [body](long long pos) { body->UpdatePreviewTime(pos); });
    connect(timeline, &BTimeline::sigStateChanged, body, [body](qma::QmTimelineState state) {
        if (state == qma::Playing) {
            body->Playing();
        }
        body->SetItemsEnabled(state == qma::Edit || state == qma::Making);
    });
}

void BPlayerPanel::OnPlayFrame()
{
    m_previewWidget->OnPlayFrameBtnClicked();
    if (m_fullScreenWidget) {
        m_fullScreenWidget->RestartPlayWidgetControlTimer();
    }
}

void BPlayerPanel::RecordFullScreenEvent(bool open)
{
    BEngineManager* manager = BEngineManager::Inst();
    if (!manager || !manager->getDraftManager()) {
        return;
    }
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.editor.preview.full-screen-preview.click",
        {{"draft_id", manager->getDraftManager()->uid().toStdString()}, {"is_open", open ? "1" : "0"}}, false);
}

void BPlayerPanel::OnShowFullScreen()
{
    if (!BEngineManager::IsCurrentTimelineUseable()) {
        return;
    }
    BPlayerPanelPreviewWidget* body = m_previewWidget;
    const bool wasPlaying = body->IsPlaying();
    if (wasPlaying) {
        body->OnPlayFrameBtnClicked();
    }
    delete m_fullScreenWidget.data();
    auto* full = new BPlayerPanelFullScreenWidget(nullptr);
    m_fullScreenWidget = full;
    full->SetPreviewState(body->IsAssetPreview());
    full->installEventFilter(this);
    full->RestartPlayWidgetControlTimer();
    full->OnFrameDurationChanged(body->Duration());
    full->OnFrameCurrentTimeChanged(body->CurrentTime());
    full->OnPlayBtnIconChanged(body->IsPlaying());
    QScreen* screen = window()->windowHandle() ? window()->windowHandle()->screen() : nullptr;
    full->ShowOnScreen(screen);
    full->UpdateAspectRatio(body->CurrentRatio());

    connect(full, &BPlayerPanelFullScreenWidget::SignalNormalBtnClicked, this, &BPlayerPanel::OnShowNormalScreen);
    connect(full, &BPlayerPanelFullScreenWidget::SignalPlayBtnClicked, this, &BPlayerPanel::OnPlayFrame);
    connect(full, &BPlayerPanelFullScreenWidget::SignalNextFrame, body,
            &BPlayerPanelPreviewWidget::OnNextFrameBtnClicked);
    connect(full, &BPlayerPanelFullScreenWidget::SignalPreviousFrame, body,
            &BPlayerPanelPreviewWidget::OnLastFrameBtnClicked);
    connect(full, &BPlayerPanelFullScreenWidget::SignalSliderValueChanged, body,
            &BPlayerPanelPreviewWidget::OnProgressSliderValueChanged);
    connect(full, &BPlayerPanelFullScreenWidget::SignalSliderValueMoving, body,
            &BPlayerPanelPreviewWidget::OnProgressSliderMoving);
    connect(full, &BPlayerPanelFullScreenWidget::SignalSliderPressed, body,
            &BPlayerPanelPreviewWidget::OnProgressSliderPressed);
    connect(body, &BPlayerPanelPreviewWidget::SignalCurrentTimeChanged, full,
            &BPlayerPanelFullScreenWidget::OnFrameCurrentTimeChanged);
    connect(body, &BPlayerPanelPreviewWidget::SignalDurationTimeChaned, full,
            &BPlayerPanelFullScreenWidget::OnFrameDurationChanged);
    connect(body, &BPlayerPanelPreviewWidget::SignalPlayBtnStatusChanged, full,
            &BPlayerPanelFullScreenWidget::OnPlayBtnIconChanged);
    if (wasPlaying) {
        body->OnPlayFrameBtnClicked();
    }
    RecordFullScreenEvent(true);
}

void BPlayerPanel::OnShowNormalScreen()
{
    if (m_fullScreenWidget) {
        m_fullScreenWidget->deleteLater();
        m_fullScreenWidget.clear();
    }
    m_previewWidget->ResetTimelinePreviewSize();
    RecordFullScreenEvent(false);
}

bool BPlayerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_fullScreenWidget && watched == m_fullScreenWidget.data()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::KeyPress) {
            m_fullScreenWidget->RestartPlayWidgetControlTimer();
        }
    }
    return QWidget::eventFilter(watched, event);
}
