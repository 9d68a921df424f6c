// A clip and the current timeline of the engine manager: the removal notice
// from the clip's destructor and the preview-position test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"

namespace {

class ClipLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override { model_test::EnsureEngineApp(); }
    void TearDown() override
    {
        BEngineManager::UnRegister();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ClipLifetimeTest, DestroyedClipIsAnnouncedToTheCurrentTimeline)
{
    BClip detached(nullptr, qma::ClipVideo, "d", nullptr);
    EXPECT_FALSE(detached.IsClipUnderPreview(true));  // no engine manager

    ASSERT_FALSE(model_test::Clip().empty());
    ASSERT_TRUE(BEngineManager::Register());
    QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline();
    ASSERT_FALSE(timeline.isNull());
    BTrack* track = timeline->InsertTrack(1);
    void* item = track->qma::QmTrack::InsertClip(model_test::Clip().c_str(), "clip", qma::ClipVideo, 1000);
    ASSERT_NE(nullptr, item);
    auto* clip = new BClip(item, qma::ClipVideo, "clip", track);

    timeline->SetCurPos(500, true);
    EXPECT_FALSE(clip->IsClipUnderPreview(false));
    timeline->SetCurPos(1000, true);
    EXPECT_TRUE(clip->IsClipUnderPreview(false));
    EXPECT_TRUE(clip->IsClipUnderPreview(true));
    timeline->SetCurPos(11000, true);
    EXPECT_FALSE(clip->IsClipUnderPreview(false));  // the out point is not on the clip

    QPointer<BClip> announced;
    bool alive = false;
    QObject scope;
    QObject::connect(timeline, &BTimeline::sigClipToRemove, &scope, [&](QPointer<BClip> c) {
        announced = c;
        alive = !c.isNull();
    });
    delete clip;
    EXPECT_TRUE(alive);
    EXPECT_TRUE(announced.isNull());
    EXPECT_TRUE(track->GetClips().isEmpty());
}

}  // namespace
