// The lower half of the launcher's start page: a tab bar over a stack that
// shows the grid of local drafts or the local works, and the cloud-draft
// view. The page owns the drafts list, reads it from the draft index and the
// draft folders, and carries out what the grid asks for (open, rename, copy,
// delete); requests only the launcher can serve leave as its signals.
//
// The page never rewrites the draft index from its list: every change goes
// through draftindex as a change of the entries it concerns, so entries and
// keys that the list does not hold stay as they are.
//
// GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "DraftWorksRecords.h"

class DraftWidget;
class LocalWorkItem;
class QLabel;
class QStackedLayout;
class TabBarWidget;
class WorksWidget;
struct TtvDetail;

namespace startpage {

// Reads the drafts list of root: one record per folder named by a UUID
// (36 characters), with what the index "draftInfo.json" knows of it, else a
// record made from the folder (its time as name, duration 0). Reading never
// writes. False (drafts untouched) when root is not a folder.
bool ReadDraftList(const QString& root, SSVDraftInfoMap& drafts);

// Copies the folder source into target (made when missing, one level),
// entries in name order, hidden entries skipped. False at the first failure;
// what was copied stays.
bool copyDir1(const QString& source, const QString& target);

}  // namespace startpage

class DraftWorksWidget : public QWidget {
    Q_OBJECT
public:
    explicit DraftWorksWidget(QWidget* parent = nullptr);
    ~DraftWorksWidget() override;

    // Rereads the drafts list and refreshes the tab bar and the grid.
    void flush();
    // Rereads the works list and refreshes the works count.
    void flushWorks();
    // Leaves batch mode.
    void updateWindow();
    void showCloudDraftTap();
    // Hands a launch message to the cloud-draft list.
    void showCloudDraftView(const QString& message);
    void closeCloudDraftView();
    void hideCloudDraftView();

    // Rebuilds the drafts list from the index and the folders.
    void flushData();

    // The draft operations (the grid's requests).
    void deleteItems(const QList<QString>& ids);
    void renameItem(const QString& id, const QString& name);
    void copyItem(const QString& id);
    void openItem(const QString& id);

    // The works list: read from "worksInfo.json" (entries whose id is not a
    // UUID, or whose video and draft are both gone, are left out); a delete
    // removes the work's folder under "works/" and its entry; a rename sets
    // the title in the entry, "release.data" and "publish.data".
    void flushWorksData();
    void deleteWorksItems(const QString& id);
    void renameWorksItem(const QString& id, const QString& name);
    const SSVWorksInfoMap& works() const { return worksInfoMap; }

    // Publishing. releaseWorks opens the release dialog for an indexed work,
    // OnReleaseLocalWork for a video file chosen from disk; both check the
    // login first. uploadReleaseVideo hands a confirmed publication to the
    // works grid and shows the works tab (from 1: the launcher's hand-off,
    // after which the next flushWorks is skipped).
    void releaseWorks(const QString& id);
    void OnReleaseLocalWork(const QString& id, const QString& name, const QString& filePath, const float& imageRatio,
                            const qint64& duration);
    bool CheckLoginInfo();
    void OpenExportReleaseDialog(const SSVWorksInfo& work, bool isLocal);
    void uploadReleaseVideo(const QString& workId, const QString& filePath, int from);
    LocalWorkItem* localWork() const;
    WorksWidget* worksGrid() const { return worksWidget; }
    QString releasingWork() const { return releasingWorkId; }

    // The engine registration the release dialog needs when no editor holds
    // one (the launcher installs it; without it the dialog is not opened).
    static void SetEngineRegistration(std::function<bool()> registerEngine, std::function<void()> unregisterEngine);

    // True while the release dialog runs (the launcher reads it).
    bool releaseDialogRunning = false;

    const SSVDraftInfoMap& drafts() const { return draftInfoMap; }
    DraftWidget* draftGrid() const { return draftWidget; }
    TabBarWidget* tabBar() const { return tabBarWidget; }
    // The id of the last cloud draft a launch message asked for.
    QString lastCloudDraftRequest() const { return m_lastCloudDraft; }

signals:
    void itemOpen(const QString& id, const QString& name, bool isTTvDraft, const QString& flow_id);
    void sigOpengCloudDraft(const QString& id, const TtvDetail& ttvDetail);
    void sigReleaseDialogMin();
    void open_login(const QString& avatarPath);
    void sigReleaseDialogRecover();

private:
    // The record of id, the first in time order; null when none.
    const SSVDraftInfo* findDraft(const QString& id) const;
    void refreshDrafts();

    QStackedLayout* stackedLayout = nullptr;
    DraftWidget* draftWidget = nullptr;
    WorksWidget* worksWidget = nullptr;
    TabBarWidget* tabBarWidget = nullptr;
    SSVDraftInfoMap draftInfoMap;
    SSVWorksInfoMap worksInfoMap;
    bool skipNextWorksFlush = false;
    bool worksListInitialized = false;
    QString releasingWorkId;
    QString m_lastCloudDraft;
};
