// Damaged copies of real media (truncated, byte-flipped, zeroed, spliced)
// open and decode without crashing or hanging; failures carry an error text.
// Run this binary under AddressSanitizer/UndefinedBehaviorSanitizer too.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "MediaTestUtil.h"
#include "codec/CFFMpegAudio.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "codec/qmaCodecLog.h"

using namespace mediatest;

namespace {

std::vector<uint8_t> Damage(const std::vector<uint8_t>& in, int variant, std::mt19937& rng)
{
    std::vector<uint8_t> out = in;
    if (out.empty())
        return out;
    std::uniform_int_distribution<size_t> pos(0, out.size() - 1);
    switch (variant % 5) {
    case 0:  // truncated
        out.resize(pos(rng));
        break;
    case 1:  // scattered byte flips
        for (int i = 0, n = 1 + int(rng() % 64); i < n; ++i)
            out[pos(rng)] ^= uint8_t(1 + rng() % 255);
        break;
    case 2: {  // a zeroed block
        size_t at = pos(rng), len = std::min(out.size() - at, size_t(1 + rng() % 4096));
        memset(out.data() + at, 0, len);
        break;
    }
    case 3:  // header damaged
        for (size_t i = 0; i < std::min<size_t>(out.size(), 64); ++i)
            if (rng() % 3 == 0)
                out[i] = uint8_t(rng());
        break;
    default: {  // a chunk repeated elsewhere
        size_t from = pos(rng), to = pos(rng), len = std::min(out.size() - from, size_t(1 + rng() % 8192));
        std::vector<uint8_t> chunk(out.begin() + from, out.begin() + from + len);
        out.insert(out.begin() + to, chunk.begin(), chunk.end());
        break;
    }
    }
    return out;
}

void Exercise(const std::string& path)
{
    CBaseInst inst;
    CFFMpegSource src(&inst);
    int r = src.OpenSource(path.c_str(), 0, QMA_SOURCE_AV, true);
    if (r != 0) {
        EXPECT_EQ(QMA_ERR_FAILED, r);
        EXPECT_EQ(0, strncmp(qmaGetErrorText(&inst), "Error:", 6)) << qmaGetErrorText(&inst);
        return;
    }
    EXPECT_GT(src.GetDuration(), 0);
    CFFMpegVideoDec vdec(&inst);
    CFFMpegAudioDec adec(&inst);
    bool video = src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0) && vdec.Init(src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0)) == 0;
    bool audio = src.GetCodecFormat(AVMEDIA_TYPE_AUDIO, 0) && adec.Init(src.GetCodecFormat(AVMEDIA_TYPE_AUDIO, 0)) == 0;
    int guard = 0;
    bool vEnd = !video, aEnd = !audio;
    while ((!vEnd || !aEnd) && ++guard < 5000) {
        if (!vEnd) {
            AVPacket* p = src.ReadPacket(AVMEDIA_TYPE_VIDEO);
            vdec.GetFrame(p);
            vEnd = !p && (vdec.GetEOFStatus() || !vdec.GetFrame(nullptr));
        }
        if (!aEnd) {
            AVPacket* p = src.ReadPacket(AVMEDIA_TYPE_AUDIO);
            for (AVFrame* f = adec.GetFrame(p); f; f = adec.GetFrame(nullptr)) {
            }
            aEnd = !p;
        }
    }
    EXPECT_LT(guard, 5000) << path;
    src.GetMaxGopNum();
    src.SetPos(src.GetDuration() / 2);
    src.ReadKeyPacket(0);
    src.ReadKeyPacket(-1);
    src.ReadPacket(AVMEDIA_TYPE_VIDEO);
}

struct Fixture {
    const char* name;
    std::string (*make)();
};

std::string RawH264()
{
    return Make("dmg.h264",
                "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -c:v libx264 -preset ultrafast -g 10 -f h264");
}
std::string Mkv()
{
    return Make("dmg.mkv", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 -c:v "
                           "mpeg4 -c:a mp2 -shortest");
}

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

class MediaDamage : public ::testing::TestWithParam<Fixture> {};

}  // namespace

TEST_P(MediaDamage, DamagedCopiesOpenAndDecodeSafely)
{
    std::string good = GetParam().make();
    ASSERT_FALSE(good.empty());
    std::vector<uint8_t> bytes = ReadAll(good);
    ASSERT_FALSE(bytes.empty());
    std::mt19937 rng(std::hash<std::string>()(GetParam().name));
    for (int i = 0; i < 25; ++i) {
        std::string path = TempDir() + "/damaged-" + GetParam().name + "-" + std::to_string(i);
        ASSERT_TRUE(WriteAll(path, Damage(bytes, i, rng)));
        Exercise(path);
        remove(path.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MediaDamage,
                         ::testing::Values(Fixture{"mp4", SmallAvClip}, Fixture{"mp3", Mp3Clip},
                                           Fixture{"h264", RawH264}, Fixture{"mkv", Mkv}),
                         [](const ::testing::TestParamInfo<Fixture>& i) { return std::string(i.param.name); });
