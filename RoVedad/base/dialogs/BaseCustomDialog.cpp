#include "BaseCustomDialog.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <mutex>

namespace {
std::mutex g_hookMutex;
std::function<void()> g_pauseHook;

void pausePlayback()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_pauseHook;
    }
    if (hook)
        hook();
}

const char* kMaskStyle = "background: rgba(0, 0, 0, 0.6);";
}  // namespace

void BaseCustomDialog::SetPausePlaybackHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_pauseHook = std::move(hook);
}

BaseCustomDialog::BaseCustomDialog(QWidget* parent) : QDialog(parent)
{
    pausePlayback();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    if (parent) {
        m_mask = new QFrame(parent);
        m_mask->setObjectName(QStringLiteral("dialogMask"));
        m_mask->setStyleSheet(QString::fromLatin1(kMaskStyle));
        m_mask->setGeometry(0, 0, parent->width(), parent->height());
        m_mask->show();
        m_mask->raise();
        parent->installEventFilter(this);
    }
}

BaseCustomDialog::~BaseCustomDialog()
{
    if (m_mask)
        delete m_mask.data();
}

void BaseCustomDialog::SetMaskRadius(int radius)
{
    if (m_mask)
        m_mask->setStyleSheet(m_mask->styleSheet() + QStringLiteral("border-radius: %1px;").arg(radius));
}

void BaseCustomDialog::MaskHide()
{
    if (m_mask)
        m_mask->hide();
}

void BaseCustomDialog::showEvent(QShowEvent* event)
{
    if (m_mask) {
        m_mask->show();
        m_mask->raise();
    }
    QDialog::showEvent(event);
}

void BaseCustomDialog::hideEvent(QHideEvent* event)
{
    if (m_mask)
        m_mask->hide();
    QDialog::hideEvent(event);
}

bool BaseCustomDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_mask && watched == parentWidget() && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        m_mask->setGeometry(0, 0, size.width(), size.height());
    }
    return QDialog::eventFilter(watched, event);
}

BaseCustomBackgroundImageDialog::BaseCustomBackgroundImageDialog(const QRect& rect, QWidget* parent) : QDialog(parent)
{
    pausePlayback();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    if (parent) {
        const QPixmap snapshot = parent->grab(rect.isValid() ? rect : parent->rect());
        m_mask = new QFrame(parent);
        m_mask->setObjectName(QStringLiteral("dialogBackgroundMask"));
        m_mask->setGeometry(rect.isValid() ? rect : parent->rect());
        auto* picture = new QLabel(m_mask);
        picture->setGeometry(0, 0, m_mask->width(), m_mask->height());
        picture->setPixmap(snapshot);
        auto* layer = new QFrame(m_mask);
        layer->setGeometry(0, 0, m_mask->width(), m_mask->height());
        layer->setStyleSheet(QString::fromLatin1(kMaskStyle));
        m_mask->show();
        m_mask->raise();
    }
}

BaseCustomBackgroundImageDialog::~BaseCustomBackgroundImageDialog()
{
    if (m_mask)
        delete m_mask.data();
}

void BaseCustomBackgroundImageDialog::showEvent(QShowEvent* event)
{
    if (m_mask)
        m_mask->show();
    QDialog::showEvent(event);
}

void BaseCustomBackgroundImageDialog::hideEvent(QHideEvent* event)
{
    if (m_mask)
        m_mask->hide();
    QDialog::hideEvent(event);
}
