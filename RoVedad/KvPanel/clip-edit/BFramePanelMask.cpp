// The frame panel's "Mask" tab: five mask kinds and the mask's position,
// size, rotation, feather, rounded corners and reversal.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QtMath>

#include "BFramePanel.h"
#include "CKvIntSlider.h"
#include "CKvSpinBox.h"
#include "BFlowLayout.h"
#include "PanelParams.h"

namespace {

// Kinds offered, in order: key, icon, analytics label.
struct MaskKind {
    const char* key;
    const char* icon;
    const char* label;
};
const MaskKind kMaskKinds[] = {
    {QT_TRANSLATE_NOOP("BFramePanel", "empty"), ":/res/svg/mask/Empty.svg", "无"},
    {QT_TRANSLATE_NOOP("BFramePanel", "linear"), ":/res/svg/mask/Liner.svg", "线性"},
    {QT_TRANSLATE_NOOP("BFramePanel", "mirror"), ":/res/svg/mask/Mirror.svg", "镜像"},
    {QT_TRANSLATE_NOOP("BFramePanel", "rectangular"), ":/res/svg/mask/Rectangle.svg", "矩形"},
    {QT_TRANSLATE_NOOP("BFramePanel", "circle"), ":/res/svg/mask/Circle.svg", "圆形"},
};

constexpr int kCircle = 4;
constexpr int kRectangle = 3;
constexpr int kMirror = 2;

QFrame* MaskRow(QVBoxLayout* column, const char* frameName, const QString& caption)
{
    auto* frame = new QFrame;
    frame->setObjectName(QLatin1String(frameName));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, frame);
    label->setFixedWidth(48);
    row->addWidget(label);
    column->addWidget(frame);
    return frame;
}

void Repolish(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

}  // namespace

const QStringList& BFramePanel::maskKinds()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const MaskKind& m : kMaskKinds) {
            k << QLatin1String(m.key);
        }
        return k;
    }();
    return keys;
}

QWidget* BFramePanel::buildMaskPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageMask"));
    auto* v = new QVBoxLayout(page);
    v->setObjectName(QStringLiteral("verticalLayout_11"));
    v->setSpacing(16);
    v->setContentsMargins(0, 0, 0, 0);
    auto* flow = new QWidget(page);
    flow->setObjectName(QStringLiteral("flow_widget"));
    v->addWidget(flow);
    auto* params = new QFrame(page);
    params->setObjectName(QStringLiteral("maskParamFrame"));
    auto* column = new QVBoxLayout(params);
    column->setSpacing(16);
    column->setContentsMargins(16, 0, 8, 0);
    auto* separator = new QLabel(params);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("border: 1px solid rgba(44,45,62,1);"));
    column->addWidget(separator);

    auto spinPair = [&](QFrame* frame, const char* first, const QString& firstPrefix, const char* second,
                        const QString& secondPrefix, int min) {
        frame->setMinimumHeight(24);
        frame->setMaximumHeight(30);
        auto* row = static_cast<QHBoxLayout*>(frame->layout());
        for (const auto& s : {std::make_pair(first, firstPrefix), std::make_pair(second, secondPrefix)}) {
            auto* box = new CKvSpinBox(frame);
            box->setObjectName(QLatin1String(s.first));
            box->setFixedSize(124, 20);
            box->setRange(min, 9999);
            box->SetPrefix(s.second);
            row->addWidget(box);
            if (s.first == first) {
                auto* line = new QLabel(frame);
                line->setFixedSize(8, 1);
                line->setStyleSheet(QStringLiteral("border: 1px solid rgba(44,45,62,1);"));
                row->addWidget(line);
            }
        }
        row->addStretch();
    };
    spinPair(MaskRow(column, "maskPositionFrame", tr("Position")), "maskPositionX", QStringLiteral("X"),
             "maskPositionY", QStringLiteral("Y"), -9999);
    spinPair(MaskRow(column, "maskSizeFrame", tr("Size")), "maskHeight", tr("Height"), "maskWidth", tr("Width"), 1);
    const std::pair<const char*, std::pair<const char*, QString>> sliders[] = {
        {"maskRotate", {"maskRotateFrame", tr("Rotation")}},
        {"maskFeather", {"maskFeatherFrame", tr("Edge Feather")}},
        {"maskRounded", {"maskRoundedFrame", tr("Rounded")}}};
    for (const auto& s : sliders) {
        QFrame* frame = MaskRow(column, s.second.first, s.second.second);
        auto* slider = new CKvIntSlider(frame);
        slider->setObjectName(QLatin1String(s.first));
        frame->layout()->addWidget(slider);
    }
    QFrame* reverseFrame = MaskRow(column, "maskReverseFrame", tr("Reverse"));
    auto* reverse = new QPushButton(reverseFrame);
    reverse->setObjectName(QStringLiteral("maskReverse"));
    reverse->setCheckable(true);
    static_cast<QHBoxLayout*>(reverseFrame->layout())->addWidget(reverse);
    static_cast<QHBoxLayout*>(reverseFrame->layout())->addStretch();
    v->addWidget(params);
    v->addStretch();
    return page;
}

void BFramePanel::initMaskDefaultMap()
{
    for (int kind = 0; kind < 5; ++kind) {
        BMaskInfo info;
        info.maskType = kind;
        info.scaleX = info.scaleY = 1.f;
        if (kind == kRectangle) {
            info.width = 640;
            info.height = 320;
        } else if (kind == kCircle) {
            info.width = info.height = 320;
        }
        m_maskDefaults.insert(kind, info);
    }
}

void BFramePanel::initMaskPanel()
{
    m_maskInfo.scaleX = m_maskInfo.scaleY = 1.f;
    QWidget* flow = page("flow_widget");
    auto* layout = new BFlowLayout(flow, 0, 0, 0);
    layout->setContentsMargins(12, 0, 0, 12);
    for (int i = 0; i < 5; ++i) {
        const MaskKind& kind = kMaskKinds[i];
        const QString key = QLatin1String(kind.key);
        auto* frame = new QFrame(flow);
        frame->setFixedSize(84, 98);
        auto* b = new QPushButton(frame);
        b->setGeometry(12, 0, 60, 60);
        b->setIconSize(QSize(58, 58));
        b->setIcon(QIcon(QLatin1String(kind.icon)));
        b->setObjectName(key);
        b->setCheckable(true);
        b->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid transparent;}QPushButton:checked{border:1px solid #ff6490;}"));
        layout->addWidget(frame);
        auto* label = new QLabel(frame);
        label->setGeometry(0, 60, 84, 30);
        label->setFixedHeight(20);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel{font-size:10px; color:#D2D3DC;}"));
        label->setText(tr(kind.key));
        connect(b, &QPushButton::clicked, this, &BFramePanel::onMaskItemClicked);
        m_maskButtons.insert(i, b);
        m_maskKindOf.insert(key, i);
        m_maskLabels.insert(key, QString::fromUtf8(kind.label));
    }
    QWidget* size = page("maskSizeFrame");
    QWidget* rounded = page("maskRoundedFrame");
    m_maskHiddenRows.insert(QStringLiteral("linear"), {size, rounded});
    m_maskHiddenRows.insert(QStringLiteral("mirror"), {size, rounded});
    m_maskHiddenRows.insert(QStringLiteral("rectangular"), {});
    m_maskHiddenRows.insert(QStringLiteral("circle"), {rounded});
    initMaskDefaultMap();

    CKvIntSlider* rotate = slider("maskRotate");
    rotate->setRange(-360, 360);
    rotate->setSpinBoxSuffix(QStringLiteral("°"));
    rotate->setShowMiddleTick(true);
    slider("maskFeather")->setRange(0, 100);
    slider("maskRounded")->setRange(0, 100);
    QPushButton* reverse = button("maskReverse");
    reverse->setChecked(false);
    reverse->setProperty("checked", false);
    Repolish(reverse);
    connect(reverse, &QPushButton::clicked, this, &BFramePanel::onMaskReverseClicked);
    page("maskParamFrame")->hide();
    initMaskConnect();
    reverse->setFixedSize(30, 16);
    reverse->setIconSize(QSize(30, 16));
}

void BFramePanel::initMaskConnect()
{
    for (const char* name : {"maskPositionX", "maskPositionY", "maskHeight", "maskWidth"}) {
        CKvSpinBox* box = spinBox(name);
        connect(box, QOverload<int>::of(&CKvSpinBox::valueChanged), this, &BFramePanel::onApplyUIMaskData);
        connect(box, &CKvSpinBox::signalSaveSpinBoxValue, this, &BPanelInterface::signalComponentsMousePressed);
        connect(box, &CKvSpinBox::signalSaveSpinBoxValue, this, &BFramePanel::onSpinBoxReleased);
        connect(box, &CKvSpinBox::focusIn, this, &BPanelInterface::signalComponentsMousePressed);
    }
    for (const char* name : {"maskFeather", "maskRotate", "maskRounded"}) {
        CKvIntSlider* s = slider(name);
        connect(s, &CKvIntSlider::valueChanged, this, &BFramePanel::onApplyUIMaskData);
        connect(s, &CKvIntSlider::sliderMouseReleased, this, &BFramePanel::onSliderMouseReleased);
        connect(s, &CKvIntSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    }
    QPushButton* reverse = button("maskReverse");
    connect(reverse, &QPushButton::clicked, this, &BPanelInterface::signalComponentsMousePressed);
    connect(reverse, &QPushButton::clicked, this, &BFramePanel::onApplyUIMaskData);
    connect(reverse, &QPushButton::clicked, this, [this] {
        m_writes.flush();
        emit signalSaveOperator(QStringLiteral("mask reverse"));
    });
}

QSize BFramePanel::videoSize() const
{
    if (m_clip && m_videoSizeOf == m_clip.data() && m_videoSize.isValid()) {
        return m_videoSize;
    }
    int w = 1, h = 1;
    long long t = 0;
    if (m_clip) {
        m_clip->GetMediaParam(pp::VideoWidth, &w, &t, nullptr);
        m_clip->GetMediaParam(pp::VideoHeight, &h, &t, nullptr);
    }
    m_videoSizeOf = m_clip.data();
    m_videoSize = QSize(w > 0 ? w : 1, h > 0 ? h : 1);
    return m_videoSize;
}

void BFramePanel::writeMask(int paramId, int value, const QByteArray& extra)
{
    QPointer<BClip> clip = m_clip;
    const qint64 at = m_timeStamp;
    // Queued for the canvas worker: the drag does not wait for the frame
    // being drawn.
    m_writes.post(paramId, [this, clip, paramId, value, extra, at] {
        if (clip) {
            clip->PostMediaParam(paramId, value, at, extra.isEmpty() ? nullptr : extra.constData(),
                                 static_cast<size_t>(extra.size()), true);
            m_postedClip = clip;
        }
    });
}

void BFramePanel::writeMaskKind()
{
    if (!m_clip || m_maskInfo.maskType == m_writtenKind) {
        return;
    }
    m_writes.flush();
    const int rc = m_clip->SetMediaParam(pp::MaskType, m_maskInfo.maskType, m_timeStamp, nullptr, true);
    m_writtenKind = m_maskInfo.maskType;
    if (m_maskInfo.maskType != 0) {
        m_maskKept = rc == 0;
    }
}

void BFramePanel::onMaskItemClicked()
{
    auto* b = qobject_cast<QPushButton*>(sender());
    if (!b) {
        return;
    }
    const QString name = b->objectName();
    updateMaskParamsUI(name);
    if (!m_maskKindOf.contains(name)) {
        return;
    }
    panelutil::AddEvent("editor.editor.mask.type.click", {{"mask_type", m_maskLabels.value(name).toStdString()}});
    const int kind = m_maskKindOf.value(name);
    if (kind != m_maskInfo.maskType) {
        const float feather = m_maskInfo.feather;
        m_maskInfo = m_maskDefaults.value(kind);
        m_maskInfo.feather = feather;
        emit signalTypeChanged(1, kind);
        updateMaskInfoToUI();
        onApplyUIMaskData();
        if (kind == kRectangle || kind == kCircle) {
            applyMaskScale();
        }
        writeMask(pp::MaskFeather, slider("maskFeather")->value());
        m_writes.flush();
        emit signalSaveOperator(QStringLiteral("Set Base Position"));
    }
    b->setChecked(true);
}

void BFramePanel::updateMaskParamsUI(const QString& kind)
{
    QWidget* params = page("maskParamFrame");
    params->hide();
    if (kind == QLatin1String("empty")) {
        m_maskInfo.feather = 0;
        return;
    }
    for (QFrame* f : params->findChildren<QFrame*>()) {
        f->setVisible(true);
    }
    for (QWidget* w : m_maskHiddenRows.value(kind)) {
        w->hide();
    }
    params->show();
}

void BFramePanel::updateMaskItemSelect(int kind)
{
    for (auto it = m_maskButtons.begin(); it != m_maskButtons.end(); ++it) {
        it.value()->setChecked(it.key() == kind);
    }
}

void BFramePanel::updateMaskInfo()
{
    if (!m_clip) {
        return;
    }
    m_writes.flush();
    int kind = 0;
    m_clip->GetMediaParam(pp::MaskType, &kind, nullptr, nullptr);
    m_maskInfo.maskType = kind;
    m_writtenKind = kind;
    m_maskKept = kind != 0;
    if (!m_maskKept) {
        m_maskInfo = m_maskDefaults.value(0);
        return;
    }
    int value = 0;
    long long t = m_timeStamp;
    m_clip->GetMediaParam(pp::MaskFeather, &value, &t, nullptr);
    m_maskInfo.feather = value;
    float pair[2] = {0.f, 0.f};
    value = pp::kMaskSelector;
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Position, &value, &t, pair);
    m_maskInfo.posX = pair[0];
    m_maskInfo.posY = pair[1];
    pair[0] = pair[1] = 1.f;
    value = pp::kMaskSelector;
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Scale, &value, &t, pair);
    m_maskInfo.scaleX = pair[0];
    m_maskInfo.scaleY = pair[1];
    const QSize size = transferScaleToLength(kind, QPointF(pair[0], pair[1]));
    m_maskInfo.width = size.width();
    m_maskInfo.height = size.height();
    int selector = pp::kMaskSelector;
    value = 0;
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::Rotation, &value, &t, &selector);
    m_maskInfo.rotation = value;
    value = 0;
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::MaskReverse, &value, &t, nullptr);
    m_maskInfo.reverse = value != 0;
    value = 0;
    t = m_timeStamp;
    m_clip->GetMediaParam(pp::MaskRound, &value, &t, nullptr);
    m_maskInfo.roundness = value;
}

QSize BFramePanel::transferScaleToLength(int kind, QPointF scale) const
{
    const QSize video = videoSize();
    float x = static_cast<float>(scale.x());
    if (kind == kCircle) {
        x *= static_cast<float>(video.height()) / static_cast<float>(video.width());
    }
    const float w = static_cast<float>(video.width()) * x;
    const float h = static_cast<float>(video.height()) * static_cast<float>(scale.y());
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

void BFramePanel::updateMaskInfoToUI()
{
    if (!m_clip) {
        return;
    }
    const QSize video = videoSize();
    setSilently(spinBox("maskPositionX"), qRound(static_cast<float>(video.width()) * m_maskInfo.posX));
    setSilently(spinBox("maskPositionY"), qRound(static_cast<float>(video.height()) * m_maskInfo.posY));
    setSilently(spinBox("maskHeight"), static_cast<int>(m_maskInfo.height));
    setSilently(spinBox("maskWidth"), static_cast<int>(m_maskInfo.width));
    setSilently(slider("maskFeather"), static_cast<int>(m_maskInfo.feather));
    setSilently(slider("maskRotate"), static_cast<int>(m_maskInfo.rotation));
    setSilently(slider("maskRounded"), static_cast<int>(m_maskInfo.roundness));
    QPushButton* reverse = button("maskReverse");
    const bool was = reverse->blockSignals(true);
    reverse->setChecked(m_maskInfo.reverse);
    reverse->setProperty("checked", m_maskInfo.reverse);
    reverse->blockSignals(was);
    Repolish(reverse);
    updateMaskItemSelect(m_maskInfo.maskType);
    QString name;
    for (auto it = m_maskKindOf.begin(); it != m_maskKindOf.end(); ++it) {
        if (it.value() == m_maskInfo.maskType) {
            name = it.key();
            break;
        }
    }
    updateMaskParamsUI(name);
}

void BFramePanel::onApplyUIMaskData()
{
    if (!m_clip) {
        return;
    }
    QObject* from = sender();
    writeMaskKind();
    const bool all = from == m_maskButtons.value(0);
    const QPushButton* reverse = button("maskReverse");
    if ((all || from == slider("maskRotate")) && m_maskKept) {
        const int selector = pp::kMaskSelector;
        // rotation and position reach the engine at once; keep the order of
        // the worker writes by running them after the ones pending
        m_writes.flush();
        m_clip->SetMediaParam(pp::Rotation, slider("maskRotate")->value(), m_timeStamp, const_cast<int*>(&selector),
                              true);
        writeMask(pp::MaskReverse, reverse->isChecked() ? 1 : 0);
    }
    if (all || from == reverse) {
        writeMask(pp::MaskReverse, reverse->isChecked() ? 1 : 0);
    }
    if (all || from == spinBox("maskPositionX") || from == spinBox("maskPositionY")) {
        applyMaskPosition();
    }
    if (all || from == slider("maskFeather")) {
        writeMask(pp::MaskFeather, slider("maskFeather")->value());
    }
    if ((all || from == slider("maskRounded")) && m_maskInfo.maskType == kRectangle) {
        writeMask(pp::MaskRound, slider("maskRounded")->value());
    }
    if (all || from == spinBox("maskHeight") || from == spinBox("maskWidth")) {
        applyMaskScale();
    }
    updateUIToMaskInfo();
    emit signalMaskChanged(from == slider("maskRotate"), slider("maskRotate")->value());
}

void BFramePanel::applyMaskPosition()
{
    if (!m_clip || !m_maskKept) {
        return;
    }
    const QSize video = videoSize();
    float pos[2] = {static_cast<float>(spinBox("maskPositionX")->value()) / static_cast<float>(video.width()),
                    static_cast<float>(spinBox("maskPositionY")->value()) / static_cast<float>(video.height())};
    m_writes.flush();
    m_clip->SetMediaParam(pp::Position, pp::kMaskSelector, m_timeStamp, pos, true);
}

void BFramePanel::applyMaskScale()
{
    if (!m_clip || !m_maskKept) {
        return;
    }
    const QSize video = videoSize();
    const float w = static_cast<float>(video.width());
    const float h = static_cast<float>(video.height());
    float scale[2] = {1.f, 1.f};
    const int kind = m_maskInfo.maskType;
    if (kind == kRectangle || kind == kCircle) {
        scale[0] = static_cast<float>(spinBox("maskWidth")->value()) / 2.f / w * 2.f;
        if (kind == kCircle) {
            scale[0] /= h / w;
        }
        scale[1] = static_cast<float>(spinBox("maskHeight")->value()) / 2.f / h * 2.f;
    } else if (kind == kMirror) {
        scale[1] = static_cast<float>(spinBox("maskHeight")->value()) / 2.f / h * 2.f;
        m_maskInfo.scaleY = scale[1];
        scale[0] = m_maskInfo.scaleX;
    }
    m_writes.flush();
    m_clip->SetMediaParam(pp::Scale, pp::kMaskSelector, m_timeStamp, scale, true);
}

void BFramePanel::updateUIToMaskInfo()
{
    if (!m_clip) {
        return;
    }
    const QSize video = videoSize();
    m_maskInfo.rotation = slider("maskRotate")->value();
    m_maskInfo.feather = slider("maskFeather")->value();
    m_maskInfo.roundness = slider("maskRounded")->value();
    m_maskInfo.reverse = button("maskReverse")->isChecked();
    m_maskInfo.width = spinBox("maskWidth")->value();
    m_maskInfo.height = spinBox("maskHeight")->value();
    m_maskInfo.posX = static_cast<float>(spinBox("maskPositionX")->value()) / static_cast<float>(video.width());
    m_maskInfo.posY = static_cast<float>(spinBox("maskPositionY")->value()) / static_cast<float>(video.height());
}

void BFramePanel::setMaskInfo(const BMaskInfo& info, int paramId)
{
    if (!m_clip) {
        return;
    }
    const int selector = pp::kMaskSelector;
    switch (paramId) {
    case pp::Position:
        m_maskInfo.posX = info.posX;
        m_maskInfo.posY = info.posY;
        updateMaskInfoToUI();
        applyMaskPosition();
        break;
    case pp::Scale: {
        m_maskInfo.scaleX = info.scaleX;
        m_maskInfo.scaleY = info.scaleY;
        const QSize size = transferScaleToLength(m_maskInfo.maskType, QPointF(info.scaleX, info.scaleY));
        m_maskInfo.width = size.width();
        m_maskInfo.height = size.height();
        updateMaskInfoToUI();
        applyMaskScale();
        break;
    }
    case pp::Rotation:
        m_maskInfo.rotation = info.rotation;
        updateMaskInfoToUI();
        if (m_maskKept) {
            m_writes.flush();
            m_clip->SetMediaParam(pp::Rotation, slider("maskRotate")->value(), m_timeStamp, const_cast<int*>(&selector),
                                  true);
        }
        writeMask(pp::MaskReverse, button("maskReverse")->isChecked() ? 1 : 0);
        emit signalRotateChanged(static_cast<int>(info.rotation));
        break;
    case pp::MaskType:
        if (info.maskType != m_maskInfo.maskType) {
            m_maskInfo.maskType = info.maskType;
            emit signalTypeChanged(1, info.maskType);
            updateMaskInfoToUI();
            onApplyUIMaskData();
            if (info.maskType == kRectangle || info.maskType == kCircle) {
                applyMaskScale();
            }
            writeMask(pp::MaskFeather, slider("maskFeather")->value());
        }
        break;
    case pp::MaskFeather:
        m_maskInfo.feather = info.feather;
        updateMaskInfoToUI();
        writeMask(pp::MaskFeather, slider("maskFeather")->value());
        break;
    case pp::MaskReverse:
        m_maskInfo.reverse = info.reverse;
        updateMaskInfoToUI();
        writeMask(pp::MaskReverse, button("maskReverse")->isChecked() ? 1 : 0);
        break;
    case pp::MaskRound:
        m_maskInfo.roundness = info.roundness;
        updateMaskInfoToUI();
        if (m_maskInfo.maskType == kRectangle) {
            writeMask(pp::MaskRound, slider("maskRounded")->value());
        }
        break;
    default: break;
    }
}

void BFramePanel::onMaskReverseClicked(bool checked)
{
    QPushButton* reverse = button("maskReverse");
    reverse->setChecked(checked);
    reverse->setProperty("checked", checked);
    Repolish(reverse);
}
