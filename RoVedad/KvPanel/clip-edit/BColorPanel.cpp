#include "BColorPanel.h"

#include <QLabel>
#include <QLinearGradient>
#include <QVBoxLayout>

#include "CKvIntSlider.h"
#include "PanelParams.h"
#include "ScrollArea.h"

namespace {

struct Adjustment {
    const char* slider;
    const char* button;
    const char* label;
    int group;
};
// By parameter id, from the colour temperature on.
const Adjustment kAdjustments[] = {
    {"slider_Temperature", "temperature_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "Temperature"), 1},
    {"slider_Tint", "tint_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "Tint"), 1},
    {"slider_Brightness", "brightness_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "Brightness"), 2},
    {"slider_Contrast", "contrast_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "Contrast"), 2},
    {"slider_Highlight", "highlight_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "Highlight"), 2},
    {"slider_Shadow", "shadow_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "Shadow"), 2},
    {"slider_Saturation", "saturation_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "Saturation"), 3},
    {"slider_Amount", "amount_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "Amount"), 3},
    {"slider_darkAngel", "darkAngel_KeyFrameBtn", QT_TRANSLATE_NOOP("BColorPanel", "DarkAngel"), 3},
};

}  // namespace

BColorPanel::BColorPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("BColorPanel"));
    setWindowTitle(tr("Frame"));
    setStyleSheet(QStringLiteral("QLabel{color:#D2D3DC}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setObjectName(QStringLiteral("verticalLayout_3"));
    column->setSpacing(16);
    column->setContentsMargins(16, 24, 16, 32);
    auto* frame4 = new QFrame(contents);
    frame4->setObjectName(QStringLiteral("frame_4"));
    frame4->setMinimumHeight(520);
    auto* groups = new QVBoxLayout(frame4);
    groups->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, QString> titles[] = {{"label_color", tr("Color rectification")},
                                                      {"label_brightness", tr("Brightness adjustment")},
                                                      {"label_effect", tr("Effect enhancement")}};
    const char* groupNames[] = {"frame", "frame_2", "frame_3"};
    QVBoxLayout* groupLayout = nullptr;
    int group = 0;
    for (int i = 0; i < 9; ++i) {
        const Adjustment& a = kAdjustments[i];
        if (a.group != group) {
            if (group != 0) {
                auto* line = new QFrame(frame4);
                line->setObjectName(group == 1 ? QStringLiteral("line_3") : QStringLiteral("line_4"));
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("border: 1px solid rgba(44,45,62,1);"));
                groups->addWidget(line);
            }
            group = a.group;
            auto* g = new QFrame(frame4);
            g->setObjectName(QLatin1String(groupNames[group - 1]));
            groupLayout = new QVBoxLayout(g);
            groupLayout->setSpacing(16);
            groupLayout->setContentsMargins(0, 0, 0, 0);
            auto* title = new QLabel(titles[group - 1].second, g);
            title->setObjectName(QLatin1String(titles[group - 1].first));
            title->setMinimumHeight(16);
            title->setStyleSheet(QStringLiteral("color:#FFFFFF"));
            groupLayout->addWidget(title);
            groups->addWidget(g);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(15);
        auto* label = new QLabel(tr(a.label), groupLayout->parentWidget());
        label->setMinimumWidth(48);
        row->addWidget(label);
        auto* s = new CKvIntSlider(groupLayout->parentWidget());
        s->setObjectName(QLatin1String(a.slider));
        row->addWidget(s, 1);
        auto* key = new BKeyframeButton(groupLayout->parentWidget());
        key->setObjectName(QLatin1String(a.button));
        key->setMinimumWidth(10);
        key->setProperty("SensorsAddEventArg_Name", label->text());
        row->addWidget(key);
        groupLayout->addLayout(row);
        m_sliders.insert(pp::ColorTemp + i, s);
        m_buttons.insert(pp::ColorTemp + i, key);
    }
    column->addWidget(frame4);
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scroll->setWidget(contents);
    outer->addWidget(scroll);

    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, QColor(37, 57, 3));
    gradient.setColorAt(1.0, QColor(232, 3, 252));
    m_sliders.value(pp::ColorTemp + 1)->setSliderGradient(gradient);
    gradient.setStops({{0.0, QColor(10, 41, 238)}, {1.0, QColor(253, 228, 3)}});
    m_sliders.value(pp::ColorTemp)->setSliderGradient(gradient);
    for (auto it = m_sliders.begin(); it != m_sliders.end(); ++it) {
        if (it.key() >= pp::ColorTemp + 2 && it.key() <= pp::ColorTemp + 6) {
            it.value()->setShowMiddleTick(true);
        }
    }
    for (auto it = m_sliders.begin(); it != m_sliders.end(); ++it) {
        CKvIntSlider* s = it.value();
        if (it.key() >= pp::ColorVignette - 1) {
            s->setRange(0, 100);
        } else {
            s->setRange(-100, 100);
        }
        connect(s, &CKvIntSlider::valueChanged, this, &BColorPanel::onSliderValueChanged);
        connect(s, &CKvIntSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
        connect(s, &CKvIntSlider::sliderMouseReleased, this, &BColorPanel::onSliderMouseReleased);
        BKeyframeButton* key = m_buttons.value(it.key());
        key->init(it.key(), {s}, &m_keyframes);
        key->forwardTo(this);
        connect(key, &BKeyframeButton::signalResetKeyframe, this, &BColorPanel::onKeyframeReset);
    }
    auto* corner = new QWidget(this);
    corner->setStyleSheet(QStringLiteral("background:#1B1B1C"));
    scroll->setCornerWidget(corner);
}

int BColorPanel::idOf(QObject* slider) const
{
    for (auto it = m_sliders.begin(); it != m_sliders.end(); ++it) {
        if (it.value() == slider) {
            return it.key();
        }
    }
    return 0;
}

QString BColorPanel::getCurrentClipTypeString() const
{
    if (m_clip && m_clip->GetClipType() == 1) {
        return QStringLiteral("1");
    }
    if (m_clip && m_clip->GetClipType() == 3) {
        return QStringLiteral("2");
    }
    return QStringLiteral("3");
}

void BColorPanel::onSliderValueChanged(int value)
{
    const int id = idOf(sender());
    if (m_clip && id) {
        m_clip->SetMediaParam(id, value, m_timeStamp, nullptr, true);
    }
}

void BColorPanel::onSliderMouseReleased()
{
    if (BKeyframeButton* key = m_buttons.value(idOf(sender()))) {
        panelutil::AddEvent("editor.editor.tone.apply.click",
                            {{"from", getCurrentClipTypeString().toStdString()},
                             {"parameter", key->property("SensorsAddEventArg_Name").toString().toStdString()}});
    }
    emit signalSaveOperator(QStringLiteral("Set Color Slider"));
}

void BColorPanel::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    if (!clip) {
        return;
    }
    BPanelInterface::update(clip, timeStamp);
    for (auto it = m_sliders.begin(); it != m_sliders.end(); ++it) {
        m_buttons.value(it.key())->update(clip, timeStamp);
        int value = 0;
        long long t = m_timeStamp;
        m_clip->GetMediaParam(it.key(), &value, &t, nullptr);
        setSilently(it.value(), value);
    }
}

void BColorPanel::update(qint64 timeStamp)
{
    BPanelInterface::update(timeStamp);
    if (!m_clip) {
        return;
    }
    for (auto it = m_sliders.begin(); it != m_sliders.end(); ++it) {
        BKeyframeButton* key = m_buttons.value(it.key());
        key->update(timeStamp);
        if (key->hasKeyframe()) {
            int value = 0;
            long long t = m_timeStamp;
            m_clip->GetMediaParam(it.key(), &value, &t, nullptr);
            setSilently(it.value(), value);
        }
    }
}

void BColorPanel::reset()
{
    for (BKeyframeButton* key : m_buttons) {
        key->reset();
    }
    for (CKvIntSlider* s : m_sliders) {
        s->setValue(0);
    }
    emit signalSaveOperator(QStringLiteral("Reset Color Panel"));
}

void BColorPanel::clear()
{
    if (!m_clip) {
        return;
    }
    for (BKeyframeButton* key : m_buttons) {
        key->clear();
    }
    BPanelInterface::clear();
}

void BColorPanel::onKeyframeReset(const QList<QObject*>& controlList)
{
    if (!controlList.isEmpty()) {
        if (BKeyframeButton* key = m_buttons.value(idOf(controlList.first()))) {
            key->popInitialValue();
        }
    }
    update(m_clip, m_timeStamp);
}

void BColorPanel::setValue(int paramId, int value)
{
    if (CKvIntSlider* s = m_sliders.value(paramId)) {
        s->setValue(value);
    }
}

void BColorPanel::showEvent(QShowEvent* event)
{
    if (m_clip) {
        panelutil::AddEvent("editor.editor.tone.0.show", {{"from", getCurrentClipTypeString().toStdString()}});
    }
    BPanelInterface::showEvent(event);
}
