// The window in which an export runs and the exported video becomes a work.
// After an export is chosen it starts the export 50 ms after construction,
// shows its progress and, on success, records the work (works index entry
// and works folder). For a work opened from the works list it runs nothing
// and shows the stored export details. Its exit reason tells the owner what
// happened: 0 the export was cancelled, 1 the dialog was closed, 2 the work
// is to be uploaded (workId() and videoPath()).
//
// A frameless window with its own title row (see ExportWindowGlue.h).
// GUI thread only.
#pragma once

#include <QFutureWatcher>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

#include "BaseCustomDialog.h"
#include "ExportOptions.h"
#include "ExportWorks.h"

class BExportBannerWidget;
class BExportInfoWidget;
class BExportPreviewWidget;
class BExportProgressWidget;
class CoverTemplateWindow;
class ExportTitleRow;
class QPushButton;

// The main edit window's quit flags, as the export dialogs use them while an
// export runs. Empty functions stand for "no main edit window".
struct ExportQuitHooks {
    std::function<void(bool)> setCloseAllowed;
    std::function<bool()> quitRequested;
    std::function<void()> clearQuitRequest;
    // Lets the quit go on: allows closing and asks the main window to quit.
    std::function<void()> terminate;
};

// What the owner takes for an upload (exit reason 2).
struct ReleaseResult {
    QString videoPath;
    QString workId;
};

class BExportReleaseDialog : public BaseCustomBackgroundImageDialog {
    Q_OBJECT
public:
    // A work exported earlier, opened from the works list.
    BExportReleaseDialog(const QString& workId, QString draftId, const QString& videoPath, const QString& fileName,
                         const QString& workName, const QString& modifiedCoverPath, const QString& worksFolder,
                         const QList<ThreeTrip>& overlays, const QJsonObject& analysis, float imageRatio,
                         int releaseSource, long long duration, const QRect& rect, bool withoutDraft,
                         QWidget* parent);
    // A new export of the main timeline.
    BExportReleaseDialog(const SReleaseTexportParams& params, const QJsonObject& analysis, const QRect& rect,
                         QWidget* parent, bool hideMinimise);
    ~BExportReleaseDialog() override;

    void SetStoreFilePathAttr(const QString& path);
    void SetQuitHooks(const ExportQuitHooks& hooks);

    int exitReason() const { return m_exitReason; }
    ReleaseResult result() const { return {m_videoPath, m_workId}; }
    QString workId() const { return m_workId; }
    QString worksFolder() const { return m_worksFolder; }
    QString videoPath() const { return m_videoPath; }
    bool isExporting() const { return m_exporting; }
    BExportProgressWidget* progressWidget() const { return m_progress; }
    ExportTitleRow* titleRow() const { return m_titleRow; }
    BExportPreviewWidget* previewWidget() const { return m_preview; }

    // The three-series overlay clips (type 7) of the current timeline: hidden
    // during an export, shown again with the opacity each had before.
    QList<ThreeTrip> GetThreeTrips();
    static void HideThreeTrips();
    static void ResetThreeTrips();
    // The reference size of the video (720 on the short side).
    static QSize GetVideoResolutionSize();
    // The first four corners of a clip's picture in preview pixels.
    static std::vector<QPointF> GetBoundingRectVertices(const std::vector<QPointF>& corners);

    // Removes a work's folder under the works root of the draft root; see
    // exportworks::DeleteWorkFolder.
    static bool DeleteDirectory(const QString& draftRoot, const QString& id);

signals:
    void sigReleaseSuccess();
    void sigSynMin();
    void sigCoverChanged();
    void viewIsAppear();
    void sigSynRecover();
    void closeBtnClicked();
    void minBtnClicked();

public slots:
    void OnOpenModCoverDialog();
    void OnEngineMakeFinished(int retCode);
    void OnCloseBtnClicked();
    void OnCancleExport(bool is_cancle);
    void onViewAppeared() {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void InitForm();
    // The preview's keys: play/pause, frame steps, full screen in and out.
    void InitShortcut();
    // Starts writing the works entry (index, cover, data files, details)
    // on a pool thread: encoding the cover is not the GUI thread's to wait
    // for. takeRecordedWork() waits for it where the work is needed (cover
    // editor, closing) and hands it to the info panel.
    void WriteWorksInfo();
    void takeRecordedWork();
    void fromExportReleaseDialogQuitApp();
    void runCoverEditor(QPointer<QWidget> toast, bool stillImage);
    void closeWith(int reason);

    bool m_titleButtonClose = false;
    bool m_hideMinimise = false;
    bool m_openedForWork = false;
    bool m_exporting = false;
    bool m_withoutDraft = false;
    int m_releaseSource = 1;
    float m_imageRatio = 0;
    QString m_workId, m_draftId, m_videoPath, m_fileName, m_workName, m_modifiedCoverPath, m_worksFolder;
    QList<ThreeTrip> m_overlays;
    SReleaseTexportParams m_params;
    QJsonObject m_analysis;
    QFutureWatcher<exportworks::RecordedWork> m_workRecord;
    bool m_workRecordPending = false;
    ExportTitleRow* m_titleRow = nullptr;
    BExportBannerWidget* m_banner = nullptr;
    BExportInfoWidget* m_infoWidget = nullptr;
    BExportPreviewWidget* m_preview = nullptr;
    QPushButton* m_coverButton = nullptr;
    BExportProgressWidget* m_progress = nullptr;
    QPointer<CoverTemplateWindow> m_coverWindow;
    ExportQuitHooks m_hooks;
    int m_exitReason = 1;
};
