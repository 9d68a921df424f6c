#include "BPlayerPanelPreviewWidget.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BGraphicsScene.h"
#include "BMonitorResources.h"
#include "BPlayerPanelAssetPreviewWidget.h"
#include "BPlayerPanelControlWidget.h"
#include "BPlayerPanelMattingStraw.h"
#include "BPlayerTimeLabel.h"
#include "BTimeline.h"
#include "KivoLog.h"
#include "KvUtils.h"
#include "SensorsDataManager.h"
#include "crash_report_manager.h"
#include "qmaCoreApi.h"

namespace {

constexpr float kRatio16v9 = 1.7777778f;
constexpr double kFrameMs = 33.333333333333336;

// Crash-report state bits.
constexpr int kStatePlaying = 0x4;
constexpr int kStatePaused = 0x8;
constexpr int kStatePreviewPlaying = 0x10 | 0x4;

// Scene item type of a mask shape (the selection frame for none).
int ItemTypeOfMask(int mask)
{
    switch (mask) {
    case 1: return BGraphicsScene::ItemMaskLinear;
    case 2: return BGraphicsScene::ItemMaskMirror;
    case 3: return BGraphicsScene::ItemMaskRect;
    case 4: return BGraphicsScene::ItemMaskCircle;
    case 5: return BGraphicsScene::ItemMaskHeart;
    case 6: return BGraphicsScene::ItemMaskStar;
    case 100: return BGraphicsScene::ItemMask100;
    default: return BGraphicsScene::ItemSelectedRect;
    }
}

bool IsCroppableKind(BClip* clip)
{
    const qma::QmClipType type = clip->GetClipType();
    return type == qma::ClipVideo || type == qma::ClipPicture;
}

}  // namespace

BPlayerPanelPreviewWidget::BPlayerPanelPreviewWidget(QWidget* parent) : QWidget(parent)
{
    kivo::InitMonitorResources();
    qRegisterMetaType<int64_t>("int64_t");
    InitUI();
    m_currentClips.clear();
    m_currentRatio = kRatio16v9;
    m_controlBar->UpdateAspcetRatio(1.7777777910232544, true);
    m_engineManager = BEngineManager::Inst();
    m_preview->SetPreviewSize(kRatio16v9, 329);
    m_preview->SetPreferredAspectRatio(CQmPreviewWidget::PreferredAspectRatioOrigin);
    m_preview->SetFillMode(CQmPreviewWidget::FillModePreserveAspectFit);
    connect(m_preview, &CQmPreviewWidget::signalEngineUpdate, this, &BPlayerPanelPreviewWidget::OnPreviewWidgetUpdated);
    if (BTimeline* timeline = LiveTimeline()) {
        connect(timeline, &BTimeline::sigPlayStoped, this, &BPlayerPanelPreviewWidget::OnPlayStopedByTimeline,
                Qt::UniqueConnection);
        connect(timeline, &BTimeline::sigPlayEOF, this, &BPlayerPanelPreviewWidget::OnPlayFinishedByTimeline);
    }
}

BPlayerPanelPreviewWidget::~BPlayerPanelPreviewWidget()
{
    m_currentClips.clear();
    m_selectedClips.clear();
    delete m_scene;
}

void BPlayerPanelPreviewWidget::InitUI()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_graphicsArea = new QWidget(this);
    m_graphicsArea->setObjectName(QStringLiteral("graphicsWidget"));
    m_graphicsArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_graphicsArea->setAttribute(Qt::WA_StyledBackground);
    m_assetPreviewPanel = new BPlayerPanelAssetPreviewWidget(this);
    m_assetPreviewPanel->setObjectName(QStringLiteral("assetPreviewWidget"));
    m_assetPreviewPanel->hide();
    m_controlBar = new BPlayerPanelControlWidget(this);
    m_controlBar->setObjectName(QStringLiteral("controlWidget"));
    layout->addWidget(m_graphicsArea, 0);
    layout->addWidget(m_assetPreviewPanel, 0);
    layout->addWidget(m_controlBar, 0);

    m_preview = new CQmPreviewWidget(m_graphicsArea);
    m_preview->move(m_horizontalMargin, m_verticalMargin);
    m_preview->resize(m_graphicsArea->size());
    m_eyedropper = new BPlayerPanelMattingStraw(m_graphicsArea);
    m_eyedropper->move(0, 0);
    m_eyedropper->resize(m_graphicsArea->size());
    m_eyedropper->setStyleSheet(QStringLiteral("border: 1px solid red; background:transpart"));
    m_eyedropper->SetPreviewWidget(m_preview);
    m_eyedropper->hide();
    InitGraphicsView();

    m_cropBar = new QWidget(this);
    m_cropBar->setObjectName(QStringLiteral("tailorControlWidget"));
    auto* cropLayout = new QHBoxLayout(m_cropBar);
    cropLayout->setContentsMargins(0, 0, 0, 0);
    m_cropRestoreBtn = new QPushButton(tr("Restore"), m_cropBar);
    m_cropRestoreBtn->setObjectName(QStringLiteral("tailorRestoreBtn"));
    m_cropCompleteBtn = new QPushButton(tr("Complete"), m_cropBar);
    m_cropCompleteBtn->setObjectName(QStringLiteral("tailorCompleteBtn"));
    cropLayout->addWidget(m_cropRestoreBtn);
    cropLayout->addSpacing(8);
    cropLayout->addWidget(m_cropCompleteBtn);
    cropLayout->addSpacing(12);
    m_cropBar->adjustSize();
    m_cropBar->hide();

    connect(m_assetPreviewPanel, &BPlayerPanelAssetPreviewWidget::SignalPreviewAssetTimeChanged, this,
            &BPlayerPanelPreviewWidget::OnAssetPreviewTimeChanged);
    connect(m_assetPreviewPanel, &BPlayerPanelAssetPreviewWidget::SignalPreviewAssetSeekTimeChanged, this,
            &BPlayerPanelPreviewWidget::OnAssetPreviewSeekTimeChanged);
    connect(m_assetPreviewPanel, &BPlayerPanelAssetPreviewWidget::SignalPreviewAssetTrimChanged, this,
            &BPlayerPanelPreviewWidget::OnAssetPreviewTrimChanged);
    connect(m_eyedropper, &BPlayerPanelMattingStraw::sigMattingStrawColorChanged, this,
            &BPlayerPanelPreviewWidget::SignalMattingStrawColorChanged);
    connect(m_eyedropper, &BPlayerPanelMattingStraw::sigMattingStrawColorSelected, this,
            &BPlayerPanelPreviewWidget::SignalMattingStrawColorSelected);
    connect(m_eyedropper, &BPlayerPanelMattingStraw::sigMattingStrawInvalid, this,
            [this](BPlayerPanelMattingStraw::MattingStrawInvalidReason reason) {
                emit SignalMattingStrawInvalid(static_cast<int>(reason));
            });
    connect(m_cropRestoreBtn, &QPushButton::clicked, this, &BPlayerPanelPreviewWidget::OnRestoreTailorBtnClicked);
    connect(m_cropCompleteBtn, &QPushButton::clicked, this, &BPlayerPanelPreviewWidget::OnCompleteTailorBtnClicked);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalLastFrameBtnClicked, this,
            &BPlayerPanelPreviewWidget::OnLastFrameBtnClicked);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalPlayFrameBtnClicked, this,
            &BPlayerPanelPreviewWidget::OnPlayFrameBtnClicked);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalNextFrameBtnClicked, this,
            &BPlayerPanelPreviewWidget::OnNextFrameBtnClicked);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalExitPreview, this,
            &BPlayerPanelPreviewWidget::SignalExitPreview);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalTailorFrameBtnClicked, this,
            &BPlayerPanelPreviewWidget::OnTailorFrameBtnClicked);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalAspectRatioMenuSelected, this,
            &BPlayerPanelPreviewWidget::OnAspectRatioMenuSelected);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalFullScreenBtnClicked, this,
            &BPlayerPanelPreviewWidget::SignalFullScreenControl);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalResetPreviewAssetTrimBtnClicked, m_assetPreviewPanel,
            &BPlayerPanelAssetPreviewWidget::OnResetPreviewAssetTrim);
    connect(m_controlBar, &BPlayerPanelControlWidget::SignalAddPreviewAssetItemBtnClicked, this,
            &BPlayerPanelPreviewWidget::OnAddPreviewAssetItem);
}

void BPlayerPanelPreviewWidget::InitGraphicsView()
{
    m_graphicsView = new QGraphicsView(m_graphicsArea);
    m_graphicsView->resize(m_graphicsArea->size());
    m_graphicsView->move(0, 0);
    m_graphicsView->setFocusPolicy(Qt::NoFocus);
    m_graphicsView->setAttribute(Qt::WA_DeleteOnClose);
    m_graphicsView->setMouseTracking(true);
    m_graphicsView->setDragMode(QGraphicsView::NoDrag);
    // A nearly transparent fill: the preview beneath shows through, and the
    // view still receives the mouse over the whole area. The viewport fills
    // with the base role, so that role gets the same brush.
    QPalette palette = m_graphicsView->palette();
    const QBrush clear(QColor::fromRgbF(1.0, 0.0, 0.0, 0.01));
    palette.setBrush(QPalette::All, backgroundRole(), clear);
    palette.setBrush(QPalette::All, QPalette::Base, clear);
    m_graphicsView->setPalette(palette);
    m_graphicsView->setStyleSheet(QStringLiteral("border:0px"));
    m_graphicsView->setCacheMode(QGraphicsView::CacheBackground);
    m_graphicsView->setOptimizationFlag(QGraphicsView::DontSavePainterState);
    m_graphicsView->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    m_graphicsView->setRenderHint(QPainter::Antialiasing);
    m_graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_graphicsView->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    m_scene = new BGraphicsScene(nullptr);
    m_scene->SetPreviewWidget(m_preview);
    connect(m_scene, &BGraphicsScene::SignalGraphicsItemClicked, this, [this](QList<QPointer<BClip>> clips) {
        if (m_playing) {
            OnPlayFrameBtnClicked();
        }
        emit SignalGraphisRectClicked(clips, true);
    });
    connect(m_scene, &BGraphicsScene::SignalGraphicsItemRotateChanged, this, [this](int rotate) {
        emit SignalRotationTextChanged(tr("Rotate：%1°").arg(rotate));
        emit SignalGraphicsRectRotateChanged(rotate);
    });
    connect(m_scene, &BGraphicsScene::SignalGraphicsItemTranslationChanged, this,
            &BPlayerPanelPreviewWidget::SignalGraphicsRectTranslationChanged);
    connect(m_scene, &BGraphicsScene::SignalGraphicsItemScaleChanged, this,
            &BPlayerPanelPreviewWidget::SignalGraphicsRectScaleChanged);
    connect(m_scene, &BGraphicsScene::SignalGraphicsTailorItemtChanged, this,
            &BPlayerPanelPreviewWidget::SignalGraphicsTailorChanged);
    connect(m_scene, &BGraphicsScene::SignalGraphicsItemOperatorFinished, this,
            &BPlayerPanelPreviewWidget::OnSaveCurrentOperator);
    connect(m_scene, &BGraphicsScene::SignalItemChanged, this, [this] {
        if (m_playing) {
            OnPlayFrameBtnClicked();
        }
    });
    connect(m_scene, &BGraphicsScene::SignalGraphicsMaskValueChanged, this,
            &BPlayerPanelPreviewWidget::SignalGraphicsMaskInfoChanged);
    m_graphicsView->setScene(m_scene);
    m_graphicsView->show();
}

BTimeline* BPlayerPanelPreviewWidget::LiveTimeline() const
{
    BEngineManager* manager = m_engineManager.data();
    if (!manager) {
        return nullptr;
    }
    return manager->CurTimeline().data();
}

// ---------------------------------------------------------------- sizing

CQmPreviewWidget::EPreferredAspectRatio BPlayerPanelPreviewWidget::ClassOfRatio(double ratio)
{
    struct Shape {
        double ratio;
        CQmPreviewWidget::EPreferredAspectRatio type;
    };
    static const Shape shapes[] = {
        {16.0 / 9.0, CQmPreviewWidget::PreferredAspectRatio16v9},
        {4.0 / 3.0, CQmPreviewWidget::PreferredAspectRatio4v3},
        {7.0 / 3.0, CQmPreviewWidget::PreferredAspectRatio21v9},
        {1.0, CQmPreviewWidget::PreferredAspectRatio1v1},
        {0.75, CQmPreviewWidget::PreferredAspectRatio3v4},
        {0.5625, CQmPreviewWidget::PreferredAspectRatio9v16},
    };
    for (const Shape& shape : shapes) {
        if (std::fabs(ratio - shape.ratio) < 0.01) {
            return shape.type;
        }
    }
    return CQmPreviewWidget::PreferredAspectRatioNone;
}

void BPlayerPanelPreviewWidget::AvailableArea(double& w, double& h) const
{
    w = width() - 2 * m_horizontalMargin;
    h = m_graphicsArea->height() - 2 * m_verticalMargin;
    if (h <= 30) {
        h = height() - m_controlBar->height() - 20;
    }
}

double BPlayerPanelPreviewWidget::GraphicsViewHeight() const
{
    const int areaHeight = m_graphicsArea->height();
    return areaHeight <= 30 ? height() - m_controlBar->height() - 20 : areaHeight;
}

// The engine takes the new canvas size at its next pass: the GUI does not
// wait for the pass in progress (a long material's decode) nor for a redraw.
void BPlayerPanelPreviewWidget::UpdatePreviewSize(float ratio, bool isOrigin)
{
    KLOG_INFO("UpdatePreviewSize, new aspect ratio : {}", ratio);
    double W = 0;
    double H = 0;
    AvailableArea(W, H);
    if (W < 1 || H < 1) {
        return;
    }
    double w = W;
    double h = H;
    const bool changed = ratio != m_currentRatio;
    if (changed) {
        m_controlBar->UpdateAspcetRatio(ratio, isOrigin);
    }
    if (m_controlBar->AspectType() == CQmPreviewWidget::PreferredAspectRatioOrigin && changed) {
        // Original-ratio mode: the preview keeps the whole area and
        // letter-boxes the picture; only the canvas height follows the ratio.
        if (ratio != 0) {
            const float fit = static_cast<float>(W / ratio);
            const float hf = static_cast<double>(fit) <= H ? fit : static_cast<float>(H);
            KLOG_INFO("Set preview size in NoFitRatio mode. new aspect ratio: {}, height: {}", ratio, hf);
            m_preview->PostPreviewSize(ratio, static_cast<int>(hf));
        }
    } else if (ratio != 0) {
        h = W / ratio;
        if (h > H) {
            h = H;
            w = ratio * H;
        } else {
            w = W;
        }
        KLOG_INFO("Set preview size in specific ratio type. new aspect ratio: {}, height: {}", ratio, h);
        m_preview->PostPreviewSize(ratio, static_cast<int>(h));
    }
    m_currentRatio = ratio;
    m_preview->SetPreferredAspectRatio(isOrigin ? CQmPreviewWidget::PreferredAspectRatioOrigin : ClassOfRatio(ratio));
    m_preview->resize(static_cast<int>(w), static_cast<int>(h));
    m_preview->move(static_cast<int>(m_horizontalMargin + (W - w) * 0.5),
                    static_cast<int>(m_verticalMargin + (H - h) * 0.5));
}

void BPlayerPanelPreviewWidget::UpdateGraphicsSize()
{
    KLOG_INFO("UpdateGraphicsSize");
    UpdatePreviewSize(m_currentRatio, false);
    if (m_graphicsView) {
        m_graphicsView->resize(width(), m_graphicsArea->height());
        m_scene->setSceneRect(m_graphicsView->geometry());
        OnPreviewWidgetUpdated();
    }
}

void BPlayerPanelPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    KLOG_INFO("Update preview size for resize event");
    UpdatePreviewSize(m_currentRatio, false);
    if (m_graphicsView) {
        m_graphicsView->resize(width(), static_cast<int>(GraphicsViewHeight()));
        m_scene->setSceneRect(m_graphicsView->geometry());
        OnPreviewWidgetUpdated();
    }
    m_eyedropper->resize(m_graphicsView->size());
    m_cropBar->move(width() - m_cropBar->width(), 12);
}

void BPlayerPanelPreviewWidget::SetPreviewAspectRatio(float ratio, int aspectType)
{
    const bool isOrigin = aspectType == CQmPreviewWidget::PreferredAspectRatioOrigin;
    m_controlBar->UpdateAspcetRatio(ratio, isOrigin);
    KLOG_INFO("SetPreviewAspectRatio, update preview size ratio: {}, type:{}", ratio, aspectType);
    UpdatePreviewSize(ratio, isOrigin);
}

void BPlayerPanelPreviewWidget::ResetTimelinePreviewSize()
{
    float ratio = 0;
    int height = 0;
    m_preview->GetPreviewSize(ratio, height);
    KLOG_INFO("ResetTimelinePreviewSize, update preview size, ratio : {}  previewHeight: {}", ratio, height);
    if (BTimeline* timeline = LiveTimeline()) {
        timeline->SetPreviewSize(ratio, height);
    }
}

void BPlayerPanelPreviewWidget::OnPreviewWidgetUpdated()
{
    if (!m_itemsEnabled || m_assetPreview || m_playing) {
        m_scene->CancelCurrentSelecetedItems();
        return;
    }
    const bool crop = CropModeOn();
    if (m_currentClips.size() == 1) {
        m_scene->UpdateClipItemInfo(m_currentClips.first(), crop);
    } else if (m_currentClips.isEmpty()) {
        m_scene->UpdateAllClipItemInfo(crop);
    } else {
        m_scene->UpdateMultiClipItemInfo(m_selectedClips);
    }
}

// ---------------------------------------------------------------- aspect choice

float BPlayerPanelPreviewWidget::SizeRatio(int width, int height)
{
    // A side of 0 (a clip that does not know its size) would give an
    // infinite or undefined ratio: no ratio then.
    if (width <= 0 || height <= 0) {
        return 0.f;
    }
    return static_cast<float>(width) / static_cast<float>(height);
}

float BPlayerPanelPreviewWidget::MediaRatio(BClip* clip)
{
    int width = 0;
    int height = 1;
    clip->GetMediaParam(qma::MediaParam::VideoWidth, &width, nullptr, nullptr);
    clip->GetMediaParam(qma::MediaParam::VideoHeight, &height, nullptr, nullptr);
    const float ratio = SizeRatio(width, height);
    KLOG_INFO("Clip size {} x {}, aspect ratio {}", width, height, ratio);
    return ratio;
}

void BPlayerPanelPreviewWidget::RecordAnalytics(const char* event,
                                                const std::vector<std::pair<std::string, std::string>>& pairs)
{
    BEngineManager* manager = BEngineManager::Inst();
    if (!manager || !manager->getDraftManager()) {
        return;
    }
    SensorsDataManager::Pairs all{{"draft_id", manager->getDraftManager()->uid().toStdString()}};
    all.insert(all.end(), pairs.begin(), pairs.end());
    SensorsDataManager::GetInstance()->AddEvent(event, all, false);
}

void BPlayerPanelPreviewWidget::OnAspectRatioMenuSelected(CQmPreviewWidget::EPreferredAspectRatio type)
{
    KLOG_INFO("Menu type: {}", static_cast<int>(type));
    if (!m_scene) {
        return;
    }
    m_controlBar->SetAspectRatioType(type);
    float ratio = m_currentRatio;
    const char* label = "";
    bool isOrigin = false;
    switch (type) {
    case CQmPreviewWidget::PreferredAspectRatioOrigin: {
        BTimeline* timeline = LiveTimeline();
        QPointer<BClip> first = timeline ? timeline->GeFirstVideo() : QPointer<BClip>();
        if (first) {
            ratio = MediaRatio(first);
            KLOG_INFO("For NoFitRatio mode, set aspect ratio according to first video clip, aspect ratio {}", ratio);
        } else {
            KLOG_INFO("There is no video clip, keep the current aspect ratio {}", m_currentRatio);
        }
        if (ratio == 0) {
            ratio = m_currentRatio;
        }
        label = "原始比例";
        isOrigin = true;
        break;
    }
    case CQmPreviewWidget::PreferredAspectRatio16v9:
        ratio = 1.7777778f;
        label = "16:9(Veltrano常用)";
        break;
    case CQmPreviewWidget::PreferredAspectRatio1v1:
        ratio = 1.0f;
        label = "1:1(方屏)";
        break;
    case CQmPreviewWidget::PreferredAspectRatio9v16:
        ratio = 0.5625f;
        label = "9:16(竖屏)";
        break;
    case CQmPreviewWidget::PreferredAspectRatio4v3:
        ratio = 1.3333334f;
        label = "4:3(标准)";
        break;
    case CQmPreviewWidget::PreferredAspectRatio3v4:
        ratio = 0.75f;
        label = "3:4(电商)";
        break;
    case CQmPreviewWidget::PreferredAspectRatio21v9:
        ratio = 2.3333333f;
        label = "21:9(影院)";
        break;
    default: break;
    }
    KLOG_INFO("OnAspectRatioMenuSelected, set preview size ratio: {}", ratio);
    UpdatePreviewSize(ratio, isOrigin);

    if (BTimeline* timeline = LiveTimeline()) {
        if (ratio <= 1) {
            // Square and portrait canvases take no three-series clips; their
            // removal is one undo step.
            const int before = timeline->GetClipsByType(qma::ClipThreeSeries).size();
            timeline->RemoveThreeSeriesClip();
            if (before > timeline->GetClipsByType(qma::ClipThreeSeries).size() && m_engineManager) {
                m_engineManager->saveOperator(QStringLiteral("OnAspectRatioMenuSelected"));
            }
        } else if (!timeline->GetClipsByType(qma::ClipThreeSeries).isEmpty()) {
            m_scene->ReCalThreeSeriesLimitPos();
        }
    }
    if (*label) {
        RecordAnalytics("editor.editor.preview.canvas-scale.click", {{"Scale_name", label}});
    }
}

// ---------------------------------------------------------------- playback

void BPlayerPanelPreviewWidget::OnPlayFrameBtnClicked()
{
    BTimeline* timeline = LiveTimeline();
    if (!timeline || timeline->CurState() == qma::Making) {
        return;
    }
    m_playing = !m_playing;
    if (m_assetPreview) {
        if (m_playing) {
            timeline->PreviewPlay(m_currentTime);
            UpdateTimelineState(kStatePreviewPlaying);
        } else {
            timeline->Stop(false);
        }
    } else {
        const long long duration = timeline->GetDuration();
        if (duration <= 0) {
            m_playing = false;
            return;
        }
        if (m_currentTime >= duration) {
            m_currentTime = 0;  // playing at the end starts over
        }
        UpdateCurrentTimeText();
        m_duration = duration;
        UpdateDurationText();
        if (m_playing) {
            timeline->Play(m_currentTime, duration);
            m_scene->CancelCurrentSelecetedItems();
            UpdateTimelineState(kStatePlaying);
        } else {
            timeline->Stop(false);
        }
    }
    m_resumeAfterSeek = m_playing;
    ChangePlayBtnStatus(m_playing);
}

void BPlayerPanelPreviewWidget::ChangePlayBtnStatus(bool playing)
{
    m_controlBar->UpdatePlayBtnStyle(playing);
    emit SignalPlayBtnStatusChanged(playing);
}

void BPlayerPanelPreviewWidget::Playing()
{
    if (!BEngineManager::IsCurrentTimelineUseable() || m_playing) {
        return;
    }
    BTimeline* timeline = LiveTimeline();
    if (!timeline || timeline->CurState() == qma::Edit) {
        return;
    }
    m_playing = true;
    ChangePlayBtnStatus(true);
}

void BPlayerPanelPreviewWidget::OnPlayStopedByTimeline()
{
    m_playing = false;
    ChangePlayBtnStatus(false);
}

void BPlayerPanelPreviewWidget::OnPlayFinishedByTimeline()
{
    if (m_assetPreview) {
        return;
    }
    m_playing = false;
    ChangePlayBtnStatus(false);
    m_currentTime = m_duration;
    UpdateCurrentTimeText();
}

void BPlayerPanelPreviewWidget::OnLastFrameBtnClicked()
{
    const int64_t t = static_cast<int64_t>(static_cast<double>(m_currentTime) - kFrameMs);
    StepTo(std::max<int64_t>(t, 0));
}

void BPlayerPanelPreviewWidget::OnNextFrameBtnClicked()
{
    StepTo(std::min(static_cast<int64_t>(static_cast<double>(m_currentTime) + kFrameMs), m_duration));
}

void BPlayerPanelPreviewWidget::StepTo(int64_t time)
{
    BTimeline* timeline = LiveTimeline();
    if (!timeline) {
        return;
    }
    // The stop may report the cursor back to this body; the step's time is
    // kept aside so that the report does not replace it.
    timeline->Stop(false);
    m_currentTime = time;
    if (m_assetPreview) {
        timeline->PreviewSeek(time);
        return;
    }
    timeline->SetCurPos(static_cast<double>(time), true);
    SetCurrentTime(time);
}

void BPlayerPanelPreviewWidget::OnProgressSliderPressed(bool isPressed, int64_t value)
{
    BTimeline* timeline = LiveTimeline();
    if (!timeline) {
        return;
    }
    if (isPressed) {
        m_sliderPressed = true;
        m_playingBeforeSlider = m_playing;
        ChangePlayBtnListeningStatus(true);
        timeline->Stop(false);
        UpdateTimelineState(kStatePaused);
        return;
    }
    m_sliderPressed = false;
    ChangePlayBtnListeningStatus(false);
    if (!m_playingBeforeSlider) {
        return;
    }
    if (m_assetPreview) {
        timeline->PreviewPlay(-1);
        UpdateTimelineState(kStatePreviewPlaying);
    } else {
        timeline->Play(value, m_duration);
        UpdateTimelineState(kStatePlaying);
    }
}

void BPlayerPanelPreviewWidget::OnProgressSliderValueChanged(int64_t value)
{
    BTimeline* timeline = LiveTimeline();
    if (!timeline) {
        return;
    }
    if (m_assetPreview) {
        timeline->PreviewSeek(value);
    } else {
        timeline->SetCurPos(static_cast<double>(value), false);
    }
}

void BPlayerPanelPreviewWidget::OnProgressSliderMoving(int64_t value)
{
    if (m_sliderPressed) {
        OnProgressSliderValueChanged(value);
    }
}

void BPlayerPanelPreviewWidget::SetCurrentTime(int64_t current_time)
{
    if (m_assetPreview) {
        return;
    }
    if (current_time > m_duration) {
        m_playing = false;
    }
    if (!m_playing) {
        ChangePlayBtnStatus(false);
    }
    m_currentTime = current_time;
    UpdateCurrentTimeText();
}

void BPlayerPanelPreviewWidget::SetDuration(int64_t duration)
{
    UpdateCurrentTimeText();
    m_duration = duration;
    UpdateDurationText();
}

void BPlayerPanelPreviewWidget::ChangePlayBtnListeningStatus(bool stop)
{
    BTimeline* timeline = LiveTimeline();
    if (!timeline) {
        return;
    }
    if (stop) {
        disconnect(timeline, &BTimeline::sigPlayStoped, this, &BPlayerPanelPreviewWidget::OnPlayStopedByTimeline);
    } else {
        // Unique: a listen without a matching stop never doubles the notice.
        connect(timeline, &BTimeline::sigPlayStoped, this, &BPlayerPanelPreviewWidget::OnPlayStopedByTimeline,
                Qt::UniqueConnection);
    }
}

void BPlayerPanelPreviewWidget::UpdateCurrentTimeText()
{
    m_controlBar->CurrentTimeLabel()->setText(utils::FormatMsToStringRound(m_currentTime));
    emit SignalCurrentTimeChanged(m_currentTime);
}

void BPlayerPanelPreviewWidget::UpdateDurationText()
{
    m_controlBar->DurationLabel()->setText(utils::FormatMsToStringRound(m_duration));
    emit SignalDurationTimeChaned(m_duration);
}

void BPlayerPanelPreviewWidget::UpdateTimelineState(int state)
{
    float ratio = kRatio16v9;
    int height = 360;
    BEngineManager* manager = BEngineManager::Inst();
    if (manager && manager->CurTimeline()) {
        manager->CurTimeline()->GetPreviewSize(ratio, height);
    }
    kivo::BReportFileInfo info;
    info.height = height;
    info.ratio = ratio;
    kivo::BCrashReportInfoManager::Inst()->UpdateReportTimelineState(state, info);
}

// ---------------------------------------------------------------- material preview

void BPlayerPanelPreviewWidget::SetPreviewState(bool isPreviewing, const AssetItemInfo* pInfo, int64_t beforePreviewPos,
                                                int64_t previewDuration, const qma::QmPreviewClip* previewClip,
                                                int64_t previewTrimIn, int64_t previewTrimOut)
{
    BTimeline* timeline = LiveTimeline();
    if (!timeline) {
        return;
    }
    const int kind = pInfo ? static_cast<int>(pInfo->itemType) : -1;
    if (isPreviewing) {
        m_currentTime = 0;
        m_duration = previewDuration;
        m_savedTimelinePos = beforePreviewPos;
        m_assetPreview = true;
        m_playing = true;
        if (kind == assetItemTypeLocalVideo || kind == assetItemTypeLocalAudio || kind == assetItemTypeRoraZeder) {
            m_assetPreviewPanel->show();
            m_controlBar->ChangePreviewState(true);
            m_assetPreviewPanel->UpdatePreviewAssetItemInfo(pInfo, beforePreviewPos, previewDuration, previewClip,
                                                            previewTrimIn, previewTrimOut);
        } else {
            m_assetPreviewPanel->hide();
            m_controlBar->ChangePreviewState(false);
            m_assetPreviewPanel->UpdatePreviewAssetItemInfo(nullptr, beforePreviewPos, previewDuration, nullptr,
                                                            previewTrimIn, previewTrimOut);
        }
    } else {
        m_currentTime = m_savedTimelinePos;
        m_duration = timeline->GetDuration();
        m_savedTimelinePos = 0;
        m_assetPreview = false;
        m_playing = false;
        m_assetPreviewPanel->hide();
        m_controlBar->ChangePreviewState(false);
        m_assetPreviewPanel->UpdatePreviewAssetItemInfo(nullptr, beforePreviewPos, previewDuration, nullptr,
                                                        previewTrimIn, previewTrimOut);
    }
    m_controlBar->UpdateFullScreenBtnStyle(isPreviewing && kind == assetItemTypeLocalAudio);
    UpdateCurrentTimeText();
    UpdateDurationText();
    if (isPreviewing && CropModeOn()) {
        LeaveCropMode();
    }
    m_scene->SetPreviewFlag(m_assetPreview);
    UpdateGraphicsSize();
}

void BPlayerPanelPreviewWidget::UpdatePreviewTime(int64_t previewPos)
{
    BTimeline* timeline = LiveTimeline();
    if (!m_assetPreview || !timeline || !timeline->IsPreviewing()) {
        return;
    }
    m_currentTime = previewPos;
    UpdateCurrentTimeText();
    m_assetPreviewPanel->UpdatePreviewAssetCurrentTime(previewPos);
}

void BPlayerPanelPreviewWidget::OnAssetPreviewTimeChanged(int64_t time, bool is_record_play, bool is_recover_play)
{
    BTimeline* timeline = LiveTimeline();
    if (!m_assetPreview || !timeline) {
        return;
    }
    m_currentTime = time;
    UpdateCurrentTimeText();
    ChangePlayBtnListeningStatus(true);
    if (is_record_play) {
        m_resumeAfterSeek = m_playing;
        timeline->Stop(false);
    } else {
        timeline->Stop(false);
        timeline->PreviewSeek(time);
    }
    if (m_resumeAfterSeek && is_recover_play) {
        timeline->PreviewPlay(-1);
        UpdateTimelineState(kStatePreviewPlaying);
    }
    ChangePlayBtnListeningStatus(false);
}

void BPlayerPanelPreviewWidget::OnAssetPreviewSeekTimeChanged(int64_t time)
{
    BTimeline* timeline = LiveTimeline();
    if (!m_assetPreview || !timeline) {
        return;
    }
    m_currentTime = time;
    UpdateCurrentTimeText();
    ChangePlayBtnListeningStatus(true);
    timeline->Stop(false);
    timeline->PreviewTrimSeek(time);
    ChangePlayBtnListeningStatus(false);
}

void BPlayerPanelPreviewWidget::OnAssetPreviewTrimChanged(int64_t trim_in, int64_t trim_out, bool is_emit_sig)
{
    m_controlBar->ResetTrimButton()->setEnabled(trim_in != 0 || trim_out != m_duration);
    if (is_emit_sig) {
        emit SignalPreviewAssetTrimChanged(trim_in, trim_out);
    }
}

void BPlayerPanelPreviewWidget::OnAddPreviewAssetItem()
{
    if (m_assetPreview) {
        emit SignalAddPreviewAssetItem(m_assetPreviewPanel->GetPreviewAssetItemInfo());
    }
}

void BPlayerPanelPreviewWidget::SetPreviewTrimByCurrentTime(bool preview_trim)
{
    if (m_assetPreview) {
        m_assetPreviewPanel->SetCurrentTimeForTrim(preview_trim);
    }
}

// ---------------------------------------------------------------- clips on the canvas

bool BPlayerPanelPreviewWidget::CropModeOn() const
{
    QPushButton* crop = m_controlBar->TailorButton();
    return crop && crop->isChecked();
}

void BPlayerPanelPreviewWidget::LeaveCropMode()
{
    m_cropBar->hide();
    m_controlBar->SetTailorBtnChecked(false);
    OnTailorFrameBtnClicked();
    emit SignalTailorEnable(false);
}

void BPlayerPanelPreviewWidget::AddClip(QPointer<BClip> clip)
{
    if (BTimeline* timeline = LiveTimeline()) {
        timeline->GetDuration();
    }
    if (!clip) {
        return;
    }
    if (m_assetPreview) {
        m_assetPreviewPanel->hide();
        UpdateGraphicsSize();
    }
    if (m_ratioUnset) {
        float ratio = 0;
        if (IsCroppableKind(clip)) {
            ratio = MediaRatio(clip);
            KLOG_INFO("Set preview's aspect ratio according to first clip, aspect ratio {}", ratio);
        }
        if (ratio != 0) {
            m_ratioUnset = false;
            SetPreviewAspectRatio(ratio, 0);
        }
    }
    if (!m_scene->IsDisableClip(clip)) {
        m_scene->AddItemClip(clip);
    }
}

void BPlayerPanelPreviewWidget::RemoveClip(QPointer<BClip> clip)
{
    if (!m_scene->IsDisableClip(clip)) {
        m_scene->RemoveItemClip(clip);
    }
    const int index = m_currentClips.indexOf(clip);
    if (index >= 0) {
        m_currentClips.removeAt(index);
    }
    QTimer::singleShot(15, this, [this] {
        if (BTimeline* timeline = LiveTimeline()) {
            timeline->GetDuration();
        }
    });
}

void BPlayerPanelPreviewWidget::SetCurrentClip(QList<QPointer<BClip>> clips)
{
    m_currentClips.clear();
    m_selectedClips.clear();
    if (clips.size() == 1) {
        if (m_scene->IsDisableClip(clips.first())) {
            m_eyedropper->SetCurrentClip(QPointer<BClip>());
        } else {
            m_eyedropper->SetCurrentClip(clips.first());
            m_currentClips.append(clips.first());
        }
    } else {
        for (const QPointer<BClip>& clip : clips) {
            if (!m_scene->IsDisableClip(clip)) {
                m_currentClips.append(clip);
            }
        }
    }
    m_selectedClips = clips;
    ChangeTailorResetBtnStatus(m_currentTime);
    m_scene->SetCurrentSelectedClips(clips);
    if (BTimeline* timeline = LiveTimeline()) {
        timeline->GetDuration();
    }
}

void BPlayerPanelPreviewWidget::UpdateTailorStatus()
{
    const bool singleCroppable =
        m_currentClips.size() == 1 && m_currentClips.first() && IsCroppableKind(m_currentClips.first());
    if (m_currentClips.size() >= 2) {
        m_controlBar->SetTailorBtnEnable(false);
        m_cropBar->hide();
    } else if (CropModeOn()) {
        if (singleCroppable) {
            m_cropBar->show();
            m_cropRestoreBtn->setEnabled(true);
        } else {
            m_cropRestoreBtn->setEnabled(false);
        }
        m_controlBar->SetTailorBtnEnable(true);
    } else if (singleCroppable) {
        m_controlBar->SetTailorBtnEnable(true);
        m_cropRestoreBtn->setEnabled(true);
    } else {
        m_controlBar->SetTailorBtnEnable(false);
        m_cropBar->hide();
    }
    ChangeTailorResetBtnStatus(m_currentTime);
}

void BPlayerPanelPreviewWidget::ChangeTailorResetBtnStatus(int64_t time)
{
    if (CropModeOn() && m_currentClips.size() == 1) {
        BClip* clip = m_currentClips.first();
        if (clip) {
            const double t = static_cast<double>(time);
            m_cropRestoreBtn->setEnabled(static_cast<double>(clip->GetInPoint()) <= t &&
                                         t <= static_cast<double>(clip->GetOutPoint()));
        }
        return;
    }
    if (m_currentClips.size() >= 2 && CropModeOn()) {
        LeaveCropMode();
    }
    m_cropRestoreBtn->setEnabled(false);
}

void BPlayerPanelPreviewWidget::OnTailorFrameBtnClicked()
{
    m_playing = !m_assetPreview;
    OnPlayFrameBtnClicked();
    const bool checked = CropModeOn();
    if (checked) {
        m_cropBar->show();
        m_scene->ChangeClipsItemType(BGraphicsScene::ItemTailorRect, m_currentClips);
    } else {
        m_cropBar->hide();
        if (m_currentItemType != 0) {
            ChangeMaskType(m_currentMaskType);
        } else {
            m_scene->ChangeClipsItemType(BGraphicsScene::ItemOrdinary, m_currentClips);
        }
    }
    if (checked) {
        RecordAnalytics("editor.editor.preview.cut.click", {});
    }
    ChangeTailorResetBtnStatus(m_currentTime);
    emit SignalTailorEnable(checked);
}

void BPlayerPanelPreviewWidget::OnRestoreTailorBtnClicked()
{
    if (m_currentClips.size() != 1) {
        return;
    }
    emit SignalGraphicsTailorChanged(0, 0, 0, 0);
    OnSaveCurrentOperator();
}

void BPlayerPanelPreviewWidget::OnCompleteTailorBtnClicked() { LeaveCropMode(); }

void BPlayerPanelPreviewWidget::UpdateCurrentItemType(int type)
{
    if (m_currentClips.size() != 1) {
        return;
    }
    m_currentItemType = type;
    if (type != 0) {
        ChangeMaskType(m_currentMaskType);
    } else {
        m_scene->ChangeClipsItemType(CropModeOn() ? BGraphicsScene::ItemTailorRect : BGraphicsScene::ItemOrdinary,
                                     m_currentClips);
    }
}

void BPlayerPanelPreviewWidget::ChangeMaskType(int mask)
{
    if (m_currentClips.size() != 1) {
        return;
    }
    m_currentMaskType = mask;
    const int itemType = CropModeOn() ? BGraphicsScene::ItemTailorRect : ItemTypeOfMask(mask);
    m_scene->ChangeClipsItemType(static_cast<BGraphicsScene::ClickedItemType>(itemType), m_currentClips);
}

void BPlayerPanelPreviewWidget::ChangeMattingStrawStatus(bool on, QWidget* widget)
{
    if (on) {
        if (CropModeOn()) {
            LeaveCropMode();
        }
        m_eyedropper->ChangeMattingStrawStatus(true, widget);
        m_eyedropper->raise();
        m_eyedropper->show();
    } else {
        m_eyedropper->ChangeMattingStrawStatus(false, widget);
        m_eyedropper->hide();
    }
}

void BPlayerPanelPreviewWidget::CloseMattingStrawByShortcut() { m_eyedropper->OnCloseMattingStrawByEvent(2); }

void BPlayerPanelPreviewWidget::UpdateCurentClipInfoByEditPanel()
{
    m_playing = true;
    OnPlayFrameBtnClicked();
    if (m_scene) {
        QTimer::singleShot(15, this, [this] { m_preview->update(); });
    }
}

void BPlayerPanelPreviewWidget::ChangeSelecetedClipsPos(Qt::Key key)
{
    if (m_currentClips.isEmpty()) {
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        m_scene->ChangeSelecetedItemsPos(key);
    }
}

void BPlayerPanelPreviewWidget::OnSaveCurrentOperator()
{
    if (BEngineManager* manager = BEngineManager::Inst()) {
        manager->saveOperator(QStringLiteral("OnSaveCurrentOperator"));
    }
    emit SignalRotationTextChanged(QString());
}
