#include "BTailorRectItem.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <algorithm>

#include "BClip.h"

BTailorRectItem::BTailorRectItem(BClip* clip_, CQmPreviewWidget* preview, QObject* parent)
    : BGraphicsItem(clip_, preview, BGraphicsScene::ItemTailorRect, parent)
{
    setOpacity(1);
    tailorInitSize = QSizeF(100, 100);
    SetTailorProperty(0, 0, 1, 1);
}

void BTailorRectItem::SetCustomRect(float x, float y, float w, float h)
{
    prepareGeometryChange();
    setPos(x, y);
    itemSize = QSizeF(w, h);
    tailorRect = QRectF(-w / 2, -h / 2, w, h);
    UpdateHandleRects();
}

// The edge handles sit at the middle of each edge.
void BTailorRectItem::UpdateHandleRects()
{
    if (tailorRect.width() <= 0 || tailorRect.height() <= 0) {
        return;  // a rectangle that is not painted keeps its last handles
    }
    const qreal x = tailorRect.x();
    const qreal y = tailorRect.y();
    const qreal w = tailorRect.width();
    const qreal h = tailorRect.height();
    topHandleRect = QRectF(x + w / 2 - 14, y - 3, 28, 6);
    bottomHandleRect = QRectF(x + w / 2 - 14, y + h - 3, 28, 6);
    leftHandleRect = QRectF(x - 3, y + h / 2 - 14, 6, 28);
    rightHandleRect = QRectF(x + w - 3, y + h / 2 - 14, 6, 28);
}

void BTailorRectItem::SetItemSize(QSizeF size)
{
    itemSize = size;
    update();
}

void BTailorRectItem::SetTailorProperty(float left, float top, float right, float bottom)
{
    const float w = static_cast<float>(tailorInitSize.width());
    const float h = static_cast<float>(tailorInitSize.height());
    leftMargin = w * left;
    rightMargin = (1 - right) * w;
    topMargin = h * top;
    bottomMargin = (1 - bottom) * h;
}

void BTailorRectItem::GetTailorProperty(float& left, float& top, float& right, float& bottom)
{
    const float w = static_cast<float>(tailorInitSize.width());
    const float h = static_cast<float>(tailorInitSize.height());
    if (w <= 0 || h <= 0) {
        return;
    }
    left = leftMargin / w;
    top = topMargin / h;
    right = 1 - rightMargin / w;
    bottom = 1 - bottomMargin / h;
}

void BTailorRectItem::SetLimitRect(const QRectF& rect)
{
    limitRect = rect;
    RefreshLimitItemRect();
}

void BTailorRectItem::RefreshLimitItemRect()
{
    const QPointF centre = mapFromScene(QPointF(limitRect.x(), limitRect.y()));
    limitItemRect = QRectF(centre - QPointF(limitRect.width() / 2, limitRect.height() / 2), limitRect.size());
}

QRectF BTailorRectItem::boundingRect() const { return tailorRect.adjusted(-6, -6, 6, 6); }

void BTailorRectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (selectState != 1 || tailorRect.width() <= 0 || tailorRect.height() <= 0) {
        return;
    }
    const qreal x = tailorRect.x();
    const qreal y = tailorRect.y();
    const qreal w = tailorRect.width();
    const qreal h = tailorRect.height();
    const int alpha = pressPositionType == None ? 255 : 178;
    painter->setPen(QPen(QColor(255, 255, 255, alpha), 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRects(&tailorRect, 1);

    const QLineF brackets[8] = {{x, y, x + 10, y},
                                {x, y, x, y + 10},
                                {x + w, y, x + w - 10, y},
                                {x + w, y, x + w, y + 10},
                                {x + w, y + h, x + w - 10, y + h},
                                {x + w, y + h, x + w, y + h - 10},
                                {x, y + h, x + 10, y + h},
                                {x, y + h, x, y + h - 10}};
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor rim(159, 161, 178, alpha);
    painter->setPen(QPen(rim, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawLines(brackets, 8);
    painter->setPen(QPen(QColor(255, 255, 255, alpha), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawLines(brackets, 8);

    UpdateHandleRects();
    painter->setPen(QPen(rim, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(QColor(255, 255, 255, alpha));
    for (const QRectF& r : {topHandleRect, bottomHandleRect, leftHandleRect, rightHandleRect}) {
        painter->drawRoundedRect(r, 4, 4, Qt::AbsoluteSize);
    }
}

BGraphicsItem::PositionType BTailorRectItem::IsInTailorHandleArea(const QPointF& p, bool hoverOnly) const
{
    // QRectF::contains treats the right and bottom borders as inside.
    auto in = [&p](const QRectF& r) { return r.width() > 0 && r.height() > 0 && r.contains(p); };
    if (in(topHandleRect)) {
        return Top;
    }
    if (in(bottomHandleRect)) {
        return Bottom;
    }
    if (in(leftHandleRect)) {
        return Left;
    }
    if (in(rightHandleRect)) {
        return Right;
    }
    const qreal x = tailorRect.x();
    const qreal y = tailorRect.y();
    const qreal w = tailorRect.width();
    const qreal h = tailorRect.height();
    if (in({x - 3, y - 3, 6, 16}) || in({x - 3, y - 3, 16, 6})) {
        return TopLeft;
    }
    if (in({x + w - 10, y - 3, 16, 6}) || in({x + w - 3, y - 3, 6, 16})) {
        return TopRight;
    }
    if (in({x + w - 10, y + h - 3, 16, 6}) || in({x + w - 3, y + h - 10, 6, 16})) {
        return BottomRight;
    }
    if (in({x - 3, y + h - 10, 6, 16}) || in({x - 3, y + h - 3, 16, 6})) {
        return BottomLeft;
    }
    if (hoverOnly || !tailorRect.contains(p)) {
        return None;
    }
    return Body;
}

void BTailorRectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    switch (IsInTailorHandleArea(event->pos(), true)) {
    case TopLeft:
    case BottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case Top:
    case Bottom: setCursor(Qt::SizeVerCursor); break;
    case TopRight:
    case BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    case Right:
    case Left: setCursor(Qt::SizeHorCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void BTailorRectItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        ClearPress();
        return;
    }
    isPressed = true;
    setOpacity(0.8);
    lastItemPos = event->pos();
    lastScenePos = event->scenePos();
    isMoved = false;
    pressPositionType = IsInTailorHandleArea(event->pos(), false);
}

void BTailorRectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (selectState == 0 || !isPressed) {
        ClearPress();
        return;
    }
    emit SignalItemPropertyChanged();
    isMoved = true;
    const QPointF d = event->pos() - lastItemPos;
    lastItemPos = event->pos();
    lastScenePos = event->scenePos();
    prepareGeometryChange();
    RefreshLimitItemRect();
    IsTailorRectLimited();
    switch (pressPositionType) {
    case TopLeft: CalcLeftPoint(d), CalcTopPoint(d); break;
    case Top: CalcTopPoint(d); break;
    case TopRight: CalcRightPoint(d), CalcTopPoint(d); break;
    case Right: CalcRightPoint(d); break;
    case BottomRight: CalcBottomPoint(d), CalcRightPoint(d); break;
    case Bottom: CalcBottomPoint(d); break;
    case BottomLeft: CalcBottomPoint(d), CalcLeftPoint(d); break;
    case Left: CalcLeftPoint(d); break;
    case Body: CalcMovePoint(d); break;
    default: break;
    }
    const float w = static_cast<float>(tailorInitSize.width());
    const float h = static_cast<float>(tailorInitSize.height());
    if (w > 0 && h > 0) {
        emit SignalTailorChanged(leftMargin / w * 100, rightMargin / w * 100, topMargin / h * 100,
                                 bottomMargin / h * 100);
    }
    UpdateHandleRects();
    update();
}

void BTailorRectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool save = isMoved && pressPositionType != None;
    ClearPress();
    setOpacity(1);
    lastItemPos = event->pos();
    lastScenePos = event->scenePos();
    update();
    if (save) {
        emit SignalSaveCurrentOperator();
    }
}

void BTailorRectItem::IsTailorRectLimited()
{
    const QRectF& l = limitItemRect;
    const QRectF& t = tailorRect;
    isLeftLimited = static_cast<float>(t.left() - l.left()) <= -1e-6f;
    isTopLimited = static_cast<float>(t.top() - l.top()) <= -1e-6f;
    isRightLimited = static_cast<float>(l.right() - t.right()) <= -1e-6f;
    isBottomLimited = static_cast<float>(l.bottom() - t.bottom()) <= -1e-6f;
}

namespace {

// The new margin of one edge: snapped to 0 when the edge lies outside the
// picture or would pass it, else clamped so that at least kMinCropSide of the
// picture stays between this edge and the opposite one.
float NextMargin(float proposed, bool limited, float side, float opposite)
{
    if (limited || proposed < 0) {
        return 0.f;
    }
    const float limit = std::max(0.f, side - opposite - BTailorRectItem::kMinCropSide);
    return std::min(proposed, limit);
}

}  // namespace

void BTailorRectItem::CalcLeftPoint(const QPointF& d)
{
    const float w = static_cast<float>(tailorInitSize.width());
    const float next = NextMargin(leftMargin + static_cast<float>(d.x()), isLeftLimited, w, rightMargin);
    if (isLeftLimited || leftMargin + d.x() < 0) {
        tailorRect.setLeft(limitItemRect.left());
    } else {
        tailorRect.setLeft(tailorRect.left() + (next - leftMargin));
    }
    leftMargin = next;
}

void BTailorRectItem::CalcTopPoint(const QPointF& d)
{
    const float h = static_cast<float>(tailorInitSize.height());
    const float next = NextMargin(topMargin + static_cast<float>(d.y()), isTopLimited, h, bottomMargin);
    if (isTopLimited || topMargin + d.y() < 0) {
        tailorRect.setTop(limitItemRect.top());
    } else {
        tailorRect.setTop(tailorRect.top() + (next - topMargin));
    }
    topMargin = next;
}

void BTailorRectItem::CalcRightPoint(const QPointF& d)
{
    const float w = static_cast<float>(tailorInitSize.width());
    const float next = NextMargin(rightMargin - static_cast<float>(d.x()), isRightLimited, w, leftMargin);
    if (isRightLimited || rightMargin - d.x() < 0) {
        tailorRect.setRight(limitItemRect.right());
    } else {
        tailorRect.setRight(tailorRect.right() + (rightMargin - next));
    }
    rightMargin = next;
}

void BTailorRectItem::CalcBottomPoint(const QPointF& d)
{
    const float h = static_cast<float>(tailorInitSize.height());
    const float next = NextMargin(bottomMargin - static_cast<float>(d.y()), isBottomLimited, h, topMargin);
    if (isBottomLimited || bottomMargin - d.y() < 0) {
        tailorRect.setBottom(limitItemRect.bottom());
    } else {
        tailorRect.setBottom(tailorRect.bottom() + (bottomMargin - next));
    }
    bottomMargin = next;
}

void BTailorRectItem::CalcMovePoint(const QPointF& d)
{
    tailorRect.moveTopLeft(tailorRect.topLeft() + d);
    RefreshLimitItemRect();
    IsTailorRectLimited();
    const QRectF& l = limitItemRect;
    if (isLeftLimited) {
        tailorRect.moveLeft(l.left());
    }
    if (isTopLimited) {
        tailorRect.moveTop(l.top());
    }
    if (isRightLimited) {
        tailorRect.moveLeft(l.right() - tailorRect.width());
    }
    if (isBottomLimited) {
        tailorRect.moveTop(l.bottom() - tailorRect.height());
    }
    leftMargin = isLeftLimited ? 0.f : static_cast<float>(tailorRect.left() - l.left());
    rightMargin = isRightLimited ? 0.f : static_cast<float>(l.right() - tailorRect.right());
    topMargin = isTopLimited ? 0.f : static_cast<float>(tailorRect.top() - l.top());
    bottomMargin = isBottomLimited ? 0.f : static_cast<float>(l.bottom() - tailorRect.bottom());
}
