// The media bin of the open draft: the browser page that lists the media
// files imported into the draft as tiles, probes and refuses files, keeps the
// files open and watched on disk, relinks moved or lost files, and writes
// itself into the draft snapshot ("browserPanelFiles").
//
// Threads: the page lives on the GUI thread. Probes run on the page's worker
// pool; their results are applied on the GUI thread in list order, a slice
// at a time, so the event loop keeps running during long imports. Imports
// form a queue of jobs: a job that arrives while another runs (a drop, a
// recording, a draft) waits for it, and cancelling a batch drops the probes
// it has not started. Only the batch's own loop reads the cancel flag.
#pragma once

#include <QButtonGroup>
#include <QFile>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "BAssetInfo.h"
#include "KvMediaBinWidgets.h"
#include "KvMediaProbe.h"

class BClip;
class KvLocalLoadingWidget;
class KvTabButton;
class QHBoxLayout;
class QPushButton;
class QFileDialog;

class CKvPageAsset : public CKvBasePagePanel {
    Q_OBJECT
public:
    explicit CKvPageAsset(QWidget* parent = nullptr);
    ~CKvPageAsset() override;

    // The probe with the record's pixmaps (picture cover, audio icon) made
    // here: call on the GUI thread. Worker threads call KvProbeMediaFile.
    static AssetItemInfo GetItemInfo(const QString& path, bool recorded, const QString& from);

    QListWidgetItem* getCurrentItem() const;
    QJsonArray getAssetsJsonArray() const;
    // Rebuilds the media bin from a draft's "browserPanelFiles" array; the
    // tiles appear once their files are probed (see importsIdle()).
    void initListByDraft(QJsonArray& array);
    void addListWidgetItem(AssetItemInfo info, bool countUse);
    void updateValue();
    void holdFileHandle(QString path);
    void holdFileHandleRemove(const QString& path);
    // Releases the record's file and removes its record; the record's index,
    // or -1 when no record has the path.
    int deleteItemFromAssetList(AssetItemInfo info);
    static bool isSameInfo(const AssetItemInfo& a, const AssetItemInfo& b) { return KvIsSameMaterial(a, b); }
    void removeItem(QListWidgetItem* item, bool confirm);
    void deleteAllSelectedItems();
    void addAllSelectedToTimeline();
    void updateAssetRefCount(BClip* clip, bool added);
    void UpdateIconItem(const AssetItemInfo& info, const QString& path);
    QList<AssetItemInfo> CheckLocalAssetExists() const;
    void CheckLocalFileExistsAndNotifyTimeline();
    void reloadItem();
    bool isAssetExisted(const QString& path) const;
    static int getFileTypeValue(const QString& path) { return KvFileTypeRank(path); }
    void sortByCreateDate(quint64 type);
    void sortByRecentlyUsedDate(quint64 type);
    void sortByImportDate(quint64 type);
    void sortByFileType(quint64 type);
    void sortByDuration(quint64 type);

    // Inspection (tests and the browser panel).
    const QList<AssetItemInfo>& assetList() const { return m_assetList; }
    CKvListWidget* listWidget() const { return m_listWidget; }
    KvLocalLoadingWidget* loadingWidget() const { return m_loadingWidget; }
    const std::array<KvTabButton*, 4>& filterButtons() const { return m_filterButtons; }
    QStringList heldPaths() const { return m_fileHandles.keys(); }
    QString importPath() const { return m_importPath; }
    quint64 sortType() const { return m_sortType; }
    // True when no import job runs or waits.
    bool importsIdle() const { return !m_jobRunning && m_jobs.empty(); }
    // The tile whose record has srcPath (or, when lost, lostPath) path.
    CKvIconItem* tileOf(const QString& path) const;

    static QString CopyTemporaryFileToDraft(const QString& path);

signals:
    void signalPreview(const AssetItemInfo* pInfo, qint64 time);
    void signalExitPreview();
    void signalAssetAdd(const AssetItemInfo* info);
    void signalAssetAdds(QList<AssetItemInfo> infos);
    void signalRemoveFile(QString file_);
    void signalRestoreLostFile(QString lostFile, QString newFile);
    void signalImportFile();
    void signalItemPressed(bool pressed);
    void SigRenameAsset(const QString& oldpath, const QString& newpath);
    void SigDeleteAsset(const QString& asset_path);
    void SigPutbackAsset(const QString& asset_path);

public slots:
    void on_assetImport();
    void addBtnClicked();
    void on_actionTriggered();
    void on_itemClicked(QListWidgetItem* item);
    void on_itemClicked(CKvBaseItem* widgetItem);
    void onAutoAddAsset(QString filePath, bool bRecord = true, bool bAutoAddTimeline = false);
    void onImportFromStoryline(BAssetInfo assetInfo);
    void onImportFromTtv(BAssetInfo assetInfo);
    void slot_timelineWidget_dropinFiles(QList<QString> list);

private slots:
    void onbtnClicked(QAbstractButton* button);
    void importFiles(QStringList filePaths_);
    void reloadSelectedFiles(QStringList filePath, int index);
    void on_sortTypeChange(KvStoryPanelMaterialSortMenu::SORT_TYPE type_);
    void SlotRenameAsset(const QString& oldpath, const QString& newpath);
    void SlotDeleteAsset(const QString& asset_path);
    void SlotPutbackAsset(const QString& asset_path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // One import job: files probed on the pool, applied in order.
    struct ImportStep {
        QString probePath;  // empty: nothing to probe
        bool recorded = false;
        QString from;
        std::function<void(const KvProbeResult&)> apply;
    };
    // The probes of one job, shared with the pool's threads.
    struct ProbeState {
        std::atomic<bool> cancelled{false};
        std::mutex mutex;
        std::vector<std::optional<KvProbeResult>> results;
    };
    struct ImportJob {
        // Runs on the GUI thread when the job's turn comes; returns its steps.
        std::function<std::vector<ImportStep>()> build;
        // The progress widget's cancel stops the job.
        bool cancellable = false;
        // Runs after the last step, or after a cancel (true).
        std::function<void(bool cancelled)> finish;

        std::vector<ImportStep> steps;
        size_t next = 0;
        std::shared_ptr<ProbeState> state;
    };

    void empty();
    void initUI();
    void initMenu();
    void initFileMonitor();
    void showBlankMenu(const QPoint& pos);
    void showItemMenu(const QPoint& pos, QListWidgetItem* row, bool reload);
    void onFilesSelected(const QStringList& files);
    void showImportResults();
    void applySort(quint64 type, const std::function<QVariant(CKvIconItem*)>& key, bool invert);

    // The per-file step after the probe: refusal bookkeeping, or the held
    // file, times, watch and tile. The tile's kind, or 1 when refused or
    // already in the bin.
    int doImportAsset(const QString& path, const KvProbeResult& probe, bool countUse, bool recentlyUsed);
    ImportStep importStep(const QString& path, bool recorded, bool countUse, bool recentlyUsed, const QString& from,
                          std::function<void(int)> done = {});
    void doImportAssetFromInfo(AssetItemInfo stored, const KvProbeResult& probe);
    void importClip(const BAssetInfo& clip, bool fromTtv);

    void enqueue(std::shared_ptr<ImportJob> job);
    void startNextJob();
    void pumpJob();
    void schedulePump();
    void finishJob(bool cancelled);

    static AssetItemInfo withPixmaps(const KvProbeResult& probe);
    static QPixmap lostCover();
    static QPixmap audioCover();
    static void markMissingInDraft(const QString& path);
    void watchPath(const QString& path);
    void unwatchIfUnused(const QString& path);
    int firstRecordOf(const QString& path, bool orLostPath) const;

    KvLocalLoadingWidget* m_loadingWidget = nullptr;
    CKvIconItem* m_addItem = nullptr;
    CKvListWidget* m_listWidget = nullptr;
    QList<AssetItemInfo> m_assetList;
    QMap<QString, QPointer<QFile>> m_fileHandles;
    QStringList m_failedFiles;
    QStringList m_tooLongFiles;
    QStringList m_tooShortFiles;
    QStringList m_refusedDropNames;
    QPointer<CKvMenu> m_blankMenu;
    QPointer<CKvMenu> m_itemMenu;
    QButtonGroup* m_filterGroup = nullptr;
    std::array<KvTabButton*, 4> m_filterButtons{};
    CBAudioPreviewPanel* m_audioPreview = nullptr;
    QString m_importPath;
    quint64 m_sortType = 260;
    QPointer<KvStoryPanelMaterialSortMenu> m_sortMenu;
    QWidget* m_sortBar = nullptr;
    QHBoxLayout* m_sortBarLayout = nullptr;
    QPushButton* m_btnSort = nullptr;

    QThreadPool m_probePool;
    std::deque<std::shared_ptr<ImportJob>> m_jobs;
    std::shared_ptr<ImportJob> m_job;
    bool m_jobRunning = false;
    bool m_pumpScheduled = false;
    bool m_pumpQueued = false;
    // Draft entries whose tiles are not made yet, oldest first: a save in
    // the meantime writes them as they came.
    std::deque<QJsonObject> m_pendingDraftEntries;
};
