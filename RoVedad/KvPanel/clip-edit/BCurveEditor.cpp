#include "BCurveEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include <cmath>

#include "BSpeedWidgets.h"

namespace {
constexpr double kGrab = 6;
constexpr double kNine = 0.8999999761581421;  // 0.9 in single precision
}  // namespace

BCurveEditor::BCurveEditor(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(120);
    m_pen = QPen(Qt::white, 1, Qt::SolidLine);
    m_lines.resize(5);
}

QPointF BCurveEditor::toPixel(const QPointF& p) const
{
    const int h = half();
    const double s = p.y();
    const double y = s >= 1 ? (10 - s) * h / 9 : (1 - s) * h / kNine + h;
    return QPointF(p.x() * editorWidth(), y);
}

QPointF BCurveEditor::toNormal(const QPointF& p) const
{
    const int h = half();
    const double x = static_cast<double>(static_cast<float>(p.x() / editorWidth()));
    const double s = p.y() <= h ? 10 - 9 * p.y() / h : 1 - (p.y() - h) * 0.9 / h;
    return QPointF(x, s);
}

void BCurveEditor::init(const QList<QPointF>& points)
{
    m_points.clear();
    for (const QPointF& p : points) {
        m_points << toPixel(p);
    }
    m_initPoints = m_points;
    updateCurve();
    checkTimelineIntersect();
}

void BCurveEditor::updateTimelinePos(double fraction)
{
    if (m_pressed) {
        return;
    }
    m_needle = editorWidth() * fraction;
    QWidget::update();
    checkTimelineIntersect();
}

void BCurveEditor::checkTimelineIntersect()
{
    m_intersect = -1;
    for (int i = 0; i < m_points.size(); ++i) {
        if (std::fabs(m_needle - m_points[i].x()) <= kGrab) {
            m_intersect = i;
            break;
        }
    }
    IntersectStatus status = IntersectNone;
    if (m_intersect == 0 || (m_intersect >= 0 && m_intersect == m_points.size() - 1)) {
        status = IntersectEndPoint;
    } else if (m_intersect > 0) {
        status = IntersectInnerPoint;
    }
    emit signalTimelineIntersect(status);
}

QPainterPath BCurveEditor::segment(const QPointF& a, const QPointF& b) const
{
    QPainterPath path(a);
    const double mid = (a.x() + b.x()) / 2;
    path.cubicTo(QPointF(mid, a.y()), QPointF(mid, b.y()), b);
    return path;
}

void BCurveEditor::calculateCurvePath(int i)
{
    if (i > 0 && i < m_points.size()) {
        m_paths[i - 1] = segment(m_points[i - 1], m_points[i]);
    }
    if (i + 1 < m_points.size()) {
        m_paths[i] = segment(m_points[i], m_points[i + 1]);
    }
}

void BCurveEditor::updateCurve()
{
    m_paths.resize(qMax(0, static_cast<int>(m_points.size()) - 1));
    for (int i = 0; i < m_points.size(); i += 2) {
        calculateCurvePath(i);
    }
    checkTimelineIntersect();
    QWidget::update();
}

void BCurveEditor::notifySpeedChanged()
{
    QList<QPointF> out;
    for (const QPointF& p : m_points) {
        out << toNormal(p);
    }
    emit signalCurveSpeedChanged(out);
}

void BCurveEditor::addPoint()
{
    int j = -1;
    for (int i = 1; i < m_points.size(); ++i) {
        if (m_points[i].x() > m_needle) {
            j = i;
            break;
        }
    }
    if (j < 1) {
        return;
    }
    const QPainterPath& path = m_paths[j - 1];
    // a needle within the segment's last hundredth takes its end height
    QPointF point(m_needle, m_points[j].y());
    for (int k = 0; k < 100; ++k) {
        const QPointF sample = path.pointAtPercent(k / 100.0);
        if (sample.x() >= m_needle) {
            point.setY(sample.y());
            break;
        }
    }
    m_points.insert(j, point);
    updateCurve();
    notifySpeedChanged();
    emit signalTimelineIntersect(IntersectInnerPoint);
}

void BCurveEditor::deletePoint()
{
    if (m_intersect <= 0 || m_intersect >= m_points.size() - 1) {
        return;
    }
    m_points.removeAt(m_intersect);
    updateCurve();
    notifySpeedChanged();
    emit signalTimelineIntersect(IntersectNone);
}

void BCurveEditor::reset()
{
    bool same = m_points.size() == m_initPoints.size();
    for (int i = 0; same && i < m_points.size(); ++i) {
        same = m_points[i] == m_initPoints[i];  // QPointF compares fuzzily
    }
    if (same) {
        return;
    }
    m_needle = 0;
    m_intersect = 0;
    m_points = m_initPoints;
    updateCurve();
    notifySpeedChanged();
}

void BCurveEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = true;
    const QPoint pos(qRound(event->localPos().x()), qRound(event->localPos().y()));
    m_grabbed = -1;
    for (int i = 0; i < m_points.size(); ++i) {
        if (QLineF(m_points[i], pos).length() <= kGrab) {
            m_grabbed = i;
            m_pressPos = QPoint(static_cast<int>(m_points[i].x()), static_cast<int>(m_points[i].y()));
            break;
        }
    }
    m_needle = pos.x();
    checkTimelineIntersect();
    QWidget::update();
    emit signalTimelineMoved(m_needle / editorWidth());
    emit signalComponentsMousePressed();
}

void BCurveEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        return;
    }
    const QPoint pos(qRound(event->localPos().x()), qRound(event->localPos().y()));
    if (m_grabbed < 0) {
        m_needle = qBound(0, pos.x(), editorWidth());
        checkTimelineIntersect();
    } else {
        QPointF& p = m_points[m_grabbed];
        p.setY(qBound(6, pos.y(), 114));
        if (m_grabbed > 0 && m_grabbed < m_points.size() - 1) {
            double x = qMax<double>(pos.x(), m_points[m_grabbed - 1].x() + kGrab);
            x = qMin(x, m_points[m_grabbed + 1].x() - kGrab);
            p.setX(x);
        }
        calculateCurvePath(m_grabbed);
        m_needle = p.x();
    }
    QWidget::update();
    emit signalTimelineMoved(m_needle / editorWidth());
}

void BCurveEditor::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_pressed = false;
    if (m_grabbed >= 0) {
        const QPointF& p = m_points[m_grabbed];
        if (QPoint(static_cast<int>(p.x()), static_cast<int>(p.y())) != m_pressPos) {
            notifySpeedChanged();
        }
    }
    m_grabbed = -1;
}

void BCurveEditor::resizeEvent(QResizeEvent* event)
{
    const int oldWidth = event->oldSize().width();
    const int newWidth = editorWidth();
    if (oldWidth > 0) {
        const double ratio = static_cast<double>(newWidth) / oldWidth;
        for (QPointF& p : m_points) {
            p.setX(p.x() * ratio);
        }
        for (QPointF& p : m_initPoints) {
            p.setX(p.x() * ratio);
        }
        m_needle *= ratio;
    }
    const int ys[] = {6, 33, 60, 87, 114};
    for (int i = 0; i < 5; ++i) {
        m_lines[i] = QLineF(0, ys[i], newWidth, ys[i]);
    }
    updateCurve();
}

void BCurveEditor::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(QStringLiteral("#222331")));
    for (int i = 0; i < m_lines.size(); ++i) {
        QPen pen(i == 2 ? QColor(Qt::gray) : QColor(QStringLiteral("#56565A")), 1);
        pen.setStyle(i == 0 || i == 4 ? Qt::CustomDashLine : Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(m_lines[i]);
    }
    painter.setPen(QColor(255, 255, 255, 76));
    painter.drawText(QPointF(0, 20), QStringLiteral("10x"));
    painter.drawText(QPointF(0, 74), QStringLiteral("1x"));
    painter.drawText(QPointF(0, 111), QStringLiteral("0.1x"));
    painter.setPen(m_pen);
    for (const QPainterPath& path : m_paths) {
        painter.drawPath(path);
    }
    for (int i = 0; i < m_points.size(); ++i) {
        const bool filled = i == 0 || i == m_points.size() - 1 || i == m_intersect;
        painter.setBrush(filled ? QColor(Qt::white) : QColor(QStringLiteral("#222331")));
        painter.drawEllipse(QRectF(m_points[i] - QPointF(6, 6), QSizeF(12, 12)));
    }
    painter.drawLine(QPointF(m_needle, 7), QPointF(m_needle, height() - 6));
}

BCurveEditorWidget::BCurveEditorWidget(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QWidget(this);
    body->setStyleSheet(QStringLiteral("background:#222331; border-radius:8px;"));
    outer->addWidget(body);
    auto* main = new QVBoxLayout(body);
    main->setObjectName(QStringLiteral("mainVLayout"));
    main->setSpacing(0);
    main->setContentsMargins(12, 12, 12, 12);
    auto* frameTime = new QFrame(body);
    frameTime->setObjectName(QStringLiteral("frameTime"));
    frameTime->setStyleSheet(QStringLiteral("background: #222331;"));
    frameTime->setMaximumHeight(35);
    auto* timeRow = new QHBoxLayout(frameTime);
    timeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    timeRow->setSpacing(0);
    timeRow->setContentsMargins(0, 0, 0, 12);
    auto* textTime = new QLabel(tr("Time"), frameTime);
    textTime->setObjectName(QStringLiteral("label_textTime"));
    textTime->setMaximumWidth(50);
    timeRow->addWidget(textTime);
    timeRow->addSpacing(17);
    m_time = new QLabel(QStringLiteral("0s"), frameTime);
    m_time->setObjectName(QStringLiteral("label_time"));
    m_time->setMaximumWidth(50);
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.30);font-weight: 400;"));
    timeRow->addWidget(m_time);
    timeRow->addSpacing(8);
    m_arrow = new CKvSpeedArrowLabel(frameTime);
    m_arrow->setObjectName(QStringLiteral("label_arrow"));
    m_arrow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_arrow->setPixmap(QPixmap(QStringLiteral(":/time-solid-rightArrow")));
    m_arrow->setFixedHeight(8);
    timeRow->addWidget(m_arrow, 1);
    timeRow->addSpacing(8);
    m_afterTime = new QLabel(QStringLiteral("0s"), frameTime);
    m_afterTime->setObjectName(QStringLiteral("label_afterTime"));
    m_afterTime->setMaximumWidth(50);
    m_afterTime->setAlignment(Qt::AlignCenter);
    timeRow->addWidget(m_afterTime);
    main->addWidget(frameTime);
    m_editor = new BCurveEditor(body);
    m_editor->setObjectName(QStringLiteral("widget_center"));
    main->addWidget(m_editor);
    main->addSpacing(12);
    auto* frameBtn = new QFrame(body);
    frameBtn->setObjectName(QStringLiteral("frame_btn"));
    frameBtn->setStyleSheet(
        QStringLiteral("background: #222331;border-bottom-left-radius:8px; border-bottom-right-radius:8px;"));
    frameBtn->setMaximumHeight(40);
    auto* buttons = new QHBoxLayout(frameBtn);
    buttons->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* left = new QHBoxLayout;
    left->addSpacerItem(new QSpacerItem(135, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addLayout(left, 1);
    m_play = new QPushButton(frameBtn);
    m_play->setObjectName(QStringLiteral("btnPlay"));
    m_play->setFixedSize(20, 20);
    m_play->setIconSize(QSize(20, 20));
    m_play->setIcon(QIcon(QStringLiteral(":/icon-play")));
    m_play->setCheckable(true);
    buttons->addWidget(m_play, 0, Qt::AlignCenter);
    auto* right = new QHBoxLayout;
    right->addStretch();
    m_addDel = new QPushButton(frameBtn);
    m_addDel->setObjectName(QStringLiteral("btnAddDel"));
    m_addDel->setFixedSize(20, 20);
    m_addDel->setIconSize(QSize(20, 20));
    m_addDel->setCheckable(true);
    right->addWidget(m_addDel);
    right->addSpacing(8);
    m_reset = new QPushButton(tr("Reset"), frameBtn);
    m_reset->setObjectName(QStringLiteral("m_btnReset"));
    m_reset->setFixedSize(60, 20);
    m_reset->setStyleSheet(QStringLiteral("background: #4A4B61;color: #FFFFFF;border-radius: 4px;"));
    right->addWidget(m_reset);
    buttons->addLayout(right, 1);
    main->addWidget(frameBtn);

    connect(m_editor, &BCurveEditor::signalTimelineIntersect, this, &BCurveEditorWidget::onTimelineIntersect);
    connect(m_editor, &BCurveEditor::signalCurveSpeedChanged, this, &BCurveEditorWidget::signalCurveSpeedChanged);
    connect(m_editor, &BCurveEditor::signalTimelineMoved, this, &BCurveEditorWidget::signalTimelineMoved);
    connect(m_editor, &BCurveEditor::signalComponentsMousePressed, this,
            &BCurveEditorWidget::signalComponentsMousePressed);
    connect(m_play, &QPushButton::clicked, this, &BCurveEditorWidget::onPlayButtonClicked);
    connect(m_addDel, &QPushButton::clicked, this, &BCurveEditorWidget::onPointControlButtonClicked);
    connect(m_reset, &QPushButton::clicked, this, &BCurveEditorWidget::onResetButtonClicked);
}

void BCurveEditorWidget::init(const QList<QPointF>& points)
{
    const QList<QPointF> copy = points;
    QTimer::singleShot(100, this, [this, copy] { m_editor->init(copy); });
}

void BCurveEditorWidget::setInitPosList(const QList<QPointF>& points)
{
    if (!points.isSharedWith(m_preset)) {
        m_preset = points;
    }
}

void BCurveEditorWidget::setDuration(long long before, long long after)
{
    m_time->setText(QString::number(before / 1000.0, 'f', 1) + QStringLiteral("s"));
    m_afterTime->setText(QString::number(after / 1000.0, 'f', 1) + QStringLiteral("s"));
}

void BCurveEditorWidget::updateTimestamp(double fraction)
{
    m_editor->updateTimelinePos(fraction);
    if (std::fabs(fraction - 1) <= 1e-8) {
        pause();
        m_addDel->hide();
    } else {
        m_addDel->setVisible(std::fabs(fraction) > 1e-8);
    }
}

void BCurveEditorWidget::play()
{
    m_play->setChecked(true);
    m_play->setIcon(QIcon(m_play->isChecked() ? QStringLiteral(":/icon-pause") : QStringLiteral(":/icon-play")));
}

void BCurveEditorWidget::pause()
{
    m_play->setChecked(false);
    m_play->setIcon(QIcon(m_play->isChecked() ? QStringLiteral(":/icon-pause") : QStringLiteral(":/icon-play")));
}

void BCurveEditorWidget::onTimelineIntersect(BCurveEditor::IntersectStatus status)
{
    if (status == BCurveEditor::IntersectEndPoint) {
        m_addDel->hide();
        return;
    }
    m_addDel->show();
    m_addDel->setEnabled(true);
    const bool inner = status == BCurveEditor::IntersectInnerPoint;
    m_addDel->setChecked(inner);
    m_addDel->setIcon(QIcon(inner ? QStringLiteral(":/icon-minus") : QStringLiteral(":/icon-add")));
}

void BCurveEditorWidget::onPointControlButtonClicked()
{
    if (m_addDel->isChecked()) {
        m_editor->addPoint();
        m_addDel->setIcon(QIcon(QStringLiteral(":/icon-minus")));
    } else {
        m_editor->deletePoint();
        m_addDel->setIcon(QIcon(QStringLiteral(":/icon-add")));
    }
    emit signalComponentsMousePressed();
}

void BCurveEditorWidget::onResetButtonClicked()
{
    m_editor->init(m_preset);
    emit m_editor->signalCurveSpeedChanged(m_preset);
    emit signalComponentsMousePressed();
}

void BCurveEditorWidget::onPlayButtonClicked(bool checked)
{
    if (!checked) {
        pause();
        emit signalTimelineStop();
        return;
    }
    play();
    double start = m_editor->needle() / (m_editor->rect().right() - m_editor->rect().left() + 1);
    if (std::fabs(start - 1) <= 1e-9) {
        start = 0;
    }
    emit signalTimelinePlay(start, -1);
}
