// The crop rectangle of the clip being cropped on the monitor canvas. The
// user drags an edge, a corner or the whole rectangle inside the uncropped
// picture; every move announces the four margins in percent of the uncropped
// picture. The item is rotated with the clip, so its own arithmetic is in the
// picture's unrotated frame. Opposite edges always stay kMinCropSide apart.
#pragma once

#include "BGraphicsItem.h"

class BTailorRectItem : public BGraphicsItem {
    Q_OBJECT
public:
    static constexpr float kMinCropSide = 4.f;

    BTailorRectItem(BClip* clip, CQmPreviewWidget* previewWidget, QObject* parent = nullptr);

    void SetCustomRect(float x, float y, float w, float h) override;
    QSizeF GetItemSize() const override { return itemSize; }
    void SetItemSize(QSizeF size) override;
    QList<QRectF> GetItemHandleRect() override { return {}; }
    void SetInitItemSize(const QSizeF& size) override { tailorInitSize = size; }
    void SetTailorProperty(float left, float top, float right, float bottom) override;
    void GetTailorProperty(float& left, float& top, float& right, float& bottom) override;

    // The uncropped picture; x and y hold its centre in scene coordinates.
    void SetLimitRect(const QRectF& rect);
    PositionType IsInTailorHandleArea(const QPointF& p, bool hoverOnly) const;
    QRectF TailorRect() const { return tailorRect; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void SignalTailorChanged(float left, float right, float top, float bottom);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void CalcLeftPoint(const QPointF& d);
    void CalcTopPoint(const QPointF& d);
    void CalcRightPoint(const QPointF& d);
    void CalcBottomPoint(const QPointF& d);
    void CalcMovePoint(const QPointF& d);
    void IsTailorRectLimited();
    void RefreshLimitItemRect();
    void UpdateHandleRects();

    bool isLeftLimited = true;
    bool isTopLimited = true;
    bool isRightLimited = true;
    bool isBottomLimited = true;
    QRectF tailorRect;
    QSizeF itemSize{-1, -1};
    QSizeF tailorInitSize{100, 100};
    float leftMargin = 0.f;
    float rightMargin = 0.f;
    float topMargin = 0.f;
    float bottomMargin = 0.f;
    QRectF limitRect;
    QRectF limitItemRect;
    QRectF topHandleRect;
    QRectF bottomHandleRect;
    QRectF leftHandleRect;
    QRectF rightHandleRect;
};
