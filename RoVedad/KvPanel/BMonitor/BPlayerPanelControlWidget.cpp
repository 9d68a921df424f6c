#include "BPlayerPanelControlWidget.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QSvgWidget>

#include <cmath>

#include "BAspectRatioWidget.h"
#include "BEngineManager.h"
#include "BMonitorResources.h"
#include "BPlayerTimeLabel.h"
#include "BTimeline.h"
#include "CKvCommonDialogs.h"
#include "ToolTips.h"

namespace {

using PA = CQmPreviewWidget;

const char* const kIconDir = ":/res/svg/monitor/";
const char* const kAddIcon = ":/res/svg/monitor/preview_add_default.svg";
const char* const kAddLabelStyle = "color: #FFFFFF;font-size: 12px;";
const char* const kIconProperty = "iconPath";

struct AspectRow {
    AspectRatio value;
    PA::EPreferredAspectRatio preferred;
    const char* text;
    const char* picture;
    const char* buttonText;
};

// Menu order.
const AspectRow kRows[] = {
    {AspectRatioOriginal, PA::PreferredAspectRatioOrigin, QT_TRANSLATE_NOOP("BAspectRatioMenu", "original aspect"), "",
     QT_TRANSLATE_NOOP("BPlayerPanelControlWidget", "original")},
    {AspectRatio16v9, PA::PreferredAspectRatio16v9, QT_TRANSLATE_NOOP("BAspectRatioMenu", "16x9 (Veltrano general)"),
     ":/res/svg/monitor/16x9.svg", "16:9"},
    {AspectRatio9v16, PA::PreferredAspectRatio9v16, QT_TRANSLATE_NOOP("BAspectRatioMenu", "9x16 (portrait)"),
     ":/res/svg/monitor/9x16.svg", "9:16"},
    {AspectRatio21v9, PA::PreferredAspectRatio21v9, QT_TRANSLATE_NOOP("BAspectRatioMenu", "21x9 (cinema)"),
     ":/res/svg/monitor/21x9.svg", "21:9"},
    {AspectRatio4v3, PA::PreferredAspectRatio4v3, QT_TRANSLATE_NOOP("BAspectRatioMenu", "4x3 (standard)"),
     ":/res/svg/monitor/4x3.svg", "4:3"},
    {AspectRatio3v4, PA::PreferredAspectRatio3v4, QT_TRANSLATE_NOOP("BAspectRatioMenu", "3x4 (commerce)"),
     ":/res/svg/monitor/3x4.svg", "3:4"},
    {AspectRatio1v1, PA::PreferredAspectRatio1v1, QT_TRANSLATE_NOOP("BAspectRatioMenu", "1x1 (square)"),
     ":/res/svg/monitor/1x1.svg", "1:1"},
};

QPushButton* IconButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void AddFixedSpace(QHBoxLayout* layout, int pixels) { layout->addSpacing(pixels); }

QHBoxLayout* BareLayout(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

CQmPreviewWidget::EPreferredAspectRatio PreferredOfAspectRatio(int value)
{
    for (const AspectRow& row : kRows) {
        if (row.value == value) {
            return row.preferred;
        }
    }
    return PA::PreferredAspectRatioNone;
}

// ---------------------------------------------------------------- menu

BAspectRatioMenu::BAspectRatioMenu(QWidget* parent) : QMenu(parent)
{
    kivo::InitMonitorResources();
    setObjectName(QStringLiteral("KvMenu"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    for (const AspectRow& row : kRows) {
        auto* action = new BWidgetAction(QStringLiteral(":/res/svg/monitor/btn_select.svg"),
                                         QCoreApplication::translate("BAspectRatioMenu", row.text),
                                         QString::fromLatin1(row.picture), this);
        const AspectRatio value = row.value;
        connect(action, &QAction::triggered, this, [this, value] { OnActionTriggered(value); });
        addAction(action);
        m_rows << action;
    }
    UpdateActionStatus(AspectRatioOriginal);
}

void BAspectRatioMenu::UpdateActionStatus(const AspectRatio& type)
{
    if (type < AspectRatioOriginal || type > AspectRatio21v9) {
        return;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->SetSelected(kRows[i].value == type);
    }
    m_checked = type;
}

bool BAspectRatioMenu::CheckAbleSwitchRadio(AspectRatio type)
{
    BEngineManager* manager = BEngineManager::Inst();
    BTimeline* timeline = manager ? manager->CurTimeline().data() : nullptr;
    if (!timeline || (type != AspectRatio9v16 && type != AspectRatio3v4 && type != AspectRatio1v1)) {
        return false;
    }
    return !timeline->GetClipsByType(qma::ClipThreeSeries).isEmpty();
}

void BAspectRatioMenu::OnActionTriggered(const AspectRatio& type)
{
    if (CheckAbleSwitchRadio(type)) {
        auto* dialog = new CKvMsgDialog(tr("One-for-three only for horizontal video, will be removed if video size "
                                           "changed to non-horizontal, continue?"),
                                        QString(), nullptr, true);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (dialog->exec() != QDialog::Accepted) {
            return;
        }
    }
    UpdateActionStatus(type);
    emit SignalAspectRatioTypeChanged(type);
    // The undo step of the switch is the monitor body's (it records one when
    // the switch removes one-for-three clips); the menu records none.
}

// ---------------------------------------------------------------- bar

BPlayerPanelControlWidget::BPlayerPanelControlWidget(QWidget* parent) : QWidget(parent)
{
    kivo::InitMonitorResources();
    qRegisterMetaType<CQmPreviewWidget::EPreferredAspectRatio>("CQmPreviewWidget::EPreferredAspectRatio");
    qRegisterMetaType<AspectRatio>("AspectRatio");
    setObjectName(QStringLiteral("controlWidget"));
    setFixedHeight(32);
    InitUI();

    connect(m_lastFrameBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalLastFrameBtnClicked);
    connect(m_playControlBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalPlayFrameBtnClicked);
    connect(m_nextFrameBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalNextFrameBtnClicked);
    connect(m_fullscreenBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalFullScreenBtnClicked);
    connect(m_normalControlBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::SignalExitPreview);
    connect(m_normalControlBtn, &QPushButton::clicked, this, &BPlayerPanelControlWidget::ShowAspcetRatioMenu);
    connect(m_aspectRatioMenu, &BAspectRatioMenu::SignalAspectRatioTypeChanged, this,
            &BPlayerPanelControlWidget::OnAspectRatioMenuChanged);
    connect(m_tailorBtn, &QPushButton::clicked, this, [this](bool checked) {
        SetTailorBtnChecked(checked);
        emit SignalExitPreview();
        emit SignalTailorFrameBtnClicked();
    });
    connect(m_resetPreviewBtn, &QPushButton::clicked, this, [this] {
        m_resetPreviewBtn->setEnabled(false);
        emit SignalResetPreviewAssetTrimBtnClicked();
    });
    connect(m_addAssetBtn, &QPushButton::clicked, this, [this] {
        m_addAssetIcon->load(QString::fromLatin1(kAddIcon));
        m_addAssetLabel->setStyleSheet(QString::fromLatin1(kAddLabelStyle));
        emit SignalAddPreviewAssetItemBtnClicked();
    });
}

void BPlayerPanelControlWidget::InitUI()
{
    auto* bar = BareLayout(this);
    bar->setContentsMargins(12, 0, 14, 0);

    auto* timeGroup = new QWidget(this);
    auto* timeLayout = BareLayout(timeGroup);
    m_currentTimeLabel =
        new BPlayerTimeLabel(QStringLiteral("00:00:00:00"), BPlayerTimeLabel::TimeLabelCurrent, timeGroup);
    m_currentTimeLabel->setObjectName(QStringLiteral("currentTimeLabel"));
    auto* split = new QLabel(timeGroup);
    split->setObjectName(QStringLiteral("splitLabel"));
    m_durationLabel =
        new BPlayerTimeLabel(QStringLiteral("00:00:00:00"), BPlayerTimeLabel::TimeLabelDuration, timeGroup);
    m_durationLabel->setObjectName(QStringLiteral("durationLabel"));
    timeLayout->addWidget(m_currentTimeLabel, 0, Qt::AlignCenter);
    AddFixedSpace(timeLayout, 8);
    timeLayout->addWidget(split, 0, Qt::AlignCenter);
    AddFixedSpace(timeLayout, 8);
    timeLayout->addWidget(m_durationLabel, 0, Qt::AlignCenter);
    for (QLabel* label : {static_cast<QLabel*>(m_currentTimeLabel), split, static_cast<QLabel*>(m_durationLabel)}) {
        label->setAlignment(Qt::AlignCenter);
    }

    auto* transport = new QWidget(this);
    auto* transportLayout = BareLayout(transport);
    m_lastFrameBtn = IconButton("lastFrameBtn", transport);
    m_playControlBtn = IconButton("playControlBtn", transport);
    m_nextFrameBtn = IconButton("nextFrameBtn", transport);
    SetIcon(m_lastFrameBtn, QStringLiteral("btn_last_frame_default.svg"));
    SetIcon(m_playControlBtn, QStringLiteral("btn_play_default.svg"));
    SetIcon(m_nextFrameBtn, QStringLiteral("btn_next_frame_default.svg"));
    transportLayout->addWidget(m_lastFrameBtn);
    AddFixedSpace(transportLayout, 16);
    transportLayout->addWidget(m_playControlBtn);
    AddFixedSpace(transportLayout, 16);
    transportLayout->addWidget(m_nextFrameBtn);

    m_rightGroup = new QWidget(this);
    auto* rightLayout = BareLayout(m_rightGroup);
    m_pageStack = new QStackedWidget(m_rightGroup);
    m_fullscreenBtn = IconButton("fullscreenBtn", m_rightGroup);
    SetIcon(m_fullscreenBtn, QStringLiteral("btn_fullScreen_default.svg"));
    rightLayout->addStretch();
    rightLayout->addWidget(m_pageStack);
    AddFixedSpace(rightLayout, 16);
    rightLayout->addWidget(m_fullscreenBtn);

    m_cropPage = new QWidget(m_pageStack);
    auto* cropLayout = BareLayout(m_cropPage);
    m_tailorBtn = IconButton("tailorBtn", m_cropPage);
    m_tailorBtn->setCheckable(true);
    m_tailorBtn->setChecked(false);
    m_normalControlBtn = new QPushButton(tr("original"), m_cropPage);
    m_normalControlBtn->setObjectName(QStringLiteral("normalControlBtn"));
    m_normalControlBtn->setFocusPolicy(Qt::NoFocus);
    cropLayout->addStretch();
    cropLayout->addWidget(m_tailorBtn);
    AddFixedSpace(cropLayout, 14);
    cropLayout->addWidget(m_normalControlBtn);

    m_previewPage = new QWidget(m_pageStack);
    auto* previewLayout = BareLayout(m_previewPage);
    m_resetPreviewBtn = new QPushButton(tr("Reset"), m_previewPage);
    m_resetPreviewBtn->setObjectName(QStringLiteral("resetPreviewBtn"));
    m_resetPreviewBtn->setEnabled(false);
    m_addAssetBtn = new QPushButton(m_previewPage);
    m_addAssetBtn->setObjectName(QStringLiteral("addAssetBtn"));
    auto* addLayout = BareLayout(m_addAssetBtn);
    m_addAssetLabel = new QLabel(tr("Add to track"), m_addAssetBtn);
    m_addAssetLabel->setStyleSheet(QString::fromLatin1(kAddLabelStyle));
    m_addAssetIcon = new QSvgWidget(QString::fromLatin1(kAddIcon), m_addAssetBtn);
    m_addAssetIcon->setFixedSize(10, 10);
    addLayout->addStretch();
    addLayout->addWidget(m_addAssetLabel);
    AddFixedSpace(addLayout, 4);
    addLayout->addWidget(m_addAssetIcon);
    addLayout->addStretch();
    previewLayout->addStretch();
    previewLayout->addWidget(m_resetPreviewBtn);
    AddFixedSpace(previewLayout, 14);
    previewLayout->addWidget(m_addAssetBtn);

    m_pageStack->addWidget(m_cropPage);
    m_pageStack->addWidget(m_previewPage);
    m_pageStack->setCurrentWidget(m_cropPage);

    bar->addWidget(timeGroup, 1, Qt::AlignLeft);
    bar->addStretch();
    AddFixedSpace(bar, 8);
    bar->addWidget(transport, 1, Qt::AlignCenter);
    AddFixedSpace(bar, 8);
    bar->addStretch();
    bar->addWidget(m_rightGroup, 1, Qt::AlignRight);

    m_currentTimeTips = new ToolTips(m_currentTimeLabel);
    m_currentTimeTips->SetText(tr("current time"));
    m_durationTips = new ToolTips(m_durationLabel);
    m_durationTips->SetText(tr("track duration"));
    m_tailorTips = new ToolTips(m_tailorBtn);
    m_tailorTips->SetText(tr("screen crop"));
    m_aspectTips = new ToolTips(m_normalControlBtn);
    m_aspectTips->SetText(tr("change aspect ratio"));
    m_fullscreenTips = new ToolTips(m_fullscreenBtn);
    m_fullscreenTips->SetText(tr("fullscreen"));

    for (QPushButton* button : {m_lastFrameBtn, m_playControlBtn, m_nextFrameBtn, m_tailorBtn, m_fullscreenBtn}) {
        button->installEventFilter(this);
    }
    SetTailorBtnEnable(false);
    m_aspectRatioMenu = new BAspectRatioMenu(this);
}

void BPlayerPanelControlWidget::SetIcon(QPushButton* button, const QString& name)
{
    const QString path = QString::fromLatin1(kIconDir) + name;
    button->setProperty(kIconProperty, path);
    button->setIcon(QIcon(path));
}

QString BPlayerPanelControlWidget::IconOf(const QPushButton* button)
{
    return button ? button->property(kIconProperty).toString() : QString();
}

void BPlayerPanelControlWidget::UpdatePlayBtnStyle(bool playing)
{
    m_isPlaying = playing;
    SetIcon(m_playControlBtn, playing ? QStringLiteral("btn_pause_default.svg") : QStringLiteral("btn_play_default.svg"));
}

void BPlayerPanelControlWidget::ChangePreviewState(bool preview)
{
    UpdatePlayBtnStyle(preview);
    m_durationTips->SetText(preview ? tr("material duration") : tr("track duration"));
    m_pageStack->setCurrentWidget(preview ? m_previewPage : m_cropPage);
}

void BPlayerPanelControlWidget::SetTailorBtnEnable(bool enable)
{
    if (enable) {
        SetIcon(m_tailorBtn, m_tailorBtn->isChecked() ? QStringLiteral("btn_tailor_check.svg")
                                                      : QStringLiteral("btn_tailor_default.svg"));
    } else {
        SetIcon(m_tailorBtn, QStringLiteral("btn_tailor_disable.svg"));
    }
    m_tailorBtn->setEnabled(enable);
}

void BPlayerPanelControlWidget::SetTailorBtnChecked(bool checked)
{
    SetIcon(m_tailorBtn, checked ? QStringLiteral("btn_tailor_check.svg") : QStringLiteral("btn_tailor_default.svg"));
    m_tailorBtn->setChecked(checked);
}

void BPlayerPanelControlWidget::UpdateFullScreenBtnStyle(bool disable)
{
    m_fullscreenBtn->setEnabled(!disable);
    SetIcon(m_fullscreenBtn, disable ? QStringLiteral("btn_fullScreen_disable.svg")
                                     : QStringLiteral("btn_fullScreen_default.svg"));
}

void BPlayerPanelControlWidget::SetAspectRatioType(CQmPreviewWidget::EPreferredAspectRatio type)
{
    m_aspectRatioType = type;
    UpdateAspectRatioText();
}

void BPlayerPanelControlWidget::UpdateAspectRatioText()
{
    for (const AspectRow& row : kRows) {
        if (row.preferred == m_aspectRatioType) {
            m_normalControlBtn->setText(row.value == AspectRatioOriginal
                                            ? QCoreApplication::translate("BPlayerPanelControlWidget", row.buttonText)
                                            : QString::fromLatin1(row.buttonText));
            return;
        }
    }
}

void BPlayerPanelControlWidget::UpdateAspcetRatio(double ratio, bool isOrigin)
{
    struct Shape {
        double ratio;
        PA::EPreferredAspectRatio preferred;
        AspectRatio value;
    };
    static const Shape kShapes[] = {
        {16.0 / 9.0, PA::PreferredAspectRatio16v9, AspectRatio16v9}, {4.0 / 3.0, PA::PreferredAspectRatio4v3, AspectRatio4v3},
        {7.0 / 3.0, PA::PreferredAspectRatio21v9, AspectRatio21v9}, {1.0, PA::PreferredAspectRatio1v1, AspectRatio1v1},
        {0.75, PA::PreferredAspectRatio3v4, AspectRatio3v4},        {0.5625, PA::PreferredAspectRatio9v16, AspectRatio9v16},
    };
    PA::EPreferredAspectRatio preferred = PA::PreferredAspectRatioNone;
    AspectRatio value = AspectRatioOriginal;
    for (const Shape& shape : kShapes) {
        if (std::abs(ratio - shape.ratio) < 0.01) {
            preferred = shape.preferred;
            value = shape.value;
            break;
        }
    }
    if (isOrigin) {
        preferred = PA::PreferredAspectRatioOrigin;
        value = AspectRatioOriginal;
    }
    m_aspectRatioType = preferred;
    m_aspectRatioMenu->SetAspectRatioType(value);
    UpdateAspectRatioText();
}

void BPlayerPanelControlWidget::ShowAspcetRatioMenu()
{
    const QPoint at = mapToGlobal(m_normalControlBtn->pos() + m_rightGroup->pos()) + QPoint(-2, 20);
    m_aspectRatioMenu->exec(at);
}

void BPlayerPanelControlWidget::OnAspectRatioMenuChanged(AspectRatio type)
{
    emit SignalAspectRatioMenuSelected(PreferredOfAspectRatio(type));
}

bool BPlayerPanelControlWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave) {
        return QWidget::eventFilter(watched, event);
    }
    const bool hover = type == QEvent::Enter;
    if (watched == m_lastFrameBtn) {
        SetIcon(m_lastFrameBtn, hover ? QStringLiteral("btn_last_frame_hover.svg")
                                      : QStringLiteral("btn_last_frame_default.svg"));
    } else if (watched == m_nextFrameBtn) {
        SetIcon(m_nextFrameBtn, hover ? QStringLiteral("btn_next_frame_hover.svg")
                                      : QStringLiteral("btn_next_frame_default.svg"));
    } else if (watched == m_playControlBtn) {
        const QString base = m_isPlaying ? QStringLiteral("btn_pause_") : QStringLiteral("btn_play_");
        SetIcon(m_playControlBtn, base + (hover ? QStringLiteral("hover.svg") : QStringLiteral("default.svg")));
    } else if (watched == m_fullscreenBtn) {
        if (m_fullscreenBtn->isEnabled()) {
            SetIcon(m_fullscreenBtn, hover ? QStringLiteral("btn_fullScreen_hover.svg")
                                           : QStringLiteral("btn_fullScreen_default.svg"));
        }
    } else if (watched != m_tailorBtn) {
        return QWidget::eventFilter(watched, event);
    }
    return true;
}
