// Shared set-up of the tests that drive the real engine: one GUI application
// for the binary and a short clip made once with ffmpeg.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <string>
#include <thread>

#include "CanvasWorker.h"
#include "GuiTestUtil.h"
#include "NotifyManager.h"
#include "TestUtil.h"

namespace model_test {

inline void EnsureEngineApp()
{
    bridge_test::EnsureGuiApp();
    qma::CCanvasWorker::SetBindTimeoutMs(20000);
}

// Runs engine events and queued Qt calls until pred holds or ms pass.
template <class Pred>
bool Pump(Pred pred, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        qma::CNotifyManager::checkEvent();
        QCoreApplication::processEvents();
        if (pred()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

inline bridge_test::TempDir& MediaDir()
{
    static bridge_test::TempDir dir;
    return dir;
}

// 10 s of 640x360 test picture at 30 fps with a 440 Hz tone.
inline std::string Clip()
{
    static std::string path;
    if (path.empty()) {
        std::string p = MediaDir().file("clip.mp4");
        if (bridge_test::Ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=30:duration=10 -f lavfi "
                                "-i sine=frequency=440:duration=10 -c:v libx264 -preset ultrafast "
                                "-pix_fmt yuv420p -c:a aac -shortest '" + p + "'")) {
            path = p;
        }
    }
    return path;
}

}  // namespace model_test
