// One tile of the start page's works list (262 x 80): the work's cover with
// its duration, its name (renamable in place), the date of its last change,
// its upload state as a status line, one action button whose meaning follows
// the state, and a small menu (rename, open draft, delete).
//
// The tile owns the state machine of the work's upload and publication: it
// turns clicks on its action button into commands to the upload queue
// (BUploadVideoManager) or signals to the works grid, turns the queue's
// reports about its work into its shown state, and stores every state change
// it makes in the works index at once (one entry, through worksindex).
//
// GUI thread only.
#pragma once

#include <QDateTime>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string>

#include "DraftWorksRecords.h"

class CKvLineEdit;
class CKvMenu;
class QStackedLayout;
class ToolTips;

// The cover, centred in a 120 x 80 box with rounded corners, and the
// duration in its lower right corner.
class WorksItemImage : public QLabel {
    Q_OBJECT
public:
    explicit WorksItemImage(QWidget* parent = nullptr);
    // Shows the duration (microseconds) as "mm:ss"; minutes are not limited.
    void SetDuration(long long microseconds);
    void setPreview(const QPixmap& pixmap, const QSize& shown);
    QString durationText() const;
    bool hasPreview() const { return !m_pixmap.isNull(); }
    // Where the cover is drawn, in the widget's coordinates.
    QRect coverRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    QSize m_shown;
    QLabel* m_timeLabel = nullptr;
};

// The tile's menu button: "Rename" unless the work is uploaded, "Open draft"
// when the work has a draft, "Delete" always.
class WorksMenu : public QPushButton {
    Q_OBJECT
public:
    explicit WorksMenu(QWidget* parent = nullptr);
    void setStatus(EWorksStatus status, bool hasDraft);
    // The entries the menu offers in the current state.
    QStringList entries() const;
    QPushButton* innerButton() const { return m_button; }
    CKvMenu* popup() const;

signals:
    void sigRename();
    void sigOpenDraft();
    void sigStatusDelete(int status);
    // Declared for the tile's relays; nothing emits them.
    void sigRelease();
    void sigSaveas();
    void sigReadOnveltrano();

private slots:
    void on_menu_button_slots();
    void on_btn_triggered();

private:
    QPushButton* m_button = nullptr;
    EWorksStatus m_status = WorksNotUploaded;
    QPointer<CKvMenu> m_menu;
    bool m_hasDraft = false;
};

class WorksItem : public QWidget {
    Q_OBJECT
public:
    explicit WorksItem(QWidget* parent = nullptr);

    // Filling, in the grid's order.
    void set_name(const QString& name);
    void SetFilePath(const QString& path) { m_videoPath = path; }
    void set_last_used_date_time(const QDateTime& time);
    void SetPreviewImage(const QImage& image);
    void setItemID(const QString& id) { m_id = id; }
    void setItemDraftID(const QString& draftId) { m_draftId = draftId; }
    // Shows the state; with store also writes it into the works index.
    void setItemStatus(EWorksStatus status, bool store);
    void setDuration(long long microseconds);

    // The upload queue's reports about this tile's work.
    void SetUploadStatus(int code, const std::string& message, int retryDelayMs);
    void SetUploadProgress(int progress);
    void SetPublishRes(bool ok, const QString& message);

    // The state as an analytics word ("" while waiting).
    QString UploadStatusStr() const;

    EWorksStatus status() const { return m_status; }
    QString id() const { return m_id; }
    QString draftId() const { return m_draftId; }
    QString name() const { return m_name; }
    QString videoPath() const { return m_videoPath; }
    QDateTime lastUsed() const { return m_lastUsed; }
    QPushButton* actionButton() const { return m_actionButton; }
    QPushButton* statusLabel() const { return m_statusLabel; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* dateLabel() const { return m_dateLabel; }
    CKvLineEdit* nameEditor() const { return m_nameEdit; }
    WorksItemImage* image() const { return m_image; }
    WorksMenu* menu() const { return m_menu; }
    bool isEditingName() const;

    // The address of the platform's upload manager that an uploaded work's
    // button opens (a setting: "publish/uploadManagerUrl").
    static QString UploadManagerUrl();

signals:
    void sigRelease(const QString& id);
    void SigUploadRetry(const QString& id, const QString& fileName);
    void sigOpenDraft(const QString& draft_id);
    void sigRename(const QString& id, const QString& new_show_name);
    void sigDelete(const QString& id, int status);
    void open_login(const QString& avatarPath);
    // Declared for the grid's connections; nothing emits the first, the
    // other two are relays of menu signals nothing emits.
    void SigUploadReleaseVideo(const QString& id, const QString& fileName);
    void sigSaveas();
    void sigReadOnveltrano();

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnRename();
    void OnRenameCompleted();
    void OnManagerBtn();
    bool CheckLoginStatusOK();

private:
    void elideName();
    void setNotice(bool notice);
    void applyUploadStatus(int code, const std::string& message);
    QString workFolder() const;
    std::vector<std::pair<std::string, std::string>> sourceFrom() const;

    EWorksStatus m_status = WorksNotUploaded;
    QString m_videoPath;
    QString m_name;
    QDateTime m_lastUsed;
    WorksItemImage* m_image = nullptr;
    QStackedLayout* m_nameStack = nullptr;
    QLabel* m_nameLabel = nullptr;
    ToolTips* m_nameTip = nullptr;
    CKvLineEdit* m_nameEdit = nullptr;
    QLabel* m_dateLabel = nullptr;
    QPushButton* m_statusLabel = nullptr;
    QPushButton* m_actionButton = nullptr;
    WorksMenu* m_menu = nullptr;
    QString m_id;
    QString m_draftId;
};
