// Structural edits of the movie: placing clips and transitions, layout,
// splitting, moving, copying and deleting, with small stand-in item classes
// registered for the video and transition kinds.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QmaGLContext.h"
#include "base/CBaseInst.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"

namespace {

// A clip whose media length comes from its path: "name#milliseconds".
class TestClip : public CItemBase {
public:
    TestClip(CMovieTrack* track, CBaseInst* inst, int kind) : CItemBase(track, inst) { itemType = kind; }
    bool IsVideo() override { return itemType == QMA_ITEM_VIDEO; }
    int OpenFile(const char* path, int flags) override
    {
        CItemBase::OpenFile(path, flags);
        const char* hash = std::strchr(path, '#');
        const long long ms = hash ? std::atoll(hash + 1) : 1000;
        mediaDur = ms;
        fileDur = ms;
        mediaPos = 0;
        mediaEnd = ms;
        overlay = std::strstr(path, "#overlay") != nullptr;
        return 0;
    }
};

// A transition sets its own length; the clips' rule that an end must lie
// after the previous item's end does not apply to it.
class TestTransition : public TestClip {
public:
    TestTransition(CMovieTrack* track, CBaseInst* inst) : TestClip(track, inst, QMA_ITEM_TRANSITION) {}
    int OpenFile(const char* path, int flags) override
    {
        TestClip::OpenFile(path, flags);
        overlay = std::strstr(path, "overlay") != nullptr;
        return 0;
    }
    int SetMediaEnd(int64_t e) override
    {
        mediaEnd = e;
        return 0;
    }
};

CItemBase* makeVideo(CMovieTrack* t, CBaseInst* i) { return new TestClip(t, i, QMA_ITEM_VIDEO); }
CItemBase* makeImage(CMovieTrack* t, CBaseInst* i) { return new TestClip(t, i, QMA_ITEM_IMAGE); }
CItemBase* makeTransition(CMovieTrack* t, CBaseInst* i) { return new TestTransition(t, i); }

class MovieEdit : public testing::Test {
protected:
    void SetUp() override
    {
        qmaRegisterItemClass(QMA_ITEM_VIDEO, makeVideo);
        qmaRegisterItemClass(QMA_ITEM_IMAGE, makeImage);
        qmaRegisterItemClass(QMA_ITEM_TRANSITION, makeTransition);
        m_inst.m_pUserData = this;
        m_inst.m_fNotify = &MovieEdit::notify;
        m_movie = new CMovieMng(&m_inst);
        m_track = new CMovieTrack(&m_inst, 0);
        m_movie->AddTrack(m_track);
    }
    void TearDown() override
    {
        delete m_movie;
        qmaRegisterItemClass(QMA_ITEM_VIDEO, nullptr);
        qmaRegisterItemClass(QMA_ITEM_IMAGE, nullptr);
        qmaRegisterItemClass(QMA_ITEM_TRANSITION, nullptr);
    }
    static int notify(void* user, qmaEventItem* item, bool)
    {
        static_cast<MovieEdit*>(user)->m_events.push_back(*item);
        return 0;
    }

    CItemBase* clip(long long ms, long long pos, CMovieTrack* track = nullptr)
    {
        return m_movie->AddItem(track ? track : m_track, ("/media/clip.mp4#" + std::to_string(ms)).c_str(),
                                QMA_ITEM_VIDEO, pos);
    }
    CItemBase* transition(long long ms, long long pos, bool overlay = false)
    {
        return m_movie->AddItem(m_track, ("/fx/switch#" + std::to_string(ms) + (overlay ? "overlay" : "")).c_str(),
                                QMA_ITEM_TRANSITION, pos);
    }
    // Movie in and out points of the track's items in list order.
    std::vector<std::pair<long long, long long>> layout(CMovieTrack* track = nullptr)
    {
        std::vector<std::pair<long long, long long>> out;
        (track ? track : m_track)->ForEachItem([&](CItemBase* i) {
            out.emplace_back(i->GetMoviePos(), i->GetMovieEnd());
        });
        return out;
    }

    CBaseInst m_inst;
    CMovieMng* m_movie = nullptr;
    CMovieTrack* m_track = nullptr;
    std::vector<qmaEventItem> m_events;
};

using Layout = std::vector<std::pair<long long, long long>>;

}  // namespace

TEST_F(MovieEdit, ThreeClipsATransitionAndASplitAt4000)
{
    CItemBase* a = clip(10000, 0);
    CItemBase* b = clip(5000, 10000);
    CItemBase* c = clip(3000, 15000);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(m_inst.m_llMovieDur.load(), 18000);
    EXPECT_EQ(m_inst.m_nFrameDuration, 40000) << "the first item sets 25 frames per second";

    // In the second half of a: between a and b, centred on the cut.
    CItemBase* t = transition(1000, 9000);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(a->itemNext, t);
    EXPECT_EQ(b->itemPrev, t);
    EXPECT_EQ(layout(), (Layout{{0, 10000}, {9500, 10500}, {10000, 15000}, {15000, 18000}}));

    CItemBase* right = m_movie->CutItem(a, 4000, 0);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(a->GetMediaEnd(), 4000);
    EXPECT_EQ(right->GetMoviePos(), 4000);
    EXPECT_EQ(right->GetMediaPos(), 4000);
    EXPECT_EQ(right->GetMediaEnd(), 10000);
    EXPECT_EQ(right->itemNext, t) << "the outgoing transition hangs on the right part";
    EXPECT_EQ(t->itemPrev, right);
    EXPECT_EQ(a->itemNext, nullptr);
    EXPECT_EQ(layout(), (Layout{{0, 4000}, {4000, 10000}, {9500, 10500}, {10000, 15000}, {15000, 18000}}));

    // Cuts inside a transition's span are refused.
    EXPECT_EQ(m_movie->CutItem(right, 9600, 0), nullptr);
    EXPECT_EQ(m_movie->CutItem(right, 9500, 0), nullptr) << "exactly at the outgoing transition's start";
    EXPECT_EQ(m_movie->CutItem(b, 10400, 0), nullptr) << "inside the incoming transition";
    EXPECT_EQ(m_movie->CutItem(t, 9700, 0), nullptr) << "transitions are not split";
    EXPECT_EQ(m_inst.m_llMovieDur.load(), 18000);

    // The track parameter lists the items in order.
    CItemBase** items = nullptr;
    ASSERT_EQ(m_track->GetParam(QMA_MPARAM_TRACK_ITEMS, nullptr, nullptr, &items), 0);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items[0], a);
    EXPECT_EQ(items[1], right);
    EXPECT_EQ(items[2], t);
}

TEST_F(MovieEdit, SplitKeepsFilterAndEffectStrength)
{
    CItemBase* a = clip(6000, 0);
    ASSERT_NE(a, nullptr);
    int v = -1;
    ASSERT_EQ(a->GetParam(QMA_IPARAM_FILTER_INTENSITY, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 100) << "full strength until set";
    EXPECT_EQ(a->SetParam(QMA_IPARAM_FILTER_INTENSITY, 40, 0, nullptr), 0);
    for (int bad : {-1, 101})
        EXPECT_EQ(a->SetParam(QMA_IPARAM_EFFECT_INTENSITY, bad, 0, nullptr), QMA_ERR_FAILED) << bad;
    EXPECT_EQ(a->GetParam(QMA_IPARAM_EFFECT_INTENSITY, nullptr, nullptr, nullptr), QMA_ERR_POINTER);

    CItemBase* right = m_movie->CutItem(a, 2000, 0);
    ASSERT_NE(right, nullptr);
    for (CItemBase* part : {a, right}) {
        for (int id : {QMA_IPARAM_FILTER_INTENSITY, QMA_IPARAM_EFFECT_INTENSITY}) {
            int64_t t = part->GetMoviePos() + 500;
            v = -1;
            ASSERT_EQ(part->GetParam(id, &v, &t, nullptr), 0);
            EXPECT_EQ(v, 40) << std::hex << id;
        }
    }
    // The halves are independent afterwards.
    EXPECT_EQ(right->SetParam(QMA_IPARAM_FILTER_INTENSITY, 0, 0, nullptr), 0);
    a->GetParam(QMA_IPARAM_FILTER_INTENSITY, &v, nullptr, nullptr);
    EXPECT_EQ(v, 40);
}

TEST_F(MovieEdit, TransitionSideLengthAndRefusals)
{
    CItemBase* a = clip(4000, 0);
    CItemBase* b = clip(600, 4000);
    // 1 ms before the middle of b: before b, between a and b.
    CItemBase* t = transition(1000, 4299);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->itemPrev, a);
    EXPECT_EQ(t->GetMediaDur(), 600) << "as long as the shortest of the three";
    EXPECT_EQ(t->GetMoviePos(), 3700) << "centred: half of it before the cut";
    // a already has its outgoing transition.
    const int before = m_track->GetItemCount();
    EXPECT_EQ(transition(1000, 3000), nullptr);
    EXPECT_EQ(m_track->GetItemCount(), before);
    // At b's middle it would go after b, where there is no clip.
    EXPECT_EQ(transition(300, 4300), nullptr);
    EXPECT_EQ(m_track->GetItem(3800, true), t);
    EXPECT_EQ(m_track->GetItem(3800, false), a);
    EXPECT_EQ(m_track->GetItem(4600, true), nullptr) << "an item does not cover its own end";
}

TEST_F(MovieEdit, LayoutPushesOverlapsApartAndSortsTiesByGreaterId)
{
    CItemBase* a = clip(1000, 0);
    CItemBase* b = clip(700, 800);
    EXPECT_EQ(b->GetMoviePos(), 1000) << "an overlap is pushed to the end of the item before";
    CMovieTrack* other = new CMovieTrack(&m_inst, 1);
    m_movie->AddTrack(other);
    clip(1000, 0, other);
    clip(300, 1200, other);
    EXPECT_EQ(layout(other), (Layout{{0, 1000}, {1200, 1500}})) << "gaps stay";

    CItemBase* x = clip(500, 3000);
    CItemBase* y = clip(500, 3000);
    (void)a;
    ASSERT_GT(y->itemID, x->itemID);
    qmaItemMoving same[2] = {{x, m_track, 3000, {0, 0}}, {y, m_track, 3000, {0, 0}}};
    ASSERT_EQ(m_movie->MovItems(same, 2, 0), 0);
    m_track->SortAllItems();
    EXPECT_EQ(m_track->GetItemAt(2), y) << "at one position the greater id comes first";
}

TEST_F(MovieEdit, MisplacedTransitionIsDroppedButKept)
{
    CItemBase* a = clip(4000, 0);
    CItemBase* b = clip(4000, 4000);
    CItemBase* t = transition(1000, 3500, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetMoviePos(), 3000);
    EXPECT_EQ(b->GetMoviePos(), 3010);
    // 33 ms off still joins the clips; 34 ms does not.
    t->moviePos = t->GetMoviePos() + 33;
    EXPECT_FALSE(m_movie->ValidateItem(t));
    t->moviePos = t->GetMoviePos() + 1;
    m_events.clear();
    EXPECT_EQ(m_movie->SortAndAdjust(), 0);
    EXPECT_FALSE(m_track->HasItem(t));
    EXPECT_EQ(a->itemNext, nullptr);
    EXPECT_EQ(b->itemPrev, nullptr);
    EXPECT_EQ(m_movie->GetDeletedCount(), 1) << "kept until released";
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].nEventID, QMA_EVENT_ITEM_CHANGED);
    EXPECT_EQ(m_events[0].pData, t);
}

TEST_F(MovieEdit, TransitionMovedWhereItCannotGoReturns)
{
    clip(4000, 0);
    clip(4000, 4000);
    CItemBase* t = transition(1000, 3000);
    ASSERT_NE(t, nullptr);
    const long long pos = t->GetMoviePos();
    CMovieTrack* empty = new CMovieTrack(&m_inst, 2);
    m_movie->AddTrack(empty);
    EXPECT_EQ(m_movie->MovItem(t, empty, 1000), QMA_ERR_FAILED);
    EXPECT_TRUE(m_track->HasItem(t));
    EXPECT_EQ(t->ownerTrack, m_track);
    EXPECT_EQ(t->GetMoviePos(), pos);
    EXPECT_NE(t->itemPrev, nullptr);
    EXPECT_NE(t->itemNext, nullptr);
}

TEST_F(MovieEdit, HeldItemOutlivesItsDeletion)
{
    CItemBase* a = clip(1000, 0);
    ASSERT_EQ(m_movie->HoldItem(a), 0);
    EXPECT_EQ(m_movie->DelItem(a), 0);
    EXPECT_FALSE(m_track->HasItem(a));
    EXPECT_EQ(a->GetMediaDur(), 1000) << "still alive";
    EXPECT_EQ(m_movie->DelItem(a), QMA_ERR_STATUS);
    EXPECT_EQ(m_movie->ReleaseHeldItem(a), 0);
    EXPECT_EQ(m_movie->GetDeletedCount(), 0);
    EXPECT_EQ(m_inst.m_llMovieDur.load(), 0);
}

TEST_F(MovieEdit, GroupMoveChecksEveryEntryFirst)
{
    CItemBase* a = clip(1000, 0);
    CItemBase* b = clip(1000, 1000);
    CMovieTrack* other = new CMovieTrack(&m_inst, 1);
    m_movie->AddTrack(other);
    qmaItemMoving bad[2] = {{a, other, 5000, {0, 0}}, {b, nullptr, 0, {0, 0}}};
    EXPECT_EQ(m_movie->MovItems(bad, 2, 3), QMA_ERR_POINTER);
    EXPECT_EQ(a->GetMoviePos(), 0) << "nothing moved";
    qmaItemMoving good[2] = {{a, other, 5000, {0, 0}}, {b, m_track, 200, {0, 0}}};
    EXPECT_EQ(m_movie->MovItems(good, 2, 0), 0);
    EXPECT_EQ(a->ownerTrack, other);
    EXPECT_TRUE(other->HasItem(a));
    EXPECT_EQ(b->GetMoviePos(), 200);
    EXPECT_EQ(m_inst.m_llMovieDur.load(), 6000);
}

TEST_F(MovieEdit, CopyGoesToTheNumberedTrackAndIsAnnounced)
{
    CItemBase* a = clip(1500, 0);
    CMovieTrack* other = new CMovieTrack(&m_inst, 4);
    m_movie->AddTrack(other);
    m_events.clear();
    CItemBase* copy = m_movie->CpyItem(a, 2000, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(other->HasItem(copy));
    EXPECT_EQ(copy->GetMoviePos(), 2000);
    EXPECT_EQ(copy->GetMediaDur(), 1500);
    EXPECT_NE(copy->itemID, a->itemID);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].nEventID, QMA_EVENT_LOAD_ITEM);
    EXPECT_EQ(m_events[0].nValue, 4);
    EXPECT_EQ(m_movie->CpyItem(a, 0, 9), nullptr) << "no track of that number";
    EXPECT_EQ(m_movie->FindItemByID((int)copy->itemID), copy);
}

// Structural edits on one thread against rendering requests and queries on
// another. QMA_STRESS_MS lengthens the run (the sanitizer builds use 10 s).
TEST_F(MovieEdit, EditsAgainstRenderingAndQueriesOnAnotherThread)
{
    const char* env = std::getenv("QMA_STRESS_MS");
    const int ms = env ? std::atoi(env) : 300;
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        for (int round = 0; !stop.load(); ++round) {
            CItemBase* a = clip(2000, round % 5 * 1000);
            CItemBase* b = clip(2000, 2000);
            if (a && b && round % 3 == 0)
                transition(500, a->GetMoviePos() + 1500);
            if (a)
                m_movie->CutItem(a, a->GetMoviePos() + 700, 0);
            if (b) {
                qmaItemMoving move{b, m_track, round % 7 * 100, {0, 0}};
                m_movie->MovItems(&move, 1, 3);
            }
            m_movie->SortAndAdjust();
            if (round % 4 == 3)
                m_movie->Release(false);
            else if (a)
                m_movie->DelItem(a);
        }
    });
    // Frames are composed too when a GL context can be made on this thread.
    QmaGLContext gl;
    bool withGL = gl.Create(3, 3, nullptr);
    if (withGL) {
        glewExperimental = GL_TRUE;
        const GLenum rc = glewInit();
        withGL = rc == GLEW_OK || rc == GLEW_ERROR_NO_GLX_DISPLAY;
    }
    std::vector<float> block(2048);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (int frame = 0; std::chrono::steady_clock::now() < end; ++frame) {
        m_movie->RendVideoData(1500, 0, 0, 3);
        if (withGL) {
            qmaVideoData vd{};
            vd.nMode = QMA_VIDEO_MODE_TEXTURE;
            vd.llTime = frame % 60 * 100;
            vd.nWidth = vd.nPosW = 32;
            vd.nHeight = vd.nPosH = 18;
            ASSERT_EQ(m_movie->FillVideoData(&vd, nullptr), 0);
            ASSERT_NE(vd.nTexture, 0u);
        }
        qmaAudioData ad{block.data(), (int)(block.size() * sizeof(float)), 1000, 0, 0, 0};
        m_movie->FillAudioData(&ad);
        long long v = 0, au = 0;
        m_movie->GetMediaDur(&v, &au);
        m_movie->FindItemByID(3);
        m_movie->UpdateDur();
        CAutoLock lock(m_movie->GetLock());
        if (CMovieTrack* track = m_movie->GetTrackAt(0)) {
            for (int i = 0; i < track->GetItemCount(); ++i)
                if (CItemBase* item = track->GetItemAt(i))
                    ASSERT_LE(item->GetMoviePos(), item->GetMovieEnd());
        }
    }
    stop = true;
    editor.join();
    // The renderer's GL objects go while the context is still current.
    delete m_movie;
    m_movie = nullptr;
}
