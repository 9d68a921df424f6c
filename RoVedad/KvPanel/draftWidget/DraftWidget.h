// The drafts view of the start page: the local drafts as tiles (DraftItem)
// in a grid of four columns inside a vertical scroll area, newest first, or a
// placeholder when there are none. Tiles are made twenty at a time when the
// user scrolls to the bottom; the tiles of an earlier list wait hidden in a
// pool for reuse. The grid turns the tiles' requests into its own signals,
// confirms deletes, and collects the drafts marked in batch mode. It reads
// the page's drafts list and the covers in the draft folders and writes
// nothing. GUI thread only.
#pragma once

#include <QFrame>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

#include <deque>
#include <vector>

#include "DraftWorksRecords.h"

class DraftItem;
class QGridLayout;
class QStackedLayout;
class ScrollArea;

class DraftWidget : public QWidget {
    Q_OBJECT
public:
    DraftWidget(QWidget* parent, SSVDraftInfoMap& drafts);
    ~DraftWidget() override;

    // The tiles placed in the grid, in grid order (newest first).
    const std::vector<DraftItem*>& shownTiles() const { return m_shown; }
    int pooledTiles() const { return static_cast<int>(m_pool.size()); }
    ScrollArea* scrollArea() const { return m_scrollArea; }
    QGridLayout* gridLayout() const { return m_grid; }
    bool showsPlaceholder() const;

signals:
    void sigOpen(const QString& id);
    void sigRename(const QString& id, const QString& new_show_name);
    void sigCopy(const QString& id);
    void sigDelete(const QList<QString>& ids);

public slots:
    void SetNoDrafts(bool isNoDrafts);
    void RecentDraftsListUpdated(SSVDraftInfoMap& draftinfoList);
    void SlotOnBatchDelete();
    void SetBatchShow(bool batch);
    void SetBatchSelected(bool selected);
    void OnScrollBarChange(int value);

public:
    // Makes the tiles of the next page.
    void LazyLoading();
    // Confirms the delete of one draft.
    void OnDelete(const QString& id);
    void OpenDraft(const QString& id) { emit sigOpen(id); }
    void OnCopy(const QString& id) { emit sigCopy(id); }
    void ProcessRename(const QString& id, const QString& name) { emit sigRename(id, name); }

private:
    void connectScrollBar(bool on);

    QStackedLayout* m_stack = nullptr;
    QFrame* m_pages[2] = {nullptr, nullptr};  // 0 the grid page, 1 the placeholder
    ScrollArea* m_scrollArea = nullptr;
    QFrame* m_holder = nullptr;
    QGridLayout* m_grid = nullptr;
    std::vector<DraftItem*> m_shown;
    std::deque<DraftItem*> m_pool;
    int m_nextIndex = 0;
    bool m_loading = false;
    int m_lastScroll = 0;
    const int m_pageSize = 20;
    int m_pageEnd = 20;
    QVector<QPair<qint64, SSVDraftInfo>> m_sorted;
    bool m_batchShow = false;
    bool m_batchSelected = false;
};
