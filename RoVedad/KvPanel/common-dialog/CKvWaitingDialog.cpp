#include "CKvWaitingDialog.h"

#include "ProxyStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

CKvWaitingDialog::CKvWaitingDialog(const QString& message, QWidget* parent) : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("CKvWaitingDialog"));
    setStyle(new ProxyStyle());
    setModal(true);
    setFixedSize(280, 180);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 70, 20, 20);
    m_text = new QLabel(message, this);
    m_text->setObjectName(QStringLiteral("labelWaitingText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_cancel = new QPushButton(tr("cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setFixedSize(76, 28);
    layout->addWidget(m_text);
    layout->addStretch();
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(m_cancel);
    row->addStretch();
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_byButton = true;
        reject();
    });
    m_spin = new QTimer(this);
    m_spin->setInterval(50);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update(QRect(width() / 2 - 20, 15, 40, 40));
    });
    m_spin->start();
}

void CKvWaitingDialog::setMessage(const QString& message) { m_text->setText(message); }

void CKvWaitingDialog::accept()
{
    m_accepting = true;
    QDialog::accept();
    m_accepting = false;
}

void CKvWaitingDialog::done(int result)
{
    const bool accepting = m_accepting;
    const bool byButton = m_byButton;
    m_byButton = false;
    QDialog::done(result);
    if (!accepting) {
        emit signalbtnCancelclicked();
        emit signalbtnCancelclickedType(byButton);
    }
}

void CKvWaitingDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0x22, 0x23, 0x31));
    const QPointF c(width() / 2.0, 35);
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(c);
        p.rotate(m_angle + i * 30);
        QColor color(0xFF, 0x64, 0x90);
        color.setAlphaF(0.15 + 0.85 * i / 11.0);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(-2, -16, 4, 8), 2, 2);
        p.restore();
    }
}

void CKvWaitingDialog::AddEventSync(const std::string& eventId, const SensorsDataManager::Pairs& pairs,
                                    const QString& waitingText, QWidget* parent, bool withAppKey)
{
    if (eventId.empty())
        return;
    SensorsDataManager* sensors = SensorsDataManager::GetInstance();
    if (QThread::currentThread() != sensors->thread() || !QCoreApplication::instance()) {
        sensors->AddEvent(eventId, pairs, withAppKey);
        return;
    }
    CKvWaitingDialog dialog(waitingText, parent);
    QTimer::singleShot(0, &dialog, [&] {
        sensors->AddEvent(eventId, pairs, withAppKey);
        dialog.accept();
    });
    dialog.exec();
}
