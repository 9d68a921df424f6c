// Test support: one QApplication per test binary, with its own temporary
// HOME and XDG folders so parallel test processes never share a local data
// folder, settings or sockets.
#pragma once

#include "CKvGlobalApp.h"
#include "KvStartup.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kivotest {

inline QString TempRoot()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/kivo-test-XXXXXX"));
        d->setAutoRemove(true);
        return d;
    }();
    return dir->path();
}

// Points HOME and the XDG folders at a fresh temporary tree (before any
// folder is computed) and creates the application object.
inline QApplication* App()
{
    static QApplication* app = [] {
        const QString root = TempRoot();
        qputenv("HOME", (root + "/home").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + "/run").toUtf8());
        QDir().mkpath(root + "/run");
        QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "kivo-tests";
        static char* argv[] = {name, nullptr};
        // As the editor's main: shared GL contexts, 3.3 core by default (the
        // engine's canvas context and the previews join Qt's share group).
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        QSurfaceFormat::setDefaultFormat(format);
        auto* a = new CKvGlobalApp(argc, argv);
        // The application ends inside the test run, before static
        // destructors, so Qt's network and GUI threads stop in order.
        struct Teardown : ::testing::Environment {
            void TearDown() override
            {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                delete QCoreApplication::instance();
            }
        };
        ::testing::AddGlobalTestEnvironment(new Teardown);
        kivo::InitResources();
        kivo::InitLogging();
        kivo::LoadStyleSheet(*a);
        return a;
    }();
    return app;
}

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Folder for screenshots of the dialog tests: $KIVO_TEST_ARTIFACTS or
// <build>/test-artifacts. Not part of the source tree.
inline QString ArtifactDir(const QString& sub)
{
    QString base = qEnvironmentVariable("KIVO_TEST_ARTIFACTS");
#ifdef KIVO_BUILD_DIR
    if (base.isEmpty())
        base = QStringLiteral(KIVO_BUILD_DIR) + QStringLiteral("/test-artifacts");
#endif
    const QString dir = base + QLatin1Char('/') + sub;
    QDir().mkpath(dir);
    return dir;
}

}  // namespace kivotest
