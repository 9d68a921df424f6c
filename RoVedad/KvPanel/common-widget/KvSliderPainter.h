// The drawing and the press mapping shared by the painted sliders
// (CKvSlider and CKvMultiSlider): a thin groove line (or a gradient), tick
// marks over the range extended by one unit, a middle tick at 0, a fill from
// 0 to the value and a 14 x 14 picture handle.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPoint>
#include <QRect>

class QObject;
class QSlider;
class QStyle;
class QStyleOptionSlider;
class QSvgRenderer;

namespace kivo {

struct SliderLook {
    QColor groove;
    QColor subPage;
    QColor tick;
    bool hasGradient = false;
    QLinearGradient* gradient = nullptr;
    int tickLength = 8;
    bool showTicks = false;
    bool showMiddleTick = false;
    QSvgRenderer* handle = nullptr;
    qreal handleOpacity = 1.0;
};

// The groove line for the slider's current geometry (the style's groove
// narrowed by half a handle on each side and to 2 pixels in the middle of a
// 14-pixel height).
QRect SliderGrooveLine(const QSlider* slider, const QStyleOptionSlider& option);

// Paints the slider and returns its groove line. With a gradient the
// sub-page colour in look is overwritten by an invisible black. When
// tickPositions is given it is refilled with the lower end of every tick.
QRect PaintSlider(QSlider* slider, const QStyleOptionSlider& option, SliderLook& look,
                  QList<QPoint>* tickPositions = nullptr);

// The value under a pressed point: along the groove line horizontally
// (truncated), by the widget height vertically.
int SliderValueAt(const QSlider* slider, const QRect& grooveLine, const QPoint& pos);

// The value moved to the nearest multiple of step (a remainder of exactly
// half rounds toward 0); step <= 0 leaves it.
int SnapToStep(int value, int step);

// A style (owned by owner) over the application style in which a left
// press anywhere on a slider moves the handle there and grabs it, so that a
// slider that hands a press to QSlider first can still be dragged from any
// point (the platform styles page-step on a left press instead).
QStyle* NewAbsoluteSetSliderStyle(QObject* owner);

}  // namespace kivo
