#include "EliedTexLabel.h"

#include <QFontMetrics>

EliedTexLabel::EliedTexLabel(QWidget* parent) : QLabel(parent) {}

void EliedTexLabel::setText(const QString& text)
{
    m_fullText = text;
    elide();
}

void EliedTexLabel::elide() { QLabel::setText(QFontMetrics(font()).elidedText(m_fullText, m_mode, width(), 0)); }

void EliedTexLabel::resizeEvent(QResizeEvent* event)
{
    elide();
    QLabel::resizeEvent(event);
}

void EliedTexLabel::showEvent(QShowEvent* event)
{
    elide();
    QLabel::showEvent(event);
}
