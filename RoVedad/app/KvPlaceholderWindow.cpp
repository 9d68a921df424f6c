#include "KvPlaceholderWindow.h"

#include "ProjectInfo.h"

#include <QLabel>
#include <QVBoxLayout>

KvPlaceholderWindow::KvPlaceholderWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KvPlaceholderWindow"));
    setWindowTitle(QStringLiteral("Kivo"));
    resize(960, 600);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Kivo %1").arg(ProjectInfo::GetProjectVersion()), this);
    title->setObjectName(QStringLiteral("labelPlaceholderTitle"));
    title->setAlignment(Qt::AlignCenter);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("labelPlaceholderStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(m_status);
    layout->addStretch();
}

void KvPlaceholderWindow::ShowLaunchMessage(const QString& text) { m_status->setText(text); }
