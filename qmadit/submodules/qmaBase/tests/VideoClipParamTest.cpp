// The video clip's numbered parameters beyond timing and crop: the crop
// compensation and the item transform, the sound and its detaching,
// animations, sub-items, settings of parts it does not have yet, and the
// freeze frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/frame.h>
}

#include "GlTestContext.h"
#include "MediaTestUtil.h"
#include "base/CBaseInst.h"
#include "engine/CEngnUpend.h"
#include "movie/CItemOpgl.h"
#include "movie/CItemVideo.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "os/qmaOS.h"

namespace {

struct VideoParams : testing::Test {
    void SetUp() override
    {
        inst.m_nMovieWidth = 1920;
        inst.m_nMovieHeight = 1080;
        movie = new CMovieMng(&inst);
        inst.m_pMovieMng = movie;
        track = new CMovieTrack(&inst, 0);
        movie->AddTrack(track);
    }
    void TearDown() override
    {
        inst.m_pMovieMng = nullptr;
        delete movie;
    }
    // A clip placed on the track (the track owns it).
    CItemVideo* place(const std::string& path, long long pos)
    {
        auto* v = new CItemVideo(track, &inst);
        EXPECT_EQ(v->OpenFile(path.c_str(), 0), 0) << path;
        EXPECT_EQ(track->AddItem(v, pos), 0);
        return v;
    }
    CBaseInst inst;
    CMovieMng* movie = nullptr;
    CMovieTrack* track = nullptr;
};

// Stands in for an effect package item: opens only the path "package".
struct PackageItem : CItemBase {
    PackageItem(CMovieTrack* t, CBaseInst* i) : CItemBase(t, i) { itemType = QMA_ITEM_EFFECT; }
    int OpenFile(const char* path, int) override { return path && std::string(path) == "package" ? 0 : QMA_ERR_FAILED; }
};
CItemBase* makePackage(CMovieTrack* t, CBaseInst* i) { return new PackageItem(t, i); }

struct PackageMaker {
    PackageMaker() { old = qmaRegisterItemClass(QMA_ITEM_EFFECT, makePackage); }
    ~PackageMaker() { qmaRegisterItemClass(QMA_ITEM_EFFECT, old); }
    QMA_ITEM_MAKER old;
};

}  // namespace

TEST(VideoTransform, RendMatIsTheMatrixTheItemDrawsWith)
{
    struct Case {
        float px, py, sx, sy, fx, fy;
        RECTF crop;
        float angle, aspect;
    } cases[] = {
        {0, 0, 1, 1, 1, 1, {0, 0, 1, 1}, 0, 0.5625f},
        {0.3f, -0.2f, 1.5f, 0.7f, 0.31615f, 1, {0.2f, 0.1f, 0.9f, 0.6f}, 33, 0.5625f},
        {-0.5f, 0.4f, 2, 2, 1, 0.5f, {0.5f, 0, 1, 0.5f}, -90, 1.7778f},
    };
    for (const Case& c : cases) {
        float expect[16], got[16];
        qmaItemMatrix(c.px, c.py, c.sx, c.sy, c.fx, c.fy, c.crop, c.angle, c.aspect, expect);
        CItemVideo::getRendMat(c.aspect, c.sx, c.sy, c.fx, c.fy, c.px, -c.py, (c.crop.left + c.crop.right - 1) * c.fx,
                               (c.crop.top + c.crop.bottom - 1) * c.fy, c.angle, got);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], expect[i], 1e-5) << "element " << i << " angle " << c.angle;
    }
}

TEST(VideoTransform, PreviewSizeKeepsTheAspect)
{
    int w = -1, h = -1;
    ASSERT_EQ(CItemVideo::SetPreviewRes(3840, 2160, 1080, w, h), 0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    ASSERT_EQ(CItemVideo::SetPreviewRes(1000, 1001, 720, w, h), 0);
    EXPECT_EQ(w, 719) << "integer division";
    w = h = -1;
    EXPECT_EQ(CItemVideo::SetPreviewRes(1000, 0, 720, w, h), -1);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

TEST_F(VideoParams, CropOffsetKeepsThePictureInPlace)
{
    CItemVideo video(track, &inst);
    video.SetVideoSize(1920, 1080);  // fills the movie: fit (1, 1)
    int64_t t = 0;
    float out[4] = {0.2f, 0, 1, 1};
    EXPECT_EQ(video.GetParam(0x1003E, nullptr, &t, nullptr), QMA_ERR_POINTER);

    // Unscaled: the crop does not move the picture.
    ASSERT_EQ(video.GetParam(0x1003E, nullptr, &t, out), 0);
    EXPECT_NEAR(out[0], 0, 1e-6);
    EXPECT_NEAR(out[1], 0, 1e-6);
    EXPECT_EQ(out[2], 0);

    // Scaled twice: the offset makes up for the half of the crop that the scale doubles.
    video.scale = {2, 2};
    float left[4] = {0.2f, 0, 1, 1};
    ASSERT_EQ(video.GetParam(0x1003E, nullptr, &t, left), 0);
    EXPECT_NEAR(left[0], -0.2f, 1e-5);
    EXPECT_NEAR(left[1], 0, 1e-5);
    float top[4] = {0, 0.2f, 1, 1};
    ASSERT_EQ(video.GetParam(0x1003E, nullptr, &t, top), 0);
    EXPECT_NEAR(top[0], 0, 1e-5);
    EXPECT_NEAR(top[1], 0.2f, 1e-5);
    float same[4] = {0, 0, 1, 1};
    ASSERT_EQ(video.GetParam(0x1003E, nullptr, &t, same), 0);
    EXPECT_NEAR(same[0], 0, 1e-6);
    EXPECT_NEAR(same[1], 0, 1e-6);
}

TEST_F(VideoParams, OutlineFollowsTheCrop)
{
    CItemVideo video(track, &inst);
    for (int i = 0; i < 16; ++i)
        video.transformMatrix[i] = i % 5 == 0 ? 1.0f : 0.0f;  // identity
    RECTF crop{0.25f, 0, 0.75f, 0.5f};
    ASSERT_EQ(video.SetParam(0x1003F, 0, 0, &crop), 0);
    video.setupVtxPos();
    // Corners of the cropped picture in quad space, then the handles.
    const float expect[][2] = {{-0.5f, -1}, {0.5f, -1}, {0.5f, 0}, {-0.5f, 0}, {0, 0.1f}, {0, 0.1f}, {-0.1f, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(video.framePoints[i][0], expect[i][0]) << i;
        EXPECT_FLOAT_EQ(video.framePoints[i][1], expect[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(video.cornerPoints[2][0], 1);
    EXPECT_FLOAT_EQ(video.cornerPoints[2][1], 1);
}

TEST_F(VideoParams, SoundSwitchVolumeAndDetach)
{
    CItemVideo* clip = place(mediatest::SmallAvClip(), 0);
    auto* companion = static_cast<CItemBase*>(clip->audioItem);
    ASSERT_NE(companion, nullptr);
    int on = -1, muted = -1;
    ASSERT_EQ(clip->SetParam(0x10031, 0, 0, nullptr), 0);
    clip->GetParam(0x10031, &on, nullptr, nullptr);
    companion->GetParam(0x10304, &muted, nullptr, nullptr);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(muted, 1);
    ASSERT_EQ(clip->SetParam(0x10031, 1, 0, nullptr), 0);
    clip->GetParam(0x10031, &on, nullptr, nullptr);
    EXPECT_EQ(on, 1);

    // Volume belongs to the sound.
    float gain = 3.5f, read = 0;
    ASSERT_EQ(clip->SetParam(0x10301, 0, 0, &gain), 0);
    ASSERT_EQ(companion->GetParam(0x10301, nullptr, nullptr, &read), 0);
    EXPECT_FLOAT_EQ(read, 3.5f);

    // Detaching puts the sound on a track of its own at the given time.
    CMovieTrack* audioTrack = new CMovieTrack(&inst, 1);
    movie->AddTrack(audioTrack);
    void* slot = audioTrack;
    ASSERT_EQ(clip->SetParam(0x1000D, 0, 500, &slot), 0);
    auto* sound = static_cast<CItemBase*>(slot);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->itemType, QMA_ITEM_AUDIO);
    EXPECT_EQ(sound->ownerTrack, audioTrack);
    EXPECT_EQ(sound->GetMoviePos(), 500);
    int detached = 0;
    clip->GetParam(0x1000D, &detached, nullptr, nullptr);
    EXPECT_EQ(detached, 1);
    ASSERT_EQ(clip->SetParam(0x1000D, 0, 0, nullptr), 0) << "the flag alone";
    clip->GetParam(0x1000D, &detached, nullptr, nullptr);
    EXPECT_EQ(detached, 0);

    // A clip without sound has nothing to detach and no volume.
    CItemVideo* silent = place(mediatest::H264Clip(), 5000);
    slot = audioTrack;
    EXPECT_EQ(silent->SetParam(0x1000D, 0, 0, &slot), QMA_ERR_STATUS);
    EXPECT_EQ(silent->SetParam(0x10301, 0, 0, &gain), QMA_ERR_STATUS);
}

TEST_F(VideoParams, AnimationsExcludeEachOtherAndKeepToTheEnd)
{
    PackageMaker maker;
    CItemVideo* clip = place(mediatest::H264Clip(), 8000);  // 2000 ms: ends at 10000
    qmaAnimationData pkg{0, "package"}, bad{0, "/nonexistent"};
    auto length = [&](int id) {
        int v = -1;
        clip->GetParam(id, &v, nullptr, nullptr);
        return v;
    };
    EXPECT_EQ(clip->SetParam(0x10060, 500, 0, &bad), QMA_ERR_FAILED);
    EXPECT_EQ(clip->anmtItems.GetCount(), 0);

    ASSERT_EQ(clip->SetParam(0x10060, 500, 0, &pkg), 0);
    EXPECT_EQ(length(0x10060), 500);
    EXPECT_EQ(clip->inAnimation->GetMoviePos(), 8000);
    ASSERT_EQ(clip->SetParam(0x10061, 1000, 0, &pkg), 0);
    EXPECT_EQ(clip->outAnimation->GetMoviePos(), 9000);
    EXPECT_EQ(clip->outAnimation->itemAnmt, 2);

    // Shorter clip, shorter wait for the out-animation.
    ASSERT_EQ(clip->SetMediaEnd(1500), 0);
    EXPECT_EQ(clip->outAnimation->GetMoviePos(), 8500);
    // A new length alone.
    ASSERT_EQ(clip->SetParam(0x10061, 600, 0, nullptr), 0);
    EXPECT_EQ(length(0x10061), 600);
    EXPECT_EQ(clip->outAnimation->GetMoviePos(), 8900);

    // The combined animation replaces both; an in-animation replaces it again.
    ASSERT_EQ(clip->SetParam(0x10062, 1500, 0, &pkg), 0);
    EXPECT_EQ(clip->inAnimation, nullptr);
    EXPECT_EQ(clip->outAnimation, nullptr);
    EXPECT_EQ(clip->anmtItems.GetCount(), 1);
    ASSERT_EQ(clip->SetParam(0x10060, 300, 0, &pkg), 0);
    EXPECT_EQ(clip->comboAnimation, nullptr);
    EXPECT_EQ(length(0x10062), -1) << "untouched without the animation";
    ASSERT_EQ(clip->SetParam(0x10060, 0, 0, nullptr), 0);
    EXPECT_EQ(clip->inAnimation, nullptr);
    EXPECT_EQ(clip->anmtItems.GetCount(), 0);
}

TEST_F(VideoParams, SubItemsAndPartsOfOtherClasses)
{
    CItemVideo* clip = place(mediatest::H264Clip(), 1000);
    const std::string tone = mediatest::AacSine();
    qmaSubItemData add{0, QMA_ITEM_AUDIO, tone.c_str(), nullptr};
    ASSERT_EQ(clip->SetParam(0x20100, 0, 1500, &add), 0);
    auto* sub = static_cast<CItemBase*>(add.hItem);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parentItem, clip);
    EXPECT_LE(sub->GetMovieEnd(), clip->GetMovieEnd()) << "kept inside the clip";
    CItemBase* got = nullptr;
    int index = 0;
    ASSERT_EQ(clip->GetParam(0x20105, &index, nullptr, &got), 0);
    EXPECT_EQ(got, sub);
    index = 1;
    EXPECT_EQ(clip->GetParam(0x20105, &index, nullptr, &got), QMA_ERR_NODATA);
    EXPECT_EQ(got, nullptr);

    // Sub-items keep to the same moment of the clip when it moves.
    const long long offset = sub->GetMoviePos() - clip->GetMoviePos();
    clip->SetMoviePos(3000);
    EXPECT_EQ(sub->GetMoviePos() - clip->GetMoviePos(), offset);

    struct Refusal {
        int kind;
        const char* path;
        int result;
    } refusals[] = {
        {9, tone.c_str(), QMA_ERR_POINTER},
        {QMA_ITEM_AUDIO, "/nonexistent.m4a", QMA_ERR_FAILED},
    };
    for (const Refusal& r : refusals) {
        qmaSubItemData bad{0, r.kind, r.path, nullptr};
        EXPECT_EQ(clip->SetParam(0x20100, 0, 0, &bad), r.result) << r.kind;
        EXPECT_EQ(bad.hItem, nullptr);
    }
    EXPECT_EQ(clip->subItems.GetCount(), 1);

    // A video clip cannot become a sub-item; it stays on its track.
    CItemVideo* other = place(mediatest::H264Clip(), 6000);
    EXPECT_EQ(clip->SetParam(0x20102, 0, 1000, other), QMA_ERR_POINTER);
    EXPECT_EQ(other->ownerTrack, track);

    ASSERT_EQ(clip->SetParam(0x20101, 0, 0, sub), 0);
    EXPECT_EQ(clip->subItems.GetCount(), 0);

    // Settings of a part the clip does not have yet are refused and leave
    // nothing half-made: a mask setting without a mask, a video-mask setting
    // (mask selector 100) other than the key colour, keying settings before
    // keying was switched on, a caption line without a caption.
    int v = 7;
    EXPECT_EQ(clip->GetParam(0x10075, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(clip->GetParam(0x10700, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(clip->SetParam(0x10075, 0, 0, nullptr), 0) << "no mask asked for";
    struct Missing {
        int id;
        int value;
        int64_t time;
        int result;
    } missing[] = {
        {0x10076, 1, 0, QMA_ERR_STATUS}, {0x10077, 1, 0, QMA_ERR_STATUS}, {0x1007A, 20, 100, QMA_ERR_STATUS},
        {0x10701, 1, 0, QMA_ERR_STATUS}, {0x10090, 0, 0, QMA_ERR_FAILED},
    };
    for (const Missing& m : missing)
        EXPECT_EQ(clip->SetParam(m.id, m.value, m.time, nullptr), m.result) << std::hex << m.id;
    EXPECT_EQ(clip->maskItem, nullptr);
    EXPECT_EQ(clip->cutoutItem, nullptr);
    EXPECT_EQ(clip->mattingItem, nullptr);
    EXPECT_EQ(clip->subItems.GetCount(), 0);

    // Chroma-key settings are kept from the first switch-on, through
    // switching off and on again.
    ASSERT_EQ(clip->SetParam(0x10700, 1, 0, nullptr), 0);
    ASSERT_NE(clip->mattingItem, nullptr);
    float tolerance = 0.4f;
    ASSERT_EQ(clip->SetParam(0x10701, 0, 0x0000FF, nullptr), 0);
    ASSERT_EQ(clip->SetParam(0x10702, 0, 0, &tolerance), 0);
    EXPECT_EQ(clip->SetParam(0x10703, 0, 0, nullptr), QMA_ERR_POINTER);
    ASSERT_EQ(clip->SetParam(0x10700, 0, 0, nullptr), 0);
    EXPECT_EQ(clip->GetParam(0x10700, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(clip->SetParam(0x10700, 1, 0, nullptr), 0);
    EXPECT_EQ(clip->GetParam(0x10700, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 1);
    for (int64_t colour : {int64_t(0x0000FF), int64_t(0x00FF00), int64_t(0x123456), int64_t(0xFFFFFF)}) {
        ASSERT_EQ(clip->SetParam(0x10701, 0, colour, nullptr), 0);
        int64_t back = -1;
        EXPECT_EQ(clip->GetParam(0x10701, nullptr, &back, nullptr), 0);
        EXPECT_EQ(back, colour) << std::hex << colour;
    }
    float read = 0;
    EXPECT_EQ(clip->GetParam(0x10702, nullptr, nullptr, &read), 0);
    EXPECT_FLOAT_EQ(read, 0.4f);
}

TEST_F(VideoParams, FreezeFrameOfATurnedClipGoesToTheDraftFolder)
{
    gltest::TempDir drafts;
    std::snprintf(inst.m_szDraftFolder, sizeof(inst.m_szDraftFolder), "%s", drafts.path.c_str());
    const std::string plain = mediatest::Make(
        "still.mp4",
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p");
    const std::string turned =
        mediatest::Make("still-rot.mp4", "-i '" + plain + "' -c copy -metadata:s:v:0 rotate=270");
    CItemVideo* clip = place(turned, 0);
    ASSERT_EQ(clip->rotateAngle, 90);
    clip->alpha = 60;
    CItemBase* still = nullptr;
    ASSERT_EQ(clip->SetParam(0x40049, 1500, 1000, &still), 0);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->ownerTrack, track);
    EXPECT_GE(still->GetMoviePos(), 1000) << "at the frame time, or after the clip that lies there";
    EXPECT_EQ(still->GetMediaEnd(), 1500);
    EXPECT_TRUE(still->isPicture.load());
    EXPECT_EQ(still->videoWidth, 240) << "upright: the turned size";
    EXPECT_EQ(still->videoHeight, 320);
    EXPECT_EQ(still->alpha, 60) << "the look of the clip";
    const std::string file = still->GetSrcFileName();
    EXPECT_EQ(file.rfind(drafts.path, 0), 0u) << file;
    EXPECT_EQ(file.substr(file.size() - 4), ".jpg");

    // Without a draft folder the picture goes to the per-user cache.
    inst.m_szDraftFolder[0] = 0;
    gltest::TempDir cache;
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::string keep = oldCache ? oldCache : "";
    setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
    still = nullptr;
    const int r = clip->SetParam(0x40049, 500, 200, &still);
    if (oldCache)
        setenv("XDG_CACHE_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(r, 0);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(std::string(still->GetSrcFileName()).rfind(cache.path, 0), 0u) << still->GetSrcFileName();

    // A clip without a track has nowhere to put the picture.
    CItemVideo loose(nullptr, &inst);
    ASSERT_EQ(loose.OpenFile(turned.c_str(), 0), 0);
    EXPECT_EQ(loose.SetParam(0x40049, 500, 0, &still), QMA_ERR_STATUS);
}

TEST_F(VideoParams, ReversalHandsItsFileToALiveItemOnly)
{
    gltest::TempDir drafts;
    std::snprintf(inst.m_szDraftFolder, sizeof(inst.m_szDraftFolder), "%s", drafts.path.c_str());
    const std::string kept = mediatest::Make(
        "rev-kept.mp4",
        "-f lavfi -i testsrc2=size=160x90:rate=25:duration=1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    const std::string gone = mediatest::Make(
        "rev-gone.mp4",
        "-f lavfi -i testsrc2=size=160x90:rate=25:duration=2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    CEngnUpend job(&inst);

    CItemVideo* clip = place(kept, 0);
    ASSERT_EQ(job.UpendFile(clip), 0);
    ASSERT_TRUE(job.Wait(10000));
    ASSERT_NE(clip->upendFileName, nullptr);
    EXPECT_EQ(job.OutputPathFor(kept.c_str()), clip->upendFileName);

    // The clip is deleted while its reversal runs: the job must not touch it.
    CItemVideo* doomed = place(gone, 5000);
    ASSERT_EQ(job.UpendFile(doomed), 0);
    ASSERT_EQ(movie->DelItem(doomed), 0);
    ASSERT_TRUE(job.Wait(10000));
    EXPECT_EQ(clip->upendFileName, job.OutputPathFor(kept.c_str())) << "the other clip is left alone";
}
