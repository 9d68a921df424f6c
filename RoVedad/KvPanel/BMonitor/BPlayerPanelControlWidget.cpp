#include "BPlayerPanelControlWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

#include "BAspectRatioWidget.h"
#include "BPlayerPanelPreviewWidget.h"
#include "BPlayerTimeLabel.h"

namespace {

struct AspectRow {
    CQmPreviewWidget::EPreferredAspectRatio type;
    const char* caption;
    const char* picture;
};

const AspectRow kRows[] = {
    {CQmPreviewWidget::PreferredAspectRatioOrigin, QT_TRANSLATE_NOOP("BAspectRatioMenu", "Original"),
     ":/res/svg/monitor/origin.svg"},
    {CQmPreviewWidget::PreferredAspectRatio16v9, QT_TRANSLATE_NOOP("BAspectRatioMenu", "16:9"),
     ":/res/svg/monitor/16x9.svg"},
    {CQmPreviewWidget::PreferredAspectRatio1v1, QT_TRANSLATE_NOOP("BAspectRatioMenu", "1:1"),
     ":/res/svg/monitor/1x1.svg"},
    {CQmPreviewWidget::PreferredAspectRatio9v16, QT_TRANSLATE_NOOP("BAspectRatioMenu", "9:16"),
     ":/res/svg/monitor/9x16.svg"},
    {CQmPreviewWidget::PreferredAspectRatio4v3, QT_TRANSLATE_NOOP("BAspectRatioMenu", "4:3"),
     ":/res/svg/monitor/4x3.svg"},
    {CQmPreviewWidget::PreferredAspectRatio3v4, QT_TRANSLATE_NOOP("BAspectRatioMenu", "3:4"),
     ":/res/svg/monitor/3x4.svg"},
    {CQmPreviewWidget::PreferredAspectRatio21v9, QT_TRANSLATE_NOOP("BAspectRatioMenu", "21:9"),
     ":/res/svg/monitor/21x9.svg"},
};

QPushButton* MakeButton(const QString& name, const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setFixedSize(16, 16);
    button->setFlat(true);
    return button;
}

}  // namespace

BAspectRatioMenu::BAspectRatioMenu(QWidget* parent) : QMenu(parent)
{
    for (const AspectRow& row : kRows) {
        auto* action = new BWidgetAction(QStringLiteral(":/res/svg/monitor/btn_select.svg"),
                                         QCoreApplication::translate("BAspectRatioMenu", row.caption),
                                         QString::fromLatin1(row.picture), this);
        const CQmPreviewWidget::EPreferredAspectRatio type = row.type;
        connect(action, &QAction::triggered, this, [this, type] { emit SignalAspectRatioSelected(type); });
        addAction(action);
        m_rows << action;
    }
}

void BAspectRatioMenu::SetCurrentType(CQmPreviewWidget::EPreferredAspectRatio type)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->SetSelected(kRows[i].type == type);
    }
}

BPlayerPanelControlWidget::BPlayerPanelControlWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(40);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    m_currentTimeLabel = new BPlayerTimeLabel(QStringLiteral("00:00:00:00"), BPlayerTimeLabel::TimeLabelCurrent, this);
    m_currentTimeLabel->setObjectName(QStringLiteral("currentTimeLabel"));
    m_currentTimeLabel->setAlignment(Qt::AlignCenter);
    m_currentTimeLabel->setFixedSize(71, 32);
    m_durationLabel = new BPlayerTimeLabel(QStringLiteral("00:00:00:00"), BPlayerTimeLabel::TimeLabelDuration, this);
    m_durationLabel->setObjectName(QStringLiteral("durationLabel"));
    m_durationLabel->setAlignment(Qt::AlignCenter);
    m_durationLabel->setFixedSize(71, 32);
    m_lastFrameBtn = MakeButton(QStringLiteral("lastFrameBtn"), QStringLiteral(":/res/svg/monitor/btn_last.svg"), this);
    m_playBtn =
        MakeButton(QStringLiteral("playControlBtn"), QStringLiteral(":/res/svg/monitor/btn_play_default.svg"), this);
    m_nextFrameBtn = MakeButton(QStringLiteral("nextFrameBtn"), QStringLiteral(":/res/svg/monitor/btn_next.svg"), this);
    m_tailorBtn = MakeButton(QStringLiteral("tailorBtn"), QStringLiteral(":/res/svg/monitor/btn_crop.svg"), this);
    m_tailorBtn->setCheckable(true);
    m_tailorBtn->setEnabled(false);
    m_aspectBtn = new QPushButton(this);
    m_aspectBtn->setObjectName(QStringLiteral("aspectRatioBtn"));
    m_aspectMenu = new BAspectRatioMenu(this);
    m_aspectBtn->setMenu(m_aspectMenu);
    m_fullScreenBtn =
        MakeButton(QStringLiteral("fullscreenBtn"), QStringLiteral(":/res/svg/monitor/btn_fullscreen.svg"), this);
    m_resetTrimBtn = new QPushButton(tr("Reset"), this);
    m_resetTrimBtn->setObjectName(QStringLiteral("resetPreviewTrimBtn"));
    m_addAssetBtn = new QPushButton(tr("Add to track"), this);
    m_addAssetBtn->setObjectName(QStringLiteral("addPreviewAssetBtn"));
    m_exitPreviewBtn = new QPushButton(tr("Exit preview"), this);
    m_exitPreviewBtn->setObjectName(QStringLiteral("exitPreviewBtn"));

    layout->addWidget(m_currentTimeLabel);
    layout->addWidget(m_durationLabel);
    layout->addStretch(1);
    layout->addWidget(m_lastFrameBtn);
    layout->addWidget(m_playBtn);
    layout->addWidget(m_nextFrameBtn);
    layout->addStretch(1);
    layout->addWidget(m_resetTrimBtn);
    layout->addWidget(m_addAssetBtn);
    layout->addWidget(m_exitPreviewBtn);
    layout->addWidget(m_tailorBtn);
    layout->addWidget(m_aspectBtn);
    layout->addWidget(m_fullScreenBtn);
    ChangePreviewState(false);

    connect(m_lastFrameBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalLastFrameBtnClicked);
    connect(m_playBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalPlayFrameBtnClicked);
    connect(m_nextFrameBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalNextFrameBtnClicked);
    connect(m_tailorBtn, &QPushButton::clicked, this, [this] {
        SetTailorBtnChecked(m_tailorBtn->isChecked());
        emit SignalTailorFrameBtnClicked();
    });
    connect(m_fullScreenBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalFullScreenBtnClicked);
    connect(m_resetTrimBtn, &QPushButton::clicked, this,
            &BPlayerPanelControlWidget::SignalResetPreviewAssetTrimBtnClicked);
    connect(m_addAssetBtn, &QPushButton::clicked, this,
            &BPlayerPanelControlWidget::SignalAddPreviewAssetItemBtnClicked);
    connect(m_exitPreviewBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalExitPreview);
    connect(m_aspectMenu, &BAspectRatioMenu::SignalAspectRatioSelected, this,
            &BPlayerPanelControlWidget::SignalAspectRatioMenuSelected);
}

void BPlayerPanelControlWidget::UpdatePlayBtnStyle(bool playing)
{
    if (playing == m_playingStyle) {
        return;
    }
    m_playingStyle = playing;
    m_playBtn->setIcon(QIcon(playing ? QStringLiteral(":/res/svg/monitor/btn_pause_default.svg")
                                     : QStringLiteral(":/res/svg/monitor/btn_play_default.svg")));
}

void BPlayerPanelControlWidget::UpdateAspcetRatio(double ratio, bool isOrigin)
{
    m_aspectType =
        isOrigin ? CQmPreviewWidget::PreferredAspectRatioOrigin : BPlayerPanelPreviewWidget::ClassOfRatio(ratio);
    m_aspectMenu->SetCurrentType(m_aspectType);
    UpdateAspectButtonText();
}

void BPlayerPanelControlWidget::SetAspectRatioType(CQmPreviewWidget::EPreferredAspectRatio type)
{
    m_aspectType = type;
    UpdateAspectButtonText();
}

void BPlayerPanelControlWidget::UpdateAspectButtonText()
{
    for (const AspectRow& row : kRows) {
        if (row.type == m_aspectType) {
            m_aspectBtn->setText(QCoreApplication::translate("BAspectRatioMenu", row.caption));
            return;
        }
    }
    m_aspectBtn->setText(tr("Custom"));
}

void BPlayerPanelControlWidget::SetTailorBtnChecked(bool checked)
{
    m_tailorBtn->setChecked(checked);
    m_tailorBtn->setIcon(QIcon(checked ? QStringLiteral(":/res/svg/monitor/btn_crop_checked.svg")
                                       : QStringLiteral(":/res/svg/monitor/btn_crop.svg")));
}

void BPlayerPanelControlWidget::SetTailorBtnEnable(bool enable) { m_tailorBtn->setEnabled(enable); }

void BPlayerPanelControlWidget::ChangePreviewState(bool previewing)
{
    m_resetTrimBtn->setVisible(previewing);
    m_addAssetBtn->setVisible(previewing);
    m_exitPreviewBtn->setVisible(previewing);
    m_tailorBtn->setVisible(!previewing);
    m_aspectBtn->setVisible(!previewing);
    UpdatePlayBtnStyle(m_playingStyle);
    m_durationLabel->setToolTip(previewing ? tr("material duration") : tr("track duration"));
}

void BPlayerPanelControlWidget::UpdateFullScreenBtnStyle(bool disable)
{
    m_fullScreenBtn->setEnabled(!disable);
    m_fullScreenBtn->setIcon(QIcon(disable ? QStringLiteral(":/res/svg/monitor/btn_fullscreen_disable.svg")
                                           : QStringLiteral(":/res/svg/monitor/btn_fullscreen.svg")));
}
