// The works tab of the start page: a vertically scrolling grid of two
// columns of work tiles, newest work first, behind the tile that publishes a
// local video file (always row 0, column 0). Tiles are made lazily, 20 at a
// time as the user scrolls to the bottom; a change of the works index makes
// every missing tile at once.
//
// The grid relays the upload queue's reports to the tile of the work they
// are about, and turns the tiles' requests (upload, release, open draft,
// rename, delete, log in) into calls on the queue or its own signals. It
// keeps no file of its own: the page owns the works index and hands the grid
// its works map.
//
// GUI thread only.
#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>

#include <string>

#include "DraftWorksRecords.h"

class LocalWorkItem;
class QGridLayout;
class QStackedLayout;
class ScrollArea;
class WorksItem;

class WorksWidget : public QWidget {
    Q_OBJECT
public:
    // Works left uploading, paused or waiting are set to paused in works;
    // their resume records younger than two days go to the upload queue.
    WorksWidget(QWidget* parent, SSVWorksInfoMap& works);
    // Unregisters the tiles from the upload queue.
    ~WorksWidget() override;

    // First fill of the grid.
    void InitWorksList(const SSVWorksInfoMap& works);
    // After the works index was read again: every work gets its tile; the
    // tile of changedId gets its name and cover anew.
    void UpdatedWorksListData(const SSVWorksInfoMap& works, const QString& changedId);
    // Lays the registered tiles out again, newest first.
    void UpdatedWorksListUI();
    // A work was deleted (listChanged: the page's works list changed too).
    void DeleteWorksListData(const QString& id, const SSVWorksInfoMap& works, bool listChanged);
    // Hands a confirmed release to the upload queue.
    void UploadReleaseVideo(const QString& id, const QString& videoPath) { OnUploadVideo(id, videoPath); }

    // For tests and the benchmark.
    ScrollArea* scrollArea() const { return m_scrollArea; }
    QGridLayout* gridLayout() const { return m_grid; }
    LocalWorkItem* localWorkItem() const;
    WorksItem* currentTile() const;
    bool showsWorksPage() const;
    int nextIndex() const { return m_nextIndex; }
    int loadLimit() const { return m_loadLimit; }
    // The tile of a work; null when it has none.
    WorksItem* tileOf(const QString& id) const;

signals:
    void sigReleaseWorks(const QString& id);
    void sigReleaseLocalWorks(const QString& id, const QString& name, const QString& filePath,
                              const float& imageRatio, const long long& duration);
    void sigRename(const QString& id, const QString& name);
    void sigDelete(const QString& id);
    void sigOpenDraft(const QString& draftId);
    void open_login(const QString& avatarPath);

public slots:
    void OnUploadVideo(const QString& id, const QString& videoPath);
    void OnSigSendUploadProgress(const QString& id, int progress);
    void OnSigSendUploadStatus(const QString& id, int code, const std::string& message, int retryDelayMs);
    void OnSigCurUploadItem(const QString& id);
    void OnSigPublishRes(const QString& id, bool ok, const QString& message);
    void OnScrollBarChange(int value);
    void OnRelease(const QString& id) { emit sigReleaseWorks(id); }
    void OnOpenDraft(const QString& draftId) { emit sigOpenDraft(draftId); }
    void OnDelete(const QString& id, int status);
    void ProcessRename(const QString& id, const QString& name) { emit sigRename(id, name); }

private:
    void LazyLoading();
    void UpdateWorkInfoVec();
    void SetNoWorks(bool noWorks);
    WorksItem* makeTile(const SSVWorksInfo& work, bool relayLogin);
    void setCover(WorksItem* tile, const QString& id);
    void connectScrollBar(bool on);

    QStackedLayout* m_stack = nullptr;
    QWidget* m_worksPage = nullptr;
    QWidget* m_placeholderPage = nullptr;
    ScrollArea* m_scrollArea = nullptr;
    QWidget* m_tileArea = nullptr;
    QGridLayout* m_grid = nullptr;
    QPointer<WorksItem> m_current;
    int m_nextIndex = 0;
    SSVWorksInfoMap m_works;
    bool m_loading = false;
    int m_lastScroll = 0;
    const int m_pageSize = 20;
    int m_loadLimit = 20;
    QVector<QPair<qint64, SSVWorksInfo>> m_sorted;
    QPointer<LocalWorkItem> m_localWork;
};
