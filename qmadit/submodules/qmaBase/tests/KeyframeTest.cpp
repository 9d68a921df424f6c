#include <gtest/gtest.h>

#include "movie/CItemSpeed.h"
#include "qmaCoreApi.h"

namespace {

// A video item showing media 0..2000 at movie 0 with 25 fps frames.
struct Clip : ::testing::Test {
    CItemSpeed item{nullptr};
    void SetUp() override
    {
        item.itemType = QMA_ITEM_VIDEO;
        item.frameTime = 40000;
        item.fileDur = 10000;
        item.mediaDur = 10000;
        item.mediaEnd = 2000;
    }
    std::vector<int64_t> times(const ValueKeys& keys)
    {
        std::vector<int64_t> out;
        for (const auto& k : *keys.Get())
            out.push_back(k.time);
        return out;
    }
};

TEST_F(Clip, InterpolatesValuesBetweenKeys)
{
    ASSERT_EQ(0, item.SetKeyValue(0, 0, &item.alphaKeys, &item.alpha));
    ASSERT_EQ(0, item.SetKeyValue(100, 1000, &item.alphaKeys, &item.alpha));
    EXPECT_EQ(33, item.getKeyValue(&item.alphaKeys, 333, 7));
    EXPECT_NEAR(33.3f, item.getKeyValueFloat(&item.alphaKeys, 333, 7), 1e-4);
    EXPECT_EQ(100, item.getKeyValue(&item.alphaKeys, 5000, 7));  // no upper bound for values

    // One key answers its value from the item's start on, the default before it.
    item.SetMoviePos(100);
    ValueKeys single;
    item.SetKeyValue(42, 500, &single, nullptr);
    EXPECT_EQ(42, item.getKeyValue(&single, 100, 7));
    EXPECT_EQ(7, item.getKeyValue(&single, 99, 7));
}

TEST_F(Clip, PointsOutsideTheItemLeaveTheOutputAlone)
{
    float p[2] = {0.5f, 0.5f};
    item.SetKeyPoint(1, 0, p, &item.positionKeys);
    p[0] = 1, p[1] = 1;
    item.SetKeyPoint(1, 1000, p, &item.positionKeys);
    float out[2] = {9, 9};
    EXPECT_EQ(0, item.getKeyPoint(&item.positionKeys, 500, out));
    EXPECT_FLOAT_EQ(0.75f, out[0]);
    out[0] = out[1] = 9;
    EXPECT_EQ(QMA_ERR_STATUS, item.getKeyPoint(&item.positionKeys, item.GetMovieEnd() + 1, out));
    EXPECT_EQ(9, out[0]);
    EXPECT_EQ(QMA_ERR_POINTER, item.getKeyPoint(nullptr, 500, out));
}

TEST_F(Clip, NearbyKeyIsReplacedWithinOneFrame)
{
    item.SetKeyValue(10, 1000, &item.alphaKeys, &item.alpha);
    item.SetKeyValue(20, 1030, &item.alphaKeys, &item.alpha);  // 30 ms away: same frame
    ASSERT_EQ(1u, item.alphaKeys.Size());
    EXPECT_EQ(1000, item.alphaKeys.Get()->front().time);
    EXPECT_EQ(20, item.alphaKeys.Get()->front().value);
    item.SetKeyValue(30, 1041, &item.alphaKeys, &item.alpha);  // beyond the tolerance: a new key
    EXPECT_EQ((std::vector<int64_t>{1000, 1041}), times(item.alphaKeys));

    item.frameTime = 0;  // no tolerance: only the exact media time replaces
    item.SetKeyValue(40, 1001, &item.alphaKeys, &item.alpha);
    EXPECT_EQ(3u, item.alphaKeys.Size());
}

TEST_F(Clip, CloseKeysAreTakenNearestFirst)
{
    // Keys about one frame apart (41 ms, frames of 40 ms), as a split leaves
    // one at its edge beside a key frame: a removal between them, within a
    // frame of both, takes the nearer one.
    item.SetKeyValue(10, 1000, &item.alphaKeys, &item.alpha);
    item.SetKeyValue(20, 1041, &item.alphaKeys, &item.alpha);
    ASSERT_EQ((std::vector<int64_t>{1000, 1041}), times(item.alphaKeys));
    EXPECT_EQ(0, item.SetKeyValue(kKeyRemove, 1030, &item.alphaKeys, &item.alpha));
    EXPECT_EQ(std::vector<int64_t>{1000}, times(item.alphaKeys)) << "1041 is 11 ms away, 1000 is 30";
}

TEST_F(Clip, RemovalMapsTimeLikeTheSetterAndNeverAdds)
{
    // In point 2000 in the media, placed at movie 5000.
    item.mediaEnd = 6000;
    item.mediaPos = 2000;
    item.SetMoviePos(5000);
    item.alpha = 100;
    ASSERT_EQ(0, item.SetKeyValue(30, 5500, &item.alphaKeys, &item.alpha));
    ASSERT_EQ(0, item.SetKeyValue(60, 6500, &item.alphaKeys, &item.alpha));
    EXPECT_EQ((std::vector<int64_t>{2500, 3500}), times(item.alphaKeys));

    EXPECT_EQ(0, item.SetKeyValue(kKeyRemove, 6510, &item.alphaKeys, &item.alpha));  // within the frame
    EXPECT_EQ((std::vector<int64_t>{2500}), times(item.alphaKeys));
    EXPECT_EQ(100, item.alpha);  // one of several removed: property unchanged

    // Nothing at that time, inside or outside the item: refused, nothing inserted.
    EXPECT_EQ(QMA_ERR_POINTER, item.SetKeyValue(kKeyRemove, 7000, &item.alphaKeys, &item.alpha));
    EXPECT_EQ(QMA_ERR_POINTER, item.SetKeyValue(kKeyRemove, 100, &item.alphaKeys, &item.alpha));
    EXPECT_EQ(1u, item.alphaKeys.Size());

    // The last key leaves its value in the property.
    EXPECT_EQ(0, item.SetKeyValue(kKeyRemove, 5500, &item.alphaKeys, &item.alpha));
    EXPECT_TRUE(item.alphaKeys.Empty());
    EXPECT_EQ(30, item.alpha);

    float pos[2] = {0.25f, 0.5f};
    item.SetKeyPoint(1, 5500, pos, &item.positionKeys);
    float gone[2] = {0, 0};
    EXPECT_EQ(0, item.SetKeyPoint(kKeyRemove, 5500, gone, &item.positionKeys));
    EXPECT_TRUE(item.positionKeys.Empty());
    EXPECT_FLOAT_EQ(0.25f, gone[0]);
}

TEST_F(Clip, TrimmingMovesKeysToTheWindow)
{
    item.SetKeyValue(0, 0, &item.alphaKeys, &item.alpha);
    item.SetKeyValue(100, 1000, &item.alphaKeys, &item.alpha);
    ASSERT_EQ(0, item.SetMediaPos(500));
    ASSERT_EQ(2u, item.alphaKeys.Size());
    EXPECT_EQ(500, item.alphaKeys.Get()->front().srcTime);
    EXPECT_EQ(500, item.alphaKeys.Get()->front().time);
    EXPECT_EQ(50, item.alphaKeys.Get()->front().value);

    ASSERT_EQ(0, item.SetMediaPos(1500));  // past every key
    EXPECT_TRUE(item.alphaKeys.Empty());
    EXPECT_EQ(100, item.alpha);
}

TEST_F(Clip, UniformScaleExceptForPictureItems)
{
    const struct {
        int type;
        float y;
    } cases[] = {{QMA_ITEM_EFFECT, 2}, {QMA_ITEM_IMAGE, 3}, {QMA_ITEM_VIDEO, 3}};
    for (const auto& c : cases) {
        CItemSpeed it(nullptr);
        it.itemType = c.type;
        it.mediaEnd = 1000;
        float s[2] = {2, 3};
        it.SetKeyPoint(1, 0, s, &it.scaleKeys);
        it.FillVtxScl(10);
        EXPECT_FLOAT_EQ(2, it.scale.x) << c.type;
        EXPECT_FLOAT_EQ(c.y, it.scale.y) << c.type;
    }
}

TEST_F(Clip, CloneCopiesKeysButNotIntoItself)
{
    item.SetKeyValue(5, 100, &item.angleKeys, &item.angle);
    item.CloneData(&item);
    EXPECT_EQ(1u, item.angleKeys.Size());
    CItemSpeed copy(nullptr);
    copy.CloneData(&item);
    EXPECT_EQ(1u, copy.angleKeys.Size());
    EXPECT_EQ(2000, copy.mediaEnd.load());

    // emptyKeyList keeps the volume keys.
    float v[2] = {0.5f, 0};
    item.SetKeyPoint(1, 100, v, &item.volumeKeys);
    item.emptyKeyList();
    EXPECT_TRUE(item.angleKeys.Empty());
    EXPECT_EQ(1u, item.volumeKeys.Size());
}

TEST_F(Clip, ColourValuesFollowTheirKeys)
{
    EXPECT_EQ(0, item.FillPropColor(0));  // no colour record: nothing to evaluate
    qmaColorProp colour{};
    item.colorProp = &colour;
    EXPECT_EQ(QMA_ERR_STATUS, item.FillPropColor(0));  // all nine zero: nothing to adjust
    item.SetKeyValue(0, 0, &item.colorKeys[2], &colour.values[3]);
    item.SetKeyValue(50, 1000, &item.colorKeys[2], &colour.values[3]);
    EXPECT_EQ(0, item.FillPropColor(500));
    EXPECT_EQ(25, colour.values[3]);
    item.colorProp = nullptr;
}

}  // namespace
