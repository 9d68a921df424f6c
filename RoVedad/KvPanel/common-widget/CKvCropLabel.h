// A label that shows a picture and lets the user place a crop rectangle on
// it: the outside is darkened, the rectangle has a white outline, a dashed
// centre cross and eight handles; dragging its inside moves it, dragging an
// edge or corner resizes it (never below 50 x 50, never outside the origin
// rectangle, keeping a fixed aspect ratio when one is chosen). Coordinates
// are the label's own pixels.
#pragma once

#include <QLabel>
#include <QPointF>
#include <QRectF>
#include <QVector>

class CKvCropLabel : public QLabel {
    Q_OBJECT
public:
    enum AspectRatio {
        AspectFree = 0,
        Aspect9_16 = 1,
        Aspect3_4 = 2,
        Aspect1_1 = 3,
        Aspect4_3 = 4,
        Aspect16_9 = 5,
        Aspect21_9 = 6,
    };
    enum CropRegion {
        RegionTop = 0,
        RegionBottom,
        RegionLeft,
        RegionRight,
        RegionTopLeft,
        RegionBottomLeft,
        RegionTopRight,
        RegionBottomRight,
        RegionInside,
        RegionOutside,
    };

    explicit CKvCropLabel(QWidget* parent = nullptr);

    // Clears the press state and the crop rectangle; origin and aspect stay.
    void initViewer();
    // The picture's area: the bounds of every move and resize.
    void setOriginRect(QRectF rect) { m_origin = rect; }
    // Chooses the aspect and places the largest rectangle of that aspect
    // inside the origin, centred (the origin itself when free).
    void setCropRectRatio(AspectRatio ratio);
    void setCropRect(QRectF rect);
    QRectF getCropRect() const { return m_crop; }
    // The four darkened rectangles around the crop rectangle.
    QVector<QRectF> getDisCropRect() const;
    // The region of a point; sets the resize cursor on edges and corners.
    int region(const QPointF& point);
    void moveRect(const QPointF& point);
    void scaleRect(const QPointF& point);
    void paintRect(const QPointF& point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressedOutside = false;
    bool m_moving = false;
    bool m_scaling = false;
    QPointF m_pressStart;
    QPointF m_last;
    QRectF m_crop;
    int m_region = RegionOutside;
    QRectF m_origin;
    AspectRatio m_aspect = AspectFree;
};
