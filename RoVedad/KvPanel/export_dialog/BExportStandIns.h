// Stand-ins for the parts of the release dialog that other modules will
// provide: the publish form (publishing needs the web API, not available
// yet) and the cover editor (the cover template module).
#pragma once

#include <QDialog>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <unordered_set>

#include "ExportWorks.h"

// The publish form. Until publishing exists it says so, its publish button
// stays disabled and saving writes nothing.
class BExportInfoWidget : public QWidget {
    Q_OBJECT
public:
    BExportInfoWidget(const QString& workId, QString draftId, const QString& videoPath, const QString& fileName,
                      const QString& workName, const QString& worksFolder, const long long& duration,
                      const float& imageRatio, const QList<ThreeTrip>& overlays, const QJsonObject& analysis,
                      int releaseSource, bool withoutDraft, QWidget* parent);

    void setWorkInfo(const QString& workId, const QString& worksFolder);
    void onCoverChanged(const QString& coverPath);
    void onExportStatusChanged(int status);
    void onModifyCoverBuriedPointDataChanged(const std::unordered_set<QString>& ids);
    void saveBtnSlots();

    QString workId() const { return m_workId; }
    QString worksFolder() const { return m_worksFolder; }
    QString coverPath() const { return m_coverPath; }

signals:
    void SignalUploadReleaseVideo(const QString& workId, const QString& videoPath);
    void sigReleaseSuccess();

private:
    QString m_workId;
    QString m_worksFolder;
    QString m_coverPath;
};

// The cover editor. Until the cover template module exists its run ends at
// once with 0 (nothing edited).
class CoverTemplateWindow : public QDialog {
    Q_OBJECT
public:
    CoverTemplateWindow(const QString& videoPath, const QString& worksFolder, const QString& stillImagePath,
                        bool stillImage, QWidget* parent);
    int exec() override { return 0; }
    QImage coverImage() const { return QImage(); }
    std::unordered_set<QString> usedIds() const { return {}; }
};
