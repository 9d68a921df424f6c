// Timeline queries, clip bookkeeping and view state against the real engine.
#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

#include "BClip.h"
#include "BClipboard.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"

namespace {

// Counts the engine's preview resizes.
class CountingTimeline : public BTimeline {
public:
    void OnNotify(int id, int value, long long llValue, void* data) override
    {
        if (id == 13) {
            ++resizes;
        }
        BTimeline::OnNotify(id, value, llValue, data);
    }
    int resizes = 0;
};

class TimelineQueryTest : public model_test::TimelineFixture<CountingTimeline> {
protected:
    TimelineQueryTest() { makeTrack = false; }  // each test makes its tracks
    // A clip of the 10 s video at time, cut to length ms.
    BClip* Make(BTrack* track, long long at, long long length = 1000, qma::QmClipType type = qma::ClipVideo)
    {
        void* item = track->qma::QmTrack::InsertClip(model_test::Clip().c_str(), "clip", type, at);
        if (!item) {
            return nullptr;
        }
        auto* clip = new BClip(item, type, "clip", track);
        clip->UpdateTrimOut(clip->GetTrimIn() + length);
        clip->UpdateInPoint(at);
        clips.emplace_back(clip);
        return clip;
    }
};

TEST_F(TimelineQueryTest, TracksWithoutClipsAreEmpty)
{
    BTimeline idle;
    EXPECT_EQ(-1, idle.property("trackCount").toInt());  // no engine list before Init
    EXPECT_EQ(0, timeline->trackCount());
    BTrack* a = timeline->InsertTrack(1);
    BTrack* b = timeline->InsertTrack(2);
    ASSERT_TRUE(a->IsValid() && b->IsValid());
    EXPECT_EQ(timeline.get(), a->parent());
    EXPECT_EQ(2, timeline->trackCount());
    EXPECT_TRUE(timeline->IsEmpty());
    EXPECT_FALSE(timeline->IsHaveClip());
    EXPECT_TRUE(timeline->GeFirstVideo().isNull());
    EXPECT_TRUE(timeline->GetClipsByType(qma::ClipVideo).isEmpty());
    EXPECT_TRUE(timeline->GetClipsExcType(qma::ClipVideo).isEmpty());
    EXPECT_TRUE(timeline->GetClipsByTrack(nullptr, true, true).isEmpty());
    EXPECT_TRUE(timeline->GetClipsByTypeId(nullptr, true).isEmpty());
    EXPECT_FALSE(timeline->MoveClip(nullptr, 1, 0));

    long long id = 42;
    b->SetTrackId(id);
    int index = 7;
    EXPECT_TRUE(timeline->IsTrackExist(id, index));
    EXPECT_EQ(b->Index(), index);
    EXPECT_TRUE(timeline->IsTrackEmpty(id));
    long long unknown = 43;
    EXPECT_FALSE(timeline->IsTrackExist(unknown, index));
    EXPECT_EQ(-1, index);
    EXPECT_FALSE(timeline->IsTrackEmpty(unknown));
}

TEST_F(TimelineQueryTest, ClipQueriesFollowTrackOrder)
{
    BTrack* first = timeline->InsertTrack(1);
    BTrack* second = timeline->InsertTrack(2);
    BClip* a0 = Make(first, 0);
    BClip* a2 = Make(first, 2000);
    BClip* a5 = Make(first, 5000);
    BClip* b0 = Make(second, 0);
    ASSERT_TRUE(a0 && a2 && a5 && b0);
    a2->SetId(a0->GetId());  // a pasted twin

    EXPECT_FALSE(timeline->IsEmpty());
    EXPECT_TRUE(timeline->IsHaveClip());
    EXPECT_EQ(4, timeline->GetClipsByType(qma::ClipVideo).size());
    EXPECT_TRUE(timeline->GetClipsExcType(qma::ClipVideo).isEmpty());

    // Same in point on two tracks: the earlier track's clip.
    EXPECT_EQ(a0, timeline->GeFirstVideo().data());

    auto ids = timeline->GetClipsByTypeId(a0, false);
    ASSERT_EQ(1, ids.size());
    EXPECT_EQ(a2, ids.first().data());
    EXPECT_EQ(2, timeline->GetClipsByTypeId(a0, true).size());

    auto byTrack = timeline->GetClipsByTrack(a0, false, true);
    ASSERT_EQ(2, byTrack.size());
    EXPECT_EQ(2000, byTrack[0]->GetInPoint());
    EXPECT_EQ(5000, byTrack[1]->GetInPoint());
    EXPECT_EQ(1, timeline->GetClipsByTrack(b0, true, false).size());

    // A clip covers neither its own in point nor its out point.
    qma::QmClipType video = qma::ClipVideo;
    EXPECT_FALSE(timeline->IsPosHaveClipType(video, a2->GetInPoint()));
    EXPECT_TRUE(timeline->IsPosHaveClipType(video, a2->GetInPoint() + 1));
    EXPECT_FALSE(timeline->IsPosHaveClipType(video, a5->GetOutPoint()));
    qma::QmClipType audio = qma::ClipAudio;
    EXPECT_FALSE(timeline->IsPosHaveClipType(audio, 500));

    // A clip gone from a track leaves a dead entry nowhere.
    clips.erase(clips.begin());
    EXPECT_EQ(b0, timeline->GeFirstVideo().data());
}

TEST_F(TimelineQueryTest, MoveClipMovesOneClipToAnotherTrack)
{
    BTrack* first = timeline->InsertTrack(1);
    BTrack* second = timeline->InsertTrack(2);
    BClip* clip = Make(first, 0);
    ASSERT_NE(nullptr, clip);
    ASSERT_TRUE(timeline->MoveClip(clip, second->Index(), 3000));
    EXPECT_EQ(3000, clip->GetInPoint());
    EXPECT_EQ(second->Index(), clip->GetTrackIndex());
    EXPECT_TRUE(first->GetClips().isEmpty());
    ASSERT_EQ(1, second->GetClips().size());
}

TEST_F(TimelineQueryTest, ClipBookkeepingSignals)
{
    BTrack* track = timeline->InsertTrack(1);
    BClip* clip = Make(track, 0);
    ASSERT_NE(nullptr, clip);
    QStringList log;
    QObject::connect(timeline.get(), &BTimeline::sigShotOperation, [&](const QString& op, QSet<int> tracks) {
        log << op + ":" + QString::number(tracks.values().value(0));
    });
    QObject::connect(timeline.get(), &BTimeline::sigClipAdd,
                     [&](QPointer<BClip> c) { log << (c == clip ? "add" : "add?"); });
    QObject::connect(timeline.get(), &BTimeline::sigClipToRemove,
                     [&](QPointer<BClip> c) { log << (c == clip ? "toRemove" : "toRemove?"); });
    QObject::connect(timeline.get(), &BTimeline::sigClipRemoved, [&] { log << "removed"; });
    std::vector<long long> durations;
    QObject::connect(timeline.get(), &BTimeline::sigTimelineDurationChanged,
                     [&](long long d) { durations.push_back(d); });

    timeline->OnClipAdded(clip);
    timeline->OnClipToRemove(clip);
    timeline->OnClipRemoved(track->Index());
    const QString index = QString::number(track->Index());
    EXPECT_EQ((QStringList{"clipAdd:" + index, "add", "toRemove", "clipRemove:" + index, "removed"}), log);
    ASSERT_EQ(1u, durations.size());  // the duration refresh after a removal
    EXPECT_NEAR(1000, durations[0], 40);

    durations.clear();
    timeline->OnAddingFirstAsset(qma::ClipPicture, 12000);
    timeline->OnAddingFirstAsset(qma::ClipVideo, 12000);
    timeline->OnAddingFirstAsset(qma::ClipAudio, 8000);
    timeline->OnAddingFirstAssets(3000);
    EXPECT_EQ((std::vector<long long>{5000, 12000, 8000, 3000}), durations);
}

TEST_F(TimelineQueryTest, ViewStateSignalsOnlyWhatChanged)
{
    std::vector<double> zooms;
    int ranges = 0;
    QObject::connect(timeline.get(), &BTimeline::sigPixPerMSecChanged, [&](double z) { zooms.push_back(z); });
    QObject::connect(timeline.get(), &BTimeline::sigTimeRangeChange, [&] { ++ranges; });

    EXPECT_EQ(0.000001, timeline->GetCurPixPerMsecond());
    timeline->SetCurPixPerMSecond(0.1);
    timeline->SetCurPixPerMSecond(0.1);
    EXPECT_EQ((std::vector<double>{0.1, 0.1}), zooms);

    timeline->SetVisibleTimeRange({0, 0});
    EXPECT_EQ(0, ranges);
    timeline->SetVisibleTimeRange({100, 900});
    timeline->SetVisibleTimeRange({100, 900});
    EXPECT_EQ(1, ranges);
    EXPECT_EQ((QPair<long long, long long>(100, 900)), timeline->GetVisibleTimeRange());

    timeline->SetPreviewAspectRatioType(3);
    EXPECT_EQ(3, timeline->GetPreviewAspectRatioType());

    const int before = timeline->resizes;
    EXPECT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 360));
    EXPECT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 360));
    EXPECT_EQ(before + 1, timeline->resizes);
}

TEST_F(TimelineQueryTest, OneClipboardUntilItIsGone)
{
    QPointer<BClipboard> board = timeline->Clipboard();
    ASSERT_FALSE(board.isNull());
    EXPECT_EQ(timeline.get(), board->parent());
    EXPECT_EQ(board, timeline->Clipboard());
    delete board.data();
    QPointer<BClipboard> fresh = timeline->Clipboard();
    ASSERT_FALSE(fresh.isNull());
    EXPECT_EQ(fresh, timeline->Clipboard());
}

TEST_F(TimelineQueryTest, TimelineValueUidComesFromWhoeverAnswers)
{
    EXPECT_TRUE(timeline->GetTimelineValueUid().isEmpty());
    QObject::connect(timeline.get(), &BTimeline::sigGetTimelineValueUid, [](QString& v) { v = "abc"; });
    EXPECT_EQ(QString("abc"), timeline->GetTimelineValueUid());
}

}  // namespace
