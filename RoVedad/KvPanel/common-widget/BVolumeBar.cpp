#include "BVolumeBar.h"

#include "KvWidgetResources.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

// --- BVolumeBar ------------------------------------------------------------------

BVolumeBar::BVolumeBar(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    init();
}

void BVolumeBar::init()
{
    setFixedSize(16, 39);
    m_min = 0;
    m_max = 100;
    m_unlit = 20;
    m_rectWidth = width();
    m_rectHeight = 3;
    m_barWidth = 16;
    m_barHeight = 39;
    m_space = 1;
    update();
}

void BVolumeBar::setProgressBarSize(int width, int height)
{
    m_barWidth = width;
    m_barHeight = height;
}

void BVolumeBar::setColorRectSize(int width, int height)
{
    m_rectWidth = width;
    m_rectHeight = height;
}

void BVolumeBar::setColorRectSpace(int space) { m_space = space; }

void BVolumeBar::setCurValue(float value)
{
    m_unlit = 100 - value;
    update();
}

int BVolumeBar::unlitHeight() const { return int(float(m_barHeight) * (m_unlit / (m_max - m_min))); }

void BVolumeBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background(0x22, 0x23, 0x31);
    const QColor unlit(0x40, 0x41, 0x55);
    const int w = m_barWidth;
    const int h = m_barHeight;
    const int step = m_space + m_rectHeight;

    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor(0xFF, 0x00, 0x00));
    gradient.setColorAt(1, QColor(0x00, 0xFF, 0xFF));
    painter.setPen(QPen(background, 1));
    painter.setBrush(gradient);
    painter.drawRect(0, 0, w, h);

    painter.setBrush(background);
    if (step > 0) {
        for (int y = m_rectHeight; y < h; y += step)
            painter.drawRect(0, y, w, m_space);
    }

    painter.setPen(QPen(unlit, 1));
    painter.setBrush(unlit);
    const int n = unlitHeight();
    if (step > 0) {
        for (int y = 0; y < n; y += step)
            painter.drawRect(0, y, w, m_rectHeight);
    }

    painter.setPen(QPen(background, 1));
    painter.setBrush(background);
    painter.drawRect(QRect(QPoint(w / 2 - 1, 0), QPoint(w / 2, h - 1)));
}

// --- BCaptureSlider ----------------------------------------------------------------

BCaptureSlider::BCaptureSlider(QWidget* parent) : QSlider(parent) { kivo::InitWidgetResources(); }

void BCaptureSlider::setGradient(const QLinearGradient& gradient)
{
    m_gradient = gradient;
    m_gradientSet = true;
}

void BCaptureSlider::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_grooveColor);
    painter.setBrush(m_grooveColor);

    const float half = float(handle.width()) * 0.5f;
    const int x = groove.left() + int(half);
    const int y = groove.top() + 3;
    const int grooveWidth = groove.right() - int(half) - x + 1;
    const int grooveHeight = groove.bottom() - groove.top() - 5;
    painter.drawRoundedRect(QRect(x, y, grooveWidth, grooveHeight), 2, 2);

    QStyleOptionSlider spanOption;
    spanOption.orientation = orientation();
    const int span = style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &spanOption, this);
    const int zeroPos = QStyle::sliderPositionFromValue(minimum(), maximum(), 0, span, false);
    const int valuePos = QStyle::sliderPositionFromValue(minimum(), maximum(), value(), span, false);
    if (value() != 0) {
        painter.setPen(m_subPageColor);
        painter.setBrush(m_subPageColor);
        const int m = int(float(zeroPos) + half);
        const int left = valuePos < m ? valuePos + 1 : m;
        const int right = valuePos < m ? m : valuePos;
        painter.drawRoundedRect(QRect(QPoint(left, y), QPoint(right, y + grooveHeight - 1)), 2, 2);
    }

    painter.setPen(m_grooveColor);
    if (m_showTickMarks && tickInterval() > 0) {
        for (int v = minimum(); v <= maximum(); v += tickInterval()) {
            const int u = QStyle::sliderPositionFromValue(minimum(), maximum(), v, span, false);
            if (u > span)
                continue;
            const int tx = v == 0 ? int(half + float(u) - 1) : u;
            painter.drawImage(QRect(tx, 3, 7, 6), QImage(QStringLiteral(":/slider_scale.svg")));
        }
    }
    painter.drawImage(QRect(handle.left(), 0, 12, 12), QImage(QStringLiteral(":/slider_handle.svg")));
}

void BCaptureSlider::mousePressEvent(QMouseEvent* event)
{
    const int before = value();
    QSlider::mousePressEvent(event);
    setValue(before);
    if (QObject* owner = parent()) {
        QEvent pressed(static_cast<QEvent::Type>(kPressedEvent));
        QCoreApplication::sendEvent(owner, &pressed);
    }
}
