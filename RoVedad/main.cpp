// The editor program: start-up, event loop and shutdown.
#include "BDraftManager.h"
#include "BasicVariables.h"
#include "CKvGlobalApp.h"
#include "HttpClient.h"
#include "KIVO_v1.h"
#include "KvRecords.h"
#include "KvSingleInstance.h"
#include "KvStartup.h"
#include "PosUtil.h"
#include "ProjectInfo.h"
#include "SensorsDataManager.h"
#include "UnixSignalHandler.h"
#include "crash_report_manager.h"
#include "crash_sight_bug_reporter.h"
#include "crashpad_bug_reporter.h"
#include "WebApiServices.h"

#include <KivoLog.h>

#include <QCursor>
#include <QPointer>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSurfaceFormat>

#include <clocale>
#include <csignal>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG, which the export and
    // the draft saves report as a failure, instead of the signal ending the
    // editor with a partial file. First of all: logging and settings write too.
    std::signal(SIGXFSZ, SIG_IGN);
    // Frameless, stay-on-top and pop-up windows place themselves with move(),
    // which only X11 honours.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setApplicationName(QStringLiteral("Kivo"));
    QCoreApplication::setApplicationVersion(ProjectInfo::GetProjectVersion());

    // One editor per local data folder: a second start hands its launch
    // message to the running one and leaves.
    const QString launchMessage = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    KvSingleInstance instance(KvSingleInstance::ServerNameFor(PosUtil::GetLocalDataPos()));
    if (instance.SendToRunning(launchMessage))
        return 0;

    // The crash handler starts before any other thread, so every thread gets
    // the capture's alternate signal stack.
    if (ProjectInfo::IsUsingBreakpad() && !ProjectInfo::IsDevEnv()) {
        const bool crashpad = kivo::InitCrashpadBugReporter();
        qDebug() << "InitCrashPad success : " << (crashpad ? "true" : "false");
    }

    // The canvas worker's context joins Qt's global share context and takes
    // the default format.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setColorSpace(QSurfaceFormat::sRGBColorSpace);
    QSurfaceFormat::setDefaultFormat(format);

    CKvGlobalApp app(argc, argv);
    // Numbers travel as text in JSON and settings: never a decimal comma.
    setlocale(LC_NUMERIC, "C");

    // The application ends when the launcher's close is accepted, never
    // because its last window was hidden.
    app.setQuitOnLastWindowClosed(false);
    // SIGTERM, SIGINT and SIGHUP: installed before anything can reach this
    // process; until the launcher exists they end the event loop at once.
    kivo::UnixSignalHandler unixSignals;
    QPointer<KIVO_v1> launcher;
    QObject::connect(&unixSignals, &kivo::UnixSignalHandler::SigUnixSig, &app, [&launcher] {
        KLOG_INFO("signal {} received, quitting", kivo::UnixSignalHandler::LastSignal());
        if (launcher)
            launcher->RequestQuit();
        else
            QCoreApplication::quit();
    });

    kivo::InitResources();
    kivo::InitLogging();
    kivo::LogStartupBlock(argc, argv);
    KLOG_INFO("Kivo {} ({}) starting", ProjectInfo::GetProjectVersion().toStdString(),
              ProjectInfo::GetProjectBuild().toStdString());
    if (kivo::InitBugReporter())
        KLOG_INFO("InitBugReporter Successed!");
    else
        KLOG_ERROR("InitBugReporter Failed!");

    if (!instance.Listen()) {
        // Another instance took the name between our check and now.
        KLOG_WARN("another instance is running; handing the launch message over");
        return instance.SendToRunning(launchMessage) ? 0 : 1;
    }

    BasicVariables::Init();
    HttpClient::GlobalInit();
    kivo::webapi::InstallServiceRequesters();
    kivo::InstallTranslations(app);
    kivo::LoadStyleSheet(app);
    // The desktop entry's icon, for window managers that read it off the window.
    app.setWindowIcon(QIcon(QStringLiteral(":/res/icons/logo.svg")));
    SensorsDataManager::GetInstance();
    RegisterKvRecordMetaTypes();
    // Before any draft list is read: index entries an interrupted save left
    // without a snapshot, and stale temporaries of index writes.
    BDraftManager::tidyDraftRoot();

    KIVO_v1 window;
    launcher = &window;
    QObject::connect(&window, &KIVO_v1::applicationQuit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &KvSingleInstance::messageReceived, &window, [&window](const QString& m) {
        KLOG_INFO("forwarded launch message received: {}", m.left(256).toStdString());
        window.showViewByMessage(m);
    });
    QObject::connect(&app, &CKvGlobalApp::sigLaunchMessage, &window,
                     [&window](const QString& m) { window.showViewByMessage(m); });

    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    window.showViewByMessage(argc, argv);

    const int rc = app.exec();
    KLOG_INFO("event loop ended ({}), shutting down", rc);
    SensorsDataManager::GetInstance()->Flush();
    HttpClient::GlobalUnInit();
    KIVO_LOG::KivoLogEntry::Inst().Uninit();
    return rc;
}
