#include "BLoginManager.h"

#include "CKvReminderWidget.h"
#include "KivoLog.h"
#include "UserProfile.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

BLoginManager::BLoginManager(QPushButton* button, int page) : QObject(button), m_button(button), m_page(page)
{
    if (button)
        connect(button, &QPushButton::clicked, this, &BLoginManager::onClicked);
}

void BLoginManager::ChangeAvatar(const QString& path)
{
    if (!m_button)
        return;
    QImage image(path);
    if (image.isNull()) {
        KLOG_WARN("avatar picture {} cannot be read", path.toStdString());
        return;
    }
    m_avatar = path;
    if (path.startsWith(QLatin1Char(':'))) {
        m_button->setIcon(QIcon(path));
        return;
    }
    // A user's picture: the centred square, cut to a circle.
    const int side = qMin(image.width(), image.height());
    const QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, side, side);
    painter.setClipPath(circle);
    painter.drawImage(0, 0, square);
    painter.end();
    m_button->setIcon(QIcon(round));
}

void BLoginManager::PopupLoginDlg()
{
    KLOG_INFO("login dialog asked for (page {}); signing in is not available yet", m_page);
    emit loginRequested();
    QWidget* over = m_button ? m_button->window() : nullptr;
    CKvReminderWidget::Show(tr("Signing in is not available yet"), over);
}

void BLoginManager::onClicked()
{
    if (UserProfile::GetProfile()->IsLogin()) {
        KLOG_INFO("account menu asked for; not available yet");
        CKvReminderWidget::Show(tr("The account menu is not available yet"), m_button ? m_button->window() : nullptr);
        return;
    }
    PopupLoginDlg();
}
