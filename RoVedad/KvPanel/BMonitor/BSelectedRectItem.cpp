#include "BSelectedRectItem.h"

#include <QGraphicsScene>
#include <QHash>
#include <algorithm>
#include <QPainter>
#include <QSvgRenderer>

#include "BClip.h"
#include "CQmPreviewWidget.h"

namespace {

QString HandleIcon(BHandleItem::BHandleType type)
{
    switch (type) {
    case BHandleItem::Rotate: return QStringLiteral(":/res/svg/mask/MaskRotate.svg");
    case BHandleItem::LeftRight: return QStringLiteral(":/res/svg/mask/HandleLeftRight.svg");
    case BHandleItem::UpDown: return QStringLiteral(":/res/svg/mask/HandleUpDown.svg");
    case BHandleItem::Feather:
    case BHandleItem::FeatherAlt: return QStringLiteral(":/res/svg/mask/MaskUpArrow.svg");
    case BHandleItem::RoundCorner: return QStringLiteral(":/res/svg/mask/MaskRoundRect.svg");
    default: return {};
    }
}

// One renderer per icon, loaded on first use.
QSvgRenderer* IconRenderer(const QString& path)
{
    static QHash<QString, QSvgRenderer*> renderers;
    QSvgRenderer*& r = renderers[path];
    if (!r) {
        r = new QSvgRenderer(path);
    }
    return r;
}

}  // namespace

BHandleItem::BHandleItem(QGraphicsItem* parent, BHandleType type, QSize size)
    : QGraphicsRectItem(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height(), parent),
      handleType(type)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIgnoresTransformations, true);
}

void BHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (handleType == Plain) {
        painter->drawRect(rect());
    } else {
        QSvgRenderer* r = IconRenderer(HandleIcon(handleType));
        const QSize icon = r->defaultSize();
        r->render(painter, QRectF(-icon.width() / 2.0, -icon.height() / 2.0, icon.width(), icon.height()));
    }
    painter->restore();
}

BSelectedRectItem::BSelectedRectItem(BClip* clip_, CQmPreviewWidget* preview, QObject* parent)
    : BGraphicsItem(clip_, preview, BGraphicsScene::ItemOrdinary, parent)
{
    SetRectControlStatus(true, true, true);
    itemSize = QSizeF(100, 100);
    rotateHandle = new BHandleItem(this, BHandleItem::Rotate, QSize(20, 20));
    rotateHandle->hide();
    setPos(0, 0);
}

void BSelectedRectItem::SetCustomRect(float x, float y, float w, float h)
{
    prepareGeometryChange();
    setPos(x, y);
    itemSize = QSizeF(w, h);
    if (initItemSize.width() < 0 || initItemSize.height() < 0) {
        initItemSize = QSizeF(w, h);
    }
    tailoredInitItemSize = initItemSize;
    update();
}

void BSelectedRectItem::SetItemSize(QSizeF size)
{
    prepareGeometryChange();
    itemSize = size;
    update();
}

void BSelectedRectItem::SetTailorProperty(float left, float top, float right, float bottom)
{
    tailorLeft = left;
    tailorTop = top;
    tailorRight = right;
    tailorBottom = bottom;
    tailoredInitItemSize = QSizeF((right - left) * initItemSize.width(), (bottom - top) * initItemSize.height());
}

void BSelectedRectItem::SetRectControlStatus(bool rotate, bool scale, bool move)
{
    rotateEnabled = rotate;
    scaleEnabled = scale;
    moveEnabled = move;
}

QList<QRectF> BSelectedRectItem::GetItemHandleRect()
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    const bool single = selectState == 1;
    const bool corners = scaleEnabled && single;
    QList<QRectF> rects;
    rects.reserve(Body + 1);
    for (int i = 0; i <= Body; ++i) {
        rects << QRectF();
    }
    if (corners) {
        rects[TopLeft] = QRectF(-w / 2 - 4, -h / 2 - 4, 8, 8);
        rects[TopRight] = QRectF(w / 2 - 4, -h / 2 - 4, 8, 8);
        rects[BottomRight] = QRectF(w / 2 - 4, h / 2 - 4, 8, 8);
        rects[BottomLeft] = QRectF(-w / 2 - 4, h / 2 - 4, 8, 8);
    }
    if (rotateEnabled && single) {
        rotateHandlePos = QPointF(0, h * 0.5 + 10 + 10);
        rects[Rotate] = QRectF(rotateHandlePos.x() - 10, rotateHandlePos.y() - 10, 20, 20);
    }
    if (moveEnabled) {
        rects[Body] = QRectF(-w / 2, -h / 2, w, h);
    }
    return rects;
}

QRectF BSelectedRectItem::boundingRect() const
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    if (selectState == 1) {
        return {-w / 2 - 4, -h / 2 - 4, w + 8, h + 38};
    }
    return {-w / 2, -h / 2, w, h};
}

void BSelectedRectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    if (w < 0 || h < 0) {
        rotateHandle->hide();
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF frame(-w / 2, -h / 2, w, h);
    if (selectState == 2) {
        QPen pen(QColor(255, 255, 255, 178), 1 / groupScale, Qt::DashLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame);
        rotateHandle->hide();
        return;
    }
    if (selectState != 1) {
        rotateHandle->hide();
        return;
    }
    const qreal f = pressPositionType == None ? 1.0 : 0.7;
    const QColor colour(255, 255, 255, static_cast<int>(255 * f));
    painter->setPen(QPen(colour, static_cast<int>(1 / groupScale)));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    QPen dots(colour, static_cast<int>(8 / groupScale), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(dots);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPoint(frame.topLeft());
    painter->drawPoint(frame.bottomLeft());
    painter->drawPoint(frame.bottomRight());
    painter->drawPoint(frame.topRight());
    if (rotateEnabled) {
        rotateHandlePos = QPointF(0, h * 0.5 + 10 + 10);
        rotateHandle->Move(rotateHandlePos.x(), rotateHandlePos.y());
        rotateHandle->setOpacity(f);
        rotateHandle->show();
    } else {
        rotateHandle->hide();
    }
}

QVariant BSelectedRectItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (scene()) {
        if (change == ItemRotationChange) {
            rotateHandle->setRotation(static_cast<int>(value.toDouble()));
        } else if (change == ItemPositionChange || change == ItemPositionHasChanged) {
            return SetPosMoveRange(value.toPointF());
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

QPointF BSelectedRectItem::SetPosMoveRange(QPointF p)
{
    if (!clip || clip->GetClipType() != qma::ClipThreeSeries || !previewWidget || !scene()) {
        return p;
    }
    int dw = 0, dh = 0;
    previewWidget->GetEngineDrawArea(dw, dh);
    const QRectF sr = scene()->sceneRect();
    const float mx = static_cast<float>(sr.width() - dw) * 0.5f;
    const float my = static_cast<float>(sr.height() - dh) * 0.5f;
    const QRectF b = boundingRect();
    const qreal x0 = (b.width() - 8) * 0.5 + mx;
    const qreal y0 = (b.height() - 14 - 20) * 0.5 + my;
    const qreal width = dw - b.width() + 4;
    const qreal height = dh - b.height() + 14 + 20;
    return {qBound(x0, p.x(), std::max(x0, x0 + width)), qBound(y0, p.y(), std::max(y0, y0 + height))};
}

void BSelectedRectItem::UpdateItemMoveRangePos()
{
    setPos(SetPosMoveRange(pos()));
    if (!clip || !previewWidget || !scene()) {
        return;
    }
    const float hw = previewWidget->width() * 0.5f;
    const float hh = previewWidget->height() * 0.5f;
    const QRectF sr = scene()->sceneRect();
    const float ox = static_cast<float>(sr.width() - previewWidget->width()) * 0.5f;
    const float oy = static_cast<float>(sr.height() - previewWidget->height()) * 0.5f;
    int dw = 0, dh = 0;
    previewWidget->GetEngineDrawArea(dw, dh);
    if (dw <= 0 || dh <= 0) {
        return;
    }
    const QPointF s = scenePos();
    const float x = (static_cast<float>(s.x() - hw) - ox) / (dw * 0.5f);
    const float y = -(static_cast<float>(s.y() - hh) - oy) / (dh * 0.5f);
    clip->SetVertexPos(x, y, 0, true);
    if (selectState == 1) {
        emit SignalRectTranslationChanged(x, y);
    }
}
