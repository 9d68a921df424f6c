#include "DialogTitleBar.h"

#include "ProxyStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

namespace {
const char kStyleSheet[] = "#dialogTitleBar{min-height: 32px;max-height: 32px;border-top-left-radius: %1px;"
                           "border-top-right-radius: %1px;background: #37384B;}"
                           "#leftWidget{min-width: 40px;max-width: 40px;min-height: 40px;max-height: 40px;}"
                           "#closeButton{min-width: 28px;max-width: 28px;min-height: 28px;max-height: 28px;"
                           "background: transparent;image: url(:/res/images/export/close.svg);}";
}  // namespace

DialogTitleBar::DialogTitleBar(QWidget* parent, const QString& title, int radius) : QFrame(parent)
{
    setObjectName(QStringLiteral("dialogTitleBar"));
    setStyle(new ProxyStyle());
    setStyleSheet(QString::fromLatin1(kStyleSheet).arg(radius));
    if (parent) {
        QWidget* dialog = parent->window();
        dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    }
    auto* layout = new QHBoxLayout(this);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("leftWidget"));
    auto* leftLayout = new QHBoxLayout(left);
    m_close = new QPushButton(left);
    m_close->setObjectName(QStringLiteral("closeButton"));
    leftLayout->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, &DialogTitleBar::Close);

    auto* label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    new QHBoxLayout(label);

    auto* right = new QLabel(this);
    right->setFixedWidth(36);

    layout->addWidget(left);
    layout->addWidget(label);
    layout->addWidget(right);
}

void DialogTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_manualMove = false;
        m_pressGlobal = event->globalPos();
        m_windowStart = window()->pos();
    }
    QFrame::mousePressEvent(event);
}

void DialogTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton)) {
        if (!m_manualMove) {
            // The window manager moves the window when it can; without one
            // the bar follows the mouse itself.
            QWindow* handle = window()->windowHandle();
            if (handle && handle->startSystemMove()) {
                m_pressed = false;
                return;
            }
            m_manualMove = true;
        }
        window()->move(m_windowStart + (event->globalPos() - m_pressGlobal));
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void DialogTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = m_manualMove = false;
    QFrame::mouseReleaseEvent(event);
}
