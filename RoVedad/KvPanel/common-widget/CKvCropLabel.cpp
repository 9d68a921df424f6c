#include "CKvCropLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// Width : height of each fixed choice, as the ratio lock divides by it.
double aspectOf(int choice)
{
    switch (choice) {
    case CKvCropLabel::Aspect9_16: return 0.5625;
    case CKvCropLabel::Aspect3_4: return 0.75;
    case CKvCropLabel::Aspect1_1: return 1.0;
    case CKvCropLabel::Aspect4_3: return 1.3333333333333333;
    case CKvCropLabel::Aspect16_9: return 1.7777777777777777;
    case CKvCropLabel::Aspect21_9: return 2.3333333333333335;
    default: return 0.0;
    }
}

}  // namespace

CKvCropLabel::CKvCropLabel(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CKvCropLabel::initViewer()
{
    m_pressedOutside = m_moving = m_scaling = false;
    m_crop = QRectF(0, 0, 0, 0);
    m_region = RegionOutside;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CKvCropLabel::setCropRectRatio(AspectRatio ratio)
{
    m_aspect = ratio;
    const double ow = m_origin.width();
    const double oh = m_origin.height();
    double w = ow;
    double h = oh;
    const double k = aspectOf(ratio);
    if (k > 0 && ow > 0 && oh > 0) {
        // The largest rectangle of the chosen shape that fits the picture.
        if (float(ow / oh) > float(k)) {
            h = oh;
            w = k * oh;
        } else {
            w = ow;
            h = ow / k;
        }
    }
    m_crop = QRectF(m_origin.x() + (ow - w) * 0.5, m_origin.y() + (oh - h) * 0.5, w, h);
    update();
}

void CKvCropLabel::setCropRect(QRectF rect)
{
    m_crop = rect;
    update();
}

QVector<QRectF> CKvCropLabel::getDisCropRect() const
{
    const double W = width();
    const double H = height();
    const double x = m_crop.x();
    const double y = m_crop.y();
    const double w = m_crop.width();
    const double h = m_crop.height();
    return {QRectF(0, 0, x, H), QRectF(x + w, 0, W - (x + w), H), QRectF(x, 0, w, y), QRectF(x, y + h, w, H - (y + h))};
}

int CKvCropLabel::region(const QPointF& point)
{
    const double L = m_crop.left();
    const double T = m_crop.top();
    const double R = L + m_crop.width();
    const double B = T + m_crop.height();
    const int px = int(point.x());
    const int py = int(point.y());
    struct Rule {
        bool hit;
        int code;
        Qt::CursorShape cursor;
    };
    const Rule rules[] = {
        {L <= px && px <= L + 6 && T <= py && py <= T + 6, RegionTopLeft, Qt::SizeFDiagCursor},
        {R - 6 <= px && px < R && T <= py && py <= T + 6, RegionTopRight, Qt::SizeBDiagCursor},
        {L <= px && px <= L + 6 && B - 6 <= py && py <= B, RegionBottomLeft, Qt::SizeBDiagCursor},
        {R - 6 <= px && px < R && B - 6 <= py && py <= B, RegionBottomRight, Qt::SizeFDiagCursor},
        {R - 5 <= px && px <= R && T <= py && py <= B, RegionRight, Qt::SizeHorCursor},
        {T <= py && py <= T + 5 && L <= px && px <= R, RegionTop, Qt::SizeVerCursor},
        {B - 5 <= py && py <= B && L <= px && px <= R, RegionBottom, Qt::SizeVerCursor},
        {L <= px && px <= L + 5 && T <= py && py <= B, RegionLeft, Qt::SizeHorCursor},
    };
    for (const Rule& rule : rules) {
        if (rule.hit) {
            setCursor(rule.cursor);
            return rule.code;
        }
    }
    const bool inside = L <= point.x() && point.x() <= R && T <= point.y() && point.y() <= B;
    return inside ? RegionInside : RegionOutside;
}

void CKvCropLabel::moveRect(const QPointF& point)
{
    const bool inside = m_crop.left() <= point.x() && point.x() <= m_crop.right() && m_crop.top() <= point.y() &&
                        point.y() <= m_crop.bottom();
    if (!inside)
        return;
    setCursor(Qt::ClosedHandCursor);
    // One axis: moved by the whole-pixel delta, narrowed against the low
    // bound, pushed back against the high bound.
    auto axis = [](double pos, double size, double delta, double lo, double extent, double& outPos, double& outSize) {
        double p = pos + std::trunc(delta);
        double s = size;
        if (p <= lo) {
            s = size - (lo - p);
            p = lo;
        }
        if (lo + extent <= p + s)
            p = lo + extent - s;
        outPos = p;
        outSize = s;
    };
    double x, w, y, h;
    axis(m_crop.x(), m_crop.width(), point.x() - m_last.x(), m_origin.x(), m_origin.width(), x, w);
    axis(m_crop.y(), m_crop.height(), point.y() - m_last.y(), m_origin.y(), m_origin.height(), y, h);
    m_crop = QRectF(x, y, w, h);
    m_last = point;
}

void CKvCropLabel::scaleRect(const QPointF& point)
{
    double x = m_crop.x();
    double y = m_crop.y();
    double w = m_crop.width();
    double h = m_crop.height();
    const double px = point.x();
    const double py = point.y();
    const bool left = m_region == RegionLeft || m_region == RegionTopLeft || m_region == RegionBottomLeft;
    const bool right = m_region == RegionRight || m_region == RegionTopRight || m_region == RegionBottomRight;
    const bool top = m_region == RegionTop || m_region == RegionTopLeft || m_region == RegionTopRight;
    const bool bottom = m_region == RegionBottom || m_region == RegionBottomLeft || m_region == RegionBottomRight;
    if (left) {
        w = w - (px - x);
        x = px;
    } else if (right) {
        w = px - x;
    }
    if (top) {
        h = h - (py - y);
        y = py;
    } else if (bottom) {
        h = py - y;
    }
    if (w < 50 || h < 50)
        return;
    const double k = aspectOf(m_aspect);
    if (k > 0) {
        if (m_region == RegionTop || m_region == RegionBottom)
            w = h * k;
        else
            h = w / k;
    }
    m_last = point;
    if (x < m_origin.x() || x + w > m_origin.x() + m_origin.width() || y < m_origin.y() ||
        y + h > m_origin.y() + m_origin.height())
        return;
    m_crop = QRectF(x, y, w, h);
}

void CKvCropLabel::paintRect(const QPointF& point)
{
    setCursor(Qt::ArrowCursor);
    const double dx = std::trunc(point.x() - m_pressStart.x());
    const double dy = std::trunc(point.y() - m_pressStart.y());
    m_crop = QRectF(dx < 0 ? point.x() : m_pressStart.x(), dy < 0 ? point.y() : m_pressStart.y(), std::abs(dx),
                    std::abs(dy));
}

void CKvCropLabel::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF p = event->pos();
    const int r = region(p);
    if (r == RegionOutside) {
        setCursor(Qt::ArrowCursor);
        m_pressedOutside = true;
        m_pressStart = p;
    } else if (r == RegionInside) {
        setCursor(Qt::ClosedHandCursor);
        m_last = p;
        m_moving = true;
    } else {
        m_last = p;
        m_scaling = true;
        m_region = r;
    }
}

void CKvCropLabel::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->pos();
    if (event->buttons() & Qt::LeftButton) {
        if (!m_pressedOutside) {
            if (m_moving)
                moveRect(p);
            else if (m_scaling)
                scaleRect(p);
        }
        update();
        return;
    }
    const int r = region(p);
    if (r == RegionInside)
        setCursor(Qt::OpenHandCursor);
    else if (r == RegionOutside)
        setCursor(Qt::ArrowCursor);
}

void CKvCropLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->pos();
    const bool inside =
        m_crop.left() <= p.x() && p.x() <= m_crop.right() && m_crop.top() <= p.y() && p.y() <= m_crop.bottom();
    if (inside)
        setCursor(m_moving ? Qt::OpenHandCursor : Qt::ArrowCursor);
    m_pressedOutside = m_moving = m_scaling = false;
    m_pressStart = QPointF(0, 0);
}

void CKvCropLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 1), 0));
    painter.setBrush(QColor(0, 0, 0, 100));
    for (const QRectF& r : getDisCropRect())
        painter.drawRect(r);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_crop);
    const double x = m_crop.x();
    const double y = m_crop.y();
    const double w = m_crop.width();
    const double h = m_crop.height();
    if (w == 0 || h == 0)
        return;
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawLine(int(x + 0.5 * w), int(y + 1), int(x + w - 0.5 * w), int(y + h));
    painter.drawLine(int(x + 1), int(y + 0.5 * h), int(x + w), int(y + h - 0.5 * h));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    const QPointF corners[] = {
        {x, y},     {x, y + h / 2},     {x, y + h},     {x + w / 2, y}, {x + w / 2, y + h},
        {x + w, y}, {x + w, y + h / 2}, {x + w, y + h},
    };
    for (const QPointF& c : corners)
        painter.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
}
