// The application's widget style: no default layout margins or spacing and no
// primitive elements, so style sheets alone decide the look.
#pragma once

#include <QProxyStyle>

class ProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the style factory's "Windows" style.
    ProxyStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
