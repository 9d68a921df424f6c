// The launcher: the first window the editor shows and the last one it closes.
// A fixed-size dark frameless panel with the logo, the avatar, help and
// feedback buttons, the "Start creating" button and the start page's drafts
// and works (DraftWorksWidget).
//
// It owns the main editing window while a draft is open: it registers the
// engine, creates the window without parent, hides itself, and takes over
// again when the window reports backHomeWindow (queued), deleting the window
// with deleteLater. The process ends only when the launcher's close is
// accepted (applicationQuit, which main connects to QCoreApplication::quit);
// hiding never ends it.
//
// At start it measures the machine's OpenGL version on a real context and
// warns (below 3.3) or refuses (below 2.1, or no context at all).
//
// GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <vector>

#include "BLoginManager.h"
#include "CKvMainEditWindow.h"
#include "CKvMenu.h"

class DraftWorksWidget;
class QFrame;
class QNetworkRequest;
class QLabel;
class QPushButton;
class QShortcut;
struct TtvDetail;

// The launcher's widget tree; object names are the style sheet's selectors.
struct Ui_KIVO_v1Class {
    QWidget* centralWidget = nullptr;
    QFrame* frameOuter = nullptr;
    QFrame* frameInner = nullptr;
    QFrame* frame = nullptr;  // the title-bar row
    QPushButton* min = nullptr;
    QPushButton* max = nullptr;
    QPushButton* close = nullptr;
    QLabel* label = nullptr;  // the logo
    QPushButton* avartBtn = nullptr;
    QPushButton* settingBtn = nullptr;
    QPushButton* feedbackBtn = nullptr;
    QFrame* frame_12 = nullptr;
    QFrame* footnoteFrame = nullptr;
    QLabel* footnoteLabel = nullptr;
    QPushButton* startBtn = nullptr;
    QPushButton* captureBtn = nullptr;
    QPushButton* storyBtn = nullptr;
    QFrame* frameDraft = nullptr;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

class KIVO_v1 : public QMainWindow {
    Q_OBJECT
public:
    explicit KIVO_v1(QWidget* parent = nullptr);
    ~KIVO_v1() override;

    // --- Engine registration and the OpenGL check --------------------------
    bool TryRegisterdSDK();
    void TryUnRegisterdSDK();
    bool IsOpenglForSdkTooLow();
    // The version of this machine's OpenGL as "major.minor" ("0.0" when no
    // context can be made current); measured once, then remembered.
    QString GetOpenGlVersion();
    // The graphics devices' names, joined by ",".
    QString GetGpuNames();

    // --- Opening the editor --------------------------------------------------
    void fromNewProject();
    void SwitchToMainWindow(int editFrom, const QString& uid, const QString& name, const QString& flowId);
    void SwitchToMainWindowFromTtv(const TtvDetail& detail);
    // Opens the editor on a new draft for a storyline's scenes, which reach
    // the editor 100 ms after its window is shown; nothing when an editor is
    // open.
    void SwitchToMainWindowFromStoryline(std::shared_ptr<storyboard::model::SceneList> scenes, bool withCaptions);
    void SendMainWindowSensor(int editFrom);

    // The system asks the application to end (SIGTERM, SIGINT, SIGHUP): an
    // open editor is asked to quit (it saves its draft and the launcher then
    // closes); otherwise the launcher closes at once, without the upload
    // question, keeping the state of a running upload.
    void RequestQuit();

    // --- Start-up checks (once per run, at the first showing) ---------------
    // Asks the upgrade service whether a newer version is offered and hands
    // the answer to utils::CheckUpdate; declining the updated user agreement
    // afterwards ends the program.
    void ForceUpdateCheck();
    // The upgrade service's request; the caller owns it.
    static QNetworkRequest* CreateUpgradeRequest();
    // Asks whether the signed-in user passed the identity verification of
    // voice cloning and stores the answer in the user profile.
    void userIdentifyCheck();

    // Launch messages: only "kivo://showCloudDraft?id=<plain id>" is acted on.
    void showViewByMessage(int argc, char** argv);
    void showViewByMessage(const QString& message);

    CKvMainEditWindow* mainWindow() const { return m_mainWindow; }
    DraftWorksWidget* draftWorksWidget() const { return m_draftWorksWidget; }
    const Ui_KIVO_v1Class& form() const { return ui; }
    double openGLVersion() const { return m_openGLVersion; }
    bool isOpening() const { return m_bOpening; }

signals:
    void SigStartDetectOpenGL();
    // The launcher's close was accepted: the application ends.
    void applicationQuit();

public slots:
    void on_settingBtn_clicked();
    void on_feedbackBtn_clicked();
    void on_startBtn_clicked();
    void on_close_clicked();
    // The storyline and screen-recording entries (their buttons are hidden:
    // neither the storyline windows nor the recorder are in this build, so
    // each tells the user so).
    void on_storyBtn_clicked();
    void on_captureBtn_clicked();
    void on_btn_triggered();
    void OnAvatarChanged(const QString& path);
    void OnBackStartWindow(int route);
    void slot_draftWorksWidget_itemopen(const QString& uid, const QString& name, bool isCloudDraft,
                                        const QString& flowId);
    void SlotDetectOpenglResult();
    void UploadReleaseVideo(const QString& workId, const QString& filePath);
    // The notice about drafts of the earlier product, shown at most once per
    // user.
    void slot_showUnableToGetThroughPromptOldDraft();
    // A finished screen recording: opens the editor on a new draft with the
    // file in its media bin, unless a work's release dialog runs.
    void OnCaptureFinish(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void InitCtrls();
    void ReConnectShortcuts();
    void UpdateAvatar();
    void ActionForFirstStart();
    void sendHomePageView();
    void AddSensorEvent(const QString& detail);
    void showMainWindow(const QString& uid, const QString& name, const QString& flowId);
    CKvMainEditWindow* createMainWindow();
    void placeMaximized(QWidget* window);
    void handleMessage(const QString& message);
    // Runs action when the platform's main web host resolves, otherwise shows
    // the network toast; done runs in both cases.
    void checkHostThen(std::function<void()> action, std::function<void()> done = {});
    void sendOpenFailure(const QString& code, const QString& message, const QString& flowId);

    Ui_KIVO_v1Class ui;
    DraftWorksWidget* m_draftWorksWidget = nullptr;
    QPointer<BLoginManager> m_loginManager;
    QPointer<CKvMainEditWindow> m_mainWindow;
    double m_openGLVersion = -1;
    QString m_openGLText;
    bool m_bOpening = false;
    bool m_bCanClose = false;
    bool m_quitWithoutAsking = false;
    bool m_firstShow = true;
    bool m_bFirstCapture = true;
    std::vector<QShortcut*> m_shortcuts;
    QPointer<CKvMenu> m_menu;
    QElapsedTimer m_startTime;
};
