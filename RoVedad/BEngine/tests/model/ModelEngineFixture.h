// Shared set-up of the tests that drive the real engine: one GUI application
// for the binary, a short clip made once with ffmpeg, and the timeline
// fixture the model tests build on.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BClip.h"
#include "BTimeline.h"
#include "BTrack.h"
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
                                "-pix_fmt yuv420p -c:a aac -shortest '" +
                                p + "'")) {
            path = p;
        }
    }
    return path;
}

// One timeline of the real engine, usually with track 1, and clips of the
// test clip put on it. Timeline is BTimeline or a test's own subclass.
template <class Timeline = BTimeline>
struct Project {
    ~Project() { Close(); }
    // Makes and binds the timeline (and track 1); false when the engine
    // refused.
    bool Open(bool withTrack = true)
    {
        timeline.reset(new Timeline());
        if (!timeline->Init()) {
            return false;
        }
        if (withTrack) {
            track = timeline->InsertTrack(1);
            return track->IsValid();
        }
        return true;
    }
    // Clips go before their tracks; the tracks go with the timeline.
    void Close()
    {
        clips.clear();
        timeline.reset();
        track = nullptr;
    }
    // A clip of the test clip, of the given kind, at time on the track
    // (track 1 when none is given); it lives as long as the project.
    BClip* AddClip(long long at = 0, qma::QmClipType kind = qma::ClipVideo, BTrack* on = nullptr)
    {
        clips.emplace_back(new BClip(Clip().c_str(), kind, at, "clip", on ? on : track));
        return clips.back().get();
    }

    std::unique_ptr<Timeline> timeline;
    BTrack* track = nullptr;
    std::vector<std::unique_ptr<BClip>> clips;
};

// The model tests' fixture: the application and the test clip exist, and a
// project is open. A fixture that adds to SetUp calls this one first and
// stops on a fatal failure; one that makes its own tracks clears makeTrack.
template <class Timeline = BTimeline>
class TimelineFixture : public ::testing::Test, public Project<Timeline> {
protected:
    void SetUp() override
    {
        EnsureEngineApp();
        ASSERT_FALSE(Clip().empty());
        ASSERT_TRUE(this->Open(makeTrack));
    }
    void TearDown() override { this->Close(); }

    bool makeTrack = true;
};

// A JSON text parsed; a parse failure fails the test.
inline Json::Value ParseJson(const std::string& text)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    return root;
}

}  // namespace model_test
