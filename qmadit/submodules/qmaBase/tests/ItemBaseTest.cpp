#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include "base/CBaseInst.h"
#include "movie/ItemHost.h"

#include "movie/CItemBase.h"

namespace {

struct Item : ::testing::Test {
    CItemBase item{nullptr, nullptr};
    void SetUp() override
    {
        item.itemType = QMA_ITEM_VIDEO;
        item.frameTime = 40000;
        item.fileDur = 10000;
        item.mediaDur = 10000;
        item.mediaEnd = 2000;
    }
};

TEST_F(Item, ScaleIsClampedOnlyThroughThePlainId)
{
    float s[2] = {0, -5};
    item.SetParam(0x10038, 0, 0, s);
    EXPECT_FLOAT_EQ(1e-4f, item.scale.x);
    EXPECT_FLOAT_EQ(1e-4f, item.scale.y);
    float nan[2] = {NAN, 2};
    item.SetParam(0x10038, 0, 0, nan);
    EXPECT_FLOAT_EQ(1e-4f, item.scale.x);
    item.SetParam(0x21506, 1, 0, s);
    EXPECT_FLOAT_EQ(0, item.scale.x);
    EXPECT_FLOAT_EQ(-5, item.scale.y);
}

TEST_F(Item, PositionCarriesTheAnchor)
{
    float a[2] = {0.1f, 0.2f};
    item.SetParam(0x10047, 0, 0, a);
    float p[2] = {0.5f, 0.25f};
    item.SetParam(0x10037, 0, 0, p);
    EXPECT_FLOAT_EQ(0.4f, item.position.x);
    EXPECT_FLOAT_EQ(0.45f, item.position.y);
    float back[2] = {0, 0};
    item.GetParam(0x10037, nullptr, nullptr, back);
    EXPECT_NEAR(0.5f, back[0], 1e-6);
    EXPECT_NEAR(0.25f, back[1], 1e-6);
}

TEST_F(Item, KeyedPropertiesSetKeysOnceTheyHaveOne)
{
    EXPECT_EQ(0, item.SetParam(0x10040, 30, 0, nullptr));
    EXPECT_EQ(30, item.angle);
    EXPECT_EQ(0, item.SetParam(0x21503, 45, 500, nullptr));
    EXPECT_EQ(0, item.SetParam(0x10040, 90, 1000, nullptr));
    EXPECT_EQ(30, item.angle);
    EXPECT_EQ(2u, item.angleKeys.Size());
    int v = 0;
    int64_t t = 750;
    item.GetParam(0x10040, &v, &t, nullptr);
    EXPECT_EQ(67, v);

    void* list = nullptr;
    EXPECT_EQ(QMA_ERR_POINTER, item.GetParam(0x21506, nullptr, nullptr, &list));
    EXPECT_EQ(&item.scaleKeys, list);
}

TEST_F(Item, LinksRefuseNull)
{
    CItemBase other(nullptr, nullptr);
    EXPECT_EQ(0, item.SetParam(0x1004d, 0, 0, &other));
    EXPECT_EQ(QMA_ERR_POINTER, item.SetParam(0x1004d, 0, 0, nullptr));
    EXPECT_EQ(&other, item.itemPrev);
}

TEST_F(Item, TrimsAnswerWhatTheSetterAnswered)
{
    EXPECT_EQ(0, item.SetParam(0x30011, 0, 500, nullptr));
    EXPECT_EQ(QMA_ERR_POINTER, item.SetParam(0x30011, 0, 2500, nullptr));  // past the out point
    EXPECT_EQ(500, item.mediaPos.load());
    EXPECT_EQ(QMA_ERR_POINTER, item.SetParam(0x30012, 0, 100, nullptr));  // before the in point
    EXPECT_EQ(0, item.SetParam(0x30012, 0, 1500, nullptr));
    EXPECT_EQ(1500, item.mediaEnd.load());
}

TEST_F(Item, OpenFileNamesTheItem)
{
    const struct {
        const char* label;
        const char* path;
        const char* name;
    } cases[] = {
        {"Video", "/a/b/clip.final.mp4", "Video  clip.final"},
        {"Pic", "C:\\x\\y.png", "Pic  y"},
        {"Audio", "plain", "Audio  plain"},
    };
    for (const auto& c : cases) {
        snprintf(item.kindLabel, sizeof(item.kindLabel), "%s", c.label);
        EXPECT_EQ(0, item.OpenFile(c.path, 0));
        EXPECT_STREQ(c.name, item.GetName());
        EXPECT_STREQ(c.path, item.srcFileName);
    }
    EXPECT_EQ(QMA_ERR_POINTER, item.OpenFile(nullptr, 0));
}

TEST_F(Item, DrawsThroughItsExactEnd)
{
    item.SetMoviePos(1000);
    qmaVideoData vd{};
    vd.llTime = item.GetMovieEnd();
    EXPECT_EQ(0, item.FillItemCanvas(&vd));
    EXPECT_EQ(1, item.drawCount);
    vd.llTime += 1;
    EXPECT_EQ(0, item.FillItemCanvas(&vd));
    EXPECT_EQ(1, item.drawCount);
    vd.llTime = -1;
    EXPECT_EQ(QMA_ERR_POINTER, item.FillItemCanvas(&vd));
    item.drawDirect = false;  // an item that needs the picture below it
    vd.llTime = 1500;
    EXPECT_EQ(QMA_ERR_POINTER, item.FillItemCanvas(&vd));
}

TEST_F(Item, OutlinePointsAndTheirCopy)
{
    float out[40];
    for (float& f : out)
        f = -99;
    item.GetParam(0x10035, nullptr, nullptr, out);
    const float expect[12] = {-1, -1, 1, -1, 1, 1, -1, 1, 0, 1.1f, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(expect[i], out[i]) << i;
    EXPECT_EQ(-99, out[12]);

    // A count beyond the 28 floats of the outline copies only those 28.
    int64_t count = 40;
    item.GetParam(0x10035, nullptr, &count, out);
    EXPECT_EQ(-99, out[28]);
    count = 129;
    for (float& f : out)
        f = -99;
    item.GetParam(0x10035, nullptr, &count, out);
    EXPECT_EQ(-99, out[12]);

    RECTF r{0.25f, 0.25f, 0.75f, 0.75f};
    item.SetMovieRect(&r);
    item.fillVertexPos();
    EXPECT_FLOAT_EQ(0, item.framePoints[4][0]);
    EXPECT_FLOAT_EQ(0.6f, item.framePoints[4][1]);

    item.scale = {0.5f, 0.8f};
    item.itemType = QMA_ITEM_EFFECT;
    item.fillMovieRectScl(0);
    EXPECT_FLOAT_EQ(0.25f, item.rectMovie.left);
    EXPECT_FLOAT_EQ(0.75f, item.rectMovie.bottom);
}

// A movie that records what items tell it, and whether the item's lock was
// free at the time (a track or the movie manager may take their own locks).
struct RecordingHost : IItemHost {
    CItemBase* item = nullptr;
    std::vector<std::string> calls;
    bool lockWasHeld = false;
    void note(const char* what)
    {
        calls.push_back(what);
        if (item) {
            auto free = std::async(std::launch::async, [this] {
                const bool got = item->propLock.try_lock();
                if (got)
                    item->propLock.unlock();
                return got;
            });
            lockWasHeld = lockWasHeld || !free.get();
        }
    }
    bool IsItemIdUsed(uint32_t id) override { return id % 4 != 0; }
    void DurationsChanged() override { note("durations"); }
    int MediaFrameTime(CItemProp*) override { return 40000; }
    bool KeySyncHold() override { return false; }
    bool IsInMovie(CItemProp*) override { return true; }
    void OnItemChanged(CMovieTrack*, CItemBase*) override { note("changed"); }
    void OnItemMoved(CMovieTrack*, CItemBase*) override { note("moved"); }
    CMovieTex* MovieTextures() override { return nullptr; }
    bool VertexUpdate() override { return true; }
    bool IsOwnerThread() override { return true; }
    int RendItem(CItemBase*, qmaVideoData*) override { return 0; }
    int FillVideoData(qmaVideoData*, AVFrame*) override { return 0; }
};

TEST(ItemInMovie, TellsTheMovieAfterReleasingItsLock)
{
    CBaseInst inst;
    RecordingHost movie;
    qmaSetItemHost(&inst, &movie);
    {
        auto* track = reinterpret_cast<CMovieTrack*>(&movie);  // only passed through
        CItemBase item(track, &inst);
        EXPECT_EQ(0u, item.itemID % 4);  // ids in use were skipped
        movie.item = &item;
        item.itemType = QMA_ITEM_VIDEO;
        item.fileDur = 10000;  // frame time comes from the movie's media
        item.mediaDur = 10000;
        item.mediaEnd = 10000;
        double speed = 2.0;
        EXPECT_EQ(0, item.SetParam(0x10200, 1, 0, &speed));
        EXPECT_EQ(0, item.SetParam(0x30021, 0, 500, nullptr));
        EXPECT_EQ(0, item.SetParam(0x30012, 0, 3000, nullptr));
        EXPECT_EQ((std::vector<std::string>{"changed", "durations", "moved", "durations"}), movie.calls);
        EXPECT_FALSE(movie.lockWasHeld);
        movie.item = nullptr;
    }
    qmaSetItemHost(&inst, nullptr);
}

}  // namespace
