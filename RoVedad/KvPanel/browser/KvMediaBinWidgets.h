// The controls the media bin page is built from, with only the calls and
// signals the page uses: the browser's page base and audio strip, the icon
// list and its tiles, and the sort menu shared with the storyline panel.
// Their full versions belong to the material browser, the material lists
// and the storyline panel; these stand in until those exist.
#pragma once

#include <atomic>
#include <memory>

#include <QFrame>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "CKvMenu.h"
#include "KvRecords.h"

class QLabel;
class QPushButton;

// A browser page: a navigation widget above a container widget.
class CKvBasePagePanel : public QFrame {
    Q_OBJECT
public:
    explicit CKvBasePagePanel(QWidget* parent = nullptr);
    QWidget* getNavigationWidget() const { return m_navigation; }
    QWidget* getContainerWidget() const { return m_container; }
    // The common list settings of the pages: view mode, left-to-right flow,
    // single selection, adjust on resize, spacing 16, static movement, no
    // horizontal scroll bar, scroll step 30.
    static void setListWidgetProperty(QListWidget* list, QListView::ViewMode mode);

private:
    QWidget* m_navigation = nullptr;
    QWidget* m_container = nullptr;
};

// The audio preview strip (no playback here).
class CBAudioPreviewPanel : public QFrame {
    Q_OBJECT
public:
    explicit CBAudioPreviewPanel(QWidget* parent = nullptr);
signals:
    void signalExitPreview();
    void signalSliderPressed(bool bPressed);
};

// The base of the list tiles.
class CKvBaseItem : public QFrame {
    Q_OBJECT
public:
    explicit CKvBaseItem(QWidget* parent = nullptr) : QFrame(parent) {}
    virtual AssetItemInfo itemInfo() const = 0;
signals:
    void itemClicked();
};

// One tile: cover, title, duration, use-count badge and an add button.
class CKvIconItem : public CKvBaseItem {
    Q_OBJECT
public:
    CKvIconItem(QListWidgetItem* row, const AssetItemInfo& info, QWidget* parent = nullptr);
    ~CKvIconItem() override;

    AssetItemInfo itemInfo() const override { return m_info; }
    // The tile's own record; the page writes recentlyUsedTime and relinks.
    AssetItemInfo& info() { return m_info; }
    void setInfo(const AssetItemInfo& info) { m_info = info; }
    int kind() const { return m_kind; }
    QListWidgetItem* row() const { return m_row; }
    void setRow(QListWidgetItem* row) { m_row = row; }

    void updateRefCount(bool added);
    int refCount() const { return m_refCount; }
    void setRefCount(int count);
    // Time-ruler position in ms (kinds 4, 8, 9).
    qint64 rulerPosition() const { return m_ruler; }
    void setRulerPosition(qint64 ms);

    static bool isControlType(const AssetItemType& type);

    // Builds the video cover (first frame at 120 x 90) off the GUI thread,
    // or shows the missing-file image for a lost record. A cover not begun
    // when its tile goes away is never made.
    void getVideoCover();
    // Waits for the covers being made (the engine must outlive them).
    static void waitForCovers();
    void setItemCover(const QString& path);
    void setItemCoverPixmap(const QPixmap& pixmap);
    QPixmap coverPixmap() const;
    void setDuration(const QString& text);
    void setText(const QString& text);
    QString text() const;
    void setMarked(bool marked);
    bool isMarked() const { return m_info.isSelected; }

signals:
    void signalbtnAddClicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AssetItemInfo m_info;
    int m_kind = 0;
    QListWidgetItem* m_row = nullptr;
    int m_refCount = 0;
    qint64 m_ruler = 0;
    QLabel* m_cover = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_duration = nullptr;
    QLabel* m_badge = nullptr;
    QPushButton* m_add = nullptr;
    quint64 m_coverGeneration = 0;
    // Cleared when the tile goes: cover jobs not begun then are skipped.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

// The icon list of the browser pages.
class CKvListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit CKvListWidget(QWidget* parent = nullptr, bool unused = false);

    void setMultipleChoiceEnable(const bool& enable) { m_multiple = enable; }
    CKvIconItem* addIconItem(QSize size, const AssetItemInfo& info, bool atInsertRow, bool atRowOne);
    void setInsertRow(int row) { m_insertRow = row; }
    void registerShowContentMenu(std::function<void(QPoint)> callback) { m_contentMenu = std::move(callback); }
    void registerShowItemMenu(std::function<void(QPoint, QListWidgetItem*, bool)> callback)
    {
        m_itemMenu = std::move(callback);
    }
    void setReloadEnable(bool enable) { m_reload = enable; }
    // Rows whose tiles are marked selected, in row order.
    QList<QListWidgetItem*> seletecItems() const;
    void unselectSelectedItems();
    // The previewed tile (null clears it and the current row).
    void setSelectItem(CKvBaseItem* item);
    CKvBaseItem* selectItem() const { return m_selected.data(); }
    CKvIconItem* tileAt(int row) const;
    // Puts the rows in the given order (every row once) with one layout;
    // the tiles move with their rows.
    void reorderRows(const QList<QListWidgetItem*>& order);
    // While a batch is open, tiles meant for row 1 are appended instead,
    // which moves no other tile, and placeBatch() moves them to row 1
    // together, newest first: at most every few hundred ms, or at once when
    // now is set or the batch closes. Inserting each at row 1 would move
    // every tile below it, once per tile.
    void openBatch();
    void placeBatch(bool now);
    void closeBatch();

signals:
    void doubleClickedSpace();
    void prewWidgetItem(CKvBaseItem* widgetItem_);
    void signalExitPreview();
    void signalItemPressed(bool isPressed);
    void signalClickRightButton();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // While a batch is open, a new row only schedules one layout for the
    // next pass of the event loop. The list's own handling lays out every
    // row and moves every tile widget at once, for each row inserted.
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    bool m_multiple = false;
    bool m_reload = true;
    int m_insertRow = 1;
    bool m_batchOpen = false;
    QList<QPersistentModelIndex> m_batchRows;  // appended in the batch, oldest first
    QElapsedTimer m_batchPlaced;
    std::function<void(QPoint)> m_contentMenu;
    std::function<void(QPoint, QListWidgetItem*, bool)> m_itemMenu;
    QPointer<CKvBaseItem> m_selected;
};

// The sort menu of the media bin and the storyline material panel.
class KvStoryPanelMaterialSortMenu : public CKvMenu {
    Q_OBJECT
public:
    enum SORT_TYPE : quint64 {
        CreateDate = 0x1,
        RecentlyUsed = 0x2,
        ImportDate = 0x4,
        FileType = 0x8,
        Duration = 0x10,
        CharacterRecognition = 0x20,
        SceneLabel = 0x40,
        Ascending = 0x80,
        Descending = 0x100,
    };
    static constexpr quint64 kKindBits = 0x7f;
    static constexpr quint64 kDirectionBits = 0x180;

    explicit KvStoryPanelMaterialSortMenu(QWidget* parent);
    void setType(const SORT_TYPE& type);
    SORT_TYPE type() const { return m_type; }
    // The row of a flag (kinds and directions), for tests and styling.
    CKvMenuTextIconItem* row(quint64 flag) const;

signals:
    void sortTypeChange(KvStoryPanelMaterialSortMenu::SORT_TYPE type_);

private:
    void choose(quint64 flag);
    SORT_TYPE m_type = SORT_TYPE(0x104);
    QList<QPair<quint64, CKvMenuTextIconItem*>> m_rows;
};
Q_DECLARE_METATYPE(KvStoryPanelMaterialSortMenu::SORT_TYPE)
