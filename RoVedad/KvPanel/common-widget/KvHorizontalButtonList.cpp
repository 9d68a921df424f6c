#include "KvHorizontalButtonList.h"

#include "KvWidgetResources.h"
#include "ScrollArea.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

namespace {

QToolButton* makeArrow(const QString& icon, QWidget* parent)
{
    auto* arrow = new QToolButton(parent);
    arrow->setToolButtonStyle(Qt::ToolButtonIconOnly);
    arrow->setIcon(QIcon(icon));
    arrow->setStyleSheet(QStringLiteral("QToolButton{background:transparent;}"));
    arrow->setFixedSize(32, 32);
    arrow->setIconSize(arrow->size());
    arrow->hide();
    return arrow;
}

}  // namespace

KvHorizontalButtonList::KvHorizontalButtonList(QWidget* parent) : QWidget(parent)
{
    kivo::InitWidgetResources();
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 5, 0, 0);
    m_left = makeArrow(QStringLiteral(":/res/svg/browser/btn_navigation_left.svg"), this);
    connect(m_left, &QToolButton::clicked, this, &KvHorizontalButtonList::widgetMoveLeft);
    m_right = makeArrow(QStringLiteral(":/res/svg/browser/btn_navigation_right.svg"), this);
    connect(m_right, &QToolButton::clicked, this, &KvHorizontalButtonList::widgetMoveRight);

    m_scroll = new ScrollArea(this);
    m_scroll->setContentsMargins(0, 0, 0, 0);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->installEventFilter(this);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &KvHorizontalButtonList::horizontalScrollBarValueChange);

    m_content = new QWidget(m_scroll);
    m_content->setFixedHeight(25);
    m_scroll->setWidget(m_content);
    m_contentLayout = new QHBoxLayout(m_content);
    m_contentLayout->setContentsMargins(10, 2, 0, 0);
    m_contentLayout->addSpacing(5);

    m_layout->addWidget(m_left, 0, Qt::AlignLeft);
    m_layout->addWidget(m_scroll, 1, Qt::AlignLeft);
    m_layout->addWidget(m_right, 0, Qt::AlignRight);
}

void KvHorizontalButtonList::addPushButton(QPushButton* button)
{
    // The trailing spacing stays last; buttons keep their order of addition.
    m_contentLayout->insertWidget(m_contentLayout->count() - 1, button);
    m_content->setMinimumWidth(m_content->minimumWidth() + button->width() + 20);
    button->installEventFilter(this);
}

void KvHorizontalButtonList::widgetMoveLeft()
{
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    bar->setValue(bar->value() - 20);
}

void KvHorizontalButtonList::widgetMoveRight()
{
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    bar->setValue(bar->value() + 20);
}

void KvHorizontalButtonList::horizontalScrollBarValueChange(const int& value)
{
    if (m_scroll->width() < m_content->width()) {
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        m_left->setVisible(value > bar->minimum());
        m_right->setVisible(value < bar->maximum());
    } else {
        m_left->hide();
        m_right->hide();
    }
}

void KvHorizontalButtonList::resizeEvent(QResizeEvent* event)
{
    if (m_scroll->width() >= m_content->width()) {
        m_left->hide();
        m_right->hide();
    }
    m_scroll->setFixedWidth(event->size().width() - 64);
    m_right->setVisible(m_scroll->width() < m_content->width());
    horizontalScrollBarValueChange(m_scroll->horizontalScrollBar()->value());
    QWidget::resizeEvent(event);
}

bool KvHorizontalButtonList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
