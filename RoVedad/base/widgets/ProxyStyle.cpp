#include "ProxyStyle.h"

#include <QStyleFactory>

ProxyStyle::ProxyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

int ProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin:
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void ProxyStyle::drawPrimitive(PrimitiveElement, const QStyleOption*, QPainter*, const QWidget*) const {}
