// The engine facade, timeline, tracks and clips against the real engine.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "GuiTestUtil.h"
#include "NotifyManager.h"
#include "TestUtil.h"
#include "dylib.h"
#include "timelineObject/QmClip.h"
#include "timelineObject/QmTimeline.h"

using namespace qma;

namespace {

using bridge_test::PumpQueue;

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bridge_test::EnsureGuiApp();
        CCanvasWorker::SetBindTimeoutMs(20000);
    }
    void StartTimeline()
    {
        timeline.reset(new QmTimeline());
        ASSERT_TRUE(timeline->Init());
    }
    static std::string Clip()
    {
        static bridge_test::TempDir dir;
        static std::string path;
        if (path.empty()) {
            std::string p = dir.file("clip.mp4");
            if (bridge_test::Ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=30:duration=10 -f lavfi "
                                    "-i sine=frequency=440:duration=10 -c:v libx264 -preset ultrafast "
                                    "-pix_fmt yuv420p -c:a aac -shortest '" +
                                    p + "'")) {
                path = p;
            }
        }
        return path;
    }
    std::unique_ptr<QmTimeline> timeline;
};

TEST_F(FacadeTest, PreviewSizeAndCanvasFrames)
{
    StartTimeline();
    std::atomic<int> frames{0};
    int owner = 0;
    timeline->RegisterCanvas(&owner, [&] { ++frames; });
    ASSERT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 720));
    float ratio = 0;
    int height = 0;
    timeline->GetPreviewSize(ratio, height);
    EXPECT_FLOAT_EQ(16.f / 9.f, ratio);
    ASSERT_TRUE(PumpQueue([&] { return frames.load() > 0; }, 3000));
    CanvasTexture tex = timeline->TakeTexture();
    EXPECT_EQ(1280, tex.width);
    EXPECT_EQ(720, tex.height);
    timeline->ReleaseTexture();
    // The last canvas leaving parks the worker; a new one resumes rendering.
    timeline->UnRegisterCanvas(&owner);
    EXPECT_EQ(CCanvasWorker::StateIdle, timeline->Engine()->Proxy()->Worker()->State());
    timeline->RegisterCanvas(&owner, [&] { ++frames; });
    EXPECT_EQ(CCanvasWorker::StateEdit, timeline->Engine()->Proxy()->Worker()->State());
    timeline->UnRegisterCanvas(&owner);
}

TEST_F(FacadeTest, TimelineWithoutEngineAnswersFailure)
{
    bridge_test::TempDir empty;
    kivo_bridge_internal::SetAppExecutableDirOverride(empty.path() + "/bin");
    timeline.reset(new QmTimeline());
    EXPECT_FALSE(timeline->Init());
    kivo_bridge_internal::SetAppExecutableDirOverride("");
    EXPECT_TRUE(timeline->IsValid());
    EXPECT_EQ(1, timeline->LastError());
    EXPECT_FALSE(timeline->SetMovieParam(11, 0, 0, nullptr));
    int value = 0;
    EXPECT_FALSE(timeline->GetMovieParam(11, &value, nullptr, nullptr));
    EXPECT_FALSE(timeline->SetPreviewSize(16.f / 9.f, 720));
    EXPECT_EQ(None, timeline->CurState());
    float ratio = 0;
    int height = 0;
    timeline->GetPreviewSize(ratio, height);
    EXPECT_EQ(360, height);
    QmTrack track(1, timeline.get());
    EXPECT_FALSE(track.IsValid());
    EXPECT_EQ(nullptr, timeline->Track(1));
    QmClip clip(Clip().c_str(), "clip", ClipVideo, 0, &track);
    EXPECT_FALSE(clip.IsValid());
    EXPECT_EQ(-1, clip.GetDuration());
}

TEST_F(FacadeTest, TracksKeepEngineIndexesInStep)
{
    StartTimeline();
    auto* a = new QmTrack(0, timeline.get());
    ASSERT_TRUE(a->IsValid());
    EXPECT_EQ(1, a->Index());
    auto* b = new QmTrack(0, timeline.get());  // goes to position 1, a moves to 2
    EXPECT_EQ(b, timeline->Track(1));
    EXPECT_EQ(a, timeline->Track(2));
    EXPECT_EQ(1, b->Index());
    EXPECT_EQ(2, a->Index());
    auto* c = new QmTrack(1, timeline.get());
    EXPECT_EQ(1, c->Index());
    EXPECT_EQ(2, b->Index());
    EXPECT_EQ(3, a->Index());
    EXPECT_EQ(nullptr, timeline->Track(0));
    delete c;  // the others move down
    EXPECT_EQ(1, b->Index());
    EXPECT_EQ(2, a->Index());
    EXPECT_EQ(3, timeline->TrackCount());
    delete a;
    delete b;
}

TEST_F(FacadeTest, ClipsMoveBetweenTracksAndRefusedMovesChangeNothing)
{
    StartTimeline();
    QmTrack t1(1, timeline.get());
    QmTrack t2(2, timeline.get());
    auto* first = new QmClip(Clip().c_str(), "a", ClipVideo, 0, &t1);
    auto* second = new QmClip(Clip().c_str(), "b", ClipVideo, 10000, &t1);
    ASSERT_TRUE(first->IsValid());
    ASSERT_TRUE(second->IsValid());
    EXPECT_NEAR(10000, first->GetDuration(), 50);
    QList<QmClip*> clips = t1.GetClips();
    ASSERT_EQ(2, clips.size());
    EXPECT_EQ(first, clips[0]);
    EXPECT_EQ(second, clips[1]);

    // One bad entry (track 0 is never a track) moves nothing.
    std::vector<QmClipMoving> moves(2);
    moves[0].clip = first;
    moves[0].trackIndex = 2;
    moves[0].time = 0;
    moves[1].clip = second;
    moves[1].trackIndex = 0;
    EXPECT_FALSE(timeline->MoveClips(moves));
    EXPECT_EQ(&t1, first->Track());
    EXPECT_TRUE(timeline->MoveClip(first, 2, 30000));
    EXPECT_EQ(&t2, first->Track());
    EXPECT_EQ(first, t2[first->Item()]);
    EXPECT_EQ(nullptr, t1[first->Item()]);
    EXPECT_NEAR(30000, first->GetInPoint(), 1);

    // A clip around an item the engine does not know: the move is refused and
    // answers null; the clip stays where it was.
    int bogus = 0;
    auto* stray = new QmClip(&bogus, ClipVideo, "stray", &t1);
    EXPECT_EQ(nullptr, t2.MoveClip(stray, 0));
    EXPECT_TRUE(stray->IsValid());
    EXPECT_EQ(stray, t1[&bogus]);
    // A refused transform is reported as refused, not as success.
    EXPECT_NE(0, timeline->Engine()->SetMediaParam(&bogus, 0x10037, 0, 0, nullptr));
    EXPECT_NE(0, stray->SetMediaParam(0x10038, 0, 0, nullptr));
    stray->SetInValid();
    t1.RemoveClip(stray);
    delete stray;

    // The engine's own move answers the item for the caller to wrap.
    void* moved = t2.MoveClip(second, 50000);
    EXPECT_EQ(second->Item(), moved);
    EXPECT_FALSE(second->IsValid());
    auto* wrapped = new QmClip(moved, ClipVideo, "b", &t2);
    EXPECT_EQ(2, timeline->GetClipsByType(ClipVideo).size());
    delete second;  // invalid: leaves the engine item to its new wrapper
    EXPECT_NEAR(10000, wrapped->GetDuration(), 50);
    delete wrapped;
    delete first;
    EXPECT_TRUE(timeline->GetClipsByType(ClipVideo).isEmpty());
}

TEST_F(FacadeTest, TrackListsOnlyTheItemsTheEngineHas)
{
    StartTimeline();
    QmTrack track(1, timeline.get());
    auto* first = new QmClip(Clip().c_str(), "a", ClipVideo, 0, &track);
    auto* second = new QmClip(Clip().c_str(), "b", ClipVideo, 10000, &track);
    ASSERT_TRUE(first->IsValid());
    ASSERT_TRUE(second->IsValid());
    ASSERT_EQ((QList<QmClip*>{first, second}), track.GetClips());

    // The engine drops the second item behind the wrapper's back: the map
    // still holds two clips, the engine lists one. Only that one comes back,
    // not whatever lies past the end of the engine's list.
    void* gone = second->Item();
    ASSERT_EQ(0, timeline->Engine()->RemoveMedia(gone));
    int count = -1;
    ASSERT_NE(nullptr, track.GetClipIndices(&count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(QList<QmClip*>{first}, track.GetClips());

    second->SetInValid();
    track.RemoveClip(second);
    delete second;
    delete first;
    EXPECT_EQ(nullptr, track.GetClipIndices(&count));
    EXPECT_EQ(0, count);
    EXPECT_TRUE(track.GetClips().isEmpty());
}

TEST_F(FacadeTest, ClipCornersAreReadOnceThenFollowTheFrames)
{
    StartTimeline();
    int owner = 0;
    std::atomic<int> frames{0};
    timeline->RegisterCanvas(&owner, [&] { ++frames; });
    ASSERT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 360));
    QmTrack track(1, timeline.get());
    QmClip clip(Clip().c_str(), "a", ClipVideo, 0, &track);
    ASSERT_TRUE(clip.IsValid());
    // Never read yet: one read on the worker fills the corners.
    QList<QmPointF> corners = clip.GetVertexRect(0);
    ASSERT_EQ(4, corners.size());
    // A full-frame clip: c0 and c2 are opposite corners.
    EXPECT_NE(corners[0].x, corners[2].x);
    EXPECT_NE(corners[0].y, corners[2].y);
    const int seen = frames.load();
    timeline->RequestNewTexture();
    ASSERT_TRUE(PumpQueue([&] { return frames.load() > seen; }, 3000));
    EXPECT_EQ(4, clip.GetVertexRect(0).size());
    timeline->UnRegisterCanvas(&owner);
}

TEST_F(FacadeTest, KeyTimesComeBackOnTheMediaAxis)
{
    StartTimeline();
    QmTrack track(1, timeline.get());
    QmClip clip(Clip().c_str(), "a", ClipVideo, 2000, &track);
    ASSERT_TRUE(clip.IsValid());
    ASSERT_EQ(2000, clip.GetInPoint());
    std::vector<long long> times{42};
    ASSERT_TRUE(clip.GetKeyTimes(0x21503, times));
    EXPECT_TRUE(times.empty());
    // Movie times 5000, 3000, 4000 lie 3000, 1000 and 2000 into the clip.
    for (long long t : {5000LL, 3000LL, 4000LL}) {
        ASSERT_EQ(0, clip.SetMediaParam(0x21503, 15, t, nullptr));
    }
    ASSERT_TRUE(clip.GetKeyTimes(0x21503, times));
    EXPECT_EQ((std::vector<long long>{1000, 2000, 3000}), times);
    EXPECT_FALSE(clip.GetKeyTimes(0x10040, times)) << "not a key-frame list";
    EXPECT_TRUE(times.empty());
    timeline->UnInit();
    EXPECT_FALSE(clip.GetKeyTimes(0x21503, times));
}

TEST_F(FacadeTest, ShutDownTimelineLeavesClipsInert)
{
    StartTimeline();
    auto* track = new QmTrack(1, timeline.get());
    auto* clip = new QmClip(Clip().c_str(), "a", ClipVideo, 0, track);
    ASSERT_TRUE(clip->IsValid());
    timeline->UnInit();
    EXPECT_FALSE(clip->IsValid());
    EXPECT_FALSE(track->IsValid());
    delete clip;
    delete track;
    EXPECT_EQ(0, timeline->GetDuration());
}

TEST_F(FacadeTest, PlayPastTheEndStopsWithCallbacksInOrder)
{
    StartTimeline();
    QmTrack track(1, timeline.get());
    QmClip clip(Clip().c_str(), "a", ClipVideo, 0, &track);
    ASSERT_TRUE(clip.IsValid());
    std::mutex m;
    std::vector<std::string> calls;
    auto note = [&](const std::string& s) {
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(s);
    };
    timeline->RegisterPlayTime([&](long long) { note("time"); });
    timeline->RegisterPlayStop([&] { note("stop"); });
    timeline->RegisterStateChange([&](QmTimelineState s) { note("state" + std::to_string(s)); });
    timeline->RegisterPlayEOF([&] { note("eof"); });
    timeline->Play(5000, 3000);  // empty range: nothing happens
    EXPECT_EQ(Edit, timeline->CurState());
    timeline->Play(20000, -1);
    EXPECT_EQ(Playing, timeline->CurState());
    ASSERT_TRUE(PumpQueue([&] { return timeline->CurState() == Edit; }, 5000));
    // The callbacks come through the notification queue on the main thread,
    // possibly after the state has already changed.
    PumpQueue(
        [&] {
            std::lock_guard<std::mutex> lock(m);
            return calls.size() >= 4;
        },
        5000);
    std::lock_guard<std::mutex> lock(m);
    std::vector<std::string> want = {"time", "stop", "state1", "eof"};
    EXPECT_EQ(want, calls);
}

// A play starts on the worker's next pass without waiting for the one in
// progress; a pause or stop that follows at once still holds.
TEST_F(FacadeTest, PauseOrStopRightAfterPlayHolds)
{
    StartTimeline();
    QmTrack track(1, timeline.get());
    QmClip clip(Clip().c_str(), "a", ClipVideo, 0, &track);
    ASSERT_TRUE(clip.IsValid());
    CCanvasWorker* worker = timeline->Engine()->Proxy()->Worker();

    timeline->Play(0, -1);
    timeline->Pause();
    // Paused only when the engine's play was running by then.
    EXPECT_EQ(Paused, timeline->CurState());
    timeline->Stop();
    EXPECT_EQ(CCanvasWorker::StateEdit, worker->State());

    timeline->Play(0, -1);
    timeline->Stop();
    EXPECT_EQ(Edit, timeline->CurState());
    PumpQueue([] { return false; }, 300);  // several passes
    EXPECT_EQ(CCanvasWorker::StateEdit, worker->State());
}

TEST_F(FacadeTest, ExportWritesTheMovieAndReportsSuccessOnce)
{
    StartTimeline();
    QmTrack track(1, timeline.get());
    QmClip clip(Clip().c_str(), "a", ClipVideo, 0, &track);
    ASSERT_TRUE(clip.IsValid());
    int done = 0;
    std::vector<QmTimelineState> states;
    timeline->RegisterMakeDone([&] { ++done; });
    timeline->RegisterStateChange([&](QmTimelineState s) { states.push_back(s); });
    bridge_test::TempDir dir;
    std::string out = dir.path() + "/made/out.mp4";  // the folder is created
    QmMakeConfig config;
    config.width = 1280;
    config.height = 720;
    config.fpsNum = 30;
    config.fpsDen = 1;
    const mode_t mask = ::umask(0);  // the mode given to mkdir shows as it is
    timeline->Make(out.c_str(), config);
    ::umask(mask);
    EXPECT_EQ(Making, timeline->CurState());
    struct stat st {};
    ASSERT_EQ(0, ::stat((dir.path() + "/made").c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 0777u);
    // The end is reported once the worker has stopped (from the event loop).
    ASSERT_TRUE(PumpQueue(
        [&] {
            QCoreApplication::processEvents();
            return done > 0;
        },
        60000));
    // Let the worker's late "quit" report arrive: it must not undo the success.
    PumpQueue(
        [] {
            QCoreApplication::processEvents();
            return false;
        },
        200);
    EXPECT_EQ(1, done);
    EXPECT_EQ(MakeSucceeded, timeline->LastExportRes());
    EXPECT_EQ(Edit, timeline->CurState());
    auto probe = bridge_test::ProbeAll(out);
    EXPECT_EQ("h264", probe["streams.stream.0.codec_name"]);
    EXPECT_EQ("1280", probe["streams.stream.0.width"]);
    EXPECT_EQ("720", probe["streams.stream.0.height"]);
    EXPECT_EQ("30/1", probe["streams.stream.0.r_frame_rate"]);
    EXPECT_NEAR(10.0, std::stod(probe["format.duration"]), 0.05);
}

// An export stopped without waiting: the call returns in the edit state and
// reports nothing from inside; the stop completes later on this thread (the
// state callback first, then done, once), leaving no file and no make-done.
// A Make called while such a stop is still pending completes it first and
// then exports normally.
TEST_F(FacadeTest, ExportStoppedWithoutWaitingCompletesLaterOnThisThread)
{
    StartTimeline();
    QmTrack track(1, timeline.get());
    QmClip clip(Clip().c_str(), "a", ClipVideo, 0, &track);
    ASSERT_TRUE(clip.IsValid());
    int made = 0;
    int progress = 0;
    std::vector<std::string> calls;
    timeline->RegisterMakeDone([&] { ++made; });
    timeline->RegisterMakeProc([&](long long, int) { ++progress; });
    timeline->RegisterStateChange([&](QmTimelineState s) { calls.push_back("state" + std::to_string(s)); });
    bridge_test::TempDir dir;
    QmMakeConfig config;
    config.width = 1280;
    config.height = 720;
    const std::string dropped = dir.path() + "/dropped.mp4";
    timeline->Make(dropped.c_str(), config);
    ASSERT_TRUE(PumpQueue([&] { return progress > 0; }, 60000));
    calls.clear();
    const std::thread::id gui = std::this_thread::get_id();
    int done = 0;
    timeline->StopAsync([&] {
        ++done;
        calls.push_back("done");
        EXPECT_EQ(gui, std::this_thread::get_id());
    });
    EXPECT_EQ(Edit, timeline->CurState());
    EXPECT_EQ(0, done);
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(PumpQueue(
        [&] {
            QCoreApplication::processEvents();
            return done > 0;
        },
        30000));
    PumpQueue([] { QCoreApplication::processEvents(); return false; }, 200);
    EXPECT_EQ(1, done);
    EXPECT_EQ((std::vector<std::string>{"state1", "done"}), calls);
    EXPECT_EQ(0, made);
    struct stat st {};
    EXPECT_NE(0, ::stat(dropped.c_str(), &st));

    // Stopped again, and a new export started at once: the pending stop is
    // completed inside Make, before the new export starts.
    progress = 0;
    timeline->Make(dropped.c_str(), config);
    ASSERT_TRUE(PumpQueue([&] { return progress > 0; }, 60000));
    done = 0;
    calls.clear();
    timeline->StopAsync([&] { ++done; calls.push_back("done"); });
    const std::string out = dir.path() + "/out.mp4";
    timeline->Make(out.c_str(), config);
    EXPECT_EQ(1, done);
    EXPECT_EQ(Making, timeline->CurState());
    ASSERT_TRUE(PumpQueue(
        [&] {
            QCoreApplication::processEvents();
            return made > 0;
        },
        60000));
    PumpQueue([] { QCoreApplication::processEvents(); return false; }, 200);
    EXPECT_EQ(1, done);
    EXPECT_EQ(1, made);
    EXPECT_EQ(MakeSucceeded, timeline->LastExportRes());
    EXPECT_EQ("1280", bridge_test::ProbeAll(out)["streams.stream.0.width"]);
}

TEST_F(FacadeTest, ExportIntoUnusablePathReportsFileError)
{
    StartTimeline();
    bridge_test::TempDir dir;
    std::string blocker = dir.file("file");
    ASSERT_TRUE(bridge_test::Run("touch '" + blocker + "'"));
    const std::string paths[] = {"bare.mp4", blocker + "/out.mp4", dir.path() + "/a/b/out.mp4"};
    for (const auto& p : paths) {
        int done = 0;
        timeline->RegisterMakeDone([&] { ++done; });
        timeline->Make(p.c_str(), QmMakeConfig());
        PumpQueue([] { return false; }, 50);
        EXPECT_EQ(1, done) << p;
        EXPECT_EQ(MakeFileError, timeline->LastExportRes()) << p;
        EXPECT_EQ(Edit, timeline->CurState()) << p;
    }
}

TEST_F(FacadeTest, ExportEventsOutsideTheirStateAreIgnored)
{
    StartTimeline();
    QmEngine* engine = timeline->Engine();
    IEngineEventSink* sink = engine;
    int proc = 0, done = 0;
    timeline->RegisterMakeProc([&](long long, int) { ++proc; });
    timeline->RegisterMakeDone([&] { ++done; });
    auto send = [&](int32_t id, int32_t value, long long llValue) {
        qmaEventItem e{};
        e.nEventID = id;
        e.nValue = value;
        e.llValue = llValue;
        engine->HandleEvent(sink, &e);
    };
    send(0x16000000, 50, 1000);  // progress while editing
    EXPECT_EQ(0, proc);
    send(0x16000001, 0, MakeNoVideo);  // not the worker's report
    EXPECT_EQ(MakeFailed, timeline->LastExportRes());
    EXPECT_EQ(0, done);
    send(0x16000001, -1, MakeNoVideo);
    EXPECT_EQ(MakeNoVideo, timeline->LastExportRes());
    EXPECT_EQ(1, done);
    // The end of an export, then the worker's "quit" as it is stopped.
    send(0x16000002, 100, 10000);
    send(0x16000001, -1, MakeQuit);
    EXPECT_EQ(MakeSucceeded, timeline->LastExportRes());
    EXPECT_EQ(2, done);
    // Events for another user pointer are not this engine's.
    qmaEventItem e{};
    e.nEventID = 0x16000001;
    e.nValue = -1;
    e.llValue = MakeEncodeCrash;
    engine->HandleEvent(nullptr, &e);
    EXPECT_EQ(MakeSucceeded, timeline->LastExportRes());
}

}  // namespace
