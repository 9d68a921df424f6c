// The transform frame of one visual clip on the monitor canvas: the clip's
// rectangle with corner dots and a rotation handle while it is the single
// selection, a dashed outline as a member of a multi-selection, nothing as
// the sole member of one. Three-series title clips are kept inside the
// picture. BHandleItem draws one handle icon at a fixed pixel size.
#pragma once

#include <QGraphicsRectItem>

#include "BGraphicsItem.h"

class BHandleItem : public QGraphicsRectItem {
public:
    enum BHandleType { Plain = 0, Rotate = 1, LeftRight = 2, UpDown = 3, Feather = 4, FeatherAlt = 5, RoundCorner = 6 };

    BHandleItem(QGraphicsItem* parent, BHandleType type, QSize size);
    void Move(double x, double y) { setPos(x, y); }
    BHandleType HandleType() const { return handleType; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    BHandleType handleType;
    QColor color{QStringLiteral("#AC22F5")};
};

class BSelectedRectItem : public BGraphicsItem {
    Q_OBJECT
public:
    BSelectedRectItem(BClip* clip, CQmPreviewWidget* previewWidget, QObject* parent = nullptr);

    void SetCustomRect(float x, float y, float w, float h) override;
    QSizeF GetItemSize() const override { return itemSize; }
    void SetItemSize(QSizeF size) override;
    QList<QRectF> GetItemHandleRect() override;
    QSizeF GetInitItemSize() const override { return tailoredInitItemSize; }
    void SetInitItemSize(const QSizeF& size) override { initItemSize = size; }
    void SetTailorProperty(float left, float top, float right, float bottom) override;
    virtual void SetRectControlStatus(bool rotate, bool scale, bool move);

    // Clamps a position into the picture for three-series clips.
    QPointF SetPosMoveRange(QPointF pos);
    // Re-clamps the item's position and writes it into the clip.
    void UpdateItemMoveRangePos();

    void SetGroupScale(float scale) { groupScale = scale > 0 ? scale : 1.f; }
    float GroupScale() const { return groupScale; }
    BHandleItem* RotateHandle() const { return rotateHandle; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    bool rotateEnabled = true;
    bool scaleEnabled = true;
    bool moveEnabled = true;
    QSizeF itemSize{100, 100};
    QPointF rotateHandlePos;
    BHandleItem* rotateHandle = nullptr;
    float tailorLeft = 0.f;
    float tailorRight = 1.f;
    float tailorTop = 0.f;
    float tailorBottom = 1.f;
    QSizeF tailoredInitItemSize{-1, -1};
    float groupScale = 1.f;
};
