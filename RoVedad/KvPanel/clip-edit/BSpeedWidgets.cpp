#include "BSpeedWidgets.h"

#include <QPainter>
#include <QPixmap>

void CKvSpeedArrowLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour(QStringLiteral("#4a4b61"));
    painter.setPen(QPen(colour, 5, Qt::SolidLine));
    painter.drawLine(0, 0, 0, height() - 1);
    const int mid = height() / 2;
    int end = width();
    const QPixmap pm = pixmap(Qt::ReturnByValue);
    if (pm.isNull()) {
        painter.setPen(QPen(colour, 2, Qt::SolidLine));
        painter.drawLine(end, mid, width() - 8, mid - 5);
        painter.drawLine(end, mid, width() - 8, mid + 5);
    } else {
        end = width() - pm.width();
    }
    QPen dashed(colour, 2, Qt::DashLine);
    dashed.setDashOffset(4);
    painter.setPen(dashed);
    painter.drawLine(0, mid, end, mid);
}

BSliderTickTextWidget::BSliderTickTextWidget(QWidget* parent) : QWidget(parent)
{
    setStyleSheet(QStringLiteral("font-size: 12px;font-weight: 400; font-family: SourceHanSansCN-Regular;"));
}

void BSliderTickTextWidget::setTickElements(const QStringList& texts, const QList<QPoint>& positions)
{
    m_texts = texts;
    m_positions = positions;
}

void BSliderTickTextWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (m_texts.isEmpty() || m_positions.isEmpty() || m_texts.size() != m_positions.size()) {
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(QColor(255, 255, 255, 76));
    const QFontMetrics metrics(font());
    for (int i = 0; i < m_texts.size(); ++i) {
        const int w = metrics.horizontalAdvance(m_texts[i]);
        painter.drawText(m_positions[i].x() - w / 2 - 1, 11, m_texts[i]);
    }
}
