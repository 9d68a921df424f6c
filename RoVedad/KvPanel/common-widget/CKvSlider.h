// The application's painted horizontal value slider. It draws a thin groove,
// a fill from 0 to the value, optional tick marks and a middle tick, and a
// picture handle; a left press jumps to the pressed point and grabs the
// handle; the wheel is left to the parent unless enabled;
// sliderMousePressed / sliderMouseReleased bracket one mouse interaction
// (every press reports, only a left release). With tick marks shown, values
// snap to the page step.
#pragma once

#include "KvPaintedSlider.h"

class CKvSlider : public KvPaintedSlider {
    Q_OBJECT
public:
    // showTickMarks: draw tick marks and snap to the page step (callers
    // usually pass false). Fixed height 14.
    explicit CKvSlider(QWidget* parent = nullptr, bool showTickMarks = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
