#include "ToolTips.h"

#include "KvWidgetUtils.h"
#include "ProxyStyle.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

const char kStyleSheet[] = "#toolTipsWidget{padding: 10px 8px 6px 8px;background: rgba(255, 255, 255, 0);border: none;}"
                           "QLabel{background: transparent;}"
                           "#helpButton{min-width: 14px;max-width: 14px;min-height: 14px;max-height: 14px;"
                           "border: 1px solid rgba(255, 255, 255, 1);border-radius: 7px;color: #FFFFFF;}"
                           "#shortcutSeparator{min-width: 1px;max-width: 1px;min-height: 14px;max-height: 14px;"
                           "background: rgba(255,255,255,0.1);}"
                           "#shortcutLabel{min-height: 14px;max-height: 14px;padding-left: 3px;padding-right: 3px;"
                           "background: #37384B;color: #FFFFFF;border-radius: 2px;font-size: 10px;}";

const QString kPartSeparator = QStringLiteral("&nbsp");

void paintBubble(QWidget* w, const QString& color)
{
    const QColor fill(color.isEmpty() ? QStringLiteral("#0C0D13") : color);
    const int width = w->width();
    const int height = w->height();
    QPainter painter(w);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 50), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 5, width, height - 5), 4, 4);
    painter.drawPie(QRect(width / 2 - 8, -8, 16, 16), 225 * 16, 90 * 16);
    painter.setPen(QPen(fill, 0));
    painter.fillRect(QRect(QPoint(width / 2 - 6, 6), QPoint(width / 2 + 5, height - 2)), fill);
}

}  // namespace

// ------------------------------------------------------------ ToolTipsWidget

ToolTipsWidget::ToolTipsWidget(const QString& text, const KvShortCutManager::Shortcuts& shortcuts, const QUrl& helpUrl)
    : QFrame(nullptr)
{
    setObjectName(QStringLiteral("toolTipsWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::ToolTip | Qt::FramelessWindowHint);
    setStyleSheet(QLatin1String(kStyleSheet));
    setStyle(new ProxyStyle());
    setMouseTracking(true);

    auto* layout = new QHBoxLayout(this);
    m_label = new QLabel(text.trimmed(), this);
    if (m_label->sizeHint().width() > 450) {
        m_label->setFixedWidth(450);
        m_label->setWordWrap(true);
    }
    layout->addWidget(m_label);

    for (int i = 0; i < int(shortcuts.size()); ++i) {
        if (i > 0) {
            layout->addSpacing(4);
            auto* separator = new QFrame(this);
            separator->setObjectName(QStringLiteral("shortcutSeparator"));
            layout->addWidget(separator);
        }
        layout->addSpacing(4);
        const QStringList parts =
            KvShortCutManager::ShortcutToDisplayString(shortcuts[i], kPartSeparator).split(kPartSeparator);
        for (int p = 0; p < parts.size(); ++p) {
            if (p > 0)
                layout->addSpacing(2);
            auto* cap = new QLabel(parts[p], this);
            cap->setObjectName(QStringLiteral("shortcutLabel"));
            layout->addWidget(cap);
        }
    }

    if (helpUrl.isValid()) {
        layout->addSpacing(8);
        auto* help = new QPushButton(QStringLiteral("?"), this);
        help->setObjectName(QStringLiteral("helpButton"));
        // Only web addresses are handed to the browser.
        connect(help, &QPushButton::clicked, this, [helpUrl] { kivo::OpenExternalUrl(helpUrl); });
        layout->addWidget(help);
    }
    setFixedSize(sizeHint());
}

void ToolTipsWidget::SetText(const QString& text) { m_label->setText(text); }

void ToolTipsWidget::SetTextStyle(const QString& style) { m_label->setStyleSheet(style); }

void ToolTipsWidget::paintEvent(QPaintEvent* event)
{
    paintBubble(this, m_bgColor);
    QFrame::paintEvent(event);
}

void ToolFixedTipsWidget::paintEvent(QPaintEvent* event) { ToolTipsWidget::paintEvent(event); }

// -------------------------------------------------------------- ToolTipsBase

ToolTipsBase::ToolTipsBase(QWidget* target) : QObject(target), m_target(target)
{
    m_target->setMouseTracking(true);
    m_target->installEventFilter(this);
}

ToolTipsBase::~ToolTipsBase() { delete m_bubble; }

void ToolTipsBase::SetText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (m_bubble) {
        Close();
        ShowOnEnterTarget();
    }
}

void ToolTipsBase::ShowOnEnterTarget()
{
    if (!m_target->isVisible())
        return;
    m_overTarget = true;
    if (!m_bubble) {
        m_target->window()->installEventFilter(this);
        m_bubble = createBubble(m_text, m_shortcuts, m_helpUrl);
        m_bubble->SetBGColor(m_bgColor);
    }
    m_bubble->show();
    const int x = m_target->width() / 2 - m_bubble->sizeHint().width() / 2;
    const int y = int(float(m_target->height()) + m_offsetY);
    m_bubble->move(m_target->mapToGlobal(QPoint(x, y)));
    m_bubble->installEventFilter(this);
}

void ToolTipsBase::Close()
{
    // Deferred: Close can run from the bubble's own events and timer.
    if (m_bubble) {
        m_bubble->hide();
        m_bubble->deleteLater();
    }
    m_bubble = nullptr;
    m_overTarget = m_overBubble = false;
    m_target->window()->removeEventFilter(this);
}

// ------------------------------------------------------------------ ToolTips

ToolTipsWidget* ToolTips::createBubble(const QString& text, const KvShortCutManager::Shortcuts& shortcuts,
                                       const QUrl& helpUrl)
{
    auto* bubble = new ToolTipsWidget(text, shortcuts, helpUrl);
    auto* timer = new QTimer(bubble);
    connect(timer, &QTimer::timeout, this, &ToolTips::poll);
    timer->start(100);
    return bubble;
}

void ToolTips::poll()
{
    if (!m_bubble)
        return;
    const QPoint cursor = QCursor::pos();
    if (m_target->rect().contains(m_target->mapFromGlobal(cursor)) ||
        m_bubble->rect().contains(m_bubble->mapFromGlobal(cursor)))
        return;
    Close();
}

bool ToolTips::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_target) {
        if (type == QEvent::Enter) {
            QTimer::singleShot(100, this, &ToolTips::ShowOnEnterTarget);
        } else if (type == QEvent::Leave) {
            m_overTarget = false;
            QTimer::singleShot(100, this, [this] {
                if (!m_overBubble)
                    Close();
            });
        }
    } else if (m_bubble && watched == m_bubble) {
        if (type == QEvent::Enter) {
            m_overBubble = true;
        } else if (type == QEvent::Leave) {
            m_overBubble = false;
            QTimer::singleShot(100, this, [this] {
                if (!m_overTarget)
                    Close();
            });
        }
    } else if (watched == m_target->window() && type == QEvent::Move && m_bubble) {
        Close();
    }
    return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------- ToolFixedTips

ToolTipsWidget* ToolFixedTips::createBubble(const QString& text, const KvShortCutManager::Shortcuts& shortcuts,
                                            const QUrl& helpUrl)
{
    return new ToolFixedTipsWidget(text, shortcuts, helpUrl);
}

void ToolFixedTips::SetTextStyle(const QString& style)
{
    if (m_bubble)
        m_bubble->SetTextStyle(style);
}

bool ToolFixedTips::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bubble && watched == m_bubble && event->type() == QEvent::MouseButtonPress) {
        Close();
    } else if (m_bubble && watched == m_target->window() && event->type() == QEvent::Move) {
        const auto* move = static_cast<QMoveEvent*>(event);
        m_bubble->move(m_bubble->pos() + (move->pos() - move->oldPos()));
    }
    return QObject::eventFilter(watched, event);
}
