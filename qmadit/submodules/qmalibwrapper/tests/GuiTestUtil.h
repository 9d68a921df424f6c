// One application object for the whole test binary: a QGuiApplication that
// shares OpenGL contexts and defaults to a 3.3 core format, as the editor sets
// up before it binds the engine.
#pragma once

#include <QGuiApplication>
#include <QSurfaceFormat>

namespace bridge_test {

inline void EnsureGuiApp()
{
    static int argc = 1;
    static char arg0[] = "qmabridge_tests";
    static char* argv[] = {arg0, nullptr};
    if (QCoreApplication::instance()) {
        return;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    new QGuiApplication(argc, argv);
}

}  // namespace bridge_test
