#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "TestUtil.h"
#include "tzk_probe.h"

using bridge_test::Ffmpeg;
using bridge_test::Probe;
using bridge_test::TempDir;

namespace {

struct FreeProbe {
    void operator()(tzk_probe_result* r) const { free(r); }
};
using ProbePtr = std::unique_ptr<tzk_probe_result, FreeProbe>;

ProbePtr ProbeFile(const std::string& path)
{
    av_log_set_level(AV_LOG_ERROR);
    return ProbePtr(tzk_api_xcode_probe(path.c_str()));
}

std::string Field(const ProbePtr& r, int i) { return r->fields[i]; }

// Writes MSB-first bits for hand-made parameter sets.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int bit = 0;
    void put(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (bit % 8 == 0) {
                bytes.push_back(0);
            }
            bytes.back() |= ((v >> i) & 1u) << (7 - bit % 8);
            ++bit;
        }
    }
    void ue(uint64_t v)
    {
        uint64_t x = v + 1;
        int len = 0;
        while ((x >> len) > 1) {
            ++len;
        }
        put(0, len);
        for (int i = len; i >= 0; --i) {
            put((x >> i) & 1, 1);
        }
    }
};

// An SPS NAL unit of the Baseline profile with the given picture fields.
std::vector<uint8_t> MakeSps(uint64_t widthMbsMinus1, uint64_t heightUnitsMinus1, bool frameMbsOnly, bool crop = false,
                             uint64_t cropBottom = 0, int pocType = 0, uint64_t pocCycle = 0)
{
    BitWriter w;
    w.put(0x67, 8);
    w.put(66, 8);  // profile_idc
    w.put(0, 8);
    w.put(30, 8);  // level
    w.ue(0);       // sps id
    w.ue(0);       // log2_max_frame_num_minus4
    w.ue(pocType);
    if (pocType == 0) {
        w.ue(0);
    } else if (pocType == 1) {
        w.put(0, 1);
        w.ue(0);
        w.ue(0);
        w.ue(pocCycle);
        for (uint64_t i = 0; i < pocCycle && i < 4; ++i) {
            w.ue(0);
        }
    }
    w.ue(1);  // max_num_ref_frames
    w.put(0, 1);
    w.ue(widthMbsMinus1);
    w.ue(heightUnitsMinus1);
    w.put(frameMbsOnly ? 1 : 0, 1);
    if (!frameMbsOnly) {
        w.put(1, 1);
    }
    w.put(1, 1);  // direct_8x8_inference_flag
    w.put(crop ? 1 : 0, 1);
    if (crop) {
        w.ue(0);
        w.ue(0);
        w.ue(0);
        w.ue(cropBottom);
    }
    w.put(0, 1);  // no VUI
    w.put(1, 1);  // stop bit
    return w.bytes;
}

// Extradata (avcC) of the first video stream of a file.
std::vector<uint8_t> Extradata(const std::string& path, bool* progressive)
{
    AVFormatContext* fmt = nullptr;
    std::vector<uint8_t> out;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        return out;
    }
    avformat_find_stream_info(fmt, nullptr);
    AVCodecParameters* par = fmt->streams[0]->codecpar;
    out.assign(par->extradata, par->extradata + par->extradata_size);
    *progressive = tzk_is_h264_progressive(par);
    avformat_close_input(&fmt);
    return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

void PutBox(std::vector<uint8_t>& out, const char* type, uint32_t size, bool large = false, uint64_t largeSize = 0)
{
    uint32_t s = large ? 1 : size;
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(s >> (8 * i)));
    out.insert(out.end(), type, type + 4);
    uint64_t body = size - 8;
    if (large) {
        for (int i = 7; i >= 0; --i)
            out.push_back(uint8_t(largeSize >> (8 * i)));
        body = largeSize - 16;
    }
    out.insert(out.end(), body, 0);
}

}  // namespace

// ------------------------------------------------------------------ SPS

TEST(SpsReader, PictureSizeCroppingAndFieldCoding)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> sps;
        int width, height, frameMbsOnly, mbaff;
    } cases[] = {
        {"1080p cropped", MakeSps(119, 67, true, true, 4), 1920, 1080, 1, 0},
        {"interlaced", MakeSps(44, 17, false), 720, 576, 0, 1},
        {"poc type 1", MakeSps(19, 14, true, false, 0, 1, 3), 320, 240, 1, 0},
    };
    for (const Case& c : cases) {
        tzk_sps_info info{};
        ASSERT_TRUE(tzk_h264_parse_sps(c.sps.data(), c.sps.size(), &info)) << c.name;
        EXPECT_EQ(info.profile_idc, 66) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(info.frame_mbs_only_flag, c.frameMbsOnly) << c.name;
        EXPECT_EQ(info.mb_adaptive_frame_field_flag, c.mbaff) << c.name;
    }
}

TEST(SpsReader, RefusesWhatIsNoSps)
{
    const uint8_t pps[] = {0x68, 0xce, 0x3c, 0x80};
    const uint8_t sps[] = {0x67, 0x42, 0x00};
    tzk_sps_info info{};
    EXPECT_FALSE(tzk_h264_parse_sps(nullptr, 10, &info));
    EXPECT_FALSE(tzk_h264_parse_sps(sps, 2, &info));
    EXPECT_FALSE(tzk_h264_parse_sps(sps, 3, nullptr));
    EXPECT_FALSE(tzk_h264_parse_sps(pps, sizeof(pps), &info));
    EXPECT_TRUE(tzk_h264_parse_sps(sps, 3, &info));
    EXPECT_EQ(info.width, 0);  // data ended before the picture size
}

// Crafted values must neither hang nor overflow the reader.
TEST(SpsReader, CraftedDataStaysBounded)
{
    // Huge picture size: 2^32 - 2 macroblocks.
    auto huge = MakeSps(0xFFFFFFFEull, 0xFFFFFFFEull, false, true, 0xFFFFFFFEull);
    tzk_sps_info info{};
    ASSERT_TRUE(tzk_h264_parse_sps(huge.data(), huge.size(), &info));
    EXPECT_EQ(info.width, INT32_MAX);
    // A reference-frame cycle claiming billions of entries in a short buffer.
    auto cycle = MakeSps(10, 10, true, false, 0, 1, 0xFFFFFFF0ull);
    info = {};
    EXPECT_TRUE(tzk_h264_parse_sps(cycle.data(), cycle.size(), &info));
    // All zeros after the header: every code runs into the end of the data.
    std::vector<uint8_t> zeros(64, 0);
    zeros[0] = 0x67;
    zeros[1] = 100;
    info = {};
    EXPECT_TRUE(tzk_h264_parse_sps(zeros.data(), zeros.size(), &info));
    EXPECT_EQ(info.profile_idc, 100);
}

TEST(SpsReader, ProgressiveAndInterlacedStreamsFromTheEncoder)
{
    TempDir dir;
    const std::string prog = dir.file("p.mp4"), inter = dir.file("i.mp4");
    ASSERT_TRUE(
        Ffmpeg("-f lavfi -i color=c=red:s=1920x1080:r=25:d=0.08 -c:v libx264 -preset veryfast -profile:v high '" +
               prog + "'"));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=720x576:r=25:d=0.2 -c:v libx264 -preset ultrafast -flags +ildct+ilme "
                       "-x264-params interlaced=1 '" +
                       inter + "'"));
    bool progressive = false;
    auto ext = Extradata(prog, &progressive);
    ASSERT_GT(ext.size(), 8u);
    EXPECT_TRUE(progressive);
    int len = (ext[6] << 8) | ext[7];
    tzk_sps_info info{};
    ASSERT_TRUE(tzk_h264_parse_sps(ext.data() + 8, len, &info));
    EXPECT_EQ(info.profile_idc, 100);
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 1080);
    Extradata(inter, &progressive);
    EXPECT_FALSE(progressive);
}

// ------------------------------------------------------------------ moov box

TEST(MoovBox, FaststartAndTrailingMoov)
{
    TempDir dir;
    const std::string tail = dir.file("tail.mp4"), fast = dir.file("fast.mp4");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=64x64:r=10:d=1 -c:v libx264 -preset ultrafast '" + tail + "'"));
    ASSERT_TRUE(Ffmpeg("-i '" + tail + "' -c copy -movflags +faststart '" + fast + "'"));
    std::unique_ptr<tzk_moov_box, decltype(&free)> t(tzk_api_moov_box(tail.c_str()), &free);
    std::unique_ptr<tzk_moov_box, decltype(&free)> f(tzk_api_moov_box(fast.c_str()), &free);
    std::ifstream in(fast, std::ios::binary);
    uint8_t hdr[4];
    in.read(reinterpret_cast<char*>(hdr), 4);
    const uint64_t ftypSize = (uint64_t(hdr[0]) << 24) | (hdr[1] << 16) | (hdr[2] << 8) | hdr[3];
    EXPECT_EQ(f->offset, ftypSize);
    EXPECT_GT(f->size, 8u);
    // Without faststart the moov box closes the file.
    const uint64_t fileSize = std::stoull(bridge_test::Capture("stat -c %s '" + tail + "'"));
    EXPECT_EQ(t->offset + t->size, fileSize);
    EXPECT_GT(t->offset, ftypSize);
    EXPECT_EQ(t->size, f->size);
}

TEST(MoovBox, HandMadeBoxLayouts)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t offset, size;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b;
        PutBox(b, "ftyp", 16);
        PutBox(b, "mdat", 0, true, 40);  // 64-bit size
        PutBox(b, "moov", 24);
        cases.push_back({"large size", b, 56, 24});
    }
    {
        std::vector<uint8_t> b;
        PutBox(b, "ftyp", 16);
        PutBox(b, "free", 8);
        b.insert(b.end(), {0, 0, 0, 0, 'm', 'd', 'a', 't'});  // size 0: to the end
        PutBox(b, "moov", 16);
        cases.push_back({"size zero before moov", b, 0, 0});
    }
    {
        std::vector<uint8_t> b;
        PutBox(b, "ftyp", 16);
        b.insert(b.end(), {0, 0, 0, 4, 'b', 'a', 'd', ' '});  // smaller than its header
        PutBox(b, "moov", 16);
        cases.push_back({"size below header", b, 0, 0});
    }
    cases.push_back({"empty", {}, 0, 0});
    for (const Case& c : cases) {
        const std::string path = dir.file("box.mp4");
        WriteBytes(path, c.bytes);
        tzk_moov_box box{1, 1};
        tzk_parse_moov_box(path.c_str(), &box);
        EXPECT_EQ(box.offset, c.offset) << c.name;
        EXPECT_EQ(box.size, c.size) << c.name;
    }
    tzk_moov_box box{1, 1};
    tzk_parse_moov_box(dir.file("missing.mp4").c_str(), &box);
    EXPECT_EQ(box.offset, 0u);
}

// ------------------------------------------------------------------ key frames

TEST(KeyFrames, SearchPositions)
{
    struct Case {
        int64_t seconds;
        std::vector<double> want;
    } cases[] = {
        {600, {0, 120, 240, 360, 480}},
        {602, {0, 120, 240, 360, 480, 600}},
        {601, {0, 120, 240, 360, 480}},
        {100, {0, 100}},
    };
    for (const Case& c : cases) {
        tzk_array_double pos{};
        tzk_get_key_frame_pos(&pos, c.seconds * 1000, 1, 1000);
        EXPECT_EQ(std::vector<double>(pos.values, pos.values + pos.count), c.want) << c.seconds;
        tzk_array_double_free(&pos);
    }
}

TEST(KeyFrames, LongMp4GetsOneIdrNearEveryTwoMinutes)
{
    TempDir dir;
    const std::string longer = dir.file("602.mp4"), shorter = dir.file("540.mp4"), mkv = dir.file("602.mkv");
    ASSERT_TRUE(
        Ffmpeg("-f lavfi -i testsrc2=s=64x64:r=0.5:d=602 -c:v libx264 -preset ultrafast -g 2 '" + longer + "'"));
    ASSERT_TRUE(Ffmpeg("-i '" + longer + "' -t 540 -c copy '" + shorter + "'"));
    ASSERT_TRUE(Ffmpeg("-i '" + longer + "' -c copy '" + mkv + "'"));

    tzk_key_frames* list = tzk_api_key_frames(longer.c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 6);
    for (int i = 0; i < 6; ++i) {
        const tzk_key_frame& k = list->frames[i];
        EXPECT_LE(k.pts_time, 120.0 * i + 0.01) << i;
        EXPECT_GT(k.pts_time, 120.0 * i - 4.5) << i;  // a GOP is 4 s
        EXPECT_GT(k.pos, 0) << i;
    }
    tzk_key_frames_destroy(list);

    for (const std::string& path : {shorter, mkv, dir.file("missing.mp4")}) {
        tzk_key_frames* none = tzk_api_key_frames(path.c_str());
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->count, 0) << path;
        tzk_key_frames_destroy(none);
    }
}

// ------------------------------------------------------------------ probe

class UploadProbe : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir();
        const std::string clip = dir->file("2s.mp4");
        // Five minutes of 1080p H.264/AAC, made by looping a 2 s clip.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=1920x1080:r=5:d=2 -f lavfi -i sine=f=440:r=22050:d=2 "
                           "-c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv420p -c:a aac -b:a 32k '" +
                           clip + "'"));
        ASSERT_TRUE(Ffmpeg("-stream_loop 149 -i '" + clip + "' -c copy '" + dir->file("long.mp4") + "'"));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static TempDir* dir;
};
TempDir* UploadProbe::dir = nullptr;

TEST_F(UploadProbe, FiveMinuteClipPassesWithFfprobesFields)
{
    const std::string path = dir->file("long.mp4");
    ProbePtr r = ProbeFile(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 0u);
    EXPECT_STREQ(r->version, "v1.0.7");
    auto p = bridge_test::ProbeAll(path, "-count_packets");
    EXPECT_EQ(Field(r, TZK_C_FORMAT_NAME), p["format.format_name"]);
    EXPECT_EQ(Field(r, TZK_V_WIDTH), p["streams.stream.0.width"]);
    EXPECT_EQ(Field(r, TZK_V_HEIGHT), p["streams.stream.0.height"]);
    EXPECT_EQ(Field(r, TZK_V_CODEC_NAME), "h264");
    EXPECT_EQ(Field(r, TZK_V_PIX_FMT), p["streams.stream.0.pix_fmt"]);
    EXPECT_EQ(Field(r, TZK_V_AVG_FRAME_RATE), p["streams.stream.0.avg_frame_rate"]);
    EXPECT_EQ(Field(r, TZK_V_FRAME_COUNT), p["streams.stream.0.nb_read_packets"]);
    EXPECT_EQ(Field(r, TZK_A_FRAME_COUNT), p["streams.stream.1.nb_read_packets"]);
    EXPECT_EQ(Field(r, TZK_C_SIZE), p["format.size"]);
    EXPECT_EQ(Field(r, TZK_A_CODEC_NAME), "aac");
    EXPECT_EQ(Field(r, TZK_A_PROFILE), "LC");
    EXPECT_EQ(Field(r, TZK_A_SAMPLE_RATE), "22050");
    EXPECT_EQ(Field(r, TZK_A_CHANNELS), "1");
    EXPECT_EQ(Field(r, TZK_V_INTERLACED), "0");
    EXPECT_EQ(Field(r, TZK_V_LACK_INTRA), "0");
    EXPECT_EQ(Field(r, TZK_V_KEY_COUNT), "150");
    EXPECT_NEAR(std::atof(r->fields[TZK_C_DURATION]), 300.0, 8.0);
    EXPECT_GT(std::atof(r->fields[TZK_V_MAX_RATE]), 0.0);
    EXPECT_EQ(Field(r, TZK_CHECK_AUDIO_LENGTH_RATIO), "0");
}

TEST_F(UploadProbe, OneReadGivesTheSameFieldsAsTwo)
{
    const std::string path = dir->file("long.mp4");
    av_log_set_level(AV_LOG_ERROR);
    tzk_probe_result one{}, two{};
    EXPECT_EQ(tzk_xcode_probe_ex(&one, path.c_str(), false), 0);
    EXPECT_EQ(tzk_xcode_probe_ex(&two, path.c_str(), true), 0);
    for (int i = 0; i < TZK_FIELD_COUNT; ++i) {
        EXPECT_STREQ(one.fields[i], two.fields[i]) << tzk_probe_field_key(i);
    }
}

TEST(UploadProbeVerdict, FailingChecks)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string args;
        uint32_t code;
    } cases[] = {
        {"audio only", "-f lavfi -i sine=d=3 -c:a aac", 10},
        {"half a second", "-f lavfi -i testsrc2=s=64x64:r=10:d=0.5 -c:v libx264 -preset ultrafast", 12},
        {"16x16", "-f lavfi -i testsrc2=s=16x16:r=10:d=3 -c:v libx264 -preset ultrafast", 16},
        {"smpte2085 matrix",
         "-f lavfi -i testsrc2=s=64x64:r=10:d=0.5 -colorspace smpte2085 -c:v libx264 "
         "-preset ultrafast",
         6},
        {"400x16", "-f lavfi -i testsrc2=s=400x16:r=10:d=3 -c:v libx264 -preset ultrafast", 15},
        {"30 s jump",
         "-f lavfi -i testsrc2=s=64x64:r=10:d=10 -vf setpts='PTS+gte(T\\,5)*30/TB' "
         "-fps_mode passthrough -c:v libx264 -preset ultrafast",
         13},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name).substr(0, 4) + ".mp4");
        ASSERT_TRUE(Ffmpeg(c.args + " '" + path + "'")) << c.name;
        ProbePtr r = ProbeFile(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, c.code) << c.name;
        if (c.code == 13) {
            EXPECT_NEAR(std::atof(r->fields[TZK_CHECK_VIDEO_JUMP_START]), 4.9, 0.05);
            EXPECT_NEAR(std::atof(r->fields[TZK_CHECK_VIDEO_JUMP_END]), 35.0, 0.05);
        }
        if (c.code == 10) {
            // Probing a video first leaves nothing behind for the next file.
            EXPECT_EQ(Field(r, TZK_V_CODEC_NAME), "");
            EXPECT_NE(Field(r, TZK_A_DURATION), "");
        }
    }
    ProbePtr missing = ProbeFile(dir.file("missing.mp4"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, 3u);
}

TEST(UploadProbeVerdict, InterlacedStreamIsReported)
{
    TempDir dir;
    const std::string path = dir.file("i.mp4");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=720x576:r=25:d=1.5 -c:v libx264 -preset ultrafast -flags +ildct+ilme "
                       "-x264-params interlaced=1 '" +
                       path + "'"));
    ProbePtr r = ProbeFile(path);
    EXPECT_EQ(Field(r, TZK_V_INTERLACED), "1");
}

TEST(UploadProbeVerdict, FieldsAreCutTo128Characters)
{
    char field[TZK_FIELD_SIZE];
    std::string longText(300, 'x');
    probe_field_assign(field, "%s", longText.c_str());
    EXPECT_EQ(std::strlen(field), 128u);
    EXPECT_TRUE(tzk_equal_double(-5, 0));
    EXPECT_FALSE(tzk_equal_double(0.1, 0));
}
