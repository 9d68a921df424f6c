#include <gtest/gtest.h>

#include <string>

#include "QmaGLContext.h"
#include "base/CBaseInst.h"
#include "engine/CEngnEditor.h"
#include "engine/qmaEngineList.h"
#include "engine/qmaParam.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"

namespace {
// A stand-in video clip of 2 s at 25 frames per second.
class FixedClip : public CItemBase {
public:
    FixedClip(CMovieTrack* track, CBaseInst* inst) : CItemBase(track, inst)
    {
        itemType = QMA_ITEM_VIDEO;
        mediaDur = 2000;
        fileDur = 2000;
        mediaEnd = 2000;
        frameTime = 40000;
    }
};
CItemBase* makeFixedClip(CMovieTrack* t, CBaseInst* i) { return new FixedClip(t, i); }
}  // namespace

TEST(EngineEditor, OpenGLVersionTextRule)
{
    struct Case {
        const char* text;
        bool passes;
    } cases[] = {
        {"3.2 Mesa 22.3.6", false},
        {"3.3 (Core Profile) Mesa", true},
        {"4.1 Metal", true},
        {"4.5", false},
        {"3.3", false},
        {"1.9 something", false},
        {"2.1 Mesa", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEngnEditor::CheckVersionText(c.text) == 0, c.passes) << c.text;
    EXPECT_NE(CEngnEditor::CheckVersionText(nullptr), 0);
}

TEST(EngineEditor, SizesRoundTowardZeroToEven)
{
    const int cases[][2] = {{1081, 1080}, {1080, 1080}, {-3, -2}, {-7, -6}, {7, 6}, {0, 0}, {1, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(qmaRoundEven(c[0]), c[1]) << c[0];
}

class EditorFixture : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!m_gl.Create(3, 3, &error))
            GTEST_SKIP() << error;
        m_engn = new CEngnEditor();
        ASSERT_EQ(m_engn->CheckOpenglVer(), 0);
    }
    void TearDown() override
    {
        delete m_engn;
        m_gl.Destroy();
    }
    QmaGLContext m_gl;
    CEngnEditor* m_engn = nullptr;
};

TEST_F(EditorFixture, ResetWhileRebuildingParksEveryTrackUntilCleared)
{
    CMovieTrack* a = m_engn->CreateMovieTrack(0);
    CMovieTrack* b = m_engn->CreateMovieTrack(1);
    CMovieTrack* c = m_engn->CreateMovieTrack(2);
    ASSERT_EQ(m_engn->CreateMovieTrack(1), b);
    ASSERT_EQ(m_engn->RemoveMovieTrack(c), 0);
    EXPECT_EQ(m_engn->RemoveMovieTrack(nullptr), QMA_ERR_POINTER);

    qmaRegisterItemClass(QMA_ITEM_VIDEO, makeFixedClip);
    ASSERT_NE(m_engn->AddMovieItem(a, "/media/a.mp4", QMA_ITEM_VIDEO, 0), nullptr);
    ASSERT_NE(m_engn->AddMovieItem(b, "/media/b.mp4", QMA_ITEM_VIDEO, 0), nullptr);
    qmaRegisterItemClass(QMA_ITEM_VIDEO, nullptr);

    m_engn->GetInst()->m_bRebuild1 = true;
    EXPECT_EQ(m_engn->ResetMovie(), 0);
    EXPECT_EQ(m_engn->GetTrackNum(), 0);
    EXPECT_EQ(m_engn->GetDeferredTrackCount(), 3) << "the removed track is parked too, not lost";
    EXPECT_EQ(m_engn->GetDeferredItemCount(), 2);
    EXPECT_EQ(a->GetItemCount(), 0);
    EXPECT_NE(m_engn->CheckMovieTrack(a), 0);
    EXPECT_EQ(m_engn->CheckMovieTrack(nullptr), 0);

    m_engn->GetInst()->m_bRebuild1 = false;
    EXPECT_EQ(m_engn->ClearMovie(), 0);
    EXPECT_EQ(m_engn->GetDeferredTrackCount(), 0);
}

TEST_F(EditorFixture, RefusedTextsAndRatesKeepTheOldValue)
{
    CBaseInst* inst = m_engn->GetInst();
    ASSERT_EQ(qmaSetMovieParam(m_engn, QMA_MPARAM_MEDIA_ROOT, 0, 0, (void*)"/media/root/"), 0);
    const std::string tooLong(1024, 'x');
    EXPECT_EQ(qmaSetMovieParam(m_engn, QMA_MPARAM_MEDIA_ROOT, 0, 0, (void*)tooLong.c_str()), QMA_ERR_POINTER);
    EXPECT_EQ(qmaSetMovieParam(m_engn, QMA_MPARAM_DRAFT_FOLDER, 0, 0, nullptr), QMA_ERR_POINTER);
    EXPECT_STREQ(inst->m_szMediaRoot, "/media/root/");
    const std::string longest(1023, 'y');
    EXPECT_EQ(qmaSetMovieParam(m_engn, QMA_MPARAM_DRAFT_FOLDER, 0, 0, (void*)longest.c_str()), 0);
    EXPECT_EQ(std::string(inst->m_szDraftFolder), longest);

    ASSERT_EQ(qmaSetClockRate(inst, 50, 2), 0);
    EXPECT_EQ(inst->m_fClockRate, 25.0f);
    EXPECT_EQ(qmaSetClockRate(inst, 50, 0), QMA_ERR_POINTER);
    EXPECT_EQ(inst->m_fClockRate, 25.0f);

    EXPECT_EQ(qmaSetMovieParam(m_engn, QMA_MPARAM_MOVIE_SIZE, 1921, 1081, nullptr), 0);
    EXPECT_EQ(inst->m_nMovieWidth, 1920);
    EXPECT_EQ(inst->m_nMovieHeight, 1080);
}

TEST_F(EditorFixture, StateMovesOnlyWithControllersAndSaveNeedsEditing)
{
    m_engn->SetMoviePos(900);
    EXPECT_EQ(m_engn->GetMoviePos(), 900);
    EXPECT_EQ(m_engn->GetParam(QMA_MPARAM_PLAY_TIME, nullptr, nullptr, nullptr), QMA_ERR_STATUS);
    m_engn->GetInst()->m_nEngnState = QMA_STATE_PLAYING;
    EXPECT_EQ(m_engn->SaveFile("/tmp/never-written.qma"), QMA_ERR_STATUS);
    m_engn->SetMoviePos(100);
    EXPECT_EQ(m_engn->GetMoviePos(), 900) << "while playing, a position goes to the playback clock";
    EXPECT_EQ(m_engn->Stop(), 0);
    EXPECT_EQ(m_engn->GetInst()->m_nEngnState.load(), QMA_STATE_EDIT);
}

TEST_F(EditorFixture, MediaParametersOfPlacedItems)
{
    qmaRegisterItemClass(QMA_ITEM_VIDEO, makeFixedClip);
    CMovieTrack* track = m_engn->CreateMovieTrack(0);
    CItemBase* item = m_engn->AddMovieItem(track, "/media/a.mp4", QMA_ITEM_VIDEO, 500);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(m_engn->CheckMovieMedia(item), 0);

    int v = 0;
    long long ll = 0;
    EXPECT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_FRAME_RATE, &v, &ll, nullptr), 0);
    EXPECT_EQ(v, 40000);
    EXPECT_EQ(ll, 1000);
    EXPECT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_MOVIE_END, nullptr, &ll, nullptr), 0);
    EXPECT_EQ(ll, 2500);
    EXPECT_EQ(qmaSetMediaParam(m_engn, item, QMA_IPARAM_SELECT, 1, 0, nullptr), 0);
    EXPECT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_SELECT, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(qmaSetMediaParam(m_engn, item, QMA_IPARAM_MOD_JSON, 0, 0, (void*)"{}"), QMA_ERR_FAILED);

    // A copy that cannot be made leaves no handle behind.
    CItemBase* slot = item;
    EXPECT_EQ(m_engn->SetParam(QMA_MPARAM_COPY_ITEM, 7, 0, &slot), QMA_ERR_FAILED);
    EXPECT_EQ(slot, nullptr);
    slot = item;
    EXPECT_EQ(m_engn->SetParam(QMA_MPARAM_COPY_ITEM, 0, 4000, &slot), 0);
    EXPECT_NE(slot, item);
    EXPECT_EQ(track->GetItemCount(), 2);

    // Onto a track of another live engine.
    CEngnEditor other;
    ASSERT_EQ(other.CheckOpenglVer(), 0);
    CMovieTrack* foreign = other.CreateMovieTrack(3);
    qmaEngnListAdd(&other);
    EXPECT_EQ(qmaSetMediaParam(m_engn, item, QMA_IPARAM_MOVE_TO_TRACK, 0, 0, foreign), 0);
    EXPECT_TRUE(foreign->HasItem(item));
    EXPECT_FALSE(track->HasItem(item));
    EXPECT_EQ(item->ownerTrack, foreign);
    EXPECT_EQ(qmaSetMediaParam(m_engn, slot, QMA_IPARAM_MOVE_TO_TRACK, 0, 0, nullptr), QMA_ERR_POINTER);
    qmaEngnListRemove(&other);
    qmaRegisterItemClass(QMA_ITEM_VIDEO, nullptr);
}

TEST_F(EditorFixture, KeyTimesAreCopiedIntoTheHostsBuffer)
{
    qmaRegisterItemClass(QMA_ITEM_VIDEO, makeFixedClip);
    CMovieTrack* track = m_engn->CreateMovieTrack(0);
    CItemBase* item = m_engn->AddMovieItem(track, "/media/a.mp4", QMA_ITEM_VIDEO, 500);
    qmaRegisterItemClass(QMA_ITEM_VIDEO, nullptr);
    ASSERT_NE(item, nullptr);

    // Key times are on the media axis: movie 2500 and 1510 lie 2000 and 1010 into the item.
    ASSERT_EQ(qmaSetMediaParam(m_engn, item, 0x21503, 30, 2500, nullptr), 0);
    ASSERT_EQ(qmaSetMediaParam(m_engn, item, 0x21503, 60, 1510, nullptr), 0);
    float xy[2] = {0.25f, 0.5f};
    ASSERT_EQ(qmaSetMediaParam(m_engn, item, 0x21507, 0, 900, xy), 0);

    int64_t times[4] = {-1, -1, -1, -1};
    qmaKeyTimes rec{0x21503, 1, -1, 0, times};
    ASSERT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_KEY_TIMES, nullptr, nullptr, &rec), 0);
    EXPECT_EQ(rec.nCount, 2) << "the count tells the caller to ask again with more room";
    EXPECT_EQ(times[0], 1010);
    EXPECT_EQ(times[1], -1) << "nothing is written beyond the capacity";
    rec.nCapacity = 4;
    ASSERT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_KEY_TIMES, nullptr, nullptr, &rec), 0);
    EXPECT_EQ(times[1], 2000);

    qmaKeyTimes pos{0x21507, 0, -1, 0, nullptr};
    ASSERT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_KEY_TIMES, nullptr, nullptr, &pos), 0);
    EXPECT_EQ(pos.nCount, 1);
    qmaKeyTimes none{0x21551, 4, -1, 0, times};
    ASSERT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_KEY_TIMES, nullptr, nullptr, &none), 0);
    EXPECT_EQ(none.nCount, 0);

    qmaKeyTimes unknown{0x10040, 4, -1, 0, times};
    EXPECT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_KEY_TIMES, nullptr, nullptr, &unknown), QMA_ERR_FAILED);
    EXPECT_EQ(qmaGetMediaParam(m_engn, item, QMA_IPARAM_KEY_TIMES, nullptr, nullptr, nullptr), QMA_ERR_POINTER);
}
