// The strip at the top of the start page's drafts and works page: the tabs
// "Drafts(n)" and "Local works(n)" (and a cloud-drafts tab that is never
// placed), the batch mode of the drafts grid (enter, select all, delete,
// cancel) and the button that opens the cloud-draft view. It holds no draft
// data: it emits signals that the page routes to its grids, and tells the
// draft tiles through GlobalSignal when to show their selection boxes.
// GUI thread only.
#pragma once

#include <QWidget>

class BIconButton;
class QPushButton;
class QStackedLayout;

class TabBarWidget : public QWidget {
    Q_OBJECT
public:
    TabBarWidget(QWidget* parent, int draftsCount, int worksCount);
    ~TabBarWidget() override;

    // "Drafts(%1)" and "Local works(%1)".
    using QWidget::update;
    void update(int count);
    void updateWorksSize(int count);
    // Programmatic clicks of the cancel button, the works tab and the
    // cloud-drafts tab.
    void cancelBtn();
    void setWorkWidgetCurrent();
    void showCloudDraftTap();

    // 0 drafts, 1 works, 2 cloud drafts.
    int currentTab = 0;

    QPushButton* draftButton() const { return m_draftBtn; }
    QPushButton* worksButton() const { return m_worksBtn; }
    QPushButton* batchButton() const { return m_batchBtn; }
    QPushButton* selectAllButton() const { return m_selectAllBtn; }
    QPushButton* deleteButton() const { return m_deleteBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }
    BIconButton* cloudDraftViewButton() const { return m_cloudViewBtn; }
    bool showsBatchPage() const;
    bool holderVisible() const;

public slots:
    void setBatchWidget();
    void setCloudDraftBtnVisible(bool visible);

signals:
    void sigDraftWidget();
    void sigWorksWidget();
    void sigCloudDraftWidget();
    void sigDeleteBtn();
    void sigBatchShow(bool show);
    void sigBatchSelected(bool selected);
    void sigShowClodDraftView();

private:
    void restyleTabs();

    QPushButton* m_draftBtn = nullptr;
    QPushButton* m_worksBtn = nullptr;
    QPushButton* m_cloudDraftBtn = nullptr;  // no parent, never shown
    QStackedLayout* m_stack = nullptr;
    QPushButton* m_batchBtn = nullptr;
    QWidget* m_batchPage = nullptr;
    QPushButton* m_selectAllBtn = nullptr;
    QPushButton* m_deleteBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QWidget* m_normalPage = nullptr;
    QPushButton* m_refreshBtn = nullptr;
    QPushButton* m_downloadBtn = nullptr;
    BIconButton* m_cloudViewBtn = nullptr;
    QWidget* m_holder = nullptr;
    int m_draftsBatch = 0;
    int m_cloudBatch = 0;
    bool m_selectAll = false;
};
