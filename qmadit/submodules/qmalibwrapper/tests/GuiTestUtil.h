// One application object for the whole test binary: a QGuiApplication that
// shares OpenGL contexts and defaults to a 3.3 core format, as the editor sets
// up before it binds the engine.
#pragma once

#include <QGuiApplication>
#include <QSurfaceFormat>

#include <chrono>
#include <thread>

#include "NotifyManager.h"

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

// Hands due engine notifications to their receivers on this (main) thread
// until pred holds or ms pass; answers pred's last value.
template <class Pred>
bool PumpQueue(Pred pred, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        qma::CNotifyManager::checkEvent();
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    qma::CNotifyManager::checkEvent();
    return pred();
}

}  // namespace bridge_test
