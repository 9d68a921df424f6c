// The engine manager against the real engine: registration, timeline roles
// and the media tool's life under running jobs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <thread>

#include "BEngineManager.h"
#include "ModelEngineFixture.h"

namespace {

class EngineManagerTest : public ::testing::Test {
protected:
    void SetUp() override { model_test::EnsureEngineApp(); }
    void TearDown() override
    {
        BEngineManager::UnRegister();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(EngineManagerTest, RegisterTwiceKeepsOneInstanceAndTimeline)
{
    BEngineManager::UnRegister();  // without registration: nothing happens
    EXPECT_FALSE(BEngineManager::IsRegisterd());
    ASSERT_TRUE(BEngineManager::Register());
    BEngineManager* inst = BEngineManager::Inst();
    ASSERT_NE(nullptr, inst);
    ASSERT_TRUE(BEngineManager::Register());
    EXPECT_EQ(inst, BEngineManager::Inst());
    EXPECT_EQ(1, inst->findChildren<BTimeline*>().size());
    EXPECT_EQ(inst->CurTimeline(), inst->MainTimeline());
    EXPECT_TRUE(BEngineManager::IsCurrentTimelineUseable());
    EXPECT_EQ(inst, BDraftManager::timelineAccess());

    QPointer<BEngineManager> dying(inst);
    BEngineManager::UnRegister();
    EXPECT_FALSE(BEngineManager::IsRegisterd());
    EXPECT_EQ(nullptr, BEngineManager::Inst());
    EXPECT_FALSE(BEngineManager::IsCurrentTimelineUseable());
    ASSERT_TRUE(dying);  // deleted by the event loop, not at once
    EXPECT_TRUE(dying->CurTimeline().isNull());
    EXPECT_TRUE(dying->MainTimeline().isNull());
    EXPECT_EQ(nullptr, BDraftManager::timelineAccess());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dying.isNull());
}

TEST_F(EngineManagerTest, TimelineRolesOnlyGoToMembersAndVanishWithThem)
{
    ASSERT_TRUE(BEngineManager::Register());
    BEngineManager* inst = BEngineManager::Inst();
    QPointer<BTimeline> main = inst->MainTimeline();

    BTimeline stranger;
    EXPECT_FALSE(inst->SetCurTimeline(&stranger));
    EXPECT_FALSE(inst->SetCurTimeline(nullptr));
    EXPECT_FALSE(inst->setMainTimeline(nullptr));
    EXPECT_EQ(main, inst->CurTimeline());

    QPointer<BTimeline> preview = inst->NewTimeline();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(inst->SetCurTimeline(preview));
    delete preview.data();
    EXPECT_TRUE(inst->CurTimeline().isNull());
    EXPECT_FALSE(BEngineManager::IsCurrentTimelineUseable());
    QImage untouched(4, 4, QImage::Format_RGB32);
    EXPECT_FALSE(inst->GetTimelineImgae(0, 0, 0, untouched));
    EXPECT_EQ(QSize(4, 4), untouched.size());
    ASSERT_TRUE(inst->SetCurTimeline(main));
    EXPECT_EQ(main, inst->MainTimeline());
}

// A preview timeline goes once it is neither main nor current; the main and
// the current timeline and strangers are refused.
TEST_F(EngineManagerTest, DeleteTimelineRefusesMainAndCurrent)
{
    ASSERT_TRUE(BEngineManager::Register());
    BEngineManager* inst = BEngineManager::Inst();
    QPointer<BTimeline> main = inst->MainTimeline();
    BTimeline stranger;
    EXPECT_FALSE(inst->DeleteTimeline(&stranger));
    EXPECT_FALSE(inst->DeleteTimeline(nullptr));
    EXPECT_FALSE(inst->DeleteTimeline(main));

    QPointer<BTimeline> preview = inst->NewTimeline();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(inst->SetCurTimeline(preview));
    EXPECT_FALSE(inst->DeleteTimeline(preview));
    ASSERT_TRUE(inst->SetCurTimeline(main));
    EXPECT_TRUE(inst->DeleteTimeline(preview));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(1, inst->findChildren<BTimeline*>().size());
    EXPECT_EQ(main, inst->CurTimeline());
}

// A waveform job that runs while the engine is unregistered finishes on the
// media tool it started with; later calls find no tool and answer false.
TEST_F(EngineManagerTest, UnRegisterLeavesRunningWaveformJobItsMediaTool)
{
    const std::string clip = model_test::Clip();
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(BEngineManager::Register());
    BEngineManager* inst = BEngineManager::Inst();

    std::atomic<int> done{0};
    std::atomic<bool> lastOk{true};
    std::thread job([&] {
        std::atomic<bool> cancel{false};
        for (;;) {
            std::list<float> values;
            bool ok = inst->GetAudioWaveData(QString::fromStdString(clip), cancel, 500, values);
            if (!ok) {
                lastOk = false;
                break;
            }
            EXPECT_FALSE(values.empty());
            ++done;
        }
    });
    ASSERT_TRUE(model_test::Pump([&] { return done.load() >= 2 || !lastOk.load(); }, 5000));
    BEngineManager::UnRegister();
    EXPECT_EQ(nullptr, BEngineManager::Inst());
    job.join();
    EXPECT_FALSE(lastOk.load());
    EXPECT_GE(done.load(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(EngineManagerTest, MediaCallsPassThroughAndFailWithoutTool)
{
    const std::string clip = model_test::Clip();
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(BEngineManager::Register());
    BEngineManager* inst = BEngineManager::Inst();
    qma::QmMediaInfo info;
    EXPECT_TRUE(inst->GetMediaInfo(QString::fromStdString(clip), info));
    EXPECT_FALSE(inst->GetMediaInfo(QString::fromStdString(model_test::MediaDir().file("none.mp4")), info));

    QImage frame;
    ASSERT_TRUE(inst->GetFirstFrame(QString::fromStdString(clip), 320, 320, frame));
    EXPECT_EQ(QSize(320, 180), frame.size());  // fitted, aspect kept
    QImage untouched(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(
        inst->GetFirstFrame(QString::fromStdString(model_test::MediaDir().file("none.mp4")), 64, 64, untouched));
    EXPECT_EQ(QSize(3, 3), untouched.size());

    QPointer<BEngineManager> dying(inst);
    BEngineManager::UnRegister();
    EXPECT_FALSE(dying->GetMediaInfo(QString::fromStdString(clip), info));
}

}  // namespace
