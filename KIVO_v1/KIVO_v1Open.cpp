// The launcher's engine registration, OpenGL check, the opening of the main
// editing window and the way back, and the ends of the application.
#include "KIVO_v1.h"

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTtvImportRecorder.h"
#include "CKvBrowserPanel.h"
#include "CKvMainEditWindow.h"
#include "CKvPageAsset.h"
#include "CKvReminderWidget.h"
#include "CKvWidgetContainer.h"
#include "DraftWorksWidget.h"
#include "KvRecords.h"
#include "PCSystemInfo.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"
#include "UserProfile.h"
#include "register_manager.h"

#include <KivoLog.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUuid>

// --- Registration and the OpenGL check ---------------------------------------------------------

bool KIVO_v1::TryRegisterdSDK()
{
    KLOG_INFO("KIVO_v1::TryRegisterdSDK");
    return BRegisterManager::Inst()->RegisterOrTell(tr("Failed to start edit window"), QString(), this);
}

void KIVO_v1::TryUnRegisterdSDK()
{
    KLOG_INFO("KIVO_v1::TryUnRegisterdSDK");
    BRegisterManager::Inst()->UnRegisterdSDKEngine();
    KLOG_INFO("KIVO_v1::TryUnRegisterdSDK done");
}

bool KIVO_v1::IsOpenglForSdkTooLow() { return BRegisterManager::Inst()->IsOpenglForSdkTooLow(); }

QString KIVO_v1::GetOpenGlVersion()
{
    if (m_openGLText.isEmpty())
        m_openGLText = launcher::ProbeOpenGlVersion();
    return m_openGLText;
}

QString KIVO_v1::GetGpuNames()
{
    QStringList names;
    for (const system_information::GpuInformation& gpu : system_information::GetGpuInformation())
        if (!gpu.name.empty())
            names << QString::fromStdWString(gpu.name);
    return names.join(QLatin1Char(','));
}

void KIVO_v1::SlotDetectOpenglResult()
{
    // Measured here, so the check never reads a version not yet taken.
    m_openGLVersion = GetOpenGlVersion().toDouble();
    KLOG_INFO("OpenGL check: version {}", m_openGLVersion);
    const int kind = launcher::OpenGlCheckKind(m_openGLVersion);
    if (kind == 0)
        return;
    KLOG_WARN("OpenGL {} is below {}: {} (box kind {})", m_openGLVersion, kind == 12 ? "3.3" : "2.1",
              kind == 12 ? "warning" : "refusal", kind);
    const QString text =
        kind == 12
            ? tr("sorry,your gpu version is low") + QLatin1Char('\n') + tr("please update your gpu or download package")
            : tr("sorry,your gpu version is too low") + QLatin1Char('\n') + tr("can't use KIVO");
    QPointer<SuerMessageBox> box = new SuerMessageBox(
        text, QString(), kind == 12 ? SuerMessageBox::BoxTypeQuitOrPackage : SuerMessageBox::BoxTypeQuitOrConfig, this);
    box->setObjectName(QStringLiteral("openGlCheckBox"));
    box->raise();
    const int answer = box->exec();
    delete box.data();
    if (answer == 1)
        close();
}

// --- Opening the editor ------------------------------------------------------------------------

void KIVO_v1::sendOpenFailure(const QString& code, const QString& message, const QString& flowId)
{
    SensorsDataManager::GetInstance()->AddEvent("kivo.pc.draft.open",
                                                {{"step", "fail"},
                                                 {"error_msg", message.toStdString()},
                                                 {"error_code", code.toStdString()},
                                                 {"flow_id", flowId.toStdString()}},
                                                true);
}

void KIVO_v1::slot_draftWorksWidget_itemopen(const QString& uid, const QString& name, bool isCloudDraft,
                                             const QString& flowId)
{
    if (m_mainWindow || m_bOpening) {
        KLOG_ERROR("main wnd already opened");
        sendOpenFailure(QStringLiteral("2"), QStringLiteral("main wnd already opened"), flowId);
        return;
    }
    KLOG_DEBUG("slot_draftWorksWidget_itemopen {} {}", uid.toStdString(), name.toStdString());
    if (!BRegisterManager::Inst()->RegisterdSDKEngine()) {
        KLOG_ERROR("Fail to Registerd SDK!");
        m_bOpening = false;
        sendOpenFailure(QStringLiteral("3"), QStringLiteral("Fail to Registerd SDK!"), flowId);
        return;
    }
    if (isCloudDraft && UserProfile::GetProfile()->GetLoginState() != QLatin1String("success")) {
        // The login dialog is not part of this build: its stand-in says so.
        if (m_loginManager)
            m_loginManager->PopupLoginDlg();
        return;
    }
    m_bOpening = true;

    const QStringList xmlFiles = BDraftManager::isHaveOldDraftXmlFile(uid);
    if (!xmlFiles.isEmpty() &&
        !QFileInfo::exists(QFileInfo(xmlFiles.first()).absolutePath() + QStringLiteral("/TransformOldDraft.ini"))) {
        SensorsDataManager* sensors = SensorsDataManager::GetInstance();
        sensors->AddEvent("editor.homepage.draft.format-update.show", {{"draft_id", uid.toStdString()}}, false);
        QPointer<SuerMessageBox> box = new SuerMessageBox(
            tr("Draft to be upgraded"), tr("Your draft can continue to be used after being upgraded"),
            SuerMessageBox::BoxTypeUpgrade, CKvWidgetContainer::GetInstance()->startWindow);
        box->setObjectName(QStringLiteral("upgradeDraftBox"));
        const int answer = box->exec();
        delete box.data();
        if (answer == 1) {
            sensors->AddEvent("editor.homepage.draft.format-update-apply.click", {{"draft_id", uid.toStdString()}},
                              false);
            QString failure;
            BEngineManager* engine = BEngineManager::Inst();
            BDraftManager* drafts = engine ? engine->getDraftManager() : nullptr;
            if (drafts && drafts->tryToTransformOldDraft(uid, failure)) {
                sensors->AddEvent("editor.homepage.draft.format-update-success.show", false);
            } else {
                sensors->AddEvent("editor.homepage.draft.format-update-fail.show",
                                  {{"draft_id", uid.toStdString()}, {"errortype", failure.toStdString()}}, false);
                KLOG_INFO("draft upgrade failed");
                TryUnRegisterdSDK();
                m_bOpening = false;
                sendOpenFailure(QStringLiteral("5"), failure, flowId);
                return;
            }
        } else {
            sensors->AddEvent("editor.homepage.draft.format-update-cancel.click", {{"draft_id", uid.toStdString()}},
                              false);
            KLOG_INFO("draft upgrade declined");
            TryUnRegisterdSDK();
            m_bOpening = false;
            sendOpenFailure(QStringLiteral("4"), QStringLiteral("unagree draft upgraded"), flowId);
            return;
        }
    }
    SwitchToMainWindow(EditFromDraft, uid, name, flowId);
}

void KIVO_v1::on_startBtn_clicked()
{
    KLOG_INFO("KIVO_v1::on_startBtn_clicked");
    if (m_mainWindow || m_bOpening)
        return;
    m_bOpening = true;
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.homepage.mainbutton.0.click",
        {{"is_first_open", UserProfile::GetProfile()->IsFirstOpen() ? "true" : "false"}}, false);
    SwitchToMainWindow(EditFromMainButton, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QString(),
                       QString());
}

void KIVO_v1::fromNewProject()
{
    // The shortcut only acts while no editor is open; the way back calls it
    // after the window is gone.
    if (m_mainWindow)
        return;
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.project.0.click", false);
    SwitchToMainWindow(EditFromNewProject, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QString(),
                       QString());
}

void KIVO_v1::OnCaptureFinish(const QString& path)
{
    if (m_draftWorksWidget && m_draftWorksWidget->releaseDialogRunning) {
        CKvReminderWidget::Show(tr("Please use recording file after upload done.Your recording file at ") + path,
                                nullptr);
        return;
    }
    SwitchToMainWindow(EditFromScreenRecord, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QString(),
                       QString());
    if (m_mainWindow && m_mainWindow->browser() && m_mainWindow->browser()->pageAsset())
        m_mainWindow->browser()->pageAsset()->onAutoAddAsset(path, true, false);
}

void KIVO_v1::SwitchToMainWindow(int editFrom, const QString& uid, const QString& name, const QString& flowId)
{
    if (!BRegisterManager::Inst()->RegisterdSDKEngine()) {
        KLOG_ERROR("Fail to Registerd SDK!");
        m_bOpening = false;
        return;
    }
    if (editFrom != EditFromDraft) {
        BDraftManager::resetStorylineId();
        BDraftManager::resetCloudDraftId();
    }
    showMainWindow(uid, name, flowId);
    SendMainWindowSensor(editFrom);
    hide();
}

CKvMainEditWindow* KIVO_v1::createMainWindow()
{
    m_mainWindow = new CKvMainEditWindow(nullptr);
    connect(m_mainWindow, &CKvMainEditWindow::uploadReleaseVideo, this, &KIVO_v1::UploadReleaseVideo,
            Qt::QueuedConnection);
    connect(m_mainWindow, &CKvMainEditWindow::backHomeWindow, this, &KIVO_v1::OnBackStartWindow, Qt::QueuedConnection);
    connect(m_mainWindow, &CKvMainEditWindow::sigHasNativeMessage, this, &KIVO_v1::handleMessage);
    return m_mainWindow;
}

void KIVO_v1::placeMaximized(QWidget* window)
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        window->move(screen->availableGeometry().topLeft());
    window->showMaximized();
}

void KIVO_v1::showMainWindow(const QString& uid, const QString& name, const QString& flowId)
{
    QElapsedTimer timer;
    timer.start();
    const QString what = name.isEmpty() ? QStringLiteral("Open Main Window; new Draft")
                                        : QStringLiteral("Open Main Window; id:%1; name:%2").arg(uid, name);
    createMainWindow();
    m_mainWindow->initEditWindowByDraft(uid, name, flowId);
    placeMaximized(m_mainWindow);
    KLOG_INFO("{} ({} ms)", what.toStdString(), timer.elapsed());
}

void KIVO_v1::SwitchToMainWindowFromTtv(const TtvDetail& detail)
{
    KLOG_INFO("swtich to mainWindow from startWindow");
    if (!TryRegisterdSDK()) {
        KLOG_ERROR("Fail to Registerd SDK!");
        return;
    }
    BDraftManager::resetStorylineId();
    BDraftManager::setCloudDraftId(detail.id);
    if (m_mainWindow) {
        CKvReminderWidget::Show(tr("已有编辑中的稿件，请先关闭此草稿"), m_mainWindow);
        return;
    }
    BTtvImportRecorder* recorder = BTtvImportRecorder::GetInstance();
    const int count = recorder->GetImportedCount(detail.id);
    const QString name = count == 0 ? detail.name : QStringLiteral("%1(%2)").arg(detail.name).arg(count);
    recorder->addImportedCount(detail.id);

    createMainWindow();
    const QString title = detail.name;
    connect(m_mainWindow, &CKvMainEditWindow::sigTtvDraftClosed, this,
            [this, title] { CKvReminderWidget::Show(tr("%1 已保存到草稿箱").arg(title), this); });
    BEngineManager::Inst()->initTtv(name);
    placeMaximized(m_mainWindow);
    m_mainWindow->setProjectName(name);
    SendMainWindowSensor(EditFromTtv);
    const TtvDetail copy = detail;
    QTimer::singleShot(100, Qt::PreciseTimer, this, [this, copy] {
        if (m_mainWindow)
            m_mainWindow->initEditWindowByTtv(copy);
    });
}

void KIVO_v1::SwitchToMainWindowFromStoryline(std::shared_ptr<storyboard::model::SceneList> scenes, bool withCaptions)
{
    KLOG_INFO("swtich to mainWindow from startWindow");
    if (!TryRegisterdSDK()) {
        KLOG_ERROR("Fail to Registerd SDK!");
        return;
    }
    BDraftManager::resetCloudDraftId();
    BDraftManager::setStorylineId(BDraftManager::generateStorylineid());
    if (m_mainWindow)
        return;
    createMainWindow();
    BEngineManager::Inst()->initStoryline();
    placeMaximized(m_mainWindow);
    SendMainWindowSensor(EditFromStoryline);
    // The scenes reach the editor once its window is up.
    QTimer::singleShot(100, Qt::PreciseTimer, this, [this, scenes, withCaptions] {
        if (m_mainWindow)
            m_mainWindow->initEditWindowByStoryline(scenes, withCaptions);
    });
}

void KIVO_v1::on_storyBtn_clicked()
{
    KLOG_INFO("story line");
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.homepage.story.0.click",
        {{"is_first_open", UserProfile::GetProfile()->IsFirstOpen() ? "true" : "false"}}, false);
    // The storyline windows are not part of this build; when they are, they
    // hand their scenes to SwitchToMainWindowFromStoryline.
    CKvReminderWidget::Show(tr("The storyline editor is not available in this version"), this);
}

void KIVO_v1::on_captureBtn_clicked()
{
    KLOG_INFO("capture screen");
    if (m_bFirstCapture) {
        m_bFirstCapture = false;
        SensorsDataManager::GetInstance()->AddEvent(
            "editor.homepage.record.0.click",
            {{"is_first_open", UserProfile::GetProfile()->IsFirstOpen() ? "true" : "false"}}, false);
    }
    // The screen recorder is not part of this build; a finished recording
    // reaches the editor through OnCaptureFinish.
    CKvReminderWidget::Show(tr("Screen recording is not available in this version"), this);
}

// --- The way back and the ends ------------------------------------------------------------------

void KIVO_v1::OnBackStartWindow(int route)
{
    ReConnectShortcuts();
    QElapsedTimer timer;
    timer.start();
    KLOG_INFO("OnBackStartWindow {}", route);
    if (m_draftWorksWidget) {
        m_draftWorksWidget->flush();
        m_draftWorksWidget->flushWorks();
        m_draftWorksWidget->updateWindow();
    }
    if (route == 0) {
        const bool hadWindow = m_mainWindow;
        const int exitType = hadWindow ? m_mainWindow->exitRoute : 0;
        const bool quitRequested = hadWindow && m_mainWindow->quitRequested;
        if (hadWindow && exitType == 0) {
            const QRect geometry = this->geometry();
            showNormal();
            if (this->geometry() != geometry)
                setGeometry(geometry);
            QApplication::setActiveWindow(this);
        }
        CKvMainEditWindow* old = m_mainWindow;
        m_mainWindow = nullptr;
        BRegisterManager::Inst()->UnRegisterdSDKEngine();
        if (exitType == 1 && old) {
            // The old window's end releases the engine it was opened on; the
            // new project registers its own once that has happened.
            connect(old, &QObject::destroyed, this, &KIVO_v1::fromNewProject);
        } else if (exitType == 1) {
            fromNewProject();
        } else if (exitType == 2) {
            // A quit the system asked for keeps a running upload's state
            // without asking.
            m_quitWithoutAsking = m_quitWithoutAsking || quitRequested;
            close();
        } else if (!hadWindow) {
            showNormal();
            QApplication::setActiveWindow(this);
        }
        if (old)
            old->deleteLater();
    }
    KLOG_INFO("OnBackStartWindow done ({} ms)", timer.elapsed());
}

void KIVO_v1::on_close_clicked()
{
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.homepage.exit.0.click",
        {{"duration", QString("%1").arg(m_startTime.elapsed() / 1000.0f).toStdString()}}, false);
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    close();
    if (m_draftWorksWidget)
        m_draftWorksWidget->closeCloudDraftView();
}

void KIVO_v1::RequestQuit()
{
    m_quitWithoutAsking = true;
    if (m_mainWindow) {
        KLOG_INFO("quit requested: the editor closes first");
        m_mainWindow->RequestQuit();
        return;
    }
    close();
}
