// The stepped export worker: commands, its end and the reported result.
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "BGLContext.h"
#include "GuiTestUtil.h"
#include "MakeWorker.h"
#include "NotifyManager.h"
#include "timelineObject/QmTimeline.h"

using namespace qma;

namespace {

class ExportQueueWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bridge_test::EnsureGuiApp();
        CCanvasWorker::SetBindTimeoutMs(20000);
        timeline.reset(new QmTimeline());
        ASSERT_TRUE(timeline->Init());
        context.reset(new BGLContext());
        ASSERT_TRUE(context->CreateContext());
    }
    void TearDown() override
    {
        timeline.reset();
        context.reset();
    }
    void Drain(int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            CNotifyManager::checkEvent();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::unique_ptr<QmTimeline> timeline;
    std::unique_ptr<BGLContext> context;
};

TEST_F(ExportQueueWorkerTest, DestroyedBeforeAnyStepReportsQuit)
{
    auto* worker = new CMakeWorker(context.get(), "/tmp/none.mp4", timeline->Engine());
    worker->start();
    delete worker;
    Drain(100);
    EXPECT_EQ(MakeQuit, timeline->LastExportRes());
}

TEST_F(ExportQueueWorkerTest, DoneWhileWaitingReportsSuccessAndLaterStepsAreIgnored)
{
    CMakeWorker worker(context.get(), "/tmp/none.mp4", timeline->Engine());
    worker.start();
    worker.MakeDone();
    worker.MakeNext();
    ASSERT_TRUE(worker.wait(5000));
    EXPECT_EQ(MakeSucceeded, worker.MakeRes());
}

TEST_F(ExportQueueWorkerTest, FailedStepEndsTheLoopWithItsMappedResult)
{
    // No export was started: the engine refuses the step.
    CMakeWorker worker(context.get(), "/tmp/none.mp4", timeline->Engine());
    worker.start();
    worker.MakeNext();
    ASSERT_TRUE(worker.wait(5000));
    EXPECT_NE(MakeSucceeded, worker.MakeRes());
    EXPECT_NE(MakeQuit, worker.MakeRes());

    struct Case {
        CMakeWorker::MakeCmd cmd;
        uint32_t code;
        QmMakeRes res;
    } cases[] = {
        {CMakeWorker::CmdMake, 0x84000104u, MakeNoVideo}, {CMakeWorker::CmdMake, 0x84000100u, MakeVideoEncodeError},
        {CMakeWorker::CmdMake, 0x80100001u, MakeFailed},  {CMakeWorker::CmdStop, 0x84000104u, MakeQuit},
        {CMakeWorker::CmdDone, 0u, MakeSucceeded},
    };
    for (const auto& c : cases) {
        worker.ReviewResult(c.cmd, static_cast<int32_t>(c.code));
        EXPECT_EQ(c.res, worker.MakeRes()) << std::hex << c.code;
    }
}

}  // namespace
