// The frame panel: form, tabs, refresh, the basic transform, the crop and
// apply to all. Masks are in BFramePanelMask.cpp, the chroma key in
// BFramePanelCutout.cpp.
#include "BFramePanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

#include "BEngineManager.h"
#include "CKvIntSlider.h"
#include "CKvSpinBox.h"
#include "KivoLog.h"
#include "PanelParams.h"
#include "ScrollArea.h"

namespace {

// A row of the base page: a frame of at most 30 px with a caption of at
// least 48 px and a 15 px gap.
QHBoxLayout* AddRow(QVBoxLayout* page, const char* frameName, const char* labelName, const QString& text)
{
    auto* frame = new QFrame;
    frame->setObjectName(QLatin1String(frameName));
    frame->setMaximumHeight(30);
    auto* row = new QHBoxLayout(frame);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, frame);
    label->setObjectName(QLatin1String(labelName));
    label->setMinimumWidth(48);
    row->addWidget(label);
    row->addSpacing(15);
    page->addWidget(frame);
    return row;
}

int RoundAway(double v) { return static_cast<int>(std::lround(v)); }

const char* kFlipIcons[2][2] = {{":/btn-leftrightMirror-off", ":/btn-leftrightMirror-on"},
                                {":/btn-updownMirror-off", ":/btn-updownMirror-on"}};

}  // namespace

BFramePanel::BFramePanel(QWidget* parent) : BPanelInterface(parent)
{
    panelutil::SetStyleSheetFile(this, QStringLiteral(":/res/styles/base/BrowerPanel.qss"));
    buildForm();
    m_writes.setSettle([this] {
        if (m_postedClip) {
            m_postedClip->FlushPostedWrites();
        }
    });
    m_currentTabButton = button("baseButton");
    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setExclusive(true);
    for (const char* name : {"baseButton", "maskButton", "cutoutButton"}) {
        m_tabGroup->addButton(button(name));
    }
    connect(m_tabGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &BFramePanel::onButtonGroupClicked);
    initBasePanel();
    initMaskPanel();
    initCutOutPanel();
    auto* corner = new QWidget(this);
    corner->setStyleSheet(QStringLiteral("background:#1B1B1C"));
    m_scrollArea->setCornerWidget(corner);
}

BFramePanel::~BFramePanel() = default;

CKvIntSlider* BFramePanel::slider(const char* name) const { return findChild<CKvIntSlider*>(QLatin1String(name)); }
CKvSpinBox* BFramePanel::spinBox(const char* name) const { return findChild<CKvSpinBox*>(QLatin1String(name)); }
QPushButton* BFramePanel::button(const char* name) const { return findChild<QPushButton*>(QLatin1String(name)); }
QWidget* BFramePanel::page(const char* name) const { return findChild<QWidget*>(QLatin1String(name)); }

void BFramePanel::buildForm()
{
    setObjectName(QStringLiteral("BFramePanel"));
    resize(362, 570);
    setMinimumHeight(1);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_5"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new ScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(16);
    column->setContentsMargins(0, 16, 0, 0);

    auto* tabs = new QFrame(contents);
    tabs->setObjectName(QStringLiteral("widget_Tab"));
    tabs->setFixedHeight(25);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setSpacing(0);
    tabRow->setContentsMargins(16, 0, 8, 0);
    const std::pair<const char*, QString> tabButtons[] = {
        {"baseButton", tr("Base")}, {"maskButton", tr("Mask")}, {"cutoutButton", tr("CutOut")}};
    for (const auto& t : tabButtons) {
        auto* b = new QPushButton(t.second, tabs);
        b->setObjectName(QLatin1String(t.first));
        b->setCheckable(true);
        b->setFlat(true);
        b->setFixedHeight(24);
        tabRow->addWidget(b);
    }
    column->addWidget(tabs);

    m_stack = new QStackedWidget(contents);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->addWidget(buildBasePage());
    m_stack->addWidget(buildMaskPage());
    m_stack->addWidget(buildCutoutPage());
    m_stack->setCurrentIndex(0);
    column->addWidget(m_stack);
    m_scrollArea->setWidget(contents);
    outer->addWidget(m_scrollArea);
}

QWidget* BFramePanel::buildBasePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageBase"));
    auto* v = new QVBoxLayout(page);
    v->setObjectName(QStringLiteral("verticalLayout_2"));
    v->setSpacing(16);
    v->setContentsMargins(16, 0, 8, 32);
    auto* heading = new QLabel(tr("Base adjust"), page);
    heading->setObjectName(QStringLiteral("label_base_adjust"));
    heading->setStyleSheet(QStringLiteral("color:#FFFFFF"));
    v->addWidget(heading);

    auto sliderRow = [&](const char* frame, const char* label, const QString& text, const char* sliderName,
                         const char* keyName) {
        QHBoxLayout* row = AddRow(v, frame, label, text);
        auto* s = new CKvIntSlider(page);
        s->setObjectName(QLatin1String(sliderName));
        row->addWidget(s, 1);
        row->addSpacing(25);
        auto* key = new BKeyframeButton(page);
        key->setObjectName(QLatin1String(keyName));
        row->addWidget(key);
    };
    sliderRow("frame_2", "label_opacity", tr("Opacity"), "slider_opacity", "opacity_KeyFrameBtn");
    sliderRow("frame_3", "label_zoom", tr("Zoom"), "slider_zoom", "zoom_KeyFrameBtn");
    {
        QHBoxLayout* row = AddRow(v, "frame_4", "label_position", tr("Position"));
        auto* x = new CKvSpinBox(page);
        x->setObjectName(QStringLiteral("spinbox_X"));
        x->setFixedWidth(88);
        row->addWidget(x);
        row->addSpacing(4);
        auto* dash = new QLabel(page);
        dash->setObjectName(QStringLiteral("label"));
        dash->setFixedSize(8, 1);
        dash->setStyleSheet(QStringLiteral("border: 1px solid rgba(44,45,62,1);"));
        row->addWidget(dash);
        row->addSpacing(4);
        auto* y = new CKvSpinBox(page);
        y->setObjectName(QStringLiteral("spinbox_Y"));
        y->setFixedWidth(88);
        row->addWidget(y);
        row->addStretch();
        auto* key = new BKeyframeButton(page);
        key->setObjectName(QStringLiteral("position_KeyFrameBtn"));
        row->addWidget(key);
    }
    sliderRow("frame_5", "label_rotation", tr("Rotation"), "slider_rotate", "rotation_KeyFrameBtn");
    {
        QHBoxLayout* row = AddRow(v, "frame_10", "flip_label", tr("Flip"));
        for (const char* name : {"button_LRMirror", "button_UDMirror"}) {
            auto* b = new QPushButton(page);
            b->setObjectName(QLatin1String(name));
            b->setCheckable(true);
            b->setFixedSize(40, 20);
            b->setIconSize(QSize(40, 20));
            b->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.10);\nborder-radius: 4px;"));
            row->addWidget(b);
            if (name[7] == 'L') {
                row->addSpacing(6);
            }
        }
        row->addStretch();
    }

    auto* tailor = new QFrame(page);
    tailor->setObjectName(QStringLiteral("tailorFrame"));
    auto* tv = new QVBoxLayout(tailor);
    tv->setObjectName(QStringLiteral("verticalLayout"));
    tv->setSpacing(16);
    tv->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame(tailor);
    line->setObjectName(QStringLiteral("line_4"));
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("border: 1px solid rgba(44,45,62,1);"));
    tv->addWidget(line);
    auto* clipHeading = new QLabel(tr("Clip frame"), tailor);
    clipHeading->setObjectName(QStringLiteral("label_clip_frame"));
    clipHeading->setMaximumHeight(20);
    clipHeading->setStyleSheet(QStringLiteral("color:#FFFFFF"));
    tv->addWidget(clipHeading);
    const struct {
        const char *frame, *label;
        QString text;
        const char* slider;
        BTailorType side;
    } crops[] = {{"frame_6", "label_clipUp", tr("Up"), "slider_up", BTailorTop},
                 {"frame_7", "label_clipDown", tr("Down"), "slider_down", BTailorBottom},
                 {"frame_8", "label_clipLeft", tr("Left"), "slider_left", BTailorLeft},
                 {"frame_9", "label_clipRight", tr("Right"), "slider_right", BTailorRight}};
    for (const auto& c : crops) {
        QHBoxLayout* row = AddRow(tv, c.frame, c.label, c.text);
        auto* s = new CKvDoubleSlider(tailor);
        s->setObjectName(QLatin1String(c.slider));
        row->addWidget(s, 1);
        m_cropSides.insert(c.side, s);
    }
    v->addWidget(tailor);
    v->addStretch();
    return page;
}

void BFramePanel::initBasePanel()
{
    for (const char* name : {"button_LRMirror", "button_UDMirror"}) {
        connect(button(name), &QPushButton::clicked, this, &BFramePanel::onFlipButtonClicked);
        connect(button(name), &QPushButton::clicked, this, &BPanelInterface::signalComponentsMousePressed);
        setFlipIcon(button(name), false);
    }
    m_sliderParams.insert(slider("slider_opacity"), pp::Opacity);
    m_sliderParams.insert(slider("slider_rotate"), pp::Rotation);
    m_sliderParams.insert(slider("slider_zoom"), pp::Scale);
    for (CKvDoubleSlider* s : m_cropSides) {
        m_cropParams.insert(s, pp::Crop);
    }
    slider("slider_rotate")->setShowMiddleTick(true);
    for (auto it = m_sliderParams.begin(); it != m_sliderParams.end(); ++it) {
        CKvIntSlider* s = it.key();
        s->setRange(0, 100);
        s->setSpinBoxSuffix(QStringLiteral("%"));
        connect(s, &CKvIntSlider::valueChanged, this, &BFramePanel::onSliderValueChanged);
        connect(s, &CKvIntSlider::sliderMouseReleased, this, &BFramePanel::onSliderMouseReleased);
        connect(s, &CKvIntSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    }
    for (CKvDoubleSlider* s : m_cropSides) {
        s->setRange(0, 100);
        s->setSpinBoxSuffix(QStringLiteral("%"));
        connect(s, &CKvDoubleSlider::valueChanged, this, &BFramePanel::onDoubleSliderValueChanged);
        connect(s, &CKvDoubleSlider::sliderMouseReleased, this, &BFramePanel::onSliderMouseReleased);
        connect(s, &CKvDoubleSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    }
    slider("slider_zoom")->setRange(0, 500);
    slider("slider_rotate")->setRange(-360, 360);
    slider("slider_rotate")->setSpinBoxSuffix(QStringLiteral("°"));
    CKvSpinBox* x = spinBox("spinbox_X");
    CKvSpinBox* y = spinBox("spinbox_Y");
    x->setRange(-3840, 3840);
    x->SetPrefix(QStringLiteral("X"));
    y->setRange(-2160, 2160);
    y->SetPrefix(QStringLiteral("Y"));
    for (CKvSpinBox* s : {x, y}) {
        connect(s, QOverload<int>::of(&CKvSpinBox::valueChanged), this, &BFramePanel::onSpinBoxValueChanged);
        connect(s, &CKvSpinBox::signalSaveSpinBoxValue, this, &BFramePanel::onSpinBoxReleased);
        connect(s, &CKvSpinBox::focusIn, this, &BPanelInterface::signalComponentsMousePressed);
    }
    m_keyframeButtons.insert(pp::Position, findChild<BKeyframeButton*>(QStringLiteral("position_KeyFrameBtn")));
    m_keyframeButtons.insert(pp::Scale, findChild<BKeyframeButton*>(QStringLiteral("zoom_KeyFrameBtn")));
    m_keyframeButtons.insert(pp::Rotation, findChild<BKeyframeButton*>(QStringLiteral("rotation_KeyFrameBtn")));
    m_keyframeButtons.insert(pp::Opacity, findChild<BKeyframeButton*>(QStringLiteral("opacity_KeyFrameBtn")));
    for (auto it = m_keyframeButtons.begin(); it != m_keyframeButtons.end(); ++it) {
        QList<QObject*> widgets;
        if (it.key() == pp::Position) {
            widgets = {x, y};
        } else {
            widgets = {m_sliderParams.key(it.key())};
        }
        BKeyframeButton* key = it.value();
        key->init(it.key(), widgets, &m_keyframes);
        key->forwardTo(this);
        connect(key, &BKeyframeButton::signalResetKeyframe, this, &BFramePanel::onKeyframeReset);
    }
    const std::pair<const char*, const char*> names[] = {{"opacity_KeyFrameBtn", "label_opacity"},
                                                         {"zoom_KeyFrameBtn", "label_zoom"},
                                                         {"position_KeyFrameBtn", "label_position"},
                                                         {"rotation_KeyFrameBtn", "label_rotation"}};
    for (const auto& n : names) {
        findChild<BKeyframeButton*>(QLatin1String(n.first))
            ->setProperty("SensorsAddEventArg_Name", findChild<QLabel*>(QLatin1String(n.second))->text());
    }
}

void BFramePanel::setFlipIcon(QPushButton* b, bool on)
{
    const int which = b->objectName() == QLatin1String("button_LRMirror") ? 0 : 1;
    b->setIcon(QIcon(QLatin1String(kFlipIcons[which][on ? 1 : 0])));
    b->setProperty("iconOn", on);
}

void BFramePanel::updateStackFramePanelState(QAbstractButton* b)
{
    if (m_clipType == 1 || m_clipType == 3) {
        m_currentTabButton = b;
    }
    int frameType = 0;
    if (b == button("baseButton")) {
        m_stack->setCurrentWidget(page("pageBase"));
    } else if (b == button("maskButton")) {
        m_stack->setCurrentWidget(page("pageMask"));
        updateMaskInfo();
        panelutil::AddEvent("editor.editor.mask.0.click");
        frameType = 1;
    } else if (b == button("cutoutButton")) {
        panelutil::AddEvent("editor.editor.color-matting.0.click");
        m_stack->setCurrentWidget(page("pageCutout"));
        m_currentTabButton = b;
    }
    b->setChecked(true);
    emit signalTypeChanged(frameType, m_maskInfo.maskType);
}

void BFramePanel::onButtonGroupClicked(QAbstractButton* b)
{
    if (m_clipType == 1 || m_clipType == 3) {
        m_currentTabButton = b;
    }
    int frameType = 0;
    if (b == button("baseButton")) {
        m_stack->setCurrentWidget(page("pageBase"));
        if (isVisible()) {
            emit signalShowApplyAllButton(true);
        }
    } else if (b == button("maskButton")) {
        m_stack->setCurrentWidget(page("pageMask"));
        updateMaskInfo();
        panelutil::AddEvent("editor.editor.mask.0.click");
        frameType = 1;
        emit signalShowApplyAllButton(false);
    } else if (b == button("cutoutButton")) {
        panelutil::AddEvent("editor.editor.color-matting.0.click");
        m_stack->setCurrentWidget(page("pageCutout"));
        m_currentTabButton = b;
        emit signalShowApplyAllButton(false);
    }
    if (m_visiblePanel) {
        emit signalTypeChanged(frameType, m_maskInfo.maskType);
    }
}

void BFramePanel::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    if (!clip) {
        return;
    }
    if (m_clip != clip) {
        m_writes.flush();
    }
    m_videoSizeOf = nullptr;
    BPanelInterface::update(clip, timeStamp);
    updatePosition();
    float scale[2] = {1.f, 1.f};
    long long t = m_timeStamp;
    m_clip->GetMediaParam(pp::Scale, nullptr, &t, scale);
    setSilently(slider("slider_zoom"), RoundAway(scale[0] * 100.0));
    int opacity = 100, rotation = 0;
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Opacity, &opacity, &t, nullptr);
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Rotation, &rotation, &t, nullptr);
    setSilently(slider("slider_opacity"), opacity);
    setSilently(slider("slider_rotate"), rotation);
    readTailor();
    for (const char* name : {"button_LRMirror", "button_UDMirror"}) {
        int flip = 0;
        long long zero = 0;
        m_clip->GetMediaParam(name[7] == 'L' ? pp::FlipX : pp::FlipY, &flip, &zero, nullptr);
        button(name)->setChecked(flip != 0);
        setFlipIcon(button(name), flip != 0);
    }
    refreshCutOut();

    auto* column = findChild<QVBoxLayout*>(QStringLiteral("verticalLayout_4"));
    const bool threeSeries = m_clipType == 7;
    if (threeSeries) {
        page("widget_Tab")->hide();
        page("tailorFrame")->hide();
        updateStackFramePanelState(button("baseButton"));
        page("label_base_adjust")->hide();
        column->setContentsMargins(0, 24, 0, 0);
        m_positionRangePending = true;
    } else {
        page("label_base_adjust")->show();
        column->setContentsMargins(0, 16, 0, 0);
        if (m_clipType == 1 || m_clipType == 3) {
            page("tailorFrame")->show();
            page("widget_Tab")->show();
            m_currentTabButton->click();
            updateMaskInfo();
            updateMaskInfoToUI();
        } else {
            page("tailorFrame")->hide();
            page("widget_Tab")->hide();
            updateStackFramePanelState(button("baseButton"));
        }
        for (BKeyframeButton* key : m_keyframeButtons) {
            key->update(m_clip, timeStamp);
        }
        spinBox("spinbox_X")->setRange(-3840, 3840);
        spinBox("spinbox_Y")->setRange(-2160, 2160);
    }
    for (const char* name : {"frame_10", "frame_5", "frame_3", "frame_2"}) {
        page(name)->setVisible(!threeSeries);
    }
    m_keyframeButtons.value(pp::Position)->setVisible(!threeSeries);
}

void BFramePanel::update(qint64 timeStamp)
{
    BPanelInterface::update(timeStamp);
    if (m_clipType == 7 || !m_clip) {
        return;
    }
    for (auto it = m_keyframeButtons.begin(); it != m_keyframeButtons.end(); ++it) {
        BKeyframeButton* key = it.value();
        key->update(timeStamp);
        if (key->isHidden() || !key->hasKeyframe()) {
            continue;
        }
        if (it.key() == pp::Position) {
            updatePosition();
            continue;
        }
        long long t = m_timeStamp;
        if (it.key() == pp::Scale) {
            float scale[2] = {1.f, 1.f};
            m_clip->GetMediaParam(pp::Scale, nullptr, &t, scale);
            setSilently(m_sliderParams.key(pp::Scale), RoundAway(scale[0] * 100.0));
        } else {
            int value = 0;
            m_clip->GetMediaParam(it.key(), &value, &t, nullptr);
            setSilently(m_sliderParams.key(it.key()), value);
        }
    }
}

void BFramePanel::updatePosition()
{
    if (!m_clip) {
        return;
    }
    float pos[2] = {0.f, 0.f};
    long long t = m_timeStamp;
    m_clip->GetMediaParam(pp::Position, nullptr, &t, pos);
    setSilently(spinBox("spinbox_X"), qRound(pos[0] * 1920.0));
    setSilently(spinBox("spinbox_Y"), qRound(pos[1] * 1080.0));
}

void BFramePanel::onSliderValueChanged(int value)
{
    auto* s = qobject_cast<CKvIntSlider*>(sender());
    if (!m_sliderParams.contains(s)) {
        KLOG_ERROR("BFramePanel: Unexpected logic, sender() is {}",
                   sender() ? sender()->objectName().toStdString() : std::string());
        return;
    }
    if (!m_clip) {
        return;
    }
    const int id = m_sliderParams.value(s);
    if (id == pp::Rotation) {
        m_clip->SetMediaParam(pp::Rotation, value, m_timeStamp, nullptr, true);
        emit signalRotateChanged(s->value());
    } else if (id == pp::Scale) {
        float scale[2] = {value / 100.f, value / 100.f};
        m_clip->SetMediaParam(pp::Scale, 0, m_timeStamp, scale, true);
        emit signalScaleChanged(s->value() / 100.f, s->value() / 100.f);
    } else if (id == pp::Opacity) {
        m_clip->SetMediaParam(pp::Opacity, value, m_timeStamp, nullptr, true);
    }
}

void BFramePanel::onSliderMouseReleased()
{
    m_writes.flush();
    emit signalSaveOperator(QStringLiteral("Set Base Slider"));
}

void BFramePanel::onSpinBoxValueChanged(int value)
{
    Q_UNUSED(value);
    if (!m_clip) {
        return;
    }
    CKvSpinBox* x = spinBox("spinbox_X");
    CKvSpinBox* y = spinBox("spinbox_Y");
    if (m_positionRangePending) {
        float pos[2] = {0.f, 0.f};
        float corners[8] = {};
        long long t = m_timeStamp;
        m_clip->GetMediaParam(pp::Position, nullptr, &t, pos);
        m_clip->GetMediaParam(pp::Corners, nullptr, &t, corners);
        const int xLimit = static_cast<int>((pos[0] - corners[4] + 1) * 1920);
        const int yLimit = static_cast<int>((corners[3] + pos[1] + 1) * 1080);
        const bool wasX = x->blockSignals(true), wasY = y->blockSignals(true);
        x->setRange(-qAbs(xLimit), qAbs(xLimit));
        y->setRange(-qAbs(yLimit), qAbs(yLimit));
        x->blockSignals(wasX);
        y->blockSignals(wasY);
        m_positionRangePending = false;
    }
    float pos[2] = {x->value() / 1920.f, y->value() / 1080.f};
    m_clip->SetMediaParam(pp::Position, 0, m_timeStamp, pos, true);
    emit signalPositionChanged(pos[0], pos[1]);
}

void BFramePanel::onSpinBoxReleased()
{
    m_writes.flush();
    emit signalSaveOperator(QStringLiteral("Set Base Position"));
}

void BFramePanel::onFlipButtonClicked()
{
    auto* b = qobject_cast<QPushButton*>(sender());
    if (!b) {
        return;
    }
    const bool on = b->isChecked();
    setFlipIcon(b, on);
    const bool horizontal = b == button("button_LRMirror");
    if (m_clip) {
        m_clip->SetMediaParam(horizontal ? pp::FlipX : pp::FlipY, on ? 1 : 0, 0, nullptr, true);
    }
    emit signalClipFlipped(horizontal);
    emit signalSaveOperator(QStringLiteral("Flip Video"));
}

void BFramePanel::setScale(float x, float y)
{
    Q_UNUSED(y);
    if (!m_clip) {
        return;
    }
    const int v = RoundAway(x * 100.0);
    float scale[2] = {v / 100.f, v / 100.f};
    m_clip->SetMediaParam(pp::Scale, 0, m_timeStamp, scale, true);
    setSilently(slider("slider_zoom"), v);
}

void BFramePanel::setPosition(float x, float y)
{
    if (!m_clip) {
        return;
    }
    if (m_clipType == 7 && qAbs(static_cast<int>(1920 * x)) > spinBox("spinbox_X")->maximum() &&
        qAbs(static_cast<int>(1080 * y)) > spinBox("spinbox_Y")->maximum()) {
        return;
    }
    float pos[2] = {x, y};
    m_clip->SetMediaParam(pp::Position, 0, m_timeStamp, pos, true);
    updatePosition();
    BKeyframeButton* key = m_keyframeButtons.value(pp::Position);
    if (m_clipType != 7 && key->hasKeyframe()) {
        key->addKeyframe();
        key->onRefreshTimestamp();
    }
}

void BFramePanel::setRotate(int angle)
{
    if (!m_clip) {
        return;
    }
    const int a = angle >= -360 && angle <= 360 ? angle : angle % 360;
    m_clip->SetMediaParam(pp::Rotation, a, m_timeStamp, nullptr, true);
    setSilently(slider("slider_rotate"), a);
    BKeyframeButton* key = m_keyframeButtons.value(pp::Rotation);
    if (m_clipType != 7 && key->hasKeyframe()) {
        key->addKeyframe();
        key->onRefreshTimestamp();
    }
}

void BFramePanel::setAlpha(int alpha)
{
    if (!m_clip) {
        return;
    }
    m_clip->SetMediaParam(pp::Opacity, alpha, m_timeStamp, nullptr, true);
    setSilently(slider("slider_opacity"), alpha);
}

void BFramePanel::setFlip(bool horizontal)
{
    QPushButton* b = button(horizontal ? "button_LRMirror" : "button_UDMirror");
    const bool was = b->isChecked();
    setFlipIcon(b, !was);
    b->setChecked(!was);
    if (m_clip) {
        m_clip->SetMediaParam(horizontal ? pp::FlipX : pp::FlipY, was ? 0 : 1, 0, nullptr, true);
    }
}

void BFramePanel::onKeyframeReset(const QList<QObject*>& controlList)
{
    if (controlList.size() == 2) {
        m_keyframeButtons.value(pp::Position)->popInitialValue();
    } else if (!controlList.isEmpty()) {
        const int id = m_sliderParams.value(qobject_cast<CKvIntSlider*>(controlList.first()), 0);
        if (BKeyframeButton* key = id ? m_keyframeButtons.value(id) : nullptr) {
            key->popInitialValue();
        }
    }
    update(m_clip, m_timeStamp);
}

void BFramePanel::reset()
{
    const bool visual = m_clipType == 1 || m_clipType == 3;
    if (visual && m_currentTabButton == button("maskButton")) {
        QPushButton* none = m_maskButtons.value(0);
        none->setChecked(true);
        emit none->clicked(true);
        return;
    }
    if (visual && m_currentTabButton == button("cutoutButton")) {
        cutOutReset();
        return;
    }
    if (m_clipType != 7) {
        for (BKeyframeButton* key : m_keyframeButtons) {
            key->reset();
        }
    }
    valueReset();
}

void BFramePanel::valueReset()
{
    if (!m_clip) {
        return;
    }
    setScale(1, 1);
    m_clip->SetMediaParam(pp::Opacity, 100, m_timeStamp, nullptr, true);
    setSilently(slider("slider_opacity"), 100);
    m_clip->SetMediaParam(pp::Rotation, 0, m_timeStamp, nullptr, true);
    setSilently(slider("slider_rotate"), 0);
    setTailor(BTailorNone, 0);
    for (const char* name : {"button_LRMirror", "button_UDMirror"}) {
        QPushButton* b = button(name);
        if (b->isChecked()) {
            setFlipIcon(b, false);
            b->setChecked(false);
            m_clip->SetMediaParam(name[7] == 'L' ? pp::FlipX : pp::FlipY, 0, 0, nullptr, true);
        }
    }
    setPosition(0, 0);
    emit signalScaleChanged(1, 1);
    emit signalSaveOperator(QStringLiteral("Reset basic panel"));
}

void BFramePanel::clear()
{
    if (!m_clip) {
        return;
    }
    m_writes.flush();
    for (BKeyframeButton* key : m_keyframeButtons) {
        key->clear();
    }
    BPanelInterface::clear();
}

bool BFramePanel::canApplyAll() const
{
    return m_clip && (m_clipType == 1 || m_clipType == 3) && m_stack->currentWidget() == page("pageBase");
}

QPair<bool, QString> BFramePanel::applyAll()
{
    BEngineManager* engine = BEngineManager::Inst();
    QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : nullptr;
    if (!m_clip || !timeline) {
        return {false, QString()};
    }
    const QList<int> params = {pp::Scale, pp::Opacity, pp::Rotation, pp::Position};
    if (m_clip->HasKeyframe(params)) {
        return {false, tr("Currently does not support material with keyframes to apply to all")};
    }
    float scale[2] = {1.f, 1.f}, pos[2] = {0.f, 0.f};
    int opacity = 100, rotation = 0, flipX = 0, flipY = 0;
    long long t = m_timeStamp;
    m_clip->GetMediaParam(pp::Scale, nullptr, &t, scale);
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Opacity, &opacity, &t, nullptr);
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Rotation, &rotation, &t, nullptr);
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Position, nullptr, &t, pos);
    long long zero = 0;
    m_clip->GetMediaParam(pp::FlipX, &flipX, &zero, nullptr);
    m_clip->GetMediaParam(pp::FlipY, &flipY, &zero, nullptr);
    for (const QPointer<BClip>& other : timeline->GetClipsByType(m_clip->GetClipType())) {
        if (!other || other == m_clip || other->HasKeyframe(params)) {
            continue;
        }
        other->SetMediaParam(pp::Scale, 0, 0, scale, true);
        other->SetMediaParam(pp::Position, 0, 0, pos, true);
        other->SetMediaParam(pp::Opacity, opacity, m_timeStamp, nullptr, true);
        other->SetMediaParam(pp::Rotation, rotation, m_timeStamp, nullptr, true);
        other->SetMediaParam(pp::FlipX, flipX, 0, nullptr, true);
        other->SetMediaParam(pp::FlipY, flipY, 0, nullptr, true);
        emit signalUpdateClipInfo(other);
    }
    panelutil::AddEvent("editor.editor.frames.confirm.click");
    if (m_clipType == 3) {
        return {true, tr("Opacity, scale, coordinates, rotation, mirror properties applied to all images without "
                         "keyframes")};
    }
    return {true,
            tr("Opacity, scale, coordinates, rotation, mirror properties applied to all videos without keyframes")};
}

// ---- crop ----

void BFramePanel::readTailor()
{
    float rect[4] = {0.f, 0.f, 1.f, 1.f};
    long long t = m_timeStamp;
    m_clip->GetMediaParam(pp::Crop, nullptr, &t, rect);
    setSilently(m_cropSides.value(BTailorTop), rect[1] * 100.0);
    setSilently(m_cropSides.value(BTailorBottom), (1 - rect[3]) * 100.0);
    setSilently(m_cropSides.value(BTailorLeft), rect[0] * 100.0);
    setSilently(m_cropSides.value(BTailorRight), (1 - rect[2]) * 100.0);
}

void BFramePanel::onDoubleSliderValueChanged(double value)
{
    auto* s = qobject_cast<CKvDoubleSlider*>(sender());
    if (m_cropParams.value(s) != pp::Crop) {
        return;
    }
    setTailor(static_cast<BTailorType>(m_cropSides.key(s)), static_cast<float>(value));
}

void BFramePanel::setTailor(BTailorType type, float value)
{
    if (!m_clip) {
        return;
    }
    static const QMap<int, int> opposite = {{1, 2}, {2, 1}, {3, 4}, {4, 3}};
    if (type >= BTailorTop && type <= BTailorRight) {
        limitTailor(m_cropSides.value(type), value, m_cropSides.value(opposite.value(type)));
    } else if (type == BTailorNone) {
        for (CKvDoubleSlider* s : m_cropSides) {
            s->setValue(0);  // each side that changes crops itself to 0
        }
    } else {
        return;
    }
    float rect[4] = {static_cast<float>(m_cropSides.value(BTailorLeft)->value() / 100),
                     static_cast<float>(m_cropSides.value(BTailorTop)->value() / 100),
                     static_cast<float>(1 - m_cropSides.value(BTailorRight)->value() / 100),
                     static_cast<float>(1 - m_cropSides.value(BTailorBottom)->value() / 100)};
    float query[4] = {rect[0], rect[1], rect[2], rect[3]};
    long long t = m_timeStamp;
    m_clip->GetMediaParam(pp::CropOffset, nullptr, &t, query);
    const float dx = query[0], dy = query[1];
    const qint64 start = m_clip->GetInPoint();
    QList<long long> times = m_clip->GetParamTimestamp(pp::Position);
    if (times.isEmpty()) {
        times << m_timeStamp - start;
    }
    for (long long at : times) {
        long long when = at + start;
        float pos[2] = {0.f, 0.f};
        m_clip->GetMediaParam(pp::Position, nullptr, &when, pos);
        float moved[2] = {pos[0] - dx, pos[1] - dy};
        m_clip->SetMediaParam(pp::Position, 0, at + start, moved, true);
    }
    m_clip->SetMediaParam(pp::Crop, 0, m_timeStamp, rect, true);
    if (type != BTailorNone) {
        emit signalVideoTailored(type, static_cast<int>(m_cropSides.value(type)->value()));
    }
    updatePosition();
}

void BFramePanel::limitTailor(CKvDoubleSlider* s, float value, CKvDoubleSlider* opposite)
{
    // Opposite sides keep at least 1 % of the picture between them: a
    // rectangle of zero width or height is no picture at all.
    constexpr double kMaxSum = 99;
    KLOG_INFO("limitTailor start");
    setSilently(s, static_cast<double>(value));
    KLOG_INFO("limitTailor slider");
    if (s->value() + opposite->value() <= kMaxSum) {
        return;
    }
    KLOG_INFO("limitTailor start relativeSlider");
    setSilently(s, kMaxSum - opposite->value());
    KLOG_INFO("limitTailor end");
}
