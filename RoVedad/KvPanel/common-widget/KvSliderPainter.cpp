#include "KvSliderPainter.h"

#include <QPainter>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSvgRenderer>
#include <cmath>

namespace kivo {

namespace {

float halfHandle(const QSlider* slider, const QStyleOptionSlider& option)
{
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    return float(handle.width()) * 0.5f;
}

}  // namespace

QRect SliderGrooveLine(const QSlider* slider, const QStyleOptionSlider& option)
{
    const QRect g = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const float hw = halfHandle(slider, option);
    const float hh = float(slider->height() - 2) * 0.5f;
    QRect r;
    r.setCoords(g.left() + int(hw), g.top() + int(hh), g.right() + int(-2.0f - hw), g.bottom() - int(hh));
    return r;
}

QRect PaintSlider(QSlider* slider, const QStyleOptionSlider& option, SliderLook& look, QList<QPoint>* tickPositions)
{
    QPainter painter(slider);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const float hw = halfHandle(slider, option);
    const QRect line = SliderGrooveLine(slider, option);

    if (look.hasGradient && look.gradient) {
        look.subPage = QColor(0, 0, 0, 1);
        painter.save();
        painter.setPen(QPen(QColor(27, 27, 28, 1), 0));
        look.gradient->setStart(QPointF(line.topLeft()));
        look.gradient->setFinalStop(QPointF(line.bottomRight()));
        painter.setBrush(*look.gradient);
        painter.drawRect(line);
        painter.restore();
    } else {
        painter.fillRect(line, look.groove);
    }

    QStyleOptionSlider spanOption = option;
    spanOption.orientation = slider->orientation();
    const int span = slider->style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &spanOption, slider);
    const int minimum = slider->minimum();
    const int maximum = slider->maximum();
    auto xOf = [hw](int position) { return int(float(position) + hw); };
    auto positionOf = [&](int value) { return QStyle::sliderPositionFromValue(minimum, maximum, value, span, false); };
    painter.setPen(look.tick);

    const int top = (slider->height() - look.tickLength) / 2;
    if (tickPositions)
        tickPositions->clear();
    if (look.showTicks && slider->tickInterval() > 0) {
        for (int v = minimum; v <= maximum + 1; v += slider->tickInterval()) {
            const int p = QStyle::sliderPositionFromValue(minimum, maximum + 1, v, span, false);
            const int x = qMin(xOf(p), line.right());
            painter.drawLine(x, top, x, top + look.tickLength - 1);
            if (tickPositions)
                tickPositions->append(QPoint(x, top + look.tickLength - 1));
        }
    }
    if (look.showMiddleTick) {
        const int x = xOf(positionOf(0));
        painter.drawLine(x, top, x, top + look.tickLength - 1);
    }

    const int value = slider->value();
    if (value != 0) {
        const int x0 = xOf(positionOf(0));
        const int xv = xOf(positionOf(value));
        const int left = xv < x0 ? xv : x0;
        const int right = xv < x0 ? x0 - 1 : xv;
        painter.fillRect(QRect(QPoint(left, line.top()), QPoint(right, line.bottom())), look.subPage);
    }

    if (look.handle) {
        painter.setOpacity(look.handleOpacity);
        look.handle->render(&painter, QRectF(QPointF(handle.topLeft()), QSizeF(14, 14)));
    }
    return line;
}

int SliderValueAt(const QSlider* slider, const QRect& grooveLine, const QPoint& pos)
{
    const int minimum = slider->minimum();
    const int maximum = slider->maximum();
    if (slider->orientation() == Qt::Vertical) {
        const int h = slider->height();
        return h > 0 ? minimum + (h - pos.y()) * (maximum - minimum) / h : minimum;
    }
    const int width = grooveLine.right() - grooveLine.left() + 1;
    if (width <= 0)
        return minimum;
    const float ratio = float(pos.x() - grooveLine.left()) / float(width);
    return int(float(maximum - minimum) * ratio + float(minimum));
}

namespace {
class AbsoluteSetSliderStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton | Qt::MiddleButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

QStyle* NewAbsoluteSetSliderStyle(QObject* owner)
{
    auto* style = new AbsoluteSetSliderStyle();
    style->setParent(owner);
    return style;
}

int SnapToStep(int value, int step)
{
    if (step <= 0)
        return value;
    const int q = value / step;
    const int r = value % step;
    return r > step * 0.5 ? (q + 1) * step : q * step;
}

}  // namespace kivo
