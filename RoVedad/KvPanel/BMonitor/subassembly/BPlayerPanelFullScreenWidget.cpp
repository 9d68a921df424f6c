#include "BPlayerPanelFullScreenWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <cmath>

#include "BEngineManager.h"
#include "BMonitorResources.h"
#include "BSVGPushButton.h"
#include "BTimeProgressSlider.h"
#include "BTimeline.h"
#include "CQmPreviewWidget.h"
#include "KivoLog.h"
#include "KvShortCutManager.h"
#include "KvUtils.h"

namespace {
constexpr int kHideAfterMs = 3000;
constexpr float kRatio16v9 = 1.7777778f;
}  // namespace

BPlayerPanelFullScreenWidget::BPlayerPanelFullScreenWidget(QWidget* parent) : QWidget(parent)
{
    setStyleSheet(kivo::MonitorStyleSheet());
    InitContent();
    InitShortcuts();
    setMouseTracking(true);
    setObjectName(QStringLiteral("PlayerPanel"));
    m_preview->SetPreviewSize(kRatio16v9, 329);

    m_controlTimer = new QTimer(this);
    connect(m_controlTimer, &QTimer::timeout, this, &BPlayerPanelFullScreenWidget::OnPlayControllerTimerOut);
    connect(m_playBtn, &QPushButton::clicked, this, &BPlayerPanelFullScreenWidget::SignalPlayBtnClicked);
    connect(m_exitBtn, &QPushButton::clicked, this, [this] {
        if (!isHidden()) {
            emit SignalNormalBtnClicked();
        }
    });
    connect(m_slider, &BTimeProgressSlider::sliderValueChanged, this, [this](int64_t t) {
        if (!m_previewState) {
            m_controlTimer->start(kHideAfterMs);
            if (m_controlBar->isHidden()) {
                m_controlBar->show();
            }
        }
        emit SignalSliderValueChanged(t);
    });
    connect(m_slider, &BTimeProgressSlider::sliderPressed, this, &BPlayerPanelFullScreenWidget::SignalSliderPressed);
    connect(m_slider, &BTimeProgressSlider::sliderValueMoving, this,
            &BPlayerPanelFullScreenWidget::SignalSliderValueMoving);
}

BPlayerPanelFullScreenWidget::~BPlayerPanelFullScreenWidget()
{
    if (m_controlTimer->isActive()) {
        m_controlTimer->stop();
    }
}

void BPlayerPanelFullScreenWidget::InitContent()
{
    m_preview = new CQmPreviewWidget(this);
    m_preview->setMouseTracking(true);

    m_controlBar = new QWidget(this);
    m_controlBar->installEventFilter(this);
    m_controlBar->setObjectName(QStringLiteral("container_fs_btns"));
    m_controlBar->setFixedSize(471, 40);
    // A plain widget paints its style-sheet background only with this.
    m_controlBar->setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QHBoxLayout(m_controlBar);
    m_playBtn = new BSVGPushButton(QStringLiteral(":/res/svg/monitor/btn_play.svg"), QString(), m_controlBar);
    m_playBtn->setObjectName(QStringLiteral("PlayerControlBtn"));
    layout->addWidget(m_playBtn);
    auto* times = new QHBoxLayout();
    times->setContentsMargins(0, 0, 0, 0);
    m_currentTimeLabel = new QLabel(QStringLiteral("00:00:00:00"), m_controlBar);
    m_currentTimeLabel->setObjectName(QStringLiteral("label_text_color"));
    m_currentTimeLabel->setFixedWidth(78);
    auto* separator = new QLabel(m_controlBar);
    separator->setObjectName(QStringLiteral("label_line"));
    separator->setFixedSize(1, 18);
    m_durationLabel = new QLabel(QStringLiteral("00:00:00:00"), m_controlBar);
    m_durationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_durationLabel->setFixedWidth(78);
    times->addWidget(m_currentTimeLabel);
    times->addWidget(separator);
    times->addWidget(m_durationLabel);
    layout->addLayout(times);
    m_slider = new BTimeProgressSlider(m_controlBar);
    m_slider->setFixedSize(200, 18);
    layout->addWidget(m_slider);
    m_exitBtn = new BSVGPushButton(QStringLiteral(":/res/svg/monitor/btn_normal.svg"), QString(), m_controlBar);
    m_exitBtn->setObjectName(QStringLiteral("PlayerControlBtn"));
    layout->addWidget(m_exitBtn);
    layout->setContentsMargins(24, 5, 24, 5);

    m_preview->move(0, 0);
    PlaceControlBar();
}

void BPlayerPanelFullScreenWidget::InitShortcuts()
{
    struct Binding {
        KvShortCutManager::EditedShortcut action;
        void (BPlayerPanelFullScreenWidget::*signal)();
    };
    const Binding bindings[] = {
        {KvShortCutManager::PlayAndPause, &BPlayerPanelFullScreenWidget::SignalPlayBtnClicked},
        {KvShortCutManager::PreviousFrame, &BPlayerPanelFullScreenWidget::SignalPreviousFrame},
        {KvShortCutManager::NextFrame, &BPlayerPanelFullScreenWidget::SignalNextFrame},
        {KvShortCutManager::FullScreen, &BPlayerPanelFullScreenWidget::SignalNormalBtnClicked},
        {KvShortCutManager::ExitFullScreen, &BPlayerPanelFullScreenWidget::SignalNormalBtnClicked},
    };
    for (const Binding& binding : bindings) {
        const auto shortcuts = KvShortCutManager::Instance()->CreateShortcuts(binding.action, this, Qt::WindowShortcut);
        for (QShortcut* shortcut : shortcuts) {
            connect(shortcut, &QShortcut::activated, this, binding.signal);
        }
    }
}

void BPlayerPanelFullScreenWidget::PlaceControlBar()
{
    m_controlBar->move((width() - m_controlBar->width()) / 2, height() - m_controlBar->height() - 50);
}

void BPlayerPanelFullScreenWidget::ShowOnScreen(QScreen* screen)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (screen) {
        // Without a window manager the full-screen state alone moves
        // nothing: the window is given the screen's geometry as well.
        setGeometry(screen->geometry());
    }
    showFullScreen();
}

// ---------------------------------------------------------------- times and state

void BPlayerPanelFullScreenWidget::SetCurrentTime(int64_t time)
{
    m_currentTimeLabel->setText(utils::FormatMsToStringRound(time));
}

void BPlayerPanelFullScreenWidget::SetDuration(int64_t time)
{
    m_durationLabel->setText(utils::FormatMsToStringRound(time));
    m_slider->SetTimeRange(-1, time);
}

void BPlayerPanelFullScreenWidget::SetProgressRange(int64_t minimum, int64_t maximum)
{
    m_slider->SetTimeRange(minimum, maximum);
}

void BPlayerPanelFullScreenWidget::SetProgressCurrentValue(int64_t time) { m_slider->SetTimeValue(time); }

void BPlayerPanelFullScreenWidget::SetPreviewState(bool previewing)
{
    m_previewState = previewing;
    if (previewing) {
        m_controlBar->show();
    }
}

void BPlayerPanelFullScreenWidget::OnFrameDurationChanged(int64_t time)
{
    SetDuration(time);
    m_slider->SetTimeRange(0, time);
}

void BPlayerPanelFullScreenWidget::OnFrameCurrentTimeChanged(int64_t time)
{
    SetCurrentTime(time);
    m_slider->SetTimeValue(time);
}

void BPlayerPanelFullScreenWidget::OnPlayBtnIconChanged(bool status)
{
    m_playing = status;
    m_playBtn->setIcon(QIcon(status ? QStringLiteral(":/res/images/monitor/btn_pause.png")
                                    : QStringLiteral(":/res/images/monitor/btn_play.png")));
}

// ---------------------------------------------------------------- auto-hide

void BPlayerPanelFullScreenWidget::RestartPlayWidgetControlTimer()
{
    if (m_previewState) {
        return;
    }
    m_controlTimer->start(kHideAfterMs);
    if (m_controlBar->isHidden()) {
        m_controlBar->show();
    }
}

void BPlayerPanelFullScreenWidget::OnPlayControllerTimerOut()
{
    if (m_controlBar && m_autoHideAllowed) {
        m_controlBar->hide();
        m_controlTimer->stop();
    }
}

bool BPlayerPanelFullScreenWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controlBar) {
        if (event->type() == QEvent::Enter) {
            m_autoHideAllowed = false;
        } else if (event->type() == QEvent::Leave) {
            m_autoHideAllowed = true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- sizing

void BPlayerPanelFullScreenWidget::UpdateAspectRatio(float ratio)
{
    BEngineManager* manager = BEngineManager::Inst();
    BTimeline* timeline = manager ? manager->CurTimeline().data() : nullptr;
    if (!timeline) {
        return;
    }
    KLOG_INFO("fullscreen UpdatePreviewSize, new aspect ratio : {}", ratio);
    // A ratio that no canvas can have is taken as the usual 16:9.
    if (!std::isfinite(ratio) || ratio < 0) {
        ratio = kRatio16v9;
    }
    m_aspectRatio = ratio;
    const double W = width();
    const double H = height();
    double w = W;
    double h = H;
    if (ratio != 0) {
        h = W / ratio;
        if (h > H) {
            h = H;
            w = ratio * H;
        }
        KLOG_INFO("fullscreen UpdatePreviewSize, Set preview size in specific ratio type. new aspect ratio: {}, "
                  "height: {}",
                  ratio, h);
        m_preview->SetPreviewSize(ratio, static_cast<int>(h));
    } else {
        float v = timeline->AspectRatio();
        if (!std::isfinite(v) || v <= 0) {
            v = kRatio16v9;  // a timeline without a canvas shape
        }
        const float c = v > 1 ? 1280.f / v : 1280.f;
        KLOG_INFO("fullscreen UpdatePreviewSize, Set preview size in NoFitRatio mode. new aspect ratio: {}, "
                  "height: {}",
                  v, c);
        m_preview->SetPreviewSize(v, static_cast<int>(c));
    }
    m_preview->resize(static_cast<int>(w), static_cast<int>(h));
    m_preview->move(static_cast<int>((W - w) * 0.5), static_cast<int>((H - h) * 0.5));
}

void BPlayerPanelFullScreenWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    KLOG_INFO("fullscreen resizeEvent, update preview size");
    UpdateAspectRatio(m_aspectRatio);
    PlaceControlBar();
}
