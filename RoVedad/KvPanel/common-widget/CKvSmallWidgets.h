// Small container and overlay widgets:
//  - CKvBasePanel: the base frame of the material browser panels ("base_panel").
//  - CKvCoverWidget: a translucent dark overlay (black at alpha 150) over a
//    window except for given rectangles.
//  - SelectRectWidget: the rubber-band rectangle of a drag selection.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPainterPath>
#include <QVector>
#include <QWidget>

class CKvBasePanel : public QFrame {
    Q_OBJECT
public:
    explicit CKvBasePanel(QWidget* parent = nullptr);
};

// A rectangle in the cover widget's coordinates.
struct RegionPoint {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class CKvCoverWidget : public QWidget {
    Q_OBJECT
public:
    explicit CKvCoverWidget(QWidget* parent = nullptr);
    // Leaves the rectangles uncovered, for the widget's current size (call
    // again after a resize).
    void setRegionPoints(const QVector<RegionPoint>& regions);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<RegionPoint> m_regions;
    QPainterPath m_cover;
};

class SelectRectWidget : public QWidget {
    Q_OBJECT
public:
    explicit SelectRectWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_filled = true;
    QColor m_fill{210, 211, 220, 25};
    int m_borderWidth = 1;
};
