// Trying materials on the timeline against the real engine: where the
// preview clip goes, what the views are told, and where the cursor ends up.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"
#include "timelineObject/QmClip.h"

namespace {

struct PreviewState {
    bool previewing;
    const AssetItemInfo* info;
    long long before;
    long long duration;
    qma::QmPreviewClip* clip;
};

// A 5000 ms project: one track with the first 5 s of the test clip.
class AssetPreviewTest : public model_test::TimelineFixture<> {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        clip.reset(new qma::QmClip(model_test::Clip().c_str(), "clip", qma::ClipVideo, 0, track));
        ASSERT_TRUE(clip->IsValid());
        ASSERT_EQ(0, clip->UpdateTrimOut(5000));
        ASSERT_EQ(5000, timeline->qma::QmTimeline::GetDuration());

        QObject::connect(timeline.get(), &BTimeline::sigPreviewState,
                         [this](bool previewing, const AssetItemInfo* info, long long before, long long duration,
                                qma::QmPreviewClip* previewClip, long long, long long) {
                             states.push_back({previewing, info, before, duration, previewClip});
                         });
        QObject::connect(timeline.get(), &BTimeline::sigUnselectAllClip, [this] { ++unselectClip; });
        QObject::connect(timeline.get(), &BTimeline::sigUnselectAllItem, [this] { ++unselectItem; });
        QObject::connect(timeline.get(), &BTimeline::sigCurPos, [this](long long pos) { cursor.push_back(pos); });
        QObject::connect(timeline.get(), &BTimeline::sigTimelineDurationChanged,
                         [this](long long d) { durations.push_back(d); });
    }
    void TearDown() override
    {
        if (timeline) {
            timeline->ExitPreview();
        }
        clip.reset();
        TimelineFixture::TearDown();
    }
    static AssetItemInfo Material(AssetItemType kind, qint64 length)
    {
        AssetItemInfo info;
        info.itemType = kind;
        info.itemName = "material.mp4";
        info.srcPath = QString::fromStdString(model_test::Clip());
        info.duration = length;
        return info;
    }

    // Previews a media file and waits until its clip is open (the engine
    // opens it on its own thread).
    bool Open(const AssetItemInfo& info, int64_t time = 0, int64_t trimIn = 0, int64_t trimOut = 0)
    {
        timeline->OnAssetPreview(&info, time, trimIn, trimOut);
        return model_test::Pump([&] { return timeline->PreviewClip() != nullptr; }, 20000);
    }

    std::unique_ptr<qma::QmClip> clip;
    std::vector<PreviewState> states;
    std::vector<long long> cursor;
    std::vector<long long> durations;
    int unselectClip = 0;
    int unselectItem = 0;
};

TEST_F(AssetPreviewTest, VideoMaterialPreviewsAfterTheProjectAndExitReturnsTheCursor)
{
    timeline->SetCurPos(1010, false);  // off the frame grid
    const AssetItemInfo video = Material(assetItemTypeLocalVideo, 2000);
    ASSERT_TRUE(Open(video, 0, 100, 900));

    ASSERT_TRUE(timeline->IsPreviewing());
    EXPECT_EQ(std::vector<long long>{5000}, durations);  // refreshed before placing
    EXPECT_GE(timeline->PreviewStart(), 5050);
    EXPECT_LE(timeline->PreviewStart(), 5067);
    EXPECT_NEAR(2000, timeline->PreviewEnd() - timeline->PreviewStart(), 34);
    // Clearing the (absent) previous preview first puts the cursor on the
    // frame grid: the position kept is the snapped one.
    EXPECT_EQ(1000, timeline->PosBeforePreview());
    ASSERT_EQ(1u, states.size());
    EXPECT_TRUE(states[0].previewing);
    ASSERT_NE(nullptr, states[0].info);  // the timeline's own copy: the request may be gone by now
    EXPECT_EQ(video, *states[0].info);
    EXPECT_EQ(1000, states[0].before);
    EXPECT_EQ(timeline->PreviewEnd() - timeline->PreviewStart(), states[0].duration);
    EXPECT_EQ(timeline->PreviewClip(), states[0].clip);
    EXPECT_EQ(1, unselectClip);

    // The preview plays its own range, past the end of the project.
    EXPECT_TRUE(model_test::Pump([&] { return timeline->GetCurPos() > 5000; }, 3000));

    states.clear();
    timeline->ExitPreview();
    EXPECT_FALSE(timeline->IsPreviewing());
    EXPECT_EQ(nullptr, timeline->PreviewClip());
    EXPECT_EQ(1000, timeline->GetCurPos());  // where it was, on the grid
    EXPECT_EQ(1000, timeline->GetCurSeekPos());
    ASSERT_EQ(1u, states.size());
    EXPECT_FALSE(states[0].previewing);
    EXPECT_EQ(nullptr, states[0].clip);
}

TEST_F(AssetPreviewTest, SoundPreviewsAtTheCursorAndTheSameAssetOnlyPlaysAgain)
{
    timeline->SetCurPos(2000, true);
    const AssetItemInfo sound = Material(assetItemTypeLocalAudio, 1500);
    ASSERT_TRUE(Open(sound));
    ASSERT_TRUE(timeline->IsPreviewing());
    qma::QmPreviewClip* first = timeline->PreviewClip();
    EXPECT_EQ(2000, first->GetInPoint());
    EXPECT_TRUE(durations.empty());  // placed at the cursor, no refresh

    const AssetItemInfo again = sound;  // an equal record
    timeline->OnAssetPreview(&again, 500);
    EXPECT_EQ(first, timeline->PreviewClip());
    EXPECT_EQ(1u, states.size());
    EXPECT_EQ(2, unselectClip);
}

TEST_F(AssetPreviewTest, NextPreviewMovesTheCursorMarkBack)
{
    timeline->SetCurPos(1000, true);
    const AssetItemInfo video = Material(assetItemTypeLocalVideo, 2000);
    ASSERT_TRUE(Open(video));
    ASSERT_TRUE(model_test::Pump([&] { return timeline->GetCurPos() > 5000; }, 3000));

    cursor.clear();
    const AssetItemInfo sound = Material(assetItemTypeLocalAudio, 1500);
    timeline->OnAssetPreview(&sound);
    ASSERT_FALSE(cursor.empty());  // the old preview ends at once
    ASSERT_TRUE(model_test::Pump([&] { return timeline->PreviewClip() != nullptr; }, 20000));
    EXPECT_EQ(1000, cursor.front());
    ASSERT_TRUE(timeline->IsPreviewing());
    EXPECT_EQ(1000, timeline->PreviewClip()->GetInPoint());  // at the cursor it came back to
}

TEST_F(AssetPreviewTest, OpeningOvertakenByANewerRequestOrTheEndIsDropped)
{
    // A second material asked for while the first still opens: only the
    // second previews; an opening ended by ExitPreview previews nothing.
    timeline->SetCurPos(1000, true);
    const AssetItemInfo video = Material(assetItemTypeLocalVideo, 2000);
    const AssetItemInfo sound = Material(assetItemTypeLocalAudio, 1500);
    timeline->OnAssetPreview(&video);
    EXPECT_EQ(nullptr, timeline->PreviewClip());  // not open yet
    ASSERT_TRUE(Open(sound));
    model_test::Pump([] { return false; }, 300);  // the first opening's answer arrives and is dropped
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ(sound, *states[0].info);
    EXPECT_EQ(1000, timeline->PreviewClip()->GetInPoint());  // the sound, at the cursor

    timeline->ExitPreview();
    states.clear();
    timeline->OnAssetPreview(&video);
    timeline->ExitPreview();
    model_test::Pump([] { return false; }, 1000);
    EXPECT_EQ(nullptr, timeline->PreviewClip());
    EXPECT_TRUE(states.empty());
}

TEST_F(AssetPreviewTest, RequestsThatPreviewNothing)
{
    AssetItemInfo import = Material(assetItemTypeImport, 1000);
    AssetItemInfo plain = Material(assetItemTypeDefault, 1000);
    AssetItemInfo lost = Material(assetItemTypeLocalVideo, 1000);
    lost.isMissing = true;
    struct Case {
        const char* what;
        const AssetItemInfo* info;
        size_t endNotices;
    };
    const Case cases[] = {
        {"null", nullptr, 0},
        {"kind 0", &import, 0},
        {"kind 1", &plain, 0},
        {"file lost", &lost, 1},
    };
    for (const Case& c : cases) {
        states.clear();
        unselectClip = 0;
        timeline->OnAssetPreview(c.info);
        EXPECT_EQ(1, unselectClip) << c.what;
        EXPECT_EQ(nullptr, timeline->PreviewClip()) << c.what;
        ASSERT_EQ(c.endNotices, states.size()) << c.what;
        for (const PreviewState& s : states) {
            EXPECT_FALSE(s.previewing) << c.what;
            EXPECT_EQ(nullptr, s.info) << c.what;
        }
    }

    // Nothing to end: nothing is told.
    states.clear();
    timeline->ExitPreview();
    EXPECT_TRUE(states.empty());
}

TEST_F(AssetPreviewTest, TransitionWithoutTwoAdjacentClipsIsDropped)
{
    timeline->SetCurPos(1000, true);
    QStringList notices;
    QObject::connect(timeline.get(), &BTimeline::sigNotice, [&](const QString& text) { notices << text; });
    const AssetItemInfo transition = Material(assetItemTypeTransition, 1000);
    timeline->OnAssetPreview(&transition);
    // The user is told why, through whoever shows the model's notices (once
    // a run, the first effect or transition asked for is told where the
    // cursor should be instead, and then nothing else happens).
    if (notices.size() == 1 && !notices[0].contains("two adjacent")) {
        states.clear();
        unselectItem = 0;
        timeline->OnAssetPreview(&transition);
    }
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().contains("two adjacent")) << notices.last().toStdString();
    EXPECT_EQ(nullptr, timeline->PreviewClip());
    EXPECT_FALSE(timeline->IsPreviewing());
    EXPECT_EQ(1, unselectItem);
    ASSERT_EQ(1u, states.size());
    EXPECT_FALSE(states[0].previewing);
}

TEST_F(AssetPreviewTest, SpeechPreviewPlaysWithoutTellingTheViews)
{
    timeline->SetCurPos(500, true);
    const AssetItemInfo speech = Material(assetItemTypeLocalAudio, 1000);
    timeline->OnTTSPreview(&speech);
    ASSERT_TRUE(timeline->IsPreviewing());
    ASSERT_EQ(1u, states.size());
    EXPECT_FALSE(states[0].previewing);
    EXPECT_EQ(timeline->PreviewClip(), states[0].clip);
    EXPECT_EQ(500, states[0].before);
}

}  // namespace
