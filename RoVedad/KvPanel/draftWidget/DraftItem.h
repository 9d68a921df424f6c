// A tile of the draft grid: the draft's cover with its duration (the preview,
// DraftItemImage), its name, editable in place, and the date of its last
// change. The preview's menu offers "Continue editing", "Rename", "Copy
// draft" and "Delete"; in batch mode a selection box marks the draft for a
// batch delete. Every request leaves the tile as a signal with the draft's
// id. GUI thread only.
#pragma once

#include <QDateTime>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "CKvMenu.h"

class CKvLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class ToolTips;

class DraftItemImage : public QLabel {
    Q_OBJECT
public:
    explicit DraftItemImage(QWidget* parent = nullptr);

    void SetDuration(long long microseconds);
    void setTtvLogoShow(bool show);
    void SetBatchShow(bool batch);
    void SetBatchSelected(bool selected);
    // Checks the selection box; leave also ends batch mode first.
    void setSelectBtn(bool checked, bool leave);
    bool getIsDelete() const { return m_delete; }
    bool isBatchMode() const { return m_batch; }

    // The scaled cover and its logical size, set by the tile.
    void setPreview(const QPixmap& pixmap, const QSize& shown);
    QSize previewSize() const { return m_shown; }
    QPixmap previewPixmap() const { return m_pixmap; }

    QPushButton* menuButton() const { return m_menuButton; }
    QRadioButton* selectButton() const { return m_selectBtn; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* ttvBadge() const { return m_ttvLabel; }
    CKvMenu* menu() const { return m_menu; }

signals:
    void sigEdit();
    void sigExport();
    void sigRename();
    void sigCopy();
    void sigDelete();
    void doubleClicked();

public slots:
    void on_menu_button_slots();
    void on_btn_triggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap m_pixmap;
    QSize m_shown;
    QPushButton* m_menuButton = nullptr;
    QLabel* m_timeLabel = nullptr;
    QRadioButton* m_selectBtn = nullptr;
    QPointer<CKvMenu> m_menu;
    bool m_batch = false;
    bool m_delete = false;
    QLabel* m_ttvLabel = nullptr;
};

class DraftItem : public QWidget {
    Q_OBJECT
public:
    explicit DraftItem(QWidget* parent = nullptr);

    void set_name(const QString& name);
    QString name() const { return m_name; }
    void set_last_used_date_time(const QDateTime& time);
    void setItemID(const QString& id) { m_id = id; }
    QString itemID() const { return m_id; }
    void setDuration(long long microseconds);
    void setTtvLogoShow(bool show);
    // Fits the cover into the 120 x 80 preview (ratio kept, device pixels).
    void SetPreviewImage(const QImage& image);
    void SetBatchShow(bool batch);
    void SetBatchSelected(bool selected);
    bool isDelete() const;
    void resetSelected();

    DraftItemImage* preview() const { return m_preview; }
    QLabel* nameLabel() const { return m_nameLabel; }
    CKvLineEdit* nameEditor() const { return m_nameEdit; }
    QLabel* dateLabel() const { return m_dateLabel; }
    bool isEditingName() const;

signals:
    void sigOpen(const QString& id);
    void sigRename(const QString& id, const QString& new_show_name);
    void sigCopy(const QString& id);
    void sigDelete(const QString& id);

public slots:
    void OnRename();
    void OnRenameCompleted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideName();

    QString m_name;
    QDateTime m_lastUsed;
    DraftItemImage* m_preview = nullptr;
    QStackedWidget* m_nameStack = nullptr;
    QLabel* m_nameLabel = nullptr;
    ToolTips* m_nameTip = nullptr;
    CKvLineEdit* m_nameEdit = nullptr;
    QLabel* m_dateLabel = nullptr;
    QString m_id;
};
