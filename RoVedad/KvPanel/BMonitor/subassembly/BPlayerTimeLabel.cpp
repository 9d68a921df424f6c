#include "BPlayerTimeLabel.h"

#include <QPainter>
#include <QStringList>

BPlayerTimeLabel::BPlayerTimeLabel(const QString& text, BTimeLabelType type, QWidget* parent)
    : QLabel(parent), m_type(type), m_timeText(text)
{}

void BPlayerTimeLabel::setText(const QString& text)
{
    m_timeText = text;
    update();
}

void BPlayerTimeLabel::paintEvent(QPaintEvent* event)
{
    const QStringList parts = m_timeText.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 4) {
        QLabel::paintEvent(event);
        return;
    }
    QColor first(Qt::white);
    QColor second(Qt::white);
    if (m_type == TimeLabelCurrent) {
        first = QColor(255, 100, 144);
        second = QColor(255, 100, 144, 153);
    } else if (m_type == TimeLabelDuration) {
        second = QColor(255, 255, 255, 102);
    }
    QPainter painter(this);
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(first);
    const float w = (static_cast<float>(width()) - 6.f) * 0.25f;
    const qreal h = height();
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    painter.drawText(QRectF(0, 0, w, h), centred, parts[0]);
    painter.drawText(QRectF(w + 0.5, 0, 2, h), centred, QStringLiteral(":"));
    painter.drawText(QRectF(w + 2, 0, w, h), centred, parts[1]);
    painter.drawText(QRectF(2 * w + 2.5, 0, 2, h), centred, QStringLiteral(":"));
    painter.drawText(QRectF(2 * w + 4, 0, w, h), centred, parts[2]);
    painter.setPen(second);
    painter.drawText(QRectF(3 * w + 4.5, 0, 2, h), centred, QStringLiteral("."));
    painter.drawText(QRectF(3 * w + 6, 0, w, h), centred, parts[3]);
}
