#include "BKeyframeButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVariant>

#include <cstring>

#include "BFrameGrid.h"
#include "CKvIntSlider.h"
#include "CKvSpinBox.h"
#include "PanelParams.h"
#include "ToolTips.h"

void BKeyframeContainer::registerKeyframeButton(int paramId, BKeyframeButton* button)
{
    m_buttons.insert(paramId, button);
}

void BKeyframeContainer::updateButtonTime(QPointer<BClip> clip, qint64 timeStamp)
{
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        if (it.value()) {
            it.value()->update(clip, timeStamp);
        }
    }
}

const QVector<int>& BKeyframeButton::paramList()
{
    using qma::MediaParam;
    static const QVector<int> list = {pp::Position,
                                      pp::Opacity,
                                      pp::Rotation,
                                      pp::Scale,
                                      pp::Volume,
                                      pp::ColorTemp,
                                      pp::id(MediaParam::ColorHue),
                                      pp::id(MediaParam::ColorBright),
                                      pp::id(MediaParam::ColorContrast),
                                      pp::id(MediaParam::ColorHighlight),
                                      pp::id(MediaParam::ColorShadow),
                                      pp::id(MediaParam::ColorSaturation),
                                      pp::id(MediaParam::ColorSharpness),
                                      pp::ColorVignette,
                                      pp::FilterIntensity,
                                      pp::EffectIntensity};
    return list;
}

BKeyframeButton::BKeyframeButton(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("BKeyframeButton"));
    resize(94, 40);
    setMinimumSize(48, 0);
    setMaximumWidth(94);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto makeButton = [this, row](const char* frameName, const char* name) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QLatin1String(frameName));
        frame->setFrameShape(QFrame::NoFrame);
        frame->setFixedSize(12, 12);
        auto* button = new QPushButton(frame);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(12, 12);
        button->setIconSize(QSize(12, 12));
        button->installEventFilter(this);
        button->setAttribute(Qt::WA_Hover);
        row->addWidget(frame);
        return button;
    };
    m_pre = makeButton("frame", "preButton");
    m_add = makeButton("frame_2", "frameButton");
    m_next = makeButton("frame_3", "nextButton");
    m_reset = makeButton("frame_4", "keyframeResetButton");
    row->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    m_add->setCheckable(true);
    m_add->setChecked(false);
    auto* preTip = new ToolTips(m_pre);
    preTip->SetText(tr("Previous keyframe"));
    auto* nextTip = new ToolTips(m_next);
    nextTip->SetText(tr("Next keyframe"));
    auto* resetTip = new ToolTips(m_reset);
    resetTip->SetText(tr("Restore and delete"));
    m_addTip = new ToolTips(m_add);
    m_addTip->SetText(tr("Add keyframe"));
    for (QPushButton* b : {m_pre, m_add, m_next, m_reset}) {
        connect(b, &QPushButton::clicked, this, &BKeyframeButton::onButtonClicked);
    }
    m_pre->hide();
    m_next->hide();
    m_reset->hide();
    initKeyframeTupleList();
}

BKeyframeButton::~BKeyframeButton() = default;

void BKeyframeButton::initKeyframeTupleList()
{
    m_hoverStyles = {
        {m_pre, QEvent::HoverEnter, QStringLiteral("qproperty-icon: url(:/res/svg/keyframe/preFrame_hover.svg);")},
        {m_next, QEvent::HoverEnter, QStringLiteral("qproperty-icon: url(:/res/svg/keyframe/nextFrame_hover.svg);")},
        {m_reset, QEvent::HoverEnter, QStringLiteral("qproperty-icon: url(:/res/svg/keyframe/reset-hover.svg);")},
        {m_add, QEvent::HoverEnter,
         QStringLiteral(" QPushButton#frameButton{qproperty-icon: url(:/res/svg/keyframe/addKeyFrame.svg);}"
                        "QPushButton#frameButton[checked = true]{qproperty-icon: "
                        "url(:/res/svg/keyframe/deletekeyframe.svg);}")},
        {m_pre, QEvent::HoverLeave, QStringLiteral("qproperty-icon: url(:/res/svg/keyframe/preFrame.svg);")},
        {m_next, QEvent::HoverLeave, QStringLiteral("qproperty-icon: url(:/res/svg/keyframe/nextFrame.svg);")},
        {m_reset, QEvent::HoverLeave, QStringLiteral("qproperty-icon: url(:/res/svg/keyframe/reset.svg);")},
        {m_add, QEvent::HoverLeave,
         QStringLiteral(" QPushButton#frameButton{qproperty-icon: url(:/res/svg/keyframe/keyFrame.svg);}"
                        "QPushButton#frameButton[checked = true]{qproperty-icon: "
                        "url(:/res/svg/keyframe/activationKeyFrame.svg);}")},
    };
}

bool BKeyframeButton::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)) {
        for (const HoverStyle& h : m_hoverStyles) {
            if (h.button == button && h.type == event->type()) {
                button->setStyleSheet(h.style);
            }
        }
    }
    return BPanelInterface::eventFilter(watched, event);
}

void BKeyframeButton::init(int paramId, const QList<QObject*>& widgets, BKeyframeContainer* container)
{
    m_paramId = paramId;
    m_widgets = widgets;
    if (container) {
        container->registerKeyframeButton(paramId, this);
    }
    if (!paramList().contains(paramId)) {
        return;
    }
    for (QObject* w : widgets) {
        if (paramId == pp::Volume) {
            if (auto* s = qobject_cast<CKvDoubleSlider*>(w)) {
                connect(s, &CKvDoubleSlider::sliderMouseReleased, this, &BKeyframeButton::onUpdateKeyframe);
            }
        } else if (paramId == pp::Position) {
            // A key frame follows a finished edit (a step or leaving the
            // field), never merely clicking into the field.
            if (auto* s = qobject_cast<CKvSpinBox*>(w)) {
                connect(s, &CKvSpinBox::signalSaveSpinBoxValue, this, &BKeyframeButton::onUpdateKeyframe);
            }
        } else if (auto* s = qobject_cast<CKvIntSlider*>(w)) {
            connect(s, &CKvIntSlider::sliderMouseReleased, this, &BKeyframeButton::onUpdateKeyframe);
        }
    }
}

void BKeyframeButton::forwardTo(BPanelInterface* owner)
{
    connect(this, &BPanelInterface::signalUpdateKeyframe, owner, &BPanelInterface::signalUpdateKeyframe);
    connect(this, &BPanelInterface::signalTimelineSeek, owner, &BPanelInterface::signalTimelineSeek);
    connect(this, &BPanelInterface::signalSaveOperator, owner, &BPanelInterface::signalSaveOperator);
}

void BKeyframeButton::connectClip()
{
    if (m_connectedClip == m_clip) {
        return;
    }
    if (m_connectedClip) {
        disconnect(m_connectedClip, nullptr, this, nullptr);
    }
    m_connectedClip = m_clip;
    connect(
        m_clip, &BClip::SignalUpdateKeyframe, this,
        [this](int64_t t, bool remove) { emit signalUpdateKeyframe(t, remove); }, Qt::UniqueConnection);
    connect(m_clip, &BClip::SignalUpdateButtonStatus, this, &BKeyframeButton::onUpdateButtonStatus,
            Qt::UniqueConnection);
    connect(m_clip, &BClip::sigDeleteKeyframe, this, &BKeyframeButton::onDeletkeyframeByID, Qt::UniqueConnection);
}

void BKeyframeButton::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    if (!clip) {
        return;
    }
    m_clip = clip;
    m_clipType = clip->GetClipType();
    connectClip();
    update(timeStamp);
}

void BKeyframeButton::update(qint64 timeStamp)
{
    if (!m_clip) {
        return;
    }
    BPanelInterface::update(timeStamp);
    if (m_timeStampInClip) {
        m_keyframeTime = BFrameGrid::SnapMs(static_cast<double>(m_timeStamp - m_clip->GetInPoint()));
        m_add->show();
        m_add->setChecked(m_clip->IsKeyframe(m_paramId, m_keyframeTime));
        m_pre->setVisible(m_clip->GetParamPreTimestamp(m_paramId, m_keyframeTime) != -1);
        m_next->setVisible(m_clip->GetParamNextTimestamp(m_paramId, m_keyframeTime) != -1);
        m_reset->setVisible(m_clip->HasKeyframe(m_paramId));
    } else {
        m_pre->hide();
        m_add->hide();
        m_next->hide();
        m_reset->hide();
    }
    updateFrameButtonToolTip();
    repolish();
}

void BKeyframeButton::updateFrameButtonToolTip()
{
    m_addTip->SetText(m_add->isChecked() ? tr("Remove keyframe") : tr("Add keyframe"));
}

void BKeyframeButton::repolish()
{
    for (QPushButton* b : {m_pre, m_add, m_next, m_reset}) {
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

static std::string TrackName(int kind)
{
    switch (kind) {
    case 1: return "video";
    case 2: return "audio";
    case 4: return "subtitle";
    case 6: return "sticker";
    case 8: return "filter";
    case 9: return "effect";
    case 11: return "tone";
    default: return "";
    }
}

void BKeyframeButton::onButtonClicked(bool checked)
{
    if (!m_clip) {
        return;
    }
    QObject* from = sender();
    const std::string name = property("SensorsAddEventArg_Name").toString().toStdString();
    std::vector<std::pair<std::string, std::string>> fields = {{"parameter", name}};
    if (from == m_add) {
        if (checked) {
            stashInitialValue();
            m_clip->AddKeyframe(m_keyframeTime, m_paramId, QVariant(), false);
            fields.emplace_back("track_name", TrackName(m_clip->GetClipType()));
            panelutil::AddEvent("editor.editor.keyframe.button.click", fields);
            m_addTip->SetText(tr("Remove keyframe"));
        } else {
            m_clip->DeleteKeyframe(m_keyframeTime, m_paramId);
            emit signalResetKeyframe(m_widgets);
            panelutil::AddEvent("editor.editor.keyframe.cancel.click", fields);
            m_addTip->SetText(tr("Add keyframe"));
        }
        if (m_clip) {
            update(m_timeStamp);
        }
        emit signalSaveOperator(QStringLiteral("Keyframe Changed"));
    } else if (from == m_reset) {
        reset();
        emit signalResetKeyframe(m_widgets);
        emit signalSaveOperator(QStringLiteral("Keyframe Reset"));
        if (!name.empty()) {
            panelutil::AddEvent("editor.editor.keyframe.all-cancel.click", fields);
        }
    } else if (from == m_pre || from == m_next) {
        const qint64 t = from == m_pre ? m_clip->GetParamPreTimestamp(m_paramId, m_keyframeTime)
                                       : m_clip->GetParamNextTimestamp(m_paramId, m_keyframeTime);
        if (t != -1) {
            emit signalTimelineSeek(t + m_clip->GetInPoint());
        }
    }
    repolish();
}

void BKeyframeButton::onUpdateKeyframe()
{
    if (!m_clip || !m_clip->HasKeyframe(m_paramId)) {
        return;
    }
    if (m_clip->IsKeyframe(m_paramId, m_keyframeTime)) {
        m_add->setChecked(true);
        emit m_clip->SignalUpdateKeyframe(m_keyframeTime, false);
    } else if (m_clip->AddKeyframe(m_keyframeTime, m_paramId, QVariant(), false)) {
        m_add->setChecked(true);
        m_clip->RefreshTimeStmpByID(m_paramId);
    }
    repolish();
}

void BKeyframeButton::onUpdateButtonStatus(bool keyframesChanged)
{
    update(m_timeStamp);
    if (keyframesChanged) {
        emit signalResetKeyframe(m_widgets);
        if (m_clip) {
            m_add->setChecked(m_clip->IsKeyframe(m_paramId, m_keyframeTime));
            m_add->style()->unpolish(m_add);
            m_add->style()->polish(m_add);
        }
    }
}

void BKeyframeButton::onDeletkeyframeByID(int paramId, int64_t time)
{
    Q_UNUSED(time);
    if (!m_clip || paramId != m_paramId) {
        return;
    }
    emit signalResetKeyframe(m_widgets);
    m_addTip->SetText(tr("Add keyframe"));
    m_add->style()->unpolish(m_add);
    m_add->style()->polish(m_add);
    update(m_timeStamp);
}

void BKeyframeButton::onRefreshTimestamp()
{
    if (m_clip && m_clip->HasKeyframe(m_paramId)) {
        m_clip->RefreshTimeStmpByID(m_paramId);
    }
}

void BKeyframeButton::reset()
{
    if (!m_clip) {
        return;
    }
    if (m_clip->DeleteKeyframeByParam(m_paramId)) {
        m_add->setChecked(false);
        m_pre->hide();
        m_next->hide();
        m_reset->hide();
    }
    repolish();
}

void BKeyframeButton::clear()
{
    if (!m_clip) {
        return;
    }
    disconnect(m_clip, nullptr, this, nullptr);
    m_connectedClip = nullptr;
    BPanelInterface::clear();
}

bool BKeyframeButton::hasKeyframe() const { return m_clip && m_clip->HasKeyframe(m_paramId); }

void BKeyframeButton::addKeyframe()
{
    if (!m_clip) {
        return;
    }
    stashInitialValue();
    m_clip->AddKeyframe(m_keyframeTime, m_paramId, QVariant(), false);
    update(m_timeStamp);
}

void BKeyframeButton::stashInitialValue()
{
    if (!m_clip || m_clip->HasKeyframe(m_paramId)) {
        return;
    }
    Stash s;
    long long t = m_timeStamp;
    m_clip->GetMediaParam(m_paramId, &s.value, &t, s.extra);
    s.stashed = true;
    m_stash.insert(m_clip->GetId(), s);
}

void BKeyframeButton::popInitialValue()
{
    if (!m_clip || m_clip->HasKeyframe(m_paramId)) {
        return;
    }
    auto it = m_stash.find(m_clip->GetId());
    if (it == m_stash.end() || !it->stashed) {
        return;
    }
    m_clip->SetMediaParam(m_paramId, it->value, m_timeStamp, it->extra, true);
    it->stashed = false;
}
