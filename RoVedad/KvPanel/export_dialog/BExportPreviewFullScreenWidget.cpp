#include "BExportPreviewFullScreenWidget.h"

#include "BEngineManager.h"
#include "BProgressSlider.h"
#include "BTimeline.h"
#include "CQmPreviewWidget.h"
#include "KivoLog.h"
#include "KvShortCutManager.h"
#include "KvWidgetResources.h"
#include "KvUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kHideAfterMs = 3000;

const char* const kSpeedBtnSheet =
    "QPushButton{text-align:left;font-size:12px;color:#9FA1B2;background:transparent;border:none;"
    "background-image:url(:/res/svg/export/export_fullscreen_speed.svg);background-position:right center;"
    "background-repeat:no-repeat;padding-right:14px;}";

struct SpeedRow {
    SpeedType type;
    double speed;
    const char* menuText;
    const char* buttonText;
};

// In menu order; the button reads "倍速" at normal speed.
const SpeedRow kSpeeds[] = {
    {Speed2_0, 2.0, "2.0x", "2.0x"},   {Speed1_5, 1.5, "1.5x", "1.5x"},     {Speed1_25, 1.25, "1.25x", "1.25x"},
    {Speed1_0, 1.0, "1.0x", "倍速"},   {Speed0_75, 0.75, "0.75x", "0.75x"}, {Speed0_5, 0.5, "0.5x", "0.5x"},
};

QPointer<BTimeline> currentTimeline()
{
    BEngineManager* engine = BEngineManager::Inst();
    return engine ? engine->CurTimeline() : QPointer<BTimeline>();
}

QLabel* separator(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setFixedSize(1, 9);
    line->setStyleSheet(QStringLiteral("border:1px solid white;"));
    return line;
}

}  // namespace

namespace exportspeed {

SpeedType TypeOfSpeed(float speed)
{
    for (const SpeedRow& row : kSpeeds) {
        if (std::fabs(double(speed) - row.speed) < 0.01)
            return row.type;
    }
    return SpeedOther;
}

double SpeedOfType(SpeedType type)
{
    for (const SpeedRow& row : kSpeeds) {
        if (row.type == type)
            return row.speed;
    }
    return 1.0;
}

}  // namespace exportspeed

// ---------------------------------------------------------------- speed menu

BExportSpeedMenu::BExportSpeedMenu(QWidget* parent) : QMenu(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("speed_menu"));
    for (size_t i = 0; i < m_actions.size(); ++i) {
        const SpeedRow& row = kSpeeds[i];
        QAction* action = new QAction(tr(row.menuText), this);
        action->setCheckable(true);
        addAction(action);
        const SpeedType type = row.type;
        connect(action, &QAction::triggered, this, [this, type] { OnActionTriggered(type); });
        m_actions[i] = action;
    }
    actionOf(Speed1_0)->setChecked(true);
}

QAction* BExportSpeedMenu::actionOf(SpeedType type) const
{
    return type >= Speed2_0 && type <= Speed0_5 ? m_actions[size_t(type) - 1] : nullptr;
}

void BExportSpeedMenu::UpdateActionStatus(const SpeedType& type)
{
    m_type = type;
    if (type > Speed0_5)
        return;
    for (QAction* action : m_actions)
        action->setChecked(action == actionOf(type));
}

void BExportSpeedMenu::OnActionTriggered(const SpeedType& type)
{
    UpdateActionStatus(type);
    emit sigSpeedTypeChanged(type);
}

// ---------------------------------------------------------------- full screen

BExportPreviewFullScreenWidget::BExportPreviewFullScreenWidget(QWidget* parent) : QDialog(parent)
{
    kivo::InitWidgetResources();  // the play and pause pictures
    InitForm();
    InitShortcut();
    setMouseTracking(true);
    installEventFilter(this);
    if (QPointer<BTimeline> timeline = currentTimeline()) {
        m_speed = exportspeed::TypeOfSpeed(static_cast<float>(timeline->CurSpeed()));
        m_speedMenu->SetSpeedType(m_speed);
        UpdateSpeedTypeText();
    }
    m_preview->PostPreviewSize(250.0f / 141.0f, 141);
    m_hideTimer = new QTimer(this);
    connect(m_hideTimer, &QTimer::timeout, this, &BExportPreviewFullScreenWidget::OnPlayControllerTimerOut);
}

BExportPreviewFullScreenWidget::~BExportPreviewFullScreenWidget()
{
    if (m_hideTimer->isActive())
        m_hideTimer->stop();
}

void BExportPreviewFullScreenWidget::InitForm()
{
    m_preview = new CQmPreviewWidget(this);
    m_preview->setMouseTracking(true);
    m_preview->installEventFilter(this);

    m_controlBar = new QWidget(this);
    m_controlBar->setObjectName(QStringLiteral("exportFullScreenBar"));
    m_controlBar->setAttribute(Qt::WA_StyledBackground);
    m_controlBar->setFixedSize(532, 40);
    m_controlBar->setStyleSheet(
        QStringLiteral("QWidget#exportFullScreenBar{background:rgba(12,13,19,0.8);border-radius:8px;}"));
    m_controlBar->setMouseTracking(true);
    m_controlBar->installEventFilter(this);
    auto* layout = new QHBoxLayout(m_controlBar);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(0);

    m_playBtn = new QPushButton(m_controlBar);
    m_playBtn->setFixedSize(16, 16);
    m_playBtn->setFlat(true);
    m_playBtn->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    m_playBtn->setIcon(QIcon(QStringLiteral(":/res/svg/export/export_fullscreen_play.svg")));
    m_playBtn->setIconSize(QSize(16, 16));
    m_curTimeLabel = new QLabel(QStringLiteral("00:00:00:00"), m_controlBar);
    m_curTimeLabel->setStyleSheet(QStringLiteral("font-size:10px;color:#FF6490;"));
    m_curTimeLabel->setFixedWidth(65);
    m_durationLabel = new QLabel(QStringLiteral("00:00:00:00"), m_controlBar);
    m_durationLabel->setStyleSheet(QStringLiteral("font-size:10px;color:white;"));
    m_durationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_durationLabel->setFixedWidth(65);
    m_slider = new BProgressSlider(m_controlBar);
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setFixedSize(200, 14);
    m_slider->setStyleSheet(QStringLiteral("background:transparent;"));
    m_speedBtn = new QPushButton(tr("倍速"), m_controlBar);
    m_speedBtn->setStyleSheet(QString::fromUtf8(kSpeedBtnSheet));
    m_normalBtn = new QPushButton(m_controlBar);
    m_normalBtn->setFlat(true);
    m_normalBtn->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    m_normalBtn->setIcon(QIcon(QStringLiteral(":/res/svg/export/export_fullscreen_normal.svg")));

    layout->addWidget(m_playBtn);
    layout->addSpacing(16);
    layout->addWidget(m_curTimeLabel);
    layout->addSpacing(8);
    layout->addWidget(separator(m_controlBar));
    layout->addSpacing(8);
    layout->addWidget(m_durationLabel);
    layout->addSpacing(16);
    layout->addWidget(m_slider);
    layout->addSpacing(16);
    layout->addWidget(m_speedBtn);
    layout->addSpacing(12);
    layout->addWidget(separator(m_controlBar));
    layout->addSpacing(12);
    layout->addWidget(m_normalBtn);

    m_speedMenu = new BExportSpeedMenu(this);

    m_preview->move(0, 0);
    PlaceControlBar();

    connect(m_playBtn, &QPushButton::clicked, this, &BExportPreviewFullScreenWidget::sigPlayBtnClicked);
    connect(m_normalBtn, &QPushButton::clicked, this, &BExportPreviewFullScreenWidget::sigNormalBtnClicked);
    connect(m_speedBtn, &QPushButton::clicked, this, &BExportPreviewFullScreenWidget::OnSpeedBtnClicked);
    connect(m_speedMenu, &BExportSpeedMenu::sigSpeedTypeChanged, this,
            &BExportPreviewFullScreenWidget::OnSpeedTypeChanged);
    connect(m_slider, &BProgressSlider::sliderValueChanged, this,
            &BExportPreviewFullScreenWidget::OnSliderValueChanged);
    connect(m_slider, &BProgressSlider::sliderPressed, this, &BExportPreviewFullScreenWidget::OnSliderPressed);
    connect(m_slider, &BProgressSlider::sliderValueMoving, this, &BExportPreviewFullScreenWidget::OnSliderMoved);
}

void BExportPreviewFullScreenWidget::InitShortcut()
{
    struct Binding {
        KvShortCutManager::EditedShortcut command;
        void (BExportPreviewFullScreenWidget::*signal)();
    };
    const Binding bindings[] = {
        {KvShortCutManager::PlayAndPause, &BExportPreviewFullScreenWidget::sigPlayBtnClicked},
        {KvShortCutManager::PreviousFrame, &BExportPreviewFullScreenWidget::sigPreviousFrame},
        {KvShortCutManager::NextFrame, &BExportPreviewFullScreenWidget::sigNextFrame},
        {KvShortCutManager::FullScreen, &BExportPreviewFullScreenWidget::sigNormalBtnClicked},
        {KvShortCutManager::ExitFullScreen, &BExportPreviewFullScreenWidget::sigNormalBtnClicked},
    };
    for (const Binding& binding : bindings) {
        for (QShortcut* shortcut :
             KvShortCutManager::Instance()->CreateShortcuts(binding.command, this, Qt::WindowShortcut))
            connect(shortcut, &QShortcut::activated, this, binding.signal);
    }
}

void BExportPreviewFullScreenWidget::UpdateSpeedTypeText()
{
    double target = 1.0;
    if (m_speed == SpeedOther) {
        m_speedBtn->setText(QStringLiteral("1.0x"));
    } else if (m_speed <= Speed0_5) {
        const SpeedRow& row = kSpeeds[size_t(m_speed) - 1];
        m_speedBtn->setText(row.type == Speed1_0 || row.type == Speed2_0 ? tr(row.buttonText)
                                                                         : QString::fromUtf8(row.buttonText));
        target = row.speed;
    }
    const bool wasPlaying = m_playing;
    QPointer<BTimeline> timeline = currentTimeline();
    if (!timeline || timeline->CurSpeed() == target)
        return;
    // A stop, not a pause: the speed takes effect when playing starts again.
    timeline->Stop(false);
    timeline->ChangeSpeed(target);
    if (wasPlaying)
        emit sigPlayBtnClicked();
}

void BExportPreviewFullScreenWidget::UpdateAspectRatio(float ratio)
{
    QPointer<BTimeline> timeline = currentTimeline();
    if (!timeline)
        return;
    KLOG_INFO("export preview fullscreen UpdatePreviewSize, new aspect ratio : {}", ratio);
    m_ratio = ratio;
    const float W = float(width());
    const float H = float(height());
    if (ratio != 0.f) {
        float h = W / ratio;
        float w = W;
        if (H < W / ratio) {
            h = H;
            w = ratio * H;
        }
        KLOG_INFO("export preview fullscreen, Set preview size, ratio : {}  previewHeight: {}", ratio, h);
        m_preview->PostPreviewSize(ratio, int(h));
        m_preview->resize(int(w), int(h));
        m_preview->move(int((W - w) * 0.5f), int((H - h) * 0.5f));
        return;
    }
    const float r = timeline->AspectRatio();
    const int renderHeight = r > 1.f ? int(1280.f / r) : 1280;
    KLOG_INFO("export preview fullscreen, Set preview size in NoFitRatio mode, ratio : {}  previewHeight: {}", r,
              renderHeight);
    m_preview->PostPreviewSize(r, renderHeight);
    m_preview->resize(width(), height());
    m_preview->move(0, 0);
}

void BExportPreviewFullScreenWidget::UpdateLabelTime(long long current, long long duration)
{
    m_curTimeLabel->setText(utils::FormatMsToStringRound(current));
    m_durationLabel->setText(utils::FormatMsToStringRound(duration));
    m_slider->setRange(0, int(duration));
    m_slider->setValue(int(current));
}

void BExportPreviewFullScreenWidget::ChangePlayBtnStatus(bool playing)
{
    m_playing = playing;
    m_playBtn->setIcon(QIcon(playing ? QStringLiteral(":/res/images/monitor/btn_pause.png")
                                     : QStringLiteral(":/res/images/monitor/btn_play.png")));
}

void BExportPreviewFullScreenWidget::RestartPlayWidgetControlTimer()
{
    m_hideTimer->start(kHideAfterMs);
    if (m_controlBar->isHidden())
        m_controlBar->show();
}

void BExportPreviewFullScreenWidget::OnSpeedBtnClicked()
{
    m_hideTimer->stop();
    m_speedMenu->SetSpeedType(m_speed);
    const QPoint corner = mapToGlobal(m_controlBar->pos() + m_speedBtn->pos());
    m_speedMenu->exec(corner - QPoint(0, 220));
}

void BExportPreviewFullScreenWidget::OnSpeedTypeChanged(const SpeedType& type)
{
    m_speed = type;
    UpdateSpeedTypeText();
    RestartPlayWidgetControlTimer();
}

void BExportPreviewFullScreenWidget::OnSliderPressed(bool pressed)
{
    m_sliderHeld = pressed;
    if (!pressed)
        return;
    m_playingAtPress = m_playing;
    if (m_playing)
        m_playBtn->click();
}

void BExportPreviewFullScreenWidget::OnSliderMoved(long long position)
{
    QPointer<BTimeline> timeline = currentTimeline();
    if (!timeline)
        return;
    if (m_sliderHeld)
        BEngineManager::Inst()->SeekTimeline(position, timeline);
    emit timeline->sigCurPos(position);
}

void BExportPreviewFullScreenWidget::OnSliderValueChanged(long long position)
{
    RestartPlayWidgetControlTimer();
    if (QPointer<BTimeline> timeline = currentTimeline()) {
        emit timeline->sigCurPos(position);
        BEngineManager::Inst()->SeekTimeline(position, timeline);
        if (!m_playing && timeline)
            timeline->Stop(false);
    }
    ChangePlayBtnStatus(m_playing);
    m_playing = m_playingAtPress;
    if (m_playing)
        m_playBtn->click();
}

void BExportPreviewFullScreenWidget::OnPlayControllerTimerOut()
{
    if (!m_autoHide)
        return;
    m_controlBar->hide();
    m_hideTimer->stop();
}

bool BExportPreviewFullScreenWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        if (watched == this || watched == m_preview || watched == m_controlBar)
            RestartPlayWidgetControlTimer();
        break;
    case QEvent::Enter:
        if (watched == m_controlBar)
            m_autoHide = false;
        break;
    case QEvent::Leave:
        if (watched == m_controlBar)
            m_autoHide = true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void BExportPreviewFullScreenWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void BExportPreviewFullScreenWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    KLOG_INFO("export preview fullscreen resize event, update preview size");
    UpdateAspectRatio(m_ratio);
    PlaceControlBar();
}

void BExportPreviewFullScreenWidget::PlaceControlBar()
{
    m_controlBar->move((width() - m_controlBar->width()) / 2, height() - m_controlBar->height() - 50);
}
