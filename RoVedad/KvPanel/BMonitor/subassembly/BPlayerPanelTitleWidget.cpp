#include "BPlayerPanelTitleWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSvgWidget>
#include <QTimer>

#include "BMonitorResources.h"

namespace {
constexpr int kSideWidth = 114;
// Width the title may not take: both sides and both pictograms.
constexpr int kReservedWidth = 328;
}  // namespace

BPlayerPanelTitleWidget::BPlayerPanelTitleWidget(QWidget* parent) : QWidget(parent)
{
    kivo::InitMonitorResources();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_leftSpacer = new QWidget(this);
    m_leftSpacer->setFixedWidth(kSideWidth);
    m_leftPicture = new QSvgWidget(QStringLiteral(":/res/svg/monitor/label_tv_left.svg"), this);
    m_leftPicture->setFixedSize(24, 24);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_rightPicture = new QSvgWidget(QStringLiteral(":/res/svg/monitor/label_tv_right.svg"), this);
    m_rightPicture->setFixedSize(24, 24);
    m_buttonGroup = new QWidget(this);
    m_buttonGroup->setFixedWidth(m_leftSpacer->width());
    auto* buttons = new QHBoxLayout(m_buttonGroup);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_restoreBtn = new QPushButton(tr("Restore"), m_buttonGroup);
    m_restoreBtn->setObjectName(QStringLiteral("standard"));
    m_restoreBtn->setFixedSize(36, 16);
    m_completeBtn = new QPushButton(tr("Complete"), m_buttonGroup);
    m_completeBtn->setObjectName(QStringLiteral("standard"));
    m_completeBtn->setFixedSize(36, 16);
    buttons->addSpacing(0);
    buttons->addWidget(m_restoreBtn);
    buttons->addWidget(m_completeBtn);

    layout->addWidget(m_leftSpacer, 0, Qt::AlignLeft | Qt::AlignHCenter);
    layout->addWidget(m_leftPicture, 0, Qt::AlignLeft | Qt::AlignHCenter);
    layout->addWidget(m_titleLabel, 1, Qt::AlignCenter);
    layout->addWidget(m_rightPicture, 0, Qt::AlignRight | Qt::AlignHCenter);
    layout->addWidget(m_buttonGroup, 0, Qt::AlignRight | Qt::AlignHCenter);

    m_rotationTimer = new QTimer(this);
    connect(m_rotationTimer, &QTimer::timeout, this, &BPlayerPanelTitleWidget::OnRotationShowTimerOut);
    connect(m_restoreBtn, &QPushButton::clicked, this, [this](bool checked) {
        bool triggered = checked;
        emit SignalRestoreBtnTriggered(triggered);
    });
    connect(m_completeBtn, &QPushButton::clicked, this, [this](bool checked) {
        bool triggered = checked;
        emit SignalCompleteBtnTriggered(triggered);
    });
}

BPlayerPanelTitleWidget::~BPlayerPanelTitleWidget()
{
    if (m_rotationTimer->isActive()) {
        m_rotationTimer->stop();
    }
}

void BPlayerPanelTitleWidget::SetTitleText(const QString& text)
{
    m_titleText = text;
    const int room = std::max(0, width() - kReservedWidth);
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
}

void BPlayerPanelTitleWidget::SetRotationText(const QString& text)
{
    SetTitleText(text);
    m_rotationTimer->start(200);
}

void BPlayerPanelTitleWidget::OnRotationShowTimerOut()
{
    SetTitleText(QString());
    m_rotationTimer->stop();
}

void BPlayerPanelTitleWidget::ShowButtons()
{
    m_restoreBtn->show();
    m_completeBtn->show();
    m_titleLabel->hide();
}

void BPlayerPanelTitleWidget::HideButtons()
{
    m_restoreBtn->hide();
    m_completeBtn->hide();
    m_titleLabel->show();
}

void BPlayerPanelTitleWidget::SetResetEnable(bool enable) { m_restoreBtn->setEnabled(enable); }

void BPlayerPanelTitleWidget::resizeEvent(QResizeEvent* event)
{
    m_titleLabel->setFixedWidth(std::max(0, event->size().width() - kReservedWidth));
    if (!m_titleText.isEmpty()) {
        SetTitleText(m_titleText);
    }
    QWidget::resizeEvent(event);
}
