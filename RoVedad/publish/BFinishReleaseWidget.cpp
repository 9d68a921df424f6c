#include "BFinishReleaseWidget.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

BFinishReleaseWidget::BFinishReleaseWidget(const QString& workName, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("finishReleaseWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#finishReleaseWidget{background:#2C2D3E;border-radius:8px;}"
                                 "QLabel{color:#D2D3DC;font-size:12px;}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_title = new QLabel(this);
    m_name = new QLabel(tr("\"%1\"").arg(workName), this);
    layout->addWidget(m_title);
    layout->addWidget(m_name);
    setStatus(true);
}

void BFinishReleaseWidget::setStatus(bool published)
{
    m_title->setText(published ? tr("Works published successfully!") : tr("Failed to publish the work!"));
}

QString BFinishReleaseWidget::text() const { return m_title->text() + QLatin1Char(' ') + m_name->text(); }

void BFinishReleaseWidget::show()
{
    adjustSize();
    if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr)
        move(over->mapToGlobal(QPoint((over->width() - width()) / 2, 24)));
    QFrame::show();
    QTimer::singleShot(m_showTime, this, &QWidget::close);
}
