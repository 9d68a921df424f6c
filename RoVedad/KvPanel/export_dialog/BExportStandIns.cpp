#include "BExportStandIns.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BExportInfoWidget::BExportInfoWidget(const QString& workId, QString, const QString&, const QString&, const QString&,
                                     const QString& worksFolder, const long long&, const float&,
                                     const QList<ThreeTrip>&, const QJsonObject&, int, bool, QWidget* parent)
    : QWidget(parent), m_workId(workId), m_worksFolder(worksFolder)
{
    setObjectName(QStringLiteral("exportInfoWidget"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(tr("Publishing is not available"), this);
    note->setObjectName(QStringLiteral("publishNotAvailableLabel"));
    note->setStyleSheet(QStringLiteral("font-size:14px;color:rgba(255,255,255,0.5);"));
    note->setAlignment(Qt::AlignCenter);
    auto* publish = new QPushButton(tr("release"), this);
    publish->setObjectName(QStringLiteral("publishButton"));
    publish->setEnabled(false);
    layout->addStretch();
    layout->addWidget(note);
    layout->addWidget(publish, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void BExportInfoWidget::setWorkInfo(const QString& workId, const QString& worksFolder)
{
    m_workId = workId;
    m_worksFolder = worksFolder;
}

void BExportInfoWidget::onCoverChanged(const QString& coverPath) { m_coverPath = coverPath; }
void BExportInfoWidget::onExportStatusChanged(int) {}
void BExportInfoWidget::onModifyCoverBuriedPointDataChanged(const std::unordered_set<QString>&) {}
void BExportInfoWidget::saveBtnSlots() {}

CoverTemplateWindow::CoverTemplateWindow(const QString&, const QString&, const QString&, bool, QWidget* parent)
    : QDialog(parent)
{
}
