#include "CKvReminderWidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void setUpNoticeWindow(QWidget* w)
{
    w->setWindowFlags(w->windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setAttribute(Qt::WA_TranslucentBackground);
}

// Centres the notice over its parent's top-level window.
void centreOverParentWindow(QWidget* notice, const QSize& size)
{
    QWidget* parent = notice->parentWidget();
    if (!parent)
        return;
    const QWidget* win = parent->window();
    notice->move(win->pos().x() + win->width() / 2 - size.width() / 2,
                 win->pos().y() + win->height() / 2 - size.height() / 2);
}

int textWidth12(const QString& text)
{
    QFont font;
    font.setPixelSize(12);
    return QFontMetrics(font).boundingRect(text).width();
}

}  // namespace

// --------------------------------------------------------- CKvReminderWidget

CKvReminderWidget::CKvReminderWidget(const QString& text, QWidget* parent, const QString& text2)
    : QFrame(parent), m_text(text)
{
    setUpNoticeWindow(this);
    setFixedHeight(32);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("ptextlabel"));
    m_label->setFixedWidth(textWidth12(text) + 30);
    m_label->setText(text);
    m_label->setAlignment(Qt::AlignCenter);
    auto* inner = new QWidget();
    inner->setObjectName(QStringLiteral("remidnerWidget"));
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setSpacing(0);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->addWidget(m_label);
    if (!text2.isEmpty()) {
        setFixedHeight(55);
        auto* second = new QLabel(this);
        second->setObjectName(QStringLiteral("ptextlabel"));
        second->setFixedWidth(textWidth12(text2) + 26);
        second->setText(text2);
        second->setAlignment(Qt::AlignCenter);
        innerLayout->addWidget(second);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(inner);
    setStyleSheet(QStringLiteral("#ptextlabel{color: #ffffff;opacity: 1;font-size: 12px;}"
                                 "#remidnerWidget{background-color: #4A4B61;border-radius: 4px; "
                                 "border: 1px solid #9FA1B2;}"));
}

CKvReminderWidget::~CKvReminderWidget() { emit SendCloseSignal(); }

QPointer<CKvReminderWidget> CKvReminderWidget::open(QPointer<CKvReminderWidget>& last, const QString& text,
                                                    QWidget* parent, const QString& text2)
{
    if (last)
        last->close();
    auto* toast = new CKvReminderWidget(text, parent, text2);
    last = toast;
    // Precise: a coarse timer of this length may fire up to 5 % early.
    QTimer::singleShot(text2.isEmpty() ? 2000 : 4000, Qt::PreciseTimer, toast, &QWidget::close);
    toast->show();
    return toast;
}

QPointer<CKvReminderWidget> CKvReminderWidget::Show(const QString& text, QWidget* parent, const QString& text2)
{
    static QPointer<CKvReminderWidget> last;
    return open(last, text, parent, text2);
}

QPointer<CKvReminderWidget> CKvReminderWidget::ShowAtContainerCenter(const QString& text, QWidget* container,
                                                                     QWidget* parent, const QString& text2)
{
    static QPointer<CKvReminderWidget> last;
    QPointer<CKvReminderWidget> toast = open(last, text, parent, text2);
    if (container && toast) {
        const int sw = toast->sizeHint().width();
        toast->move(container->mapToGlobal(QPoint(container->width() / 2 - sw / 2, container->height() / 2)));
    }
    return toast;
}

void CKvReminderWidget::resizeEvent(QResizeEvent* event)
{
    centreOverParentWindow(this, event->size());
    QFrame::resizeEvent(event);
}

void CKvReminderWidget::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    close();
}

// ------------------------------------------------------------ CKvReminderBox

CKvReminderBox::CKvReminderBox(const QString& text, QWidget* parent) : QMessageBox(parent)
{
    setUpNoticeWindow(this);
    setFixedHeight(32);
    setText(text);
    setIcon(QMessageBox::NoIcon);
    setStandardButtons(QMessageBox::NoButton);
    setStyleSheet(QStringLiteral("QLabel{background-color: #4A4B61;border-radius: 4px;"
                                 "border: 1px solid #9FA1B2;color: #ffffff;opacity: 1;font-size: 12px;}"));
}

void CKvReminderBox::Show()
{
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &CKvReminderBox::OnTimeupDestroy);
    timer->start(int(m_showTime));
    show();
}

void CKvReminderBox::OnTimeupDestroy()
{
    emit signalReminderBoxClosed();
    accept();
}

void CKvReminderBox::resizeEvent(QResizeEvent* event)
{
    centreOverParentWindow(this, event->size());
    QMessageBox::resizeEvent(event);
}

void CKvReminderBox::hideEvent(QHideEvent* event)
{
    QMessageBox::hideEvent(event);
    if (result() == 0)
        done(QDialog::Accepted);
}

// ---------------------------------------------------------- CKvProcessWidget

CKvProcessWidget::CKvProcessWidget(const QString& text, QWidget* parent) : QFrame(parent), m_text(text)
{
    setUpNoticeWindow(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("ptextlabel"));
    m_label->setFixedWidth(textWidth12(text) + 30);
    m_label->setText(text);
    m_label->setAlignment(Qt::AlignCenter);
    setFixedHeight(32);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setStyleSheet(QStringLiteral("#ptextlabel{background-color: #4A4B61;border-radius: 4px; "
                                 "border: 1px solid #9FA1B2;color: #ffffff;opacity: 1;font-size: 12px;}"));
}

CKvProcessWidget::~CKvProcessWidget()
{
    // As a tool window the notice may have taken activation from its window.
    if (QWidget* parent = parentWidget()) {
        QWidget* win = parent->window();
        QTimer::singleShot(0, win, [win] { QApplication::setActiveWindow(win); });
    }
}

void CKvProcessWidget::setText(const QString& text)
{
    m_text = text;
    m_label->setFixedWidth(fontMetrics().horizontalAdvance(text) + 24);
}

void CKvProcessWidget::closeFrame() { QTimer::singleShot(0, this, &QWidget::close); }

void CKvProcessWidget::resizeEvent(QResizeEvent* event)
{
    centreOverParentWindow(this, event->size());
    QFrame::resizeEvent(event);
}
