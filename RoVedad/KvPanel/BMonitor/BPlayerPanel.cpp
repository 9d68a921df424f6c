#include "BPlayerPanel.h"

#include <QEvent>
#include <QGraphicsView>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include "BClip.h"
#include "BEngineManager.h"
#include "BMonitorResources.h"
#include "BPlayerPanelFullScreenWidget.h"
#include "BPlayerPanelPreviewWidget.h"
#include "BTimeline.h"
#include "KivoLog.h"
#include "KvRecords.h"
#include "SensorsDataManager.h"

namespace {

// Bits of the crash report's timeline state.
constexpr int kStateNoEngine = 0x1;
constexpr int kStateEdit = 0x2;
constexpr int kStatePlay = 0x4;
constexpr int kStatePause = 0x8;
constexpr int kStatePreview = 0x10;
constexpr int kStateMake = 0x20;

constexpr int kMaskPage = 1;

}  // namespace

BPlayerPanel::BPlayerPanel(QWidget* parent) : QFrame(parent)
{
    qRegisterMetaType<BPropertyChangedType>("BPropertyChangedType");
    qRegisterMetaType<BTailorType>("BTailorType");
    qRegisterMetaType<BMaskInfo>("BMaskInfo");
    setStyleSheet(kivo::MonitorStyleSheet());
    InitUI();
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(QStringLiteral("PlayerPanel"));
    setMouseTracking(true);
}

BPlayerPanel::~BPlayerPanel() { delete m_fullScreenWidget.data(); }

void BPlayerPanel::InitUI()
{
    auto* layout = new QVBoxLayout(this);
    m_previewWidget = new BPlayerPanelPreviewWidget(this);
    layout->addWidget(m_previewWidget);
    layout->setContentsMargins(0, 0, 0, 0);

    BPlayerPanelPreviewWidget* body = m_previewWidget;
    using Body = BPlayerPanelPreviewWidget;
    connect(body, &Body::SignalExitPreview, this, &BPlayerPanel::SignalExitPreview);
    connect(body, &Body::SignalFullScreenControl, this, &BPlayerPanel::OnShowFullScreen);
    connect(body, &Body::SignalGraphicsRectRotateChanged, this, &BPlayerPanel::SignalClipRotateChanged);
    connect(body, &Body::SignalGraphicsRectScaleChanged, this, &BPlayerPanel::SignalClipScaleChanged);
    connect(body, &Body::SignalGraphicsRectTranslationChanged, this, &BPlayerPanel::SignalClipTranslationChanged);
    connect(body, &Body::SignalGraphicsTailorChanged, this, [this](float left, float right, float top, float bottom) {
        emit SignalClipTailorChanged(BTailorLeft, left);
        emit SignalClipTailorChanged(BTailorRight, right);
        emit SignalClipTailorChanged(BTailorTop, top);
        emit SignalClipTailorChanged(BTailorBottom, bottom);
    });
    connect(body, &Body::SignalTailorEnable, this, &BPlayerPanel::SignalTailorEnable);
    connect(body, &Body::SignalGraphisRectClicked, this, &BPlayerPanel::SignalClipsSelected);
    connect(body, &Body::SignalGraphicsMaskInfoChanged, this,
            [this](BMaskInfo info, int paramID) { emit SignalClipMaskChanged(info, paramID); });
    connect(body, &Body::SignalMattingStrawColorChanged, this, &BPlayerPanel::SignalMattingStrawColorChanged);
    connect(body, &Body::SignalMattingStrawColorSelected, this, &BPlayerPanel::SignalMattingStrawColorSelected);
    connect(body, &Body::SignalMattingStrawInvalid, this, &BPlayerPanel::SignalMattingStrawInvalid);
    connect(body, &Body::SignalRotationTextChanged, this, [this](QString text) { emit SignalTitleChanged(text, false); });
    connect(body, &Body::SignalAddPreviewAssetItem, this, [this](BAssetInfo info) { emit SignalAddItem(info); });
    connect(body, &Body::SignalPreviewAssetTrimChanged, this,
            [this](int64_t in, int64_t out) { emit SignalPreviewTrimChanged(in, out); });
    ConnectTimeline();
}

void BPlayerPanel::ConnectTimeline()
{
    BEngineManager* manager = BEngineManager::Inst();
    BTimeline* timeline = manager ? manager->CurTimeline().data() : nullptr;
    if (!timeline) {
        return;
    }
    connect(timeline, &BTimeline::sigClipAdd, this, &BPlayerPanel::OnAddClipByTimeline);
    connect(timeline, &BTimeline::sigClipToRemove, this, &BPlayerPanel::OnRemoveClipByTimeline);
    connect(timeline, &BTimeline::sigSelectClipChange, this, &BPlayerPanel::OnClipClickedByTimeline);
    connect(timeline, &BTimeline::sigDurationChanged, this,
            [this](long long duration) { OnDurationChangedByTimeline(duration); });
    connect(timeline, &BTimeline::sigCurPlayPos, this, [this](long long pos) { OnCurentPosChangedByTimeline(pos); });
    connect(timeline, &BTimeline::sigCurPos, this, [this](long long pos) { OnCurentPosChangedByTimeline(pos); });
    connect(timeline, &BTimeline::sigCurPlayPos, this, &BPlayerPanel::OnPlaying);
    connect(timeline, &BTimeline::sigStateChanged, this, &BPlayerPanel::OnRectItemChangedByTimeline);
    connect(timeline, &BTimeline::sigChangePreviewSize, this, &BPlayerPanel::OnPreviewRatioChangedByTimeline);
    connect(timeline, &BTimeline::sigAspectTypeChanged, this, &BPlayerPanel::OnPreviewAspectTypeChangedByTimeline);
    connect(timeline, &BTimeline::sigPreviewState, this,
            [this](bool on, const AssetItemInfo* info, long long before, long long duration, qma::QmPreviewClip* clip,
                   long long trimIn, long long trimOut) {
                OnPreviewStateChanged(on, info, before, duration, clip, trimIn, trimOut);
            });
    connect(timeline, &BTimeline::sigPreviewPlayPos, this, [this](long long pos) { OnPreviewPlayPos(pos); });
}

// ---------------------------------------------------------------- timeline notices

void BPlayerPanel::OnAddClipByTimeline(QPointer<BClip> clip)
{
    if (clip) {
        m_previewWidget->AddClip(clip);
    }
}

void BPlayerPanel::OnRemoveClipByTimeline(QPointer<BClip> clip)
{
    if (clip) {
        m_previewWidget->RemoveClip(clip);
    }
}

void BPlayerPanel::OnClipClickedByTimeline(QList<QPointer<BClip>> cliplist)
{
    m_previewWidget->SetCurrentClip(cliplist);
    m_previewWidget->UpdateTailorStatus();
}

void BPlayerPanel::OnDurationChangedByTimeline(int64_t duration) { m_previewWidget->SetDuration(duration); }

void BPlayerPanel::OnCurentPosChangedByTimeline(int64_t timeStamp) { m_previewWidget->SetCurrentTime(timeStamp); }

void BPlayerPanel::OnPlaying() { m_previewWidget->Playing(); }

void BPlayerPanel::OnPreviewPlayPos(int64_t curPreviewPos) { m_previewWidget->UpdatePreviewTime(curPreviewPos); }

void BPlayerPanel::OnRectItemChangedByTimeline(qma::QmTimelineState state)
{
    int bit = kStateNoEngine;
    bool rectItems = false;
    // 0 no engine, 1 edit, 2 play, 3 pause, 4 material preview, 5 make.
    switch (static_cast<int>(state)) {
    case 0: bit = kStateNoEngine; rectItems = true; break;
    case 1: bit = kStateEdit; rectItems = true; break;
    case 2: bit = kStatePlay; break;
    case 3: bit = kStatePause; break;
    case 4: bit = kStatePreview; break;
    case 5: bit = kStateMake; rectItems = true; break;
    default: break;
    }
    if (m_isPreviewing) {
        bit |= kStatePreview;
    }
    m_previewWidget->SetItemsEnabled(rectItems);
    if (rectItems && m_currentItemType == kMaskPage) {
        m_previewWidget->UpdateCurentClipInfoByEditPanel();
    }
    BPlayerPanelPreviewWidget::UpdateTimelineState(bit);
}

// ---------------------------------------------------------------- preview size

void BPlayerPanel::OnPreviewRatioChangedByTimeline(float ratio, int height)
{
    if (!(ratio > 0) || height < 1) {
        return;
    }
    m_previewRatio = ratio;
    m_previewHeight = height;
    KLOG_INFO("OnPreviewRatioChangedByTimeline: Timeline's new preview size : ratio {}, height {}", ratio, height);
    m_previewWidget->SetPreviewAspectRatio(ratio, 0);
}

void BPlayerPanel::OnPreviewAspectTypeChangedByTimeline(int aspect_type)
{
    KLOG_INFO("OnPreviewAspectTypeChangedByTimeline: Timeline's aspect type change : ratio {}, height {}, "
              "aspect_type {}",
              m_previewRatio, m_previewHeight, aspect_type);
    m_previewWidget->SetPreviewAspectRatio(m_previewRatio, aspect_type);
}

// ---------------------------------------------------------------- material preview

void BPlayerPanel::OnPreviewStateChanged(bool isPreviewing, const AssetItemInfo* info, int64_t beforePreviewPos,
                                         int64_t previewDuration, const qma::QmPreviewClip* previewClip,
                                         int64_t previewTrimIn, int64_t previewTrimOut)
{
    m_isPreviewing = isPreviewing;
    m_isAudioPreviewing = isPreviewing && info && info->itemType == assetItemTypeLocalAudio;
    m_previewedPath = isPreviewing && info ? info->srcPath : QString();
    QString title;
    if (isPreviewing && info) {
        QString name = info->displayName;
        if (name.isEmpty()) {
            switch (static_cast<int>(info->itemType)) {
            case 11:
            case 12: name = tr("Sticker"); break;
            case 13:
            case 14: name = tr("Caption"); break;
            case 16: name = tr("Effect"); break;
            case 17: name = tr("Transition"); break;
            case 18: name = tr("Filter"); break;
            default: break;
            }
        }
        // The material record names its source (author) in authorName.
        if (!info->authorName.isEmpty()) {
            title = tr("Material source") + QStringLiteral(" : ") + info->authorName;
        } else if (!name.isEmpty()) {
            title = tr("Previewing") + QStringLiteral(" : ") + name;
        }
    }
    emit SignalTitleChanged(title, false);
    m_previewWidget->SetPreviewState(isPreviewing, info, beforePreviewPos, previewDuration, previewClip, previewTrimIn,
                                     previewTrimOut);
    BPlayerPanelPreviewWidget::UpdateTimelineState(isPreviewing ? (kStatePreview | kStatePlay) : kStateEdit);
}

// ---------------------------------------------------------------- property panels

void BPlayerPanel::OnClipPropertyChangedByEditPanel(BPropertyChangedType type, int iValueX, int iValueY, float, float)
{
    BEngineManager* manager = BEngineManager::Inst();
    if (manager && manager->CurTimeline()) {
        manager->CurTimeline()->Stop(false);
    }
    if (type == Rotate) {
        emit SignalTitleChanged(tr("Rotate：%1°").arg(iValueX), true);
        if (m_currentItemType == kMaskPage) {
            m_previewWidget->UpdateCurentClipInfoByEditPanel();
        }
    } else if (type == EditFrameType) {
        if (iValueX != m_currentItemType) {
            m_previewWidget->UpdateCurrentItemType(iValueX);
            m_currentItemType = iValueX;
        }
        if (iValueX == kMaskPage) {
            m_previewWidget->ChangeMaskType(iValueY);
        }
    }
}

// ---------------------------------------------------------------- full screen

void BPlayerPanel::OnPlayFrame()
{
    m_previewWidget->OnPlayFrameBtnClicked();
    if (m_isFullScreen && m_fullScreenWidget) {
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
    if (m_isAudioPreviewing) {
        return;
    }
    BEngineManager* manager = BEngineManager::Inst();
    QPointer<BTimeline> timeline = manager ? manager->CurTimeline() : QPointer<BTimeline>();
    if (!timeline) {
        return;
    }
    BPlayerPanelPreviewWidget* body = m_previewWidget;
    const bool wasPlaying = body->IsPlaying();
    if (wasPlaying) {
        timeline->Stop(true);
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
    // Frameless and on top, over the whole screen of the main window (under
    // xcb without a window manager a maximised window is not resized).
    QScreen* screen = window()->windowHandle() ? window()->windowHandle()->screen() : nullptr;
    full->ShowOnScreen(screen);
    m_isFullScreen = true;
    full->UpdateAspectRatio(body->CurrentRatio());

    connect(full, &BPlayerPanelFullScreenWidget::SignalNormalBtnClicked, this, &BPlayerPanel::OnShowNormalScreen);
    connect(full, &BPlayerPanelFullScreenWidget::SignalPlayBtnClicked, body,
            &BPlayerPanelPreviewWidget::OnPlayFrameBtnClicked);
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

    if (wasPlaying && timeline) {
        if (body->IsAssetPreview()) {
            timeline->PreviewPlay(body->CurrentTime());
        } else {
            timeline->Play(body->CurrentTime(), body->Duration());
        }
    }
    RecordFullScreenEvent(true);
}

void BPlayerPanel::OnShowNormalScreen()
{
    if (m_isAudioPreviewing) {
        return;
    }
    if (m_fullScreenWidget) {
        m_fullScreenWidget->deleteLater();
        m_fullScreenWidget.clear();
    }
    m_previewWidget->ResetTimelinePreviewSize();
    m_isFullScreen = false;
    RecordFullScreenEvent(false);
}

bool BPlayerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_fullScreenWidget && watched == m_fullScreenWidget.data() && m_isFullScreen) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::KeyPress) {
            m_fullScreenWidget->RestartPlayWidgetControlTimer();
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- canvas and pass-through

void BPlayerPanel::UpdateRectSelectedStatus(bool on, bool force)
{
    if (on) {
        m_previewWidget->SetItemsEnabled(true);
        if (m_currentItemType == kMaskPage) {
            m_previewWidget->UpdateCurentClipInfoByEditPanel();
        }
    } else if (force || m_currentItemType == kMaskPage) {
        m_previewWidget->SetItemsEnabled(false);
    }
}

QRect BPlayerPanel::GetGlobalRenderViewRect() const
{
    QGraphicsView* view = m_previewWidget->m_graphicsView;
    if (!view) {
        return QRect(mapToGlobal(QPoint(0, 0)), size());
    }
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
}

void BPlayerPanel::OnMoveSelectedClipsPosition(Qt::Key key) { m_previewWidget->ChangeSelecetedClipsPos(key); }

void BPlayerPanel::OnSetCurrentTimeForPreviewTrimIn()
{
    if (m_isPreviewing) {
        m_previewWidget->SetPreviewTrimByCurrentTime(true);
    }
}

void BPlayerPanel::OnSetCurrentTimeForPreviewTrimOut()
{
    if (m_isPreviewing) {
        m_previewWidget->SetPreviewTrimByCurrentTime(false);
    }
}

void BPlayerPanel::OnMattingStrawStatusChanged(bool status, QWidget* widget)
{
    m_previewWidget->ChangeMattingStrawStatus(status, widget);
}

void BPlayerPanel::OnShorcutToCloseMattingStraw() { m_previewWidget->CloseMattingStrawByShortcut(); }

void BPlayerPanel::OnPlayBtnListeningStatusChanged(bool is_disconnect)
{
    m_previewWidget->ChangePlayBtnListeningStatus(is_disconnect);
}
