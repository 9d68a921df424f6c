// The canvas items of a clip's mask: outline and handles of the linear,
// mirror, rectangle and circle masks (heart and star masks show no outline
// and cannot be grabbed). BGraphicsItem turns drags into mask values; a shape
// only tells where its handles are and converts feather and corner rounding
// between percent and pixels (feather 0..100 is an offset of 0..60 pixels).
#pragma once

#include <QMap>

#include "BSelectedRectItem.h"

// What the four drawn shapes share: size, feather offset and handles.
class BMaskShapeItem : public BGraphicsItem {
    Q_OBJECT
public:
    void SetCustomRect(float x, float y, float w, float h) override;
    QSizeF GetItemSize() const override { return itemSize; }
    void SetItemSize(QSizeF size) override;
    QList<QRectF> GetItemHandleRect() override;
    void SetMaskProperty(float feather, float round, int rotation, QPointF pos, QPointF scale) override;
    void GetMaskProperty(float& feather, float& round, float& rotation, QPointF& pos, QPointF& scale) override;

    float FeatherOffset() const { return featherOffset; }
    // The handle of a hit area, or null when the shape has none there.
    BHandleItem* Handle(PositionType type) const { return handles.value(type); }
    QPointF HandlePos(PositionType type) const { return handlePos.value(type); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    BMaskShapeItem(BClip* clip, CQmPreviewWidget* preview, ClickedItemType type, QObject* parent);
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    void AddHandle(PositionType type, BHandleItem::BHandleType kind, QSize size);
    void AddBoxHandles();
    void PlaceHandles(qreal opacity);
    void HideHandles();
    // Whether a move of the item's centre is kept inside the picture.
    virtual bool ClampsPosition() const { return false; }
    virtual void DrawOutline(QPainter* painter, const QColor& colour) = 0;
    virtual bool HasOutline() const { return itemSize.width() > 0 && itemSize.height() > 0; }

    QSizeF itemSize{-1, -1};
    float featherOffset = 0.f;
    QMap<int, BHandleItem*> handles;
    QMap<int, QPointF> handlePos;
};

class BMaskLinearItem : public BMaskShapeItem {
    Q_OBJECT
public:
    BMaskLinearItem(BClip* clip, CQmPreviewWidget* preview, QObject* parent = nullptr);
    void SetCustomRect(float x, float y, float w, float h) override;
    QSizeF GetItemSize() const override { return {itemSize.width(), 2}; }
    QList<QRectF> GetItemHandleRect() override;

protected:
    bool ClampsPosition() const override { return true; }
    bool HasOutline() const override { return itemSize.height() >= 0; }
    void DrawOutline(QPainter* painter, const QColor& colour) override;
};

class BMaskMirrorItem : public BMaskShapeItem {
    Q_OBJECT
public:
    BMaskMirrorItem(BClip* clip, CQmPreviewWidget* preview, QObject* parent = nullptr);

protected:
    bool ClampsPosition() const override { return true; }
    bool HasOutline() const override { return itemSize.width() >= 0 && itemSize.height() >= 0; }
    void DrawOutline(QPainter* painter, const QColor& colour) override;
};

class BMaskRectItem : public BMaskShapeItem {
    Q_OBJECT
public:
    BMaskRectItem(BClip* clip, CQmPreviewWidget* preview, QObject* parent = nullptr);
    void SetCustomRect(float x, float y, float w, float h) override;
    void SetMaskProperty(float feather, float round, int rotation, QPointF pos, QPointF scale) override;
    void GetMaskProperty(float& feather, float& round, float& rotation, QPointF& pos, QPointF& scale) override;
    float RoundOffset() const { return roundOffset; }
    QRectF boundingRect() const override;

protected:
    void DrawOutline(QPainter* painter, const QColor& colour) override;

private:
    float roundPercent = 0.f;
    float roundOffset = 0.f;
};

class BMaskCircleItem : public BMaskShapeItem {
    Q_OBJECT
public:
    BMaskCircleItem(BClip* clip, CQmPreviewWidget* preview, QObject* parent = nullptr);
    QRectF boundingRect() const override;

protected:
    void DrawOutline(QPainter* painter, const QColor& colour) override;
};

// Heart and star masks: shown only in the rendered picture; no outline, no
// handles, never hit.
class BMaskSilentItem : public BGraphicsItem {
    Q_OBJECT
public:
    void SetCustomRect(float, float, float, float) override {}
    QSizeF GetItemSize() const override { return {-1, -1}; }
    void SetItemSize(QSizeF) override {}
    QList<QRectF> GetItemHandleRect() override { return {}; }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

protected:
    using BGraphicsItem::BGraphicsItem;
};

class BMaskHeartItem : public BMaskSilentItem {
    Q_OBJECT
public:
    BMaskHeartItem(BClip* clip, CQmPreviewWidget* preview, QObject* parent = nullptr);
};

class BMaskStarItem : public BMaskSilentItem {
    Q_OBJECT
public:
    BMaskStarItem(BClip* clip, CQmPreviewWidget* preview, QObject* parent = nullptr);
};
