#include "BSpeedPanel.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "BBaseSpeedPanel.h"
#include "BClipRecords.h"
#include "BCurveEditor.h"
#include "BFlowLayout.h"
#include "PanelParams.h"
#include "ScrollArea.h"

namespace {

struct Preset {
    const char* key;
    const char* icon;
    QList<QPointF> points;
};

const QList<Preset>& Presets()
{
    static const QList<Preset> presets = {
        {QT_TRANSLATE_NOOP("BSpeedPanel", "none"), ":/curveSpeed_none", {}},
        {QT_TRANSLATE_NOOP("BSpeedPanel", "custom"),
         ":/curveSpeed_custom",
         {{0, 1}, {0.25, 1}, {0.5, 1}, {0.75, 1}, {1, 1}}},
        {QT_TRANSLATE_NOOP("BSpeedPanel", "montage"),
         ":/curveSpeed_montage",
         {{0, 0.9}, {0.1, 0.9}, {0.5, 7.0}, {0.7, 0.4}, {0.8, 1.0}, {1, 1.0}}},
        {QT_TRANSLATE_NOOP("BSpeedPanel", "heroHour"),
         ":/curveSpeed_heroTime",
         {{0, 1.0}, {0.05, 1.0}, {0.35, 5.5}, {0.45, 0.5}, {0.55, 0.5}, {0.65, 5.5}, {0.95, 1.0}, {1, 1.0}}},
        {QT_TRANSLATE_NOOP("BSpeedPanel", "bulletTime"),
         ":/curveSpeed_bulletTime",
         {{0, 5.3}, {0.4, 5.3}, {0.45, 0.5}, {0.55, 0.5}, {0.6, 5.3}, {1, 5.3}}},
        {QT_TRANSLATE_NOOP("BSpeedPanel", "jumpCut"),
         ":/curveSpeed_jump",
         {{0, 0.63}, {0.45, 0.63}, {0.5, 5.9}, {0.55, 0.63}, {1, 0.63}}},
        {QT_TRANSLATE_NOOP("BSpeedPanel", "flashForward"),
         ":/curveSpeed_flashIn",
         {{0, 5.2}, {0.4, 5.2}, {0.6, 1.0}, {1, 1.0}}},
        {QT_TRANSLATE_NOOP("BSpeedPanel", "flashBack"),
         ":/curveSpeed_flashOut",
         {{0, 1.0}, {0.4, 1.0}, {0.6, 5.2}, {1, 5.2}}},
    };
    return presets;
}

const QString kTabStyle =
    QStringLiteral("QPushButton{background:#151620;border:1px solid #2C2D3E;}QPushButton:checked{background:#37384B;}");

}  // namespace

const QStringList& BSpeedPanel::presetKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const Preset& p : Presets()) {
            k << QLatin1String(p.key);
        }
        return k;
    }();
    return keys;
}

BSpeedPanel::BSpeedPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("BSpeedPanel"));
    setStyleSheet(QStringLiteral("QLabel{color:#D2D3DC}"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new ScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setSpacing(28);
    column->setContentsMargins(0, 16, 0, 16);
    m_tabs = new QWidget(contents);
    m_tabs->setObjectName(QStringLiteral("widget_Tab"));
    m_tabs->setFixedHeight(24);
    auto* tabRow = new QHBoxLayout(m_tabs);
    tabRow->setSpacing(0);
    tabRow->setContentsMargins(16, 0, 8, 0);
    m_baseTab = new QPushButton(tr("BaseSpeed"), m_tabs);
    m_baseTab->setObjectName(QStringLiteral("btn_BaseSpeed"));
    m_curveTab = new QPushButton(tr("CurveSpeed"), m_tabs);
    m_curveTab->setObjectName(QStringLiteral("btn_CurveSpeed"));
    for (QPushButton* b : {m_baseTab, m_curveTab}) {
        b->setCheckable(true);
        b->setFlat(true);
        b->setMinimumHeight(24);
        b->setStyleSheet(kTabStyle);
        tabRow->addWidget(b);
    }
    column->addWidget(m_tabs);
    m_stack = new QStackedWidget(contents);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setMinimumHeight(460);
    m_base = new BBaseSpeedPanel(m_stack);
    m_base->setObjectName(QStringLiteral("page_base"));
    m_base->setContentsMargins(16, 0, 8, 0);
    m_stack->addWidget(m_base);
    m_pageSpeed = new QWidget(m_stack);
    m_pageSpeed->setObjectName(QStringLiteral("page_speed"));
    auto* speedColumn = new QVBoxLayout(m_pageSpeed);
    speedColumn->setSpacing(20);
    auto* flow = new QWidget(m_pageSpeed);
    flow->setObjectName(QStringLiteral("flow_widget"));
    speedColumn->addWidget(flow);
    m_curve = new BCurveEditorWidget(m_pageSpeed);
    m_curve->setObjectName(QStringLiteral("widget_curve"));
    m_curve->setContentsMargins(16, 0, 8, 0);
    speedColumn->addWidget(m_curve);
    speedColumn->addStretch();
    m_stack->addWidget(m_pageSpeed);
    m_pageConfirm = new QWidget(m_stack);
    m_pageConfirm->setObjectName(QStringLiteral("page_confirmBase"));
    auto* confirmColumn = new QVBoxLayout(m_pageConfirm);
    auto* frame = new QFrame(m_pageConfirm);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumHeight(210);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setSpacing(8);
    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("label_5"));
    picture->setPixmap(QPixmap(QStringLiteral(":/speed-empty")));
    picture->setScaledContents(true);
    picture->setAlignment(Qt::AlignCenter);
    frameColumn->addWidget(picture, 0, Qt::AlignCenter);
    auto* title = new QLabel(tr("Quit CurveSpeed and use BaseSpeed"), frame);
    title->setObjectName(QStringLiteral("label_detached_title"));
    title->setStyleSheet(QStringLiteral("font-size:14px;color:#FFFFFF;"));
    title->setAlignment(Qt::AlignCenter);
    frameColumn->addWidget(title);
    auto* description = new QLabel(tr("By using BaseSpeed, CurveSpeed will restore to the initial state"), frame);
    description->setObjectName(QStringLiteral("label_detached_description"));
    description->setStyleSheet(QStringLiteral("font-size:10px;color:rgba(255,255,255,0.6);"));
    description->setAlignment(Qt::AlignCenter);
    frameColumn->addWidget(description);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(6);
    buttonRow->addStretch();
    m_confirm = new QPushButton(tr("Confirm"), frame);
    m_confirm->setObjectName(QStringLiteral("button_confirm"));
    m_cancel = new QPushButton(tr("Cancel"), frame);
    m_cancel->setObjectName(QStringLiteral("button_cancel"));
    for (QPushButton* b : {m_confirm, m_cancel}) {
        b->setFixedSize(76, 28);
        buttonRow->addWidget(b);
    }
    buttonRow->addStretch();
    frameColumn->addLayout(buttonRow);
    confirmColumn->addWidget(frame);
    confirmColumn->addStretch();
    m_stack->addWidget(m_pageConfirm);
    m_stack->setCurrentIndex(1);
    column->addWidget(m_stack);
    m_scroll->setWidget(contents);
    outer->addWidget(m_scroll);

    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_baseTab);
    group->addButton(m_curveTab);
    connect(group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &BSpeedPanel::onButtonGroupClicked);

    auto* layout = new BFlowLayout(flow, 0, 0, 0);
    layout->setContentsMargins(12, 0, 0, 12);
    for (const Preset& p : Presets()) {
        const QString key = QLatin1String(p.key);
        m_curveMap.insert(key, p.points);
        auto* cell = new QFrame(flow);
        cell->setFixedSize(84, 98);
        auto* b = new QPushButton(cell);
        b->setObjectName(key);
        b->setGeometry(12, 0, 60, 60);
        b->setIcon(QIcon(QLatin1String(p.icon)));
        b->setIconSize(QSize(58, 58));
        b->setCheckable(true);
        b->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid transparent;}QPushButton:checked{border:1px solid #ff6490;}"));
        auto* label = new QLabel(tr(p.key), cell);
        label->setGeometry(0, 60, 84, 30);
        label->setFixedHeight(20);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel{font-size:10px; color:#D2D3DC;}"));
        connect(b, &QPushButton::clicked, this, &BSpeedPanel::onCurveSpeedItemClicked);
        m_curveButtons.insert(key, b);
        layout->addWidget(cell);
    }

    connect(m_confirm, &QPushButton::clicked, this, &BSpeedPanel::onConfirmButtonClicked);
    connect(m_confirm, &QPushButton::clicked, this, &BPanelInterface::signalComponentsMousePressed);
    connect(m_cancel, &QPushButton::clicked, this, &BSpeedPanel::onConfirmButtonClicked);
    connect(m_curve, &BCurveEditorWidget::signalCurveSpeedChanged, this, &BSpeedPanel::onCurveSpeedChanged);
    connect(m_curve, &BCurveEditorWidget::signalComponentsMousePressed, this,
            &BPanelInterface::signalComponentsMousePressed);
    connect(m_curve, &BCurveEditorWidget::signalTimelinePlay, this,
            [this](double start, int) { onCurveButtonPlay(start, -1); });
    connect(m_curve, &BCurveEditorWidget::signalTimelineStop, this, &BSpeedPanel::signalPlayStop);
    connect(m_curve, &BCurveEditorWidget::signalTimelineMoved, this, &BSpeedPanel::onTimelineMoved);
    connect(m_base, &BBaseSpeedPanel::signalSpeedChanged, this, &BSpeedPanel::signalSpeedChanged);
    connect(m_base, &BBaseSpeedPanel::signalVideoUpended, this, &BSpeedPanel::signalVideoUpended);
    connect(m_base, &BPanelInterface::signalSaveOperator, this, &BPanelInterface::signalSaveOperator);
    connect(m_base, &BPanelInterface::signalComponentsMousePressed, this,
            &BPanelInterface::signalComponentsMousePressed);
    auto* corner = new QWidget(this);
    corner->setStyleSheet(QStringLiteral("background:#1B1B1C"));
    m_scroll->setCornerWidget(corner);
}

QWidget* BSpeedPanel::currentPage() const { return m_stack->currentWidget(); }

// The preset of a stored curve type name: the key itself, or a name stored
// translated by an earlier version of the editor.
QString BSpeedPanel::presetKeyOf(const QString& stored) const
{
    if (m_curveMap.contains(stored)) {
        return stored;
    }
    for (const QString& key : presetKeys()) {
        if (tr(key.toLatin1().constData()) == stored) {
            return key;
        }
    }
    return stored;
}

void BSpeedPanel::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    if (!clip) {
        return;
    }
    if (m_scroll->verticalScrollBar() && clip->GetId() != m_lastClipId) {
        m_scroll->verticalScrollBar()->setValue(0);
    }
    if (m_noneClicked) {
        m_clip = clip;
        emit signalResetWidgetVisible(false);
        m_noneClicked = false;
        return;
    }
    m_tabs->setVisible(clip->GetClipType() != 2);
    m_clip = clip;
    m_clipType = clip->GetClipType();
    m_timeStamp = timeStamp;
    m_lastClipId = clip->GetId();
    const BSpeedInfo info = clip->SpeedInfo();
    if (m_clipType == 2) {
        m_curveSpeedMode = false;
        m_baseTab->click();
    } else if (info.speedType == 2) {
        m_curveSpeedMode = true;
        m_base->update(clip, timeStamp);
        m_curveTab->click();
        update(timeStamp);
    } else if (info.speedType == 1) {
        m_curveSpeedMode = false;
        m_baseTab->click();
    }
}

void BSpeedPanel::onButtonGroupClicked(QAbstractButton* button)
{
    if (button == m_baseTab) {
        if (m_curveSpeedMode) {
            m_stack->setCurrentWidget(m_pageConfirm);
            return;
        }
        m_stack->setCurrentWidget(m_base);
        m_base->update(m_clip, m_timeStamp);
        emit signalResetWidgetVisible(true);
    } else if (button == m_curveTab) {
        m_stack->setCurrentWidget(m_pageSpeed);
        updateCurveEditor();
        emit signalResetWidgetVisible(false);
    }
}

void BSpeedPanel::onConfirmButtonClicked()
{
    if (sender() == m_confirm) {
        m_curveSpeedMode = false;
        m_baseTab->setChecked(true);
        m_base->update(m_clip, m_timeStamp);
        m_base->setSpeed(1.0);
        m_stack->setCurrentWidget(m_base);
        emit signalResetWidgetVisible(true);
    } else if (sender() == m_cancel) {
        m_curveTab->setChecked(true);
        m_stack->setCurrentWidget(m_pageSpeed);
    }
}

void BSpeedPanel::onCurveSpeedItemClicked()
{
    auto* b = qobject_cast<QPushButton*>(sender());
    if (!b) {
        return;
    }
    const QString key = b->objectName();
    const QList<QPointF> curve = m_curveMap.value(key);
    for (QPushButton* other : m_curveButtons) {
        other->setChecked(other == b);
    }
    emit signalPlayStop();
    if (curve.isEmpty()) {
        m_noneClicked = true;
        m_base->update(m_clip, m_timeStamp);
        m_base->setSpeed(1.0);
        m_curveSpeedMode = false;
        m_curve->hide();
    } else {
        m_noneClicked = false;
        m_curveSpeedMode = true;
        m_curve->show();
        m_curve->init(curve);
        update(m_timeStamp);
        m_curve->setInitPosList(curve);
        updateCurveSpeed(curve, key);
    }
    emit signalSaveOperator(QStringLiteral("onCurveSpeedItemClicked"));
}

void BSpeedPanel::updateCurveSpeed(const QList<QPointF>& points, const QString& key)
{
    if (!m_clip) {
        return;
    }
    const QString before = QString::fromStdString(m_clip->toJson());
    BSpeedInfo info = m_clip->SpeedInfo();
    info.speedType = 2;
    info.pointList = points;
    info.speedCurveTypeName = key;
    info.speedDuration = static_cast<double>(m_clip->GetOriginDuration());
    m_clip->SetSpeed(info, true);
    m_curve->setDuration(static_cast<long long>(info.speedDuration), m_clip->GetVisibleDuration());
    m_clip->UpdateFadeDuration();
    emit signalSpeedChanged(before, m_clip);
}

void BSpeedPanel::onCurveSpeedChanged(const QList<QPointF>& points)
{
    if (!m_clip) {
        return;
    }
    updateCurveSpeed(points, presetKeyOf(m_clip->SpeedInfo().speedCurveTypeName));
    emit signalSaveOperator(QStringLiteral("curve speed changed"));
}

void BSpeedPanel::updateCurveEditor()
{
    if (!m_clip) {
        return;
    }
    const BSpeedInfo info = m_clip->SpeedInfo();
    for (QPushButton* b : m_curveButtons) {
        b->setChecked(false);
    }
    if (info.speedType != 2) {
        m_curve->hide();
        return;
    }
    const QString key = presetKeyOf(info.speedCurveTypeName);
    if (QPushButton* b = m_curveButtons.value(key)) {
        b->setChecked(true);
    }
    m_curve->show();
    m_curve->init(info.pointList);
    m_curve->setInitPosList(m_curveMap.value(key));
    m_curve->setDuration(m_clip->GetOriginDuration(), m_clip->GetVisibleDuration());
}

void BSpeedPanel::update(qint64 timeStamp)
{
    BPanelInterface::update(timeStamp);
    if (!m_clip) {
        return;
    }
    long long in = m_clip->GetInPoint();
    long long at = timeStamp;
    m_clip->GetMediaParam(pp::VideoTime, nullptr, &in, nullptr);
    m_clip->GetMediaParam(pp::VideoTime, nullptr, &at, nullptr);
    const double source = static_cast<double>(m_clip->GetOriginDuration());
    if (source > 0) {
        m_curve->updateTimestamp((at - in) / source);
    }
}

void BSpeedPanel::onCurveButtonPlay(double fraction, long long unused)
{
    Q_UNUSED(unused);
    if (!m_clip) {
        return;
    }
    const int start =
        static_cast<int>(static_cast<long long>(m_clip->GetVisibleDuration() * fraction) + m_clip->GetInPoint());
    emit signalTimelinePlay(start, -1);
}

void BSpeedPanel::onTimelineMoved(double fraction)
{
    if (m_clip) {
        emit signalTimelineMove(static_cast<long long>(m_clip->GetVisibleDuration() * fraction) + m_clip->GetInPoint());
    }
}

void BSpeedPanel::reset() { m_base->reset(); }

void BSpeedPanel::clear()
{
    m_base->clear();
    BPanelInterface::clear();
}

void BSpeedPanel::play() { m_curve->play(); }

void BSpeedPanel::stop() { m_curve->pause(); }

void BSpeedPanel::setUpend(bool upend) { m_base->setUpend(upend); }

void BSpeedPanel::setValue(int paramId, float value)
{
    if (paramId == pp::PitchShift) {
        m_base->setValue(paramId, value);
    }
}
