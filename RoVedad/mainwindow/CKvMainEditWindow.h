// The main editing window: a frameless QMainWindow with its own title bar
// (logo, File/Edit/Help menus, auto-save tip, project name, shortcut and
// export buttons, login avatar, window buttons), the panels of the browser,
// monitor, property panels and timeline in three splitters, the commands of
// the menus and of the keyboard shortcuts, and the keys the window adds to
// every draft snapshot.
//
// The launcher owns the window. It creates it without parent once the engine
// is registered (BEngineManager::Register), connects backHomeWindow (queued),
// uploadReleaseVideo and sigHasNativeMessage, calls exactly one of the three
// initEditWindowBy... operations and shows the window maximised. On
// backHomeWindow(0) it reads exitRoute (0 back to the start page, 1 a new
// draft, 2 leave the application) and deletes the window with deleteLater;
// backHomeWindow(1) (a further close event) only asks it to refresh. The
// window never deletes itself. SIGTERM and the launcher's quit command go to
// RequestQuit(), which closes the window (saving the draft) unless an export
// runs, in which case it only emits shouldQuit().
//
// GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

#include "KvShortCutManager.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;
class QTimer;
class BIconButton;
class CKvCoverWidget;
class KvMainTitleCenterWidget;
class CKvBrowserPanel;
class BPlayerPanel;
class BPanelManager;
class BTimeline;
class BTimelineWidget;
class BSplitter;
class PerformanceInsights;
struct AssetItemInfo;
struct BAssetInfo;
struct TtvDetail;
namespace storyboard {
namespace model {
class SceneList;
}
}  // namespace storyboard

class CKvMainEditWindow : public QMainWindow {
    Q_OBJECT
public:
    // Expects a registered engine with a current timeline.
    explicit CKvMainEditWindow(QWidget* parent = nullptr);
    ~CKvMainEditWindow() override;

    // --- Opening (the launcher calls exactly one) -------------------------

    // A local draft: draftId is the draft's folder name (empty for a new
    // draft), name the project name (may be empty), flowId the opening
    // flow's analytics id. A draft none of whose snapshots can be read is
    // shown to the user and nothing is ever saved over it.
    void initEditWindowByDraft(const QString& draftId, const QString& name, const QString& flowId);
    // A storyboard sent to the editor; withCaptions asks for caption clips
    // made of the shots' lines. A null scene list does nothing.
    void initEditWindowByStoryline(std::shared_ptr<storyboard::model::SceneList> scenes, bool withCaptions);
    // A text-to-video result from the platform.
    void initEditWindowByTtv(const TtvDetail& detail);
    // Shows a non-empty name in the title bar; an empty one is ignored.
    void setProjectName(const QString& name);

    // --- Leaving -------------------------------------------------------------

    // The application is asked to quit (signal, the launcher's quit
    // command): records the request in quitRequested; with closeAllowed the
    // window closes with exitRoute 2, saving the draft once; while an export
    // runs it only emits shouldQuit(). The application never ends from here.
    void RequestQuit();

    // Where the user goes once the window has closed: 0 back to the start
    // page, 1 a new draft, 2 out of the application. Read by the launcher.
    int exitRoute = 0;
    // False while an export runs; the export dialogs clear and set it.
    bool closeAllowed = true;
    // Set when the application was asked to quit; the export dialogs clear it.
    bool quitRequested = false;

    // The window's panels and menus.
    CKvBrowserPanel* browser() const { return browserPanel; }
    BPanelManager* properties() const { return panelManager; }
    BPlayerPanel* player() const { return playerPanel; }
    BTimelineWidget* timeline() const { return timelineWidget; }
    // True from the opening of a saved draft until the timeline has read it.
    bool draftBeingRead() const { return timelineOpening; }
    KvMainTitleCenterWidget* titleCenter() const { return titleCenterWidget; }
    QMenuBar* menuBarWidget() const { return nativeMenuBar; }
    // The action whose command key (the translated item text) is key.
    QAction* getAction(const QString& key) const;

signals:
    // A close event was handled: 0 after the first (the draft was saved), 1
    // for any later one.
    void backHomeWindow(int route);
    // A finished export is to be uploaded: the work id and the video path.
    void uploadReleaseVideo(const QString& workId, const QString& videoPath);
    void beforeShortcutTrigger(KvShortCutManager::EditedShortcut id);
    void shortcutTriggered(KvShortCutManager::EditedShortcut id);
    void closeBtnClicked();
    void minBtnClicked();
    // The application was asked to quit while an export runs.
    void shouldQuit();
    void sigHasNativeMessage(const QString& message);
    void sigTtvDraftClosed(const QString& ttvDraftId);

public slots:
    void delayShowMax();
    void on_btnMinClicked();
    void on_btnMaxClicked();
    void on_btnCloseClicked();
    void on_btnShortcutClicked();
    void on_btnTriggered();
    void on_exportClicked();
    void on_globalMousePressed(QEvent* event, bool* handled);
    void on_globalMouseReleased(QEvent* event, bool* handled);
    void on_ShowMainWindowCover(const bool& show);
    void on_shortcutChanged();
    void slot_engine_autosavedraft(int result);
    void updateMenuShortcut();
    void slot_timeLineWidget_saveDraft(QJsonObject& snapshot);
    void slot_timeLineWidget_readDraft(QJsonObject& snapshot);
    void OnDisableWholeViewExceptTimeline(bool disable, QPointer<QWidget>& cover);
    void OnSignalAddItem(const AssetItemInfo* item);
    void OnSignalPlayerAddItem(const BAssetInfo& asset);
    void OnTrackStart(QString text);
    void OnTrackFinished(int trackCount, int clipCount);

    // Handlers of the monitor's and the browser's requests (the panel
    // modules connect them): the material previewed from the browser, and
    // the trim points set in its preview.
    void onBrowserPreview(const AssetItemInfo* item, long long time);
    void onPreviewTrimChanged(const long long& trimIn, const long long& trimOut);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void initTitleWidget();
    void initCenterWidget();
    // The connections of the material browser and of the property panels
    // (CKvMainEditWindowPanels.cpp); timeline is the current one, or null.
    void connectBrowser(BTimeline* timeline);
    void connectBrowserToTimelineView();
    void connectProperties(BTimeline* timeline, QWidget* upperSplitter);
    // The monitor's connections to the property panels, the timeline view,
    // the media bin and the two splitters around it.
    void connectMonitor(BSplitter* upperSplitter, BSplitter* verticalSplitter);
    void initFileMenu();
    void initEditMenu();
    void initHelpMenu();
    void initShortcutMenu();
    void initHardWareSetting();
    QAction* createAction(const QString& text, QMenu* menu);
    QMenu* addTopMenu(const QString& title, const char* objectName);
    void updateBtnsState();
    void leavePreview();
    // Saves the draft through the timeline unless it could not be read; 0 when saved.
    int saveDraftNow();
    void saveWithReminder();
    void closeSensors();
    void openHelpPage(const QString& command);
    void runShortcut(KvShortCutManager::EditedShortcut id);
    void reportTrackData(int status, int trackCount, int clipCount);
    void onDraftDamaged(const QString& uid, const QString& folder);
    void showNotAvailable();

    QLabel* stdBtnLabel = nullptr;
    QMenuBar* nativeMenuBar = nullptr;
    QLabel* autoSaveTip = nullptr;
    KvMainTitleCenterWidget* titleCenterWidget = nullptr;
    QMenu* shortcutMenu = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnMax = nullptr;
    QPushButton* btnMin = nullptr;
    QWidget* titleBar = nullptr;
    QWidget* windowButtonsWidget = nullptr;
    QWidget* centralContainer = nullptr;
    // Edge under the pointer while resizing by the window's border.
    Qt::Edges resizeEdges;
    QRect minimumRect;
    CKvBrowserPanel* browserPanel = nullptr;
    BPlayerPanel* playerPanel = nullptr;
    BPanelManager* panelManager = nullptr;
    BTimelineWidget* timelineWidget = nullptr;
    // True from the opening of a saved draft until the timeline has read it:
    // a save before then would replace the draft with an empty timeline.
    bool timelineOpening = false;
    QList<QAction*> actions;
    QPointer<QWidget> screenCover;
    QPointer<CKvCoverWidget> upperCover;
    QPointer<CKvCoverWidget> leftCover;
    BIconButton* btnShortcut = nullptr;
    BIconButton* btnExport = nullptr;
    QPushButton* btnLogin = nullptr;
    bool isTtvDraft = false;
    QString ttvDraftId;
    bool closing = false;
    bool closedByButton = false;
    std::vector<QShortcut*> shortcuts;
    // Groups a run of nudges into one undo step.
    QTimer* nudgeTimer = nullptr;
    PerformanceInsights* performanceInsights = nullptr;
    QString previewMaterialKey;
    // Runs from the opening until the tracks are laid out; null once the
    // track report was sent, or for a new unnamed project.
    QElapsedTimer* editingClock = nullptr;
    // The open draft could not be read: nothing is saved over it.
    bool draftDamaged = false;
};
