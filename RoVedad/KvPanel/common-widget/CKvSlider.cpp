#include "CKvSlider.h"

#include <QMouseEvent>

CKvSlider::CKvSlider(QWidget* parent, bool showTickMarks)
    : KvPaintedSlider(parent, showTickMarks,
                      QStringLiteral("CKvSlider::handle{width: 14px; border: none; margin: 0 0}"))
{}

void CKvSlider::mousePressEvent(QMouseEvent* event)
{
    emit sliderMousePressed();
    if (event->button() != Qt::LeftButton)
        return;
    // The handle is under the pointer now, so QSlider grabs it for dragging.
    jumpTo(event->pos());
    QSlider::mousePressEvent(event);
}
