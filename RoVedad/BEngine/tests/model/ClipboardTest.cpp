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
#include "BTransitionClip.h"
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

class ClipboardTest : public model_test::TimelineFixture<> {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        source = new BClip(model_test::Clip().c_str(), qma::ClipVideo, 2000, "source", track);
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
        TimelineFixture::TearDown();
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
    BClip* after = new BClip(model_test::Clip().c_str(), qma::ClipVideo, 6000, "after", track);
    pasted.push_back(after);
    source->SetId(5);
    after->SetId(9);
    const QJsonObject json{{"name", "fade"}};
    EXPECT_EQ(nullptr, board.AddBoardInfo(source, asset, {}, false, json, source, after));
    BTransitionClip transition(nullptr, qma::ClipTransition, "transition", nullptr);
    EXPECT_EQ(nullptr, board.AddBoardInfo(&transition, asset, {}, false, json, source, nullptr));
    EXPECT_EQ(0, board.Count());
    BClipBoardInfo* entry = board.AddBoardInfo(&transition, asset, {}, false, json, source, after);
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->GetKeyFrames().isEmpty());
    EXPECT_EQ(json, entry->m_transitionJson);
    EXPECT_EQ(5, entry->property("preId").toLongLong());
    EXPECT_EQ(9, entry->property("backId").toLongLong());
    EXPECT_EQ(1, board.Count());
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
    const BKeyVariantMap expected{{1000, {{kRotation, QVariant(30)}}},
                                  {2000, {{kRotation, QVariant(90)}, {kPosition, QVariant(QPointF(0.25, -0.5))}}}};
    EXPECT_EQ(expected, copied);
    EXPECT_EQ(QSet<long long>{5}, board.infoIdSet());

    DeleteSource();
    QPointer<BClip> copy = track->PasteClip(&board, 8000, 0);
    ASSERT_TRUE(copy) << "the engine kept the copied item for the clipboard";
    EXPECT_EQ(8000, copy->GetInPoint());
    EXPECT_NE(5, copy->GetId());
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
    BClip* again = new BClip(model_test::Clip().c_str(), qma::ClipVideo, 0, "again", track);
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
    BClip* other = new BClip(model_test::Clip().c_str(), qma::ClipVideo, 20000, "other", track);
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
        pasted.push_back(new BClip(copy, qma::ClipVideo, "copy", track));

        board.RemoveBoardInfoIndex(board.GetBoardInfoIndex(0));
        EXPECT_EQ(nullptr, PasteItem(sourceItem, 60000));
        EXPECT_EQ(1, board.Count());
    }
    EXPECT_EQ(nullptr, PasteItem(otherItem, 60000)) << "the clipboard released it as it went";
}

}  // namespace
