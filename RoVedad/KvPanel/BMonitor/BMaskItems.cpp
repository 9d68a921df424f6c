#include "BMaskItems.h"

#include <QGraphicsScene>
#include <QPainter>
#include <cmath>

#include "BClip.h"

namespace {

constexpr float kHandleGap = 22.f;
constexpr float kMaxOffset = 60.f;

QSize HandleSize(BHandleItem::BHandleType kind)
{
    switch (kind) {
    case BHandleItem::LeftRight: return {6, 28};
    case BHandleItem::UpDown:
    case BHandleItem::RoundCorner: return {28, 6};
    default: return {20, 20};
    }
}

}  // namespace

BMaskShapeItem::BMaskShapeItem(BClip* clip_, CQmPreviewWidget* preview, ClickedItemType type, QObject* parent)
    : BGraphicsItem(clip_, preview, type, parent)
{
}

void BMaskShapeItem::AddHandle(PositionType type, BHandleItem::BHandleType kind, QSize size)
{
    auto* handle = new BHandleItem(this, kind, size);
    handle->hide();
    handles.insert(type, handle);
    handlePos.insert(type, QPointF());
}

// Rotation, feather and the four edge handles of the rectangle and circle.
void BMaskShapeItem::AddBoxHandles()
{
    const std::pair<PositionType, BHandleItem::BHandleType> kinds[] = {
        {Rotate, BHandleItem::Rotate}, {Feather, BHandleItem::Feather}, {Top, BHandleItem::UpDown},
        {Bottom, BHandleItem::UpDown}, {Left, BHandleItem::LeftRight}, {Right, BHandleItem::LeftRight}};
    for (const auto& k : kinds) {
        AddHandle(k.first, k.second, HandleSize(k.second));
    }
}

void BMaskShapeItem::SetCustomRect(float x, float y, float w, float h)
{
    prepareGeometryChange();
    setPos(x, y);
    itemSize = QSizeF(w, h);
    featherOffset = 0.f;
    update();
}

void BMaskShapeItem::SetItemSize(QSizeF size)
{
    prepareGeometryChange();
    itemSize = size;
    update();
}

void BMaskShapeItem::SetMaskProperty(float feather, float, int rotation, QPointF, QPointF)
{
    prepareGeometryChange();
    featherOffset = feather / 100.f * kMaxOffset;
    for (BHandleItem* handle : qAsConst(handles)) {
        handle->setRotation(rotation);
    }
    update();
}

void BMaskShapeItem::GetMaskProperty(float& feather, float&, float& rotation_, QPointF&, QPointF&)
{
    feather = featherOffset / kMaxOffset * 100.f;
    rotation_ = static_cast<float>(rotation());
}

// Where each handle sits, from the shape's size and offsets.
void BMaskShapeItem::PlaceHandles(qreal opacity)
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    const bool linear = itemType == BGraphicsScene::ItemMaskLinear;
    for (auto it = handles.begin(); it != handles.end(); ++it) {
        QPointF p;
        switch (it.key()) {
        case Feather: p = linear ? QPointF(0, -kHandleGap - featherOffset) : QPointF(0, -h / 2 - kHandleGap - featherOffset); break;
        case Rotate: p = linear ? QPointF(0, kHandleGap) : QPointF(0, h / 2 + kHandleGap); break;
        case Top: p = QPointF(0, -h / 2); break;
        case Bottom: p = QPointF(0, h / 2); break;
        case Left: p = QPointF(-w / 2, 0); break;
        case Right: p = QPointF(w / 2, 0); break;
        case RoundCorner: {
            const qreal r = static_cast<BMaskRectItem*>(this)->RoundOffset();
            p = QPointF(-w / 2 - kHandleGap - r, -h / 2 - kHandleGap - r);
            break;
        }
        default: break;
        }
        handlePos[it.key()] = p;
        if (opacity >= 0) {
            it.value()->Move(p.x(), p.y());
            it.value()->setOpacity(opacity);
            it.value()->show();
        }
    }
}

void BMaskShapeItem::HideHandles()
{
    for (BHandleItem* handle : qAsConst(handles)) {
        handle->hide();
    }
}

QList<QRectF> BMaskShapeItem::GetItemHandleRect()
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    QList<QRectF> rects;
    for (int i = 0; i <= Body; ++i) {
        rects << QRectF();
    }
    if (selectState == 1) {
        PlaceHandles(-1);
        const bool corners =
            itemType == BGraphicsScene::ItemMaskCircle || itemType == BGraphicsScene::ItemMaskRect;
        if (corners) {
            rects[TopLeft] = QRectF(-w / 2 - 4, -h / 2 - 4, 8, 8);
            rects[TopRight] = QRectF(w / 2 - 4, -h / 2 - 4, 8, 8);
            rects[BottomRight] = QRectF(w / 2 - 4, h / 2 - 4, 8, 8);
            rects[BottomLeft] = QRectF(-w / 2 - 4, h / 2 - 4, 8, 8);
        }
        for (auto it = handles.cbegin(); it != handles.cend(); ++it) {
            const QSize s = HandleSize(it.value()->HandleType());
            const QPointF c = handlePos.value(it.key());
            rects[it.key()] = QRectF(c.x() - s.width() / 2.0, c.y() - s.height() / 2.0, s.width(), s.height());
        }
    }
    rects[Body] = QRectF(-w / 2, -h / 2, w, h);
    return rects;
}

QRectF BMaskShapeItem::boundingRect() const
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    const qreal f = featherOffset + kHandleGap + 10;
    return {-w / 2, -h / 2 - f, w, h + f + 32};
}

void BMaskShapeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (selectState != 1 || !HasOutline()) {
        HideHandles();
        return;
    }
    const qreal f = pressPositionType == None ? 1.0 : 0.7;
    DrawOutline(painter, QColor(255, 255, 255, static_cast<int>(255 * f)));
    PlaceHandles(f);
}

QVariant BMaskShapeItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (scene()) {
        if (change == ItemRotationChange) {
            for (BHandleItem* handle : qAsConst(handles)) {
                handle->setRotation(static_cast<int>(value.toDouble()));
            }
        } else if (ClampsPosition() && (change == ItemPositionChange || change == ItemPositionHasChanged)) {
            const QRectF sr = scene()->sceneRect();
            const QSizeF init = GetInitItemSize();
            const QRectF range((sr.width() - init.width()) / 2 + 0.5, (sr.height() - init.height()) / 2,
                               init.width() - 1, init.height());
            QPointF p = value.toPointF();
            if (range.width() >= 0 && range.height() >= 0 && !range.contains(p)) {
                p.setX(qBound(range.left(), p.x(), range.right()));
                if (itemType == BGraphicsScene::ItemMaskLinear) {
                    p.setY(qBound(range.top(), p.y(), range.bottom()));
                }
            }
            return p;
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

// Draws the body's dashed frame and corner dots, as circle and rectangle do.
static void DrawFrameAndDots(QPainter* painter, const QRectF& body, const QColor& colour)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, 1, Qt::DashLine));
    painter->drawRect(body);
    painter->setPen(QPen(colour, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPoint(body.topLeft());
    painter->drawPoint(body.topRight());
    painter->drawPoint(body.bottomRight());
    painter->drawPoint(body.bottomLeft());
    painter->setPen(QPen(colour, 1, Qt::SolidLine));
}

// ---------------------------------------------------------------- linear

BMaskLinearItem::BMaskLinearItem(BClip* clip_, CQmPreviewWidget* preview, QObject* parent)
    : BMaskShapeItem(clip_, preview, BGraphicsScene::ItemMaskLinear, parent)
{
    AddHandle(Rotate, BHandleItem::Rotate, {20, 20});
    AddHandle(Feather, BHandleItem::Feather, {20, 20});
    itemSize = QSizeF(100, 100);
}

void BMaskLinearItem::SetCustomRect(float x, float y, float, float h)
{
    prepareGeometryChange();
    setPos(x, y);
    itemSize = QSizeF(10000, h);
    update();
}

QList<QRectF> BMaskLinearItem::GetItemHandleRect()
{
    QList<QRectF> rects = BMaskShapeItem::GetItemHandleRect();
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    rects[Body] = QRectF(-w / 2, -h / 2 - 2, w, 4);
    return rects;
}

void BMaskLinearItem::DrawOutline(QPainter* painter, const QColor& colour)
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    painter->drawLine(QPointF(-itemSize.width() / 2, 0), QPointF(itemSize.width() / 2, itemSize.height() / 2));
}

// ---------------------------------------------------------------- mirror

BMaskMirrorItem::BMaskMirrorItem(BClip* clip_, CQmPreviewWidget* preview, QObject* parent)
    : BMaskShapeItem(clip_, preview, BGraphicsScene::ItemMaskMirror, parent)
{
    AddHandle(Rotate, BHandleItem::Rotate, HandleSize(BHandleItem::Rotate));
    AddHandle(Feather, BHandleItem::Feather, HandleSize(BHandleItem::Feather));
    AddHandle(Top, BHandleItem::UpDown, HandleSize(BHandleItem::UpDown));
    AddHandle(Bottom, BHandleItem::UpDown, HandleSize(BHandleItem::UpDown));
}

void BMaskMirrorItem::DrawOutline(QPainter* painter, const QColor& colour)
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    painter->drawRect(QRectF(-w / 2, -h / 2, w, h));
}

// ---------------------------------------------------------------- rectangle

BMaskRectItem::BMaskRectItem(BClip* clip_, CQmPreviewWidget* preview, QObject* parent)
    : BMaskShapeItem(clip_, preview, BGraphicsScene::ItemMaskRect, parent)
{
    AddBoxHandles();
    AddHandle(RoundCorner, BHandleItem::RoundCorner, {28, 6});
}

void BMaskRectItem::SetCustomRect(float x, float y, float w, float h)
{
    BMaskShapeItem::SetCustomRect(x, y, w, h);
    roundPercent = 0.f;
    roundOffset = 0.f;
}

void BMaskRectItem::SetMaskProperty(float feather, float round, int rotation_, QPointF pos_, QPointF scale)
{
    roundPercent = round;
    roundOffset = static_cast<float>(std::sqrt(round / 100.0 * kMaxOffset * kMaxOffset));
    BMaskShapeItem::SetMaskProperty(feather, round, rotation_, pos_, scale);
}

void BMaskRectItem::GetMaskProperty(float& feather, float& round, float& rotation_, QPointF& pos_, QPointF& scale)
{
    BMaskShapeItem::GetMaskProperty(feather, round, rotation_, pos_, scale);
    round = roundPercent;
}

QRectF BMaskRectItem::boundingRect() const
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    const qreal f = featherOffset + kHandleGap + 10;
    const qreal r = roundOffset;
    return {-w / 2 - 25 - r, -h / 2 - f - r, w + r + 28, h + f + r + 32};
}

void BMaskRectItem::DrawOutline(QPainter* painter, const QColor& colour)
{
    const QRectF body(-itemSize.width() / 2, -itemSize.height() / 2, itemSize.width(), itemSize.height());
    DrawFrameAndDots(painter, body, colour);
    painter->drawRoundedRect(body, roundPercent, roundPercent, Qt::RelativeSize);
}

// ---------------------------------------------------------------- circle

BMaskCircleItem::BMaskCircleItem(BClip* clip_, CQmPreviewWidget* preview, QObject* parent)
    : BMaskShapeItem(clip_, preview, BGraphicsScene::ItemMaskCircle, parent)
{
    AddBoxHandles();
}

QRectF BMaskCircleItem::boundingRect() const
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    const qreal f = featherOffset + kHandleGap + 10;
    return {-w / 2 - 3, -h / 2 - f, w + 6, h + f + 32};
}

void BMaskCircleItem::DrawOutline(QPainter* painter, const QColor& colour)
{
    const QRectF body(-itemSize.width() / 2, -itemSize.height() / 2, itemSize.width(), itemSize.height());
    DrawFrameAndDots(painter, body, colour);
    painter->drawEllipse(body);
}

// ---------------------------------------------------------------- heart and star

BMaskHeartItem::BMaskHeartItem(BClip* clip_, CQmPreviewWidget* preview, QObject* parent)
    : BMaskSilentItem(clip_, preview, BGraphicsScene::ItemMaskHeart, parent)
{
}

BMaskStarItem::BMaskStarItem(BClip* clip_, CQmPreviewWidget* preview, QObject* parent)
    : BMaskSilentItem(clip_, preview, BGraphicsScene::ItemMaskStar, parent)
{
}
