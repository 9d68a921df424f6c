#include "CKvSmallWidgets.h"

#include <QPainter>
#include <QRegion>

CKvBasePanel::CKvBasePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("base_panel"));
    setMouseTracking(true);
    // A derived panel's eventFilter also sees the panel's own events.
    installEventFilter(this);
}

CKvCoverWidget::CKvCoverWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void CKvCoverWidget::setRegionPoints(const QVector<RegionPoint>& regions)
{
    m_regions = regions;
    QRegion covered(0, 0, width(), height());
    for (const RegionPoint& r : m_regions)
        covered -= QRegion(r.left, r.top, r.width, r.height);
    m_cover = QPainterPath();
    m_cover.addRegion(covered);
    update();
}

void CKvCoverWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillPath(m_cover, QColor(0, 0, 0, 150));
}

SelectRectWidget::SelectRectWidget(QWidget* parent) : QWidget(parent) {}

void SelectRectWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(210, 211, 220, 51), m_borderWidth, Qt::SolidLine));
    painter.setBrush(m_filled ? QBrush(m_fill) : Qt::NoBrush);
    painter.drawRoundedRect(QRect(0, 0, width() - 2 * m_borderWidth, height() - 2 * m_borderWidth), 4, 4,
                            Qt::AbsoluteSize);
    painter.end();
    QWidget::paintEvent(event);
}
