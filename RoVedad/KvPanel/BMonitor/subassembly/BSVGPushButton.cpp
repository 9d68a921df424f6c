#include "BSVGPushButton.h"

#include <QIcon>
#include <QPainter>

BSVGPushButton::BSVGPushButton(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background-color:transparent"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFlat(true);
}

BSVGPushButton::BSVGPushButton(const QString& iconPath, const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background-color:transparent"));
    const QIcon icon(iconPath);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFlat(true);
    setIcon(icon);
}

BLabelButton::BLabelButton() : QLabel(nullptr) {}

void BLabelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRoundedRect(QRectF(0, 0, width() + 2, height() + 2), 25, 25, Qt::AbsoluteSize);
}
