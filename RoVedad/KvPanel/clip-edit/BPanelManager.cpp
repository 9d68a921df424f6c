#include "BPanelManager.h"

#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "BABManager.h"
#include "BAudioPanel.h"
#include "BBlankPanels.h"
#include "BSpeedPanel.h"
#include "BFilterPanel.h"
#include "BPanelResources.h"
#include "BTransitionPanel.h"
#include "BColorPanel.h"
#include "BFramePanel.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BKeyframeButton.h"
#include "BMetaDataPanel.h"
#include "BPlaceholderPanels.h"
#include "CKvReminderWidget.h"
#include "KivoLog.h"
#include "KvTabButton.h"

namespace {

using PT = BPanelManager::BPanelType;

// Tab texts of the panel kinds, by kind.
const char* const kTabTexts[BPanelManager::PanelTypeCount] = {
    QT_TRANSLATE_NOOP("BPanelManager", "Draft info"),
    QT_TRANSLATE_NOOP("BPanelManager", "Fragment infor"),
    "",
    "",
    QT_TRANSLATE_NOOP("BPanelManager", "Frame"),
    QT_TRANSLATE_NOOP("BPanelManager", "Audio"),
    QT_TRANSLATE_NOOP("BPanelManager", "Text Style"),
    QT_TRANSLATE_NOOP("BPanelManager", "Caption Edit"),
    QT_TRANSLATE_NOOP("BPanelManager", "Filter"),
    QT_TRANSLATE_NOOP("BPanelManager", "Effect"),
    QT_TRANSLATE_NOOP("BPanelManager", "Adjust color"),
    QT_TRANSLATE_NOOP("BPanelManager", "Change speed"),
    QT_TRANSLATE_NOOP("BPanelManager", "Transition"),
    QT_TRANSLATE_NOOP("BPanelManager", "TextSpeech"),
    QT_TRANSLATE_NOOP("BPanelManager", "Three Series"),
    QT_TRANSLATE_NOOP("BPanelManager", "Frame"),
    QT_TRANSLATE_NOOP("BPanelManager", "Audio"),
    QT_TRANSLATE_NOOP("BPanelManager", "Frame"),
    QT_TRANSLATE_NOOP("BPanelManager", "Text Style"),
    QT_TRANSLATE_NOOP("BPanelManager", "Adjust color"),
    QT_TRANSLATE_NOOP("BPanelManager", "Effect"),
    QT_TRANSLATE_NOOP("BPanelManager", "Filter"),
};

// Left-to-right order of the tab row, as panel kinds.
const PT kTabOrder[BPanelManager::PanelTypeCount] = {
    PT::BlankPanelType,    PT::FramePanelType,   PT::AudioPanelType,      PT::CaptionGroupPanelType,
    PT::CaptionPanelType,  PT::FilterPanelType,  PT::EffectPanelType,     PT::ThreeSeriesPanelType,
    PT::SpeedPanelType,    PT::ColorPanelType,   PT::TransitionPanelType, PT::SrcMissWarningPanelType,
    PT::CaptionsPanelType, PT::TTSPanelType,     PT::MetaDataPanelType,   PT::FramesPanelType,
    PT::AudiosPanelType,   PT::ColorsPanelType,  PT::EffectsPanelType,    PT::FiltersPanelType,
    PT::WarningPanelType,  PT::FramesPanelType2,
};

const QString kCannotEdit = QStringLiteral("无法编辑");

}  // namespace

QList<BPanelManager::BPanelType> BPanelManager::PanelTypesOf(ClipEditMiddle::ClipsType type)
{
    switch (type) {
    case 0:
    case 1:
    case 8192:
    case 8193: return {BlankPanelType};
    case 2: return {WarningPanelType};
    case 4: return {FramePanelType, AudioPanelType, SpeedPanelType, ColorPanelType, MetaDataPanelType};
    case 5:
    case 13:
    case 21:
    case 25:
    case 29:
    case 133:
    case 141:
    case 149:
    case 153:
    case 157: return {FramesPanelType, AudiosPanelType, ColorsPanelType};
    case 8: return {AudioPanelType, SpeedPanelType, MetaDataPanelType};
    case 9: return {AudiosPanelType};
    case 16: return {FramePanelType, ColorPanelType, MetaDataPanelType};
    case 17: return {FramesPanelType, ColorsPanelType};
    case 32: return {CaptionPanelType, TTSPanelType};
    case 33:
    case 97: return {CaptionsPanelType, TTSPanelType};
    case 64: return {CaptionGroupPanelType, CaptionPanelType, TTSPanelType};
    case 65: return {CaptionGroupPanelType, CaptionsPanelType, TTSPanelType};
    case 128: return {FramePanelType};
    case 129: return {FramesPanelType};
    case 137: return {FramesPanelType, AudiosPanelType};
    case 145: return {FramesPanelType, ColorsPanelType};
    case 256: return {ThreeSeriesPanelType};
    case 512: return {FilterPanelType};
    case 513: return {FiltersPanelType};
    case 1024: return {EffectPanelType};
    case 1025: return {EffectsPanelType};
    case 2048:
    case 2049: return {TransitionPanelType};
    case 4096: return {ColorPanelType};
    case 4097: return {ColorsPanelType};
    case 16384:
    case 16385: return {SrcMissWarningPanelType};
    default: return {};
    }
}

BPanelManager::BPanelManager(QWidget* parent) : QWidget(parent)
{
    kivo::InitPanelResources();
    setupForm();
    setObjectName(QStringLiteral("PanelManager"));
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(QStringLiteral("QLabel{color:#D2D3DC}"));
    setMinimumHeight(340);

    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->setExclusive(true);
    m_titleLayout = new QHBoxLayout(m_titleWidget);
    m_titleLayout->setSpacing(24);
    m_titleLayout->setContentsMargins(16, 0, 16, 0);
    createAllToolButtons();
    m_verticalWidget->hide();

    changeBtnAndPanel(0);
    QAbstractButton* first = m_typeButtons.value(0).value(0);
    initVerticalWidget(first);
    m_bottomWidget->hide();
    if (first) {
        first->show();
        first->setChecked(true);
    }

    m_collapseButton = new QPushButton(this);
    m_collapseButton->setFixedSize(10, 32);
    m_collapseButton->setIconSize(QSize(10, 32));
    m_collapseButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:transparent;border-radius:0;image: "
                       "url(:/door_right_default.svg);}            QPushButton:hover{image: "
                       "url(:/door_right_hover.svg);}"));
    connect(m_collapseButton, &QPushButton::clicked, this, [this] {
        panelutil::AddEvent("editor.editor.parameter-area.close_open.click",
                            {{"draft_id", draftId().toStdString()}, {"close_type", "close"}});
        onHidePanelSlot();
        m_collapseButton->hide();
    });

    connect(m_buttonGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &BPanelManager::onPanelButtonClicked);
    // Every seek or key-frame change first stops playback.
    connect(this, &BPanelManager::signalTimelineSeek, this, &BPanelManager::signalTimelineStop, Qt::DirectConnection);
    connect(this, &BPanelManager::signalUpdateKeyframe, this, &BPanelManager::signalTimelineStop, Qt::DirectConnection);
    connect(m_resetButton, &QPushButton::clicked, this, &BPanelManager::onResetButtonClicked);
    connect(m_applyAllButton, &QPushButton::clicked, this, &BPanelManager::onApplyAllButtonClicked);
}

BPanelManager::~BPanelManager() = default;

void BPanelManager::setupForm()
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("BPanelManager"));
    }
    setWindowTitle(tr("Form"));
    resize(400, 506);
    setMinimumWidth(360);
    auto* horizontal = new QHBoxLayout(this);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->setContentsMargins(0, 0, 0, 0);
    horizontal->setSpacing(0);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->setFrameShadow(QFrame::Raised);
    m_frame->setLineWidth(0);
    auto* vertical2 = new QVBoxLayout(m_frame);
    vertical2->setObjectName(QStringLiteral("verticalLayout_2"));
    vertical2->setContentsMargins(0, 0, 0, 0);
    vertical2->setSpacing(0);
    m_titleWidget = new QFrame(m_frame);
    m_titleWidget->setObjectName(QStringLiteral("widget_title"));
    m_titleWidget->setFrameShape(QFrame::StyledPanel);
    m_titleWidget->setFixedHeight(32);
    vertical2->addWidget(m_titleWidget);
    auto* line = new QWidget(m_frame);
    line->setObjectName(QStringLiteral("line_widget_"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    vertical2->addWidget(line);
    auto* container = new QWidget(m_frame);
    container->setObjectName(QStringLiteral("widget_container"));
    auto* vertical = new QVBoxLayout(container);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);
    m_stackedWidget = new QStackedWidget(container);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    m_stackedWidget->setMinimumWidth(200);
    auto* page = new BBlankPanel(m_stackedWidget);
    page->setObjectName(QStringLiteral("page"));
    m_stackedWidget->addWidget(page);
    vertical->addWidget(m_stackedWidget);
    vertical2->addWidget(container, 1);

    m_bottomWidget = new QWidget(m_frame);
    m_bottomWidget->setObjectName(QStringLiteral("bottom_widget"));
    auto* vertical3 = new QVBoxLayout(m_bottomWidget);
    vertical3->setObjectName(QStringLiteral("verticalLayout_3"));
    vertical3->setContentsMargins(0, 0, 0, 0);
    vertical3->setSpacing(0);
    auto* lineBottom = new QWidget(m_bottomWidget);
    lineBottom->setObjectName(QStringLiteral("line_widget_bottom"));
    lineBottom->setFixedHeight(1);
    lineBottom->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    vertical3->addWidget(lineBottom);
    auto* buttons = new QWidget(m_bottomWidget);
    buttons->setObjectName(QStringLiteral("widget_bottonBtns_2"));
    buttons->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buttons->setMinimumHeight(32);
    buttons->setMaximumHeight(111);
    auto* row = new QHBoxLayout(buttons);
    row->setObjectName(QStringLiteral("horizontalLayout_25"));
    row->setContentsMargins(15, 0, 15, 0);
    row->addSpacerItem(new QSpacerItem(498, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_resetButton = new QPushButton(tr("Reset"), buttons);
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    m_resetButton->setMinimumSize(76, 20);
    row->addWidget(m_resetButton);
    m_applyAllButton = new QPushButton(tr("ApplyAll"), buttons);
    m_applyAllButton->setObjectName(QStringLiteral("applyAllButton"));
    m_applyAllButton->setMinimumSize(76, 20);
    row->addWidget(m_applyAllButton);
    vertical3->addWidget(buttons);
    vertical2->addWidget(m_bottomWidget);
    horizontal->addWidget(m_frame);

    m_verticalWidget = new QWidget(this);
    m_verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
    m_verticalWidget->setFixedWidth(80);
    horizontal->addWidget(m_verticalWidget);
}

QAbstractButton* BPanelManager::createToolButton(const char* text)
{
    auto* button = new KvTabButton(this);
    button->setText(tr(text));
    button->setCheckable(true);
    button->hide();
    if (!*text) {
        button->setUnderLineStyleSheet(QStringLiteral("background-color:transparent;"));
    }
    m_buttonGroup->addButton(button);
    m_titleLayout->addWidget(button);
    return button;
}

void BPanelManager::createAllToolButtons()
{
    QVector<QAbstractButton*> byKind(PanelTypeCount, nullptr);
    for (PT kind : kTabOrder) {
        byKind[kind] = createToolButton(kTabTexts[kind]);
    }
    m_titleLayout->addStretch();
    m_allButtons = QList<QAbstractButton*>(byKind.begin(), byKind.end());
}

QToolButton* BPanelManager::verticalButton(BPanelType type) const
{
    return m_verticalButtons.value(m_allButtons.value(type));
}

BPanelInterface* BPanelManager::currentPanel() const
{
    return qobject_cast<BPanelInterface*>(m_stackedWidget->currentWidget());
}

QStringList BPanelManager::visibleTabs() const
{
    QStringList out;
    for (int i = 0; i < m_titleLayout->count(); ++i) {
        auto* button = qobject_cast<QAbstractButton*>(m_titleLayout->itemAt(i)->widget());
        if (button && !button->isHidden()) {
            out << button->text();
        }
    }
    return out;
}

QString BPanelManager::checkedTab() const
{
    QAbstractButton* b = m_buttonGroup->checkedButton();
    return b ? b->text() : QString();
}

void BPanelManager::changeBtnAndPanel(const ClipEditMiddle::ClipsType& type)
{
    if (m_typeButtons.contains(type)) {
        return;
    }
    QList<QAbstractButton*> buttons;
    for (PT kind : PanelTypesOf(type)) {
        if (QAbstractButton* b = createButtonAndPanel(kind)) {
            buttons << b;
        }
    }
    m_typeButtons.insert(type, buttons);
    if (!buttons.isEmpty() && !m_currentButtons.contains(type)) {
        m_currentButtons.insert(type, buttons.first());
    }
}

BPanelInterface* BPanelManager::createPanel(BPanelType type)
{
    QWidget* parent = m_stackedWidget;
    switch (type) {
    case BlankPanelType: return new BBlankPanel(parent);
    case MetaDataPanelType: return new BMetaDataPanel(parent);
    case WarningPanelType: return new BWarningPanel(parent);
    case SrcMissWarningPanelType: return new BSrcMissWarningPanel(parent);
    case FramePanelType:
    case ThreeSeriesPanelType: return new BFramePanel(parent);
    case ColorPanelType: return new BColorPanel(parent);
    case AudioPanelType: return new BAudioPanel(parent);
    case SpeedPanelType: return new BSpeedPanel(parent);
    case FilterPanelType: return new BFilterPanel(true, parent);
    case EffectPanelType: return new BFilterPanel(false, parent);
    case TransitionPanelType: return new BTransitionPanel(parent);
    case CaptionPanelType: return new BCaptionPanel(parent);
    case CaptionGroupPanelType: return new BCaptionGroupPanel(parent);
    case TTSPanelType:
        if (BABManager::Inst()->hitAB(1)) {
            return new BTTSPanelV2(parent);
        }
        return new BTTSPanel(parent);
    case FramesPanelType:
    case FramesPanelType2: return new BFramesPanel(parent, m_clipEditMiddle);
    case AudiosPanelType: return new BAudiosPanel(parent, m_clipEditMiddle);
    case CaptionsPanelType: return new BCaptionsPanel(parent, m_clipEditMiddle);
    case ColorsPanelType: return new BColorsPanel(parent, m_clipEditMiddle);
    case EffectsPanelType: return new BFiltersPanel(false, parent, m_clipEditMiddle);
    case FiltersPanelType: return new BFiltersPanel(true, parent, m_clipEditMiddle);
    default: return new BPlaceholderPanel(parent);
    }
}

void BPanelManager::connectPanel(BPanelType type, BPanelInterface* panel)
{
    switch (type) {
    case FramePanelType:
        if (auto* p = qobject_cast<BFramePanel*>(panel)) {
            connect(p, &BFramePanel::signalRotateChanged, this, &BPanelManager::signalRotateChanged);
            connect(p, &BFramePanel::signalScaleChanged, this, &BPanelManager::signalScaleChanged);
            connect(p, &BFramePanel::signalPositionChanged, this, &BPanelManager::signalPositionChanged);
            connect(p, &BFramePanel::signalClipFlipped, this, &BPanelManager::signalClipFlipped);
            connect(p, &BFramePanel::signalVideoTailored, this, &BPanelManager::signalVideoTailored);
            connect(p, &BFramePanel::signalMaskChanged, this, &BPanelManager::signalUpdateMaskInfo);
            connect(p, &BFramePanel::signalTypeChanged, this, &BPanelManager::signalEditFrameTypeChanged);
            connect(p, &BFramePanel::signalUpdateClipInfo, this, &BPanelManager::signalUpdateClipInfo);
            connect(p, &BFramePanel::signalShowApplyAllButton, this, &BPanelManager::onResetApplyAllButton);
            connect(p, &BFramePanel::signalMattingStrawStatusChanged, this,
                    &BPanelManager::signalMattingStrawStatusChanged);
            connect(this, &BPanelManager::signalMattingStrawColorChanged, p, &BFramePanel::onMattingStrawColorChanged);
            connect(this, &BPanelManager::signalMattingStrawColorSelected, p,
                    &BFramePanel::onMattingStrawColorSelected);
            connect(this, &BPanelManager::SignalMattingStrawInvalid, p, &BFramePanel::onMattingStawInvalid);
        }
        break;
    case AudioPanelType:
        if (auto* p = qobject_cast<BAudioPanel*>(panel)) {
            connect(p, &BAudioPanel::signalAudioMuted, this, &BPanelManager::signalAudioMuted);
            connect(p, &BAudioPanel::signalAudioChanged, this, &BPanelManager::signalAudioChanged);
        }
        break;
    case SpeedPanelType:
        if (auto* p = qobject_cast<BSpeedPanel*>(panel)) {
            connect(p, &BSpeedPanel::signalSpeedChanged, this, &BPanelManager::signalSpeedChanged);
            connect(p, &BSpeedPanel::signalVideoUpended, this, &BPanelManager::signalVideoUpended);
            connect(p, &BSpeedPanel::signalPlayStop, this, &BPanelManager::signalTimelineStop);
            connect(p, &BSpeedPanel::signalTimelinePlay, this, &BPanelManager::signalTimelinePlay);
            connect(p, &BSpeedPanel::signalTimelineMove, this, &BPanelManager::signalTimelineSeek);
            connect(p, &BSpeedPanel::signalResetWidgetVisible, this, &BPanelManager::onResetWidgetVisible);
        }
        break;
    case TransitionPanelType:
        if (auto* p = qobject_cast<BTransitionPanel*>(panel)) {
            connect(p, &BTransitionPanel::signalTransitionDurationChanged, this,
                    &BPanelManager::signalTransitionDurationChanged);
            connect(p, &BTransitionPanel::signalTransitionApplyAll, this, &BPanelManager::signalTransitionApplyAll);
        }
        break;
    case CaptionPanelType:
        if (auto* p = qobject_cast<BCaptionPanel*>(panel)) {
            connect(p, &BCaptionPanel::signalCaptionTextChanged, this, &BPanelManager::signalCaptionTextChanged);
            connect(p, &BCaptionPanel::signalCaptionVertexChanged, this, &BPanelManager::signalCaptionVertexChanged);
        }
        break;
    case CaptionGroupPanelType:
        if (auto* p = qobject_cast<BCaptionGroupPanel*>(panel)) {
            connect(p, &BCaptionGroupPanel::signalAlignClip, this, &BPanelManager::signalAlignClip);
            connect(p, &BCaptionGroupPanel::signalClipSelected, this, &BPanelManager::signalClipSelected);
            connect(p, &BCaptionGroupPanel::signalCaptionDelete, this, &BPanelManager::signalCaptionDelete);
            connect(p, &BCaptionGroupPanel::signalCaptionTextChanged, this, &BPanelManager::signalCaptionTextChanged);
            connect(p, &BCaptionGroupPanel::signalCaptionVertexChanged, this,
                    &BPanelManager::signalCaptionVertexChanged);
            connect(p, &BCaptionGroupPanel::signalTimelinePlay, this, &BPanelManager::signalTimelinePlay);
            connect(p, &BCaptionGroupPanel::signalTimelineStop, this, &BPanelManager::signalTimelineStop);
        }
        break;
    case TTSPanelType:
        if (auto* p = qobject_cast<BTTSPanelBase*>(panel)) {
            connect(p, &BTTSPanelBase::sigVoiceApplyAll, this, &BPanelManager::signalVoiceClipApply);
            connect(p, &BTTSPanelBase::sigStopPlaySound, this, &BPanelManager::signalStopPlaySound);
            connect(p, &BTTSPanelBase::sigStartPlaySound, this, &BPanelManager::signalStartPlaySound);
        }
        break;
    case FramesPanelType:
    case AudiosPanelType:
    case CaptionsPanelType:
    case ColorsPanelType:
    case EffectsPanelType:
    case FiltersPanelType:
        if (auto* p = qobject_cast<BMultiPlaceholderPanel*>(panel)) {
            connect(p, &BMultiPlaceholderPanel::signalChangeParams, this, &BPanelManager::onMultiPanelEdit);
        }
        break;
    default: break;
    }
}

QAbstractButton* BPanelManager::createButtonAndPanel(const BPanelType& type)
{
    if (BPanelInterface* existing = m_typePanels.value(type)) {
        for (auto it = m_buttonPanels.begin(); it != m_buttonPanels.end(); ++it) {
            if (it.value() == existing) {
                return it.key();
            }
        }
        return nullptr;
    }
    if (!m_clipEditMiddle) {
        m_clipEditMiddle = new ClipEditMiddle(this);
        if (BEngineManager* engine = BEngineManager::Inst()) {
            if (QPointer<BTimeline> timeline = engine->CurTimeline()) {
                connect(timeline, &BTimeline::sigSelectClipChange, m_clipEditMiddle,
                        &ClipEditMiddle::OnSelectedClipsChanged);
            }
        }
        connect(m_clipEditMiddle, &ClipEditMiddle::sigSelectClips, this, &BPanelManager::onSelectClips);
    }
    QAbstractButton* button = m_allButtons.value(type);
    BPanelInterface* panel = createPanel(type);
    connectPanel(type, panel);
    if (!button) {
        return nullptr;
    }
    m_buttonPanels.insert(button, panel);
    m_typePanels.insert(type, panel);
    m_stackedWidget->addWidget(panel);
    connect(panel, &BPanelInterface::signalUpdateKeyframe, this, &BPanelManager::signalUpdateKeyframe);
    connect(panel, &BPanelInterface::signalTimelineSeek, this, &BPanelManager::signalTimelineSeek);
    connect(panel, &BPanelInterface::signalSaveOperator, this, &BPanelManager::signalSaveOperator);
    connect(panel, &BPanelInterface::signalComponentsMousePressed, this, &BPanelManager::signalTimelineStop);
    return button;
}

void BPanelManager::setFrameVisiblePanel(BPanelInterface* visible)
{
    if (auto* frame = qobject_cast<BFramePanel*>(m_typePanels.value(FramePanelType))) {
        frame->setVisiblePanel(frame == visible);
    }
}

void BPanelManager::onPanelButtonClicked(QAbstractButton* button)
{
    m_editorType = button->text().isEmpty() ? kCannotEdit : button->text();
    BPanelInterface* panel = m_buttonPanels.value(button);
    if (!panel) {
        return;
    }
    m_bottomWidget->setVisible(panel->showBottom());
    m_currentButtons.insert(m_clipsType, button);
    if (m_typePanels.value(FramePanelType) != panel) {
        emit signalEditFrameTypeChanged(0, 0);
    }
    setFrameVisiblePanel(panel);
    for (BPanelInterface* p : m_buttonPanels) {
        p->updateShowState(p == panel);
    }
    panel->update(m_clip, m_timeStamp);
    m_stackedWidget->setCurrentWidget(panel);
    ShowHideApplyAllButton(panel);
}

void BPanelManager::HideGifClipAudioButton(QList<QAbstractButton*>& buttons)
{
    if (!m_clip || m_clipsType != 4) {
        return;
    }
    // An animated picture has no sound: its file name ends in ".gif".
    if (!m_clip->GetFileNamePath().endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)) {
        return;
    }
    if (!m_currentButtons.contains(8)) {
        m_currentButtons.insert(8, nullptr);
    }
    buttons.removeAll(m_currentButtons.value(8));
}

void BPanelManager::onSelectClips(QList<QPointer<BClip>> clipList)
{
    onUpdateClip(clipList);
    if (clipList.size() > 1) {
        panelutil::AddEvent("editor.editor.editor-tool.0.show", selectionPairs());
    }
}

std::vector<std::pair<std::string, std::string>> BPanelManager::selectionPairs() const
{
    return {{"editor_type", m_editorType.toStdString()},
            {"material_type", m_materialType.toStdString()},
            {"material_num", std::to_string(m_clips.size())}};
}

void BPanelManager::onUpdateCaptionTimeChanged(QList<QPointer<BClip>> clips) { onUpdateClip(clips); }

void BPanelManager::onUpdateClip(QList<QPointer<BClip>> clipList)
{
    m_clips = clipList;
    for (QAbstractButton* b : m_typeButtons.value(m_clipsType)) {
        if (BPanelInterface* p = m_buttonPanels.value(b)) {
            p->clear();
        }
    }
    for (QAbstractButton* b : m_buttonGroup->buttons()) {
        b->hide();
    }
    m_clipsType = ClipEditMiddle::ClipsToClipsType(clipList);
    changeBtnAndPanel(m_clipsType);
    // The clip whose file decides the GIF rule is the one being selected.
    if (clipList.size() == 1) {
        m_clip = clipList.first();
    }
    QList<QAbstractButton*> shown = m_typeButtons.value(m_clipsType);
    HideGifClipAudioButton(shown);
    for (QAbstractButton* b : shown) {
        b->show();
    }
    if (!m_currentButtons.contains(m_clipsType)) {
        m_currentButtons.insert(m_clipsType, nullptr);
    }
    QAbstractButton* current = m_currentButtons.value(m_clipsType);
    if (!shown.contains(current) && !shown.isEmpty()) {
        current = shown.first();
    }
    if (current) {
        for (QAbstractButton* b : shown) {
            if (BPanelInterface* p = m_buttonPanels.value(b)) {
                p->update(QList<QPointer<BClip>>(m_clips));
            }
        }
        BPanelInterface* panel = m_buttonPanels.value(current);
        m_stackedWidget->setCurrentWidget(panel);
        current->setChecked(true);
        setFrameVisiblePanel(panel);
        m_bottomWidget->setVisible(panel->showBottom());
        m_materialType = ClipEditMiddle::GetClipName(m_clipsType);
        m_editorType = current->text().isEmpty() ? kCannotEdit : current->text();
        KLOG_DEBUG("onUpdateClip {} {}", m_materialType.toStdString(), m_editorType.toStdString());
        if (clipList.size() == 1) {
            m_clip = clipList.first();
            double pos = 0;
            if (BEngineManager* engine = BEngineManager::Inst()) {
                if (QPointer<BTimeline> timeline = engine->CurTimeline()) {
                    pos = timeline->GetCurPos();
                }
            }
            m_timeStamp = panelutil::Grid(static_cast<qint64>(pos));
            panel->update(m_clip, m_timeStamp);
            ShowHideApplyAllButton(panel);
            if (BKeyframeContainer* keys = panel->keyframeContainer()) {
                keys->updateButtonTime(m_clip, m_timeStamp);
            }
        } else if (clipList.isEmpty()) {
            m_clip = nullptr;
        } else {
            m_clip = clipList.first();
            panel->setClips(QList<QPointer<BClip>>(m_clips));
            panel->update(m_clip, m_timeStamp);
            ShowHideApplyAllButton(panel);
        }
    }
    for (auto it = m_verticalButtons.begin(); it != m_verticalButtons.end(); ++it) {
        const bool visible = shown.contains(it.key());
        it.value()->setVisible(visible);
        if (visible) {
            it.value()->setChecked(false);
        }
    }
}

void BPanelManager::onUpdateTimestamp(double timestamp)
{
    if (!m_clip) {
        return;
    }
    m_timeStamp = BFrameGrid::SnapMs(timestamp);
    if (BPanelInterface* p = currentPanel()) {
        p->update(m_timeStamp);
    }
}

void BPanelManager::onTimelinePlayed(qint64 timestamp)
{
    if (!m_playing) {
        m_playing = true;
        for (PT kind : {CaptionGroupPanelType, SpeedPanelType}) {
            if (BPanelInterface* p = m_typePanels.value(kind)) {
                p->play();
            }
        }
    }
    onUpdateTimestamp(static_cast<double>(timestamp));
}

void BPanelManager::onTimelineStopped()
{
    if (!m_playing) {
        return;
    }
    m_playing = false;
    for (PT kind : {CaptionGroupPanelType, SpeedPanelType}) {
        if (BPanelInterface* p = m_typePanels.value(kind)) {
            p->stop();
        }
    }
}

BPanelInterface* BPanelManager::routeTarget(BPanelType type, bool byClip)
{
    BPanelInterface* panel = m_typePanels.value(type);
    if (!m_clip || !panel) {
        return nullptr;
    }
    if (panel != currentPanel()) {
        if (byClip) {
            panel->setClip(m_clip);
            panel->setTimeStamp(m_timeStamp);
        } else {
            panel->update(m_clip, m_timeStamp);
        }
    }
    return panel;
}

void BPanelManager::onChangeRotate(int angel)
{
    const bool caption = m_clipsType == 32 || m_clipsType == 64;
    BPanelInterface* panel = routeTarget(caption ? CaptionPanelType : FramePanelType, true);
    if (auto* p = qobject_cast<BCaptionPanel*>(panel)) {
        p->setRotate(angel);
    } else if (auto* f = qobject_cast<BFramePanel*>(panel)) {
        f->setRotate(angel);
    }
}

void BPanelManager::onChangeScale(float scaleX, float scaleY)
{
    if (scaleX < 0 || scaleX > 5 || scaleY < 0 || scaleY > 5) {
        return;
    }
    const bool caption = m_clipsType == 32 || m_clipsType == 64;
    BPanelInterface* panel = routeTarget(caption ? CaptionPanelType : FramePanelType, true);
    if (auto* p = qobject_cast<BCaptionPanel*>(panel)) {
        p->setScale(scaleX, scaleY);
    } else if (auto* f = qobject_cast<BFramePanel*>(panel)) {
        f->setScale(scaleX, scaleY);
    }
}

void BPanelManager::onChangePosition(float posX, float posY)
{
    PT kind = FramePanelType;
    if (m_clipsType == 32 || m_clipsType == 64) {
        kind = CaptionPanelType;
    } else if (m_clipsType == 256) {
        kind = ThreeSeriesPanelType;
    }
    BPanelInterface* panel = routeTarget(kind, true);
    if (auto* p = qobject_cast<BCaptionPanel*>(panel)) {
        p->setPosition(posX, posY);
    } else if (auto* f = qobject_cast<BFramePanel*>(panel)) {
        f->setPosition(posX, posY);
    }
}

void BPanelManager::onChangeTransitionDuration(qint64 duration)
{
    if (m_clipsType != 2048 || !m_clip) {
        return;
    }
    if (auto* p = qobject_cast<BTransitionPanel*>(m_typePanels.value(TransitionPanelType))) {
        p->setDuration(duration);
    }
}

void BPanelManager::onFlipClip(bool horizon)
{
    if (m_clipsType != 4 && m_clipsType != 16 && m_clipsType != 128) {
        return;
    }
    if (BPanelInterface* panel = routeTarget(FramePanelType, false)) {
        if (auto* f = qobject_cast<BFramePanel*>(panel)) {
            f->setFlip(horizon);
        }
        emit signalSaveOperator(QStringLiteral("onFlipClip"));
    }
}

void BPanelManager::onUpendVideo(bool upend)
{
    if (m_clipsType != 4) {
        return;
    }
    if (BPanelInterface* panel = routeTarget(SpeedPanelType, false)) {
        if (auto* p = qobject_cast<BSpeedPanel*>(panel)) {
            p->setUpend(upend);
        }
        emit signalSaveOperator(QStringLiteral("onUpendVideo"));
    }
}

void BPanelManager::onTailorVideo(BTailorType type, float percent)
{
    if (percent < 0 || percent > 100 || (m_clipsType != 4 && m_clipsType != 16)) {
        return;
    }
    if (auto* f = qobject_cast<BFramePanel*>(routeTarget(FramePanelType, false))) {
        f->setTailor(type, percent);
    }
}

void BPanelManager::onChangeMaskInfo(BMaskInfo maskInfo, int paramID)
{
    if (m_clipsType != 4 && m_clipsType != 16) {
        return;
    }
    if (auto* f = qobject_cast<BFramePanel*>(routeTarget(FramePanelType, false))) {
        f->setMaskInfo(maskInfo, paramID);
    }
}

void BPanelManager::onMuteAudio(bool mute)
{
    if (m_clipsType != 4 && m_clipsType != 8) {
        return;
    }
    if (auto* p = qobject_cast<BAudioPanel*>(routeTarget(AudioPanelType, false))) {
        p->setMute(mute);
    }
}

void BPanelManager::onClipListMuteAudio(QList<QPointer<BClip>>& clipList, bool mute)
{
    if (m_clip && clipList.contains(m_clip)) {
        onMuteAudio(mute);
    }
}

void BPanelManager::onDetachAudio(bool isDetached)
{
    if (m_clipsType != 4 && m_clipsType != 8) {
        return;
    }
    if (auto* p = qobject_cast<BAudioPanel*>(routeTarget(AudioPanelType, false))) {
        p->setAudioSplit(isDetached);
    }
}

void BPanelManager::onDenoise(int level)
{
    if (m_clipsType != 4 && m_clipsType != 8) {
        return;
    }
    if (auto* p = qobject_cast<BAudioPanel*>(routeTarget(AudioPanelType, false))) {
        p->setDenoiseLevel(level);
    }
}

void BPanelManager::onMultiPanelEdit()
{
    if (m_clips.size() > 1) {
        panelutil::AddEvent("editor.editor.editor-tool.0.click", selectionPairs());
    }
}

void BPanelManager::onResetWidgetVisible(bool visible) { m_bottomWidget->setVisible(visible); }

void BPanelManager::onResetApplyAllButton(bool show) { m_applyAllButton->setVisible(show); }

void BPanelManager::onDraftPathChange()
{
    QAbstractButton* first = m_typeButtons.value(0).value(0);
    if (auto* blank = qobject_cast<BBlankPanel*>(m_buttonPanels.value(first))) {
        blank->onDraftPathChange();
    }
}

void BPanelManager::onResetButtonClicked()
{
    if (BPanelInterface* p = currentPanel()) {
        p->reset();
    }
}

std::vector<std::pair<std::string, std::string>> BPanelManager::ParametersForApplyAll(BPanelInterface* panel) const
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (panel == m_typePanels.value(FramePanelType)) {
        pairs.emplace_back("panel", "1");
    } else if (panel == m_typePanels.value(AudioPanelType)) {
        pairs.emplace_back("panel", "2");
    } else if (panel == m_typePanels.value(TransitionPanelType)) {
        pairs.emplace_back("panel", "3");
    }
    if (m_clip) {
        switch (m_clip->GetClipType()) {
        case 1: pairs.emplace_back("object", "1"); break;
        case 3: pairs.emplace_back("object", "2"); break;
        case 2: pairs.emplace_back("object", "3"); break;
        case 10: pairs.emplace_back("object", "4"); break;
        default: break;
        }
    }
    return pairs;
}

void BPanelManager::ShowHideApplyAllButton(BPanelInterface* panel)
{
    m_applyAllButton->setVisible(panel && panel->canApplyAll());
    if (m_applyAllButton->isVisible()) {
        panelutil::AddEvent("editor.editor.adjust.apply-all.show", ParametersForApplyAll(panel));
    }
}

void BPanelManager::onApplyAllButtonClicked()
{
    BPanelInterface* panel = currentPanel();
    if (!panel || !panel->canApplyAll()) {
        return;
    }
    panelutil::AddEvent("editor.editor.adjust.apply-all.click", ParametersForApplyAll(panel));
    const QPair<bool, QString> result = panel->applyAll();
    if (result.first) {
        emit signalSaveOperator(QStringLiteral("Apply all"));
    }
    if (!result.second.isEmpty()) {
        CKvReminderWidget::Show(result.second, window(), QString());
    }
}

QString BPanelManager::draftId() const
{
    BEngineManager* engine = BEngineManager::Inst();
    if (engine && engine->getDraftManager()) {
        return engine->getDraftManager()->uid();
    }
    return QString();
}

void BPanelManager::initVerticalWidget(QAbstractButton* first)
{
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    auto* layout = new QVBoxLayout(m_verticalWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(17);
    layout->setSpacing(24);
    for (QAbstractButton* tab : m_buttonGroup->buttons()) {
        auto* tool = new QToolButton(this);
        tool->setObjectName(QStringLiteral("verticalToolButton"));
        tool->setText(tab->text());
        tool->setCheckable(true);
        tool->setFixedHeight(16);
        layout->addWidget(tool, 0, Qt::AlignHCenter);
        group->addButton(tool);
        m_verticalButtons.insert(tab, tool);
        tool->setVisible(tab == first);
        connect(tool, &QToolButton::clicked, this, [this, tab] {
            panelutil::AddEvent("editor.editor.parameter-area.close_open.click",
                                {{"draft_id", draftId().toStdString()}, {"close_type", "open"}});
            expandOn(tab);
        });
    }
    layout->addStretch();
}

void BPanelManager::onHidePanelSlot()
{
    m_panelWidth = width();
    auto* width = new QPropertyAnimation(this, QByteArray());
    width->setDuration(m_animationDuration);
    width->setStartValue(m_panelWidth);
    width->setEndValue(m_verticalWidget->width());
    width->setEasingCurve(QEasingCurve::InOutQuad);
    const int end = m_verticalWidget->width();
    connect(width, &QVariantAnimation::valueChanged, this, [this, end](const QVariant& v) {
        setFixedWidth(v.toInt());
        if (v.toInt() == end) {
            m_frame->hide();
            m_verticalWidget->show();
        }
    });
    auto* effect = new QGraphicsOpacityEffect(m_frame);
    m_frame->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity");
    fade->setDuration(500);
    fade->setStartValue(0.8);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    auto* group = new QParallelAnimationGroup(this);
    group->addAnimation(width);
    group->addAnimation(fade);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void BPanelManager::expandOn(QAbstractButton* button)
{
    auto* width = new QPropertyAnimation(this, QByteArray());
    width->setDuration(m_animationDuration);
    width->setStartValue(m_verticalWidget->width());
    width->setEndValue(m_panelWidth);
    width->setEasingCurve(QEasingCurve::InOutQuad);
    const int end = m_panelWidth;
    QPointer<QAbstractButton> target(button);
    connect(width, &QVariantAnimation::valueChanged, this, [this, end, target](const QVariant& v) {
        emit signalExpandPanel(false);
        setFixedWidth(v.toInt());
        if (v.toInt() == end) {
            if (target) {
                target->setChecked(true);
            }
            setMaximumWidth(167752);
            setMinimumWidth(360);
            emit signalExpandPanel(true);
            m_collapseButton->show();
        }
    });
    emit m_buttonGroup->buttonClicked(button);
    m_frame->show();
    m_verticalWidget->hide();
    auto* effect = new QGraphicsOpacityEffect(m_frame);
    m_frame->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity");
    fade->setDuration(m_animationDuration);
    fade->setStartValue(0.2);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    auto* group = new QParallelAnimationGroup(this);
    group->addAnimation(width);
    group->addAnimation(fade);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void BPanelManager::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_verticalWidget->isVisible() || event->button() != Qt::LeftButton) {
        return;
    }
    QAbstractButton* checked = m_buttonGroup->checkedButton();
    if (QToolButton* tool = m_verticalButtons.value(checked)) {
        emit tool->clicked(true);
    }
}

void BPanelManager::resizeEvent(QResizeEvent* event)
{
    if (m_collapseButton) {
        m_collapseButton->move(0, (height() - m_collapseButton->height()) / 2);
        m_collapseButton->raise();
    }
    QWidget::resizeEvent(event);
}
