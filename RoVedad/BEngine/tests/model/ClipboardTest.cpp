// The clipboard against the real engine: what an entry keeps of its clip,
// and the engine's hold on the copied item from copy to clearing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <memory>
#include <vector>

#include "BClip.h"
#include "BClipboard.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"

namespace {

constexpr int kRotation = 0x10040;
constexpr int kPosition = 0x10037;

// Key frames with the parameters of each time in id order: a refresh lists
// them so, a copy in the order they were added.
BKeyVariantMap ById(BKeyVariantMap frames)
{
    for (auto& list : frames) {
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    return frames;
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model_test::EnsureEngineApp();
        ASSERT_FALSE(model_test::Clip().empty());
        timeline.reset(new BTimeline());
        ASSERT_TRUE(timeline->Init());
        track.reset(new BTrack(1, timeline.get()));
        source = new BClip(model_test::Clip().c_str(), qma::ClipVideo, 2000, "source", track.get());
        ASSERT_TRUE(source->IsValid());
        ASSERT_EQ(0, source->UpdateTrimOut(3000));
        ASSERT_EQ(5000, source->GetOutPoint());
        asset.type = qma::ClipVideo;
        asset.srcPath = QString::fromStdString(model_test::Clip());
    }
    void TearDown() override
    {
        delete source;
        for (BClip* c : pasted) {
            delete c;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        track.reset();
        timeline.reset();
    }
    // The source clip leaves the timeline and the engine deletes its item.
    void DeleteSource()
    {
        source->Clear();
        delete source;
        source = nullptr;
    }
    // What a paste asks the engine for: a copy of the entry's item.
    void* PasteItem(void* item, long long time)
    {
        return track->qma::QmTrack::PasteClip(item, "", qma::ClipVideo, time);
    }

    // The asset record holds a pixmap: the application comes first.
    bool appReady = (model_test::EnsureEngineApp(), true);
    std::unique_ptr<BTimeline> timeline;
    std::unique_ptr<BTrack> track;
    BClip* source = nullptr;
    std::vector<BClip*> pasted;
    BAssetInfo asset;
};

TEST_F(ClipboardTest, NewClipboardIsEmptyAndTakesOnlyItsOwnEntries)
{
    BClipboard board;
    EXPECT_EQ(BClipboardClips, board.Type());
    EXPECT_EQ(0, board.Count());
    EXPECT_EQ(nullptr, board.GetBoardInfoIndex(0));
    EXPECT_TRUE(board.RecoveryList().isEmpty());

    BClipboard other;
    BClipBoardInfo* foreign = other.AddBoardInfo(source, asset, {}, false);
    ASSERT_NE(nullptr, foreign);
    board.RemoveBoardInfoIndex(foreign);
    EXPECT_EQ(1, other.Count());
    EXPECT_EQ(nullptr, other.GetBoardInfoIndex(-1));
    EXPECT_EQ(nullptr, other.GetBoardInfoIndex(1));

    // The transition form takes transitions between two clips only.
    EXPECT_EQ(nullptr, board.AddBoardInfo(source, asset, {}, false, QJsonObject(), source, source));
    EXPECT_EQ(0, board.Count());
}

TEST_F(ClipboardTest, KeyFramedCopyPastesTheSameKeysAfterItsSourceIsDeleted)
{
    ASSERT_TRUE(source->AddKeyframe(1010, kRotation, QVariant(30), true));
    ASSERT_TRUE(source->AddKeyframe(2000, kRotation, QVariant(90), true));
    ASSERT_TRUE(source->AddKeyframe(2000, kPosition, QVariant(QPointF(0.25, -0.5)), true));
    source->SetId(5);
    BClipboard board;
    BClipBoardInfo* info = board.AddBoardInfo(source, asset, {1200}, false);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(3000, info->GetClipDuration());
    EXPECT_EQ(2000, info->GetpointIn());
    EXPECT_EQ(5, info->GetId());
    EXPECT_EQ(source->Item(), info->ClipIndex());
    EXPECT_EQ(QSet<long long>{1200}, info->GetMarkSet());
    const BKeyVariantMap copied = info->GetKeyFrames();
    const BKeyVariantMap expected{
        {1000, {{kRotation, QVariant(30)}}},
        {2000, {{kRotation, QVariant(90)}, {kPosition, QVariant(QPointF(0.25, -0.5))}}}};
    EXPECT_EQ(expected, copied);
    EXPECT_EQ(QSet<long long>{5}, board.infoIdSet());

    DeleteSource();
    void* item = PasteItem(info->ClipIndex(), 8000);
    ASSERT_NE(nullptr, item) << "the engine kept the copied item for the clipboard";
    pasted.push_back(new BClip(item, qma::ClipVideo, "pasted", track.get()));
    BClip* copy = pasted.back();
    EXPECT_EQ(8000, copy->GetInPoint());
    copy->ResetAllUIKeyframe(info->GetKeyFrames());
    copy->RefreshAllKeyframe();
    EXPECT_EQ(ById(copied), ById(copy->GetAllKeyframe()));
}

TEST_F(ClipboardTest, ClearingRemembersIdsAndReleasesTheItems)
{
    BClipboard board;
    board.RecoveryList().insert(qMakePair(1LL, true));
    source->SetId(5);
    board.AddBoardInfo(source, asset, {}, false);
    source->SetId(9);
    QPointer<BClipBoardInfo> second = board.AddBoardInfo(source, asset, {}, true);
    void* item = source->Item();
    DeleteSource();

    board.ClearBoardInfo(false);
    EXPECT_EQ((QSet<QPair<long long, bool>>{qMakePair(1LL, true)}), board.RecoveryList());
    EXPECT_TRUE(second) << "entries go with the event loop";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    EXPECT_EQ(nullptr, PasteItem(item, 8000)) << "the engine let go of the deleted item";

    // Remembering replaces what was remembered before.
    BClip* again = new BClip(model_test::Clip().c_str(), qma::ClipVideo, 0, "again", track.get());
    pasted.push_back(again);
    again->SetId(5);
    board.AddBoardInfo(again, asset, {}, false);
    again->SetId(9);
    board.AddBoardInfo(again, asset, {}, true);
    board.ClearBoardInfo(true);
    EXPECT_EQ((QSet<QPair<long long, bool>>{qMakePair(5LL, false), qMakePair(9LL, true)}), board.RecoveryList());
    EXPECT_EQ(0, board.Count());
}

TEST_F(ClipboardTest, RemovingAnEntryOrDestroyingTheClipboardReleasesItsItem)
{
    BClip* other = new BClip(model_test::Clip().c_str(), qma::ClipVideo, 20000, "other", track.get());
    pasted.push_back(other);
    void* otherItem = other->Item();
    void* sourceItem = source->Item();
    {
        BClipboard board;
        // Two entries of one item: the engine keeps it while either is there.
        board.AddBoardInfo(source, asset, {}, false);
        BClipBoardInfo* twin = board.AddBoardInfo(source, asset, {}, false);
        board.AddBoardInfo(other, asset, {}, false);
        DeleteSource();
        other->Clear();

        board.RemoveBoardInfoIndex(twin);
        EXPECT_EQ(2, board.Count());
        void* copy = PasteItem(sourceItem, 40000);
        ASSERT_NE(nullptr, copy);
        pasted.push_back(new BClip(copy, qma::ClipVideo, "copy", track.get()));

        board.RemoveBoardInfoIndex(board.GetBoardInfoIndex(0));
        EXPECT_EQ(nullptr, PasteItem(sourceItem, 60000));
        EXPECT_EQ(1, board.Count());
    }
    EXPECT_EQ(nullptr, PasteItem(otherItem, 60000)) << "the clipboard released it as it went";
}

}  // namespace
