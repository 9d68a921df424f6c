// The frame panel's "CutOut" tab: chroma keying with an eyedropper on the
// monitor and three strengths.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "BEngineManager.h"
#include "BFramePanel.h"
#include "BPromptWidget.h"
#include "CKvIntSlider.h"
#include "CKvReminderWidget.h"
#include "PanelParams.h"

namespace {

const QString kSwitchOff = QStringLiteral(
    "qproperty-icon:url(:/switch_off.svg);background-repeat:no-repeat;background-position:center;border-radius:8px;");
const QString kSwitchOn = QStringLiteral(
    "qproperty-icon:url(:/switch_on.svg);background-repeat:no-repeat;background-position:center;border-radius:8px;");
constexpr qint64 kGreen = 0x00FF00;

QHBoxLayout* CutoutRow(QVBoxLayout* column, const char* frameName, const char* labelName, const QString& text)
{
    auto* frame = new QFrame;
    frame->setObjectName(QLatin1String(frameName));
    auto* row = new QHBoxLayout(frame);
    row->setSpacing(16);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, frame);
    label->setObjectName(QLatin1String(labelName));
    label->setMinimumWidth(48);
    row->addWidget(label);
    column->addWidget(frame);
    return row;
}

QString Dimmed(const QString& colorText) { return QString(colorText).insert(1, QStringLiteral("1A")); }

qint64 Packed(const QColor& c) { return c.red() * 65536 + c.green() * 256 + c.blue(); }

}  // namespace

QString CapColorToString(const QColor& color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QWidget* BFramePanel::buildCutoutPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageCutout"));
    auto* v = new QVBoxLayout(page);
    v->setObjectName(QStringLiteral("verticalLayout_6"));
    v->setSpacing(10);
    v->setContentsMargins(16, 0, 8, 0);
    QHBoxLayout* open = CutoutRow(v, "open_frame", "open_cutout_label", tr("cutOut"));
    open->parentWidget()->setMinimumHeight(23);
    auto* sw = new QPushButton(page);
    sw->setObjectName(QStringLiteral("cutout_radiobutton"));
    sw->setCheckable(true);
    open->addWidget(sw);
    auto* hint = new QLabel(tr("first choose color,then adjust it"), page);
    hint->setObjectName(QStringLiteral("hint_label"));
    hint->setMinimumWidth(165);
    open->addWidget(hint);
    QHBoxLayout* color = CutoutRow(v, "color_frame", "color_finder_label", tr("Finder"));
    color->parentWidget()->setMinimumHeight(26);
    auto* swatch = new QWidget(page);
    swatch->setObjectName(QStringLiteral("color_square"));
    swatch->setFixedSize(20, 20);
    swatch->setAttribute(Qt::WA_StyledBackground);
    color->addWidget(swatch);
    auto* pencil = new QPushButton(page);
    pencil->setObjectName(QStringLiteral("cutout_pencil_btn"));
    pencil->setCheckable(true);
    pencil->setFixedSize(20, 20);
    color->addWidget(pencil);
    color->addStretch();
    const struct {
        const char *frame, *label;
        QString text;
        const char* slider;
    } rows[] = {{"intensity_frame", "intensity_label", tr("Intensity"), "cutoutIntensity"},
                {"feather_frame", "feather_label", tr("Feather"), "cutoutFeather"},
                {"vague_frame", "vague_label", tr("Vague"), "cutoutVague"}};
    for (const auto& r : rows) {
        QHBoxLayout* row = CutoutRow(v, r.frame, r.label, r.text);
        auto* s = new CKvIntSlider(page);
        s->setObjectName(QLatin1String(r.slider));
        row->addWidget(s, 1);
    }
    v->addSpacerItem(new QSpacerItem(20, 258, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return page;
}

void BFramePanel::initCutOutPanel()
{
    button("cutout_radiobutton")->setStyleSheet(kSwitchOff);
    m_cutoutSliders.insert(slider("cutoutIntensity"), pp::ChromaTolerance);
    m_cutoutSliders.insert(slider("cutoutFeather"), pp::ChromaSoftness);
    m_cutoutSliders.insert(slider("cutoutVague"), pp::ChromaRadius);
    for (CKvIntSlider* s : m_cutoutSliders.keys()) {
        s->setRange(0, 100);
        connect(s, &CKvIntSlider::valueChanged, this, &BFramePanel::onCutOutSliderValueChanged);
        connect(s, &CKvIntSlider::sliderMouseReleased, this, &BFramePanel::onSliderMouseReleased);
        connect(s, &CKvIntSlider::sliderMousePressed, this, &BPanelInterface::signalComponentsMousePressed);
    }
    initCutOutConnect();
    button("cutout_radiobutton")->setFixedSize(30, 16);
    button("cutout_radiobutton")->setIconSize(QSize(30, 16));
    showCutOutState(false);
}

void BFramePanel::initCutOutConnect()
{
    QPushButton* sw = button("cutout_radiobutton");
    connect(sw, &QPushButton::clicked, this, &BFramePanel::onCutOutOpenClicked);
    connect(sw, &QPushButton::clicked, this, &BPanelInterface::signalComponentsMousePressed);
    connect(button("cutout_pencil_btn"), &QPushButton::clicked, this, &BFramePanel::onCutOutPencilClicked);
    connect(
        sw, &QPushButton::clicked, this, [this] { emit signalSaveOperator(QStringLiteral("Click Matting Straw")); },
        Qt::DirectConnection);
}

void BFramePanel::setSwatch(const QString& colorText, bool open, int border)
{
    page("color_square")
        ->setStyleSheet(QStringLiteral("background-color:%1;border:%2px solid #4A4B61;border-radius: 6px;")
                            .arg(open ? colorText : Dimmed(colorText))
                            .arg(border));
}

// The tab's look for keying on or off; writes nothing.
void BFramePanel::showCutOutState(bool open)
{
    for (const char* name : {"color_frame", "intensity_frame", "feather_frame", "vague_frame"}) {
        page(name)->setEnabled(open);
    }
    for (CKvIntSlider* s : m_cutoutSliders.keys()) {
        s->setEnableStyle(open);
    }
    if (!m_cutoutColorText.isEmpty()) {
        setSwatch(m_cutoutColorText, open);
    }
    button("cutout_radiobutton")->setStyleSheet(open ? kSwitchOn : kSwitchOff);
}

void BFramePanel::writeMatting(int paramId, std::function<void(BClip*)> write)
{
    QPointer<BClip> clip = m_clip;
    m_writes.post(paramId, [this, clip, write] {
        if (clip) {
            write(clip);
            m_postedClip = clip;
        }
    });
}

void BFramePanel::onCutOutOpenClicked(bool open)
{
    if (BEngineManager* engine = BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = engine->CurTimeline()) {
            timeline->Stop(false);
        }
    }
    m_writes.flush();
    if (open) {
        if (m_clip) {
            m_clip->OpenPropMatting(true);
            panelutil::AddEvent("editor.editor.color-matting.confirm.click");
            m_clip->SetPropMattingColor(m_cutoutColor);
            m_clip->SetPropMattingTolerance(slider("cutoutIntensity")->value() / 100.f);
            m_clip->SetPropMattingSoftness(slider("cutoutFeather")->value() / 100.f);
            m_clip->SetPropMattingRadius(slider("cutoutVague")->value() / 100.f);
        }
        showCutOutState(true);
        return;
    }
    if (m_clip && m_clip->MattingInfo().mattingOpen == 1) {
        m_clip->OpenPropMatting(false);
    }
    if (sender() == button("cutout_radiobutton")) {
        emit signalMattingStrawStatusChanged(false, nullptr);
    }
    button("cutout_pencil_btn")->setChecked(false);
    showCutOutState(false);
}

void BFramePanel::onCutOutSliderValueChanged(int value)
{
    auto* s = qobject_cast<CKvIntSlider*>(sender());
    const int id = m_cutoutSliders.value(s, 0);
    if (!m_clip || !id) {
        return;
    }
    const float v = value / 100.f;
    // Queued for the canvas worker: the drag does not wait for the frame
    // being drawn.
    writeMatting(id, [id, v](BClip* c) { c->PostPropMatting(id, v); });
}

void BFramePanel::onCutOutPencilClicked(bool checked)
{
    const QString key = QStringLiteral("cutout_prompt_widget");
    QPushButton* pencil = button("cutout_pencil_btn");
    if (BPromptWidget::IsFirstOpen(key)) {
        auto* prompt = new BPromptWidget(pencil, key, tr("Selection suggestions"),
                                         tr("Please select a point with medium brightness in the player"), this);
        prompt->RegisterWidget(prompt);
    }
    if (checked) {
        emit signalMattingStrawStatusChanged(true, pencil);
    } else {
        emit signalMattingStrawStatusChanged(false, nullptr);
    }
}

void BFramePanel::onMattingStrawColorChanged(QPoint pos, QColor color)
{
    Q_UNUSED(pos);
    m_cutoutColorText = CapColorToString(color);
    setSwatch(m_cutoutColorText, true);
    m_cutoutColor = Packed(color);
    if (m_clip) {
        const qint64 packed = m_cutoutColor;
        writeMatting(pp::ChromaColor, [packed](BClip* c) { c->SetPropMattingColor(packed); });
    }
}

void BFramePanel::onMattingStrawColorSelected(QPoint pos, QColor color)
{
    Q_UNUSED(pos);
    emit signalMattingStrawStatusChanged(false, nullptr);
    button("cutout_pencil_btn")->setChecked(false);
    m_cutoutColorText = CapColorToString(color);
    setSwatch(m_cutoutColorText, true);
    m_cutoutColor = Packed(color);
    if (m_clip) {
        m_writes.flush();
        m_clip->SetPropMattingColor(m_cutoutColor);
    }
    emit signalSaveOperator(QStringLiteral("Select Matting Straw Color"));
}

void BFramePanel::onMattingStawInvalid(int reason)
{
    button("cutout_pencil_btn")->setChecked(false);
    onCutOutPencilClicked(false);
    if (reason == 2) {
        CKvReminderWidget::Show(tr("Please move the white pointer out of the transition area first."), this, QString());
    } else if (reason == 1) {
        CKvReminderWidget::Show(tr("Please move the white pointer to the selected material area first."), this,
                                QString());
    }
}

void BFramePanel::setCutOutValue(int paramId, double value)
{
    if (paramId == pp::ChromaOn) {
        if (static_cast<int>(value) == 1) {
            onCutOutOpenClicked(true);
        }
    } else if (paramId == pp::ChromaColor) {
        const QColor color(QRgb(static_cast<qint64>(value) & 0xFFFFFF));
        if (m_clip && m_clip->MattingInfo().mattingOpen != 0) {
            setSwatch(CapColorToString(color), true, 2);
            m_clip->SetPropMattingColor(static_cast<qint64>(value));
        } else {
            setSwatch(m_cutoutColorText, false, 2);
        }
    } else if (CKvIntSlider* s = m_cutoutSliders.key(paramId, nullptr)) {
        s->setValue(static_cast<int>(std::lround(value * 100)));
    }
}

// Shows the clip's keying settings. A refresh only shows values: it writes
// nothing, stops no playback and records no event.
void BFramePanel::refreshCutOut()
{
    if (!m_clip) {
        return;
    }
    m_writes.flush();
    const SBMatting matting = m_clip->MattingInfo();
    QPushButton* sw = button("cutout_radiobutton");
    button("cutout_pencil_btn")->setChecked(false);
    if (matting.mattingOpen == 1) {
        m_cutoutColor = m_clip->GetPropMattingColor();
        m_cutoutColorText = CapColorToString(QColor(QRgb(m_cutoutColor & 0xFFFFFF)));
        setSilently(slider("cutoutIntensity"), static_cast<int>(std::lround(m_clip->GetPropMattingTolerance() * 100)));
        setSilently(slider("cutoutFeather"), static_cast<int>(std::lround(m_clip->GetPropMattingSoftness() * 100)));
        setSilently(slider("cutoutVague"), static_cast<int>(std::lround(m_clip->GetPropMattingRadius() * 100)));
        showCutOutState(true);
        sw->setChecked(true);
        return;
    }
    sw->setChecked(false);
    if (matting.mattingOpen == -1) {
        m_cutoutColor = kGreen;
        m_cutoutColorText = QStringLiteral("#00FF00");
        setSilently(slider("cutoutIntensity"), 25);
        setSilently(slider("cutoutFeather"), 25);
        setSilently(slider("cutoutVague"), 5);
    } else {
        m_cutoutColor = matting.mattingColor;
        m_cutoutColorText = CapColorToString(QColor(QRgb(m_cutoutColor & 0xFFFFFF)));
        setSilently(slider("cutoutIntensity"), static_cast<int>(std::lround(matting.mattingTolerance * 100)));
        setSilently(slider("cutoutFeather"), static_cast<int>(std::lround(matting.mattingSoftness * 100)));
        setSilently(slider("cutoutVague"), static_cast<int>(std::lround(matting.mattingRadius * 100)));
    }
    showCutOutState(false);
}

void BFramePanel::cutOutReset()
{
    m_cutoutColor = kGreen;
    int on = 0;
    long long t = 0;
    if (m_clip) {
        m_writes.flush();
        m_clip->GetMediaParam(pp::ChromaOn, &on, &t, nullptr);
    }
    if (m_clip && on != 0) {
        m_clip->SetPropMattingColor(kGreen);
        slider("cutoutIntensity")->setValue(25);
        slider("cutoutFeather")->setValue(25);
        slider("cutoutVague")->setValue(5);
        m_writes.flush();
        setSwatch(QStringLiteral("#00FF00"), true);
    } else {
        setSilently(slider("cutoutIntensity"), 25);
        setSilently(slider("cutoutFeather"), 25);
        setSilently(slider("cutoutVague"), 5);
        setSwatch(QStringLiteral("#00FF00"), false);
    }
    m_cutoutColorText = QStringLiteral("#00FF00");
    emit signalSaveOperator(QStringLiteral("Reset Base Slider"));
}
