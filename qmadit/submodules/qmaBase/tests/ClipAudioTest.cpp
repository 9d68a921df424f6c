// The audio clip mixed at the engine's rate: pitch and level of a tone,
// volume, fade-in, speed, and the parameters it answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "MediaTestUtil.h"
#include "base/CBaseInst.h"
#include "movie/CItemAudio.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"

namespace {

const double kPi = 3.14159265358979323846;

std::string tone48k()
{
    return mediatest::Make("tone48k.wav",
                           "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=5 -ac 2 -c:a pcm_s16le");
}

// The left plane of every block the item fills from movie time 0 on, until
// it produces nothing (at most maxMs of sound).
std::vector<float> mix(CItemAudio& item, CBaseInst& inst, int maxMs)
{
    const int n = 1024;
    std::vector<float> block(2 * n), left;
    qmaAudioData seek{};
    seek.nSize = -1;
    seek.llTime = 0;
    item.GetFrmAudio(&seek);
    for (long long sample = 0; sample < (long long)maxMs * inst.m_nSampleRate / 1000; sample += n) {
        std::fill(block.begin(), block.end(), 0.0f);
        qmaAudioData a{};
        a.pBuff = block.data();
        a.nSize = (int)block.size() * 4;
        a.llTime = sample * 1000 / inst.m_nSampleRate;
        a.nSampleRate = inst.m_nSampleRate;
        a.nChannels = 2;
        int bytes = item.GetFrmAudio(&a);
        if (bytes <= 0)
            break;
        left.insert(left.end(), block.begin(), block.begin() + bytes / 8);
    }
    return left;
}

// The left plane of the movie's sound at 44.1 kHz, block after block from
// startMs for ms milliseconds, the block times truncated as playback asks
// or rounded as an export does; after(t), when given, runs after each block.
std::vector<float> fillMovie(CMovieMng& movie, long long startMs, int ms, bool rounded,
                             const std::function<void(long long)>& after = {})
{
    const int n = 1024;
    std::vector<float> block(2 * n), left;
    for (long long sample = 0; sample < ms * 441LL / 10; sample += n) {
        qmaAudioData a{};
        a.pBuff = block.data();
        a.nSize = (int)block.size() * 4;
        a.llTime = startMs + (rounded ? std::llround(sample * 1000.0 / 44100) : sample * 1000 / 44100);
        a.nChannels = 2;
        movie.FillAudioData(&a);
        left.insert(left.end(), block.begin(), block.begin() + n);
        if (after)
            after(a.llTime);
    }
    return left;
}

// The first and last sample louder than half of a 1/8 tone (0, 0: none).
std::pair<size_t, size_t> loudSpan(const std::vector<float>& s)
{
    size_t on = 0, off = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) > 0.0625f) {
            if (!on)
                on = i;
            off = i;
        }
    }
    return {on, off};
}

double rmsDb(const std::vector<float>& s, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / count + 1e-30);
}

// Frequency (1 Hz steps between 900 and 1100) of the strongest component.
int peakHz(const std::vector<float>& s, size_t from, size_t count, int rate)
{
    int best = 0;
    double bestMag = -1;
    for (int f = 900; f <= 1100; ++f) {
        double re = 0, im = 0;
        for (size_t i = 0; i < count; ++i) {
            double ph = 2 * kPi * f * double(i) / rate;
            re += s[from + i] * std::cos(ph);
            im += s[from + i] * std::sin(ph);
        }
        double mag = re * re + im * im;
        if (mag > bestMag)
            bestMag = mag, best = f;
    }
    return best;
}

// RMS level of the source's left channel as ffmpeg decodes it, in dB.
double sourceRmsDb(const std::string& path)
{
    std::vector<uint8_t> raw = mediatest::FfmpegRaw("-i '" + path + "' -af 'pan=mono|c0=c0' -f f32le");
    std::vector<float> s(raw.size() / 4);
    std::memcpy(s.data(), raw.data(), s.size() * 4);
    return rmsDb(s, 48000, 48000);
}

struct AudioClip : testing::Test {
    void SetUp() override
    {
        inst.m_nSampleRate = 44100;
        inst.m_nEngnState = QMA_STATE_MAKING;  // the export path: no playback speed
        path = tone48k();
        ASSERT_FALSE(path.empty());
    }
    void TearDown() override { inst.m_nEngnState = QMA_STATE_EDIT; }
    CBaseInst inst;
    std::string path;
};

}  // namespace

TEST_F(AudioClip, ToneKeepsPitchAndLevelAtTheEngineRate)
{
    CItemAudio item(nullptr, &inst);
    ASSERT_EQ(item.OpenFile(path.c_str(), 0), 0);
    EXPECT_EQ(item.GetSampleRate(), 48000);
    EXPECT_EQ(item.GetMediaEnd(), 5000);
    std::vector<float> s = mix(item, inst, 6000);
    EXPECT_NEAR((double)s.size(), 5.0 * 44100, 44100 * 0.03) << "5 s of sound at 44.1 kHz";
    ASSERT_GT(s.size(), 44100u * 3);
    EXPECT_NEAR(peakHz(s, 44100, 44100, 44100), 1000, 10);
    const double sourceDb = sourceRmsDb(path);
    EXPECT_NEAR(rmsDb(s, 44100, 44100), sourceDb, 0.5);

    CItemAudio louder(nullptr, &inst);
    ASSERT_EQ(louder.OpenFile(path.c_str(), 0), 0);
    float gain = 6.0f;
    louder.SetParam(0x10301, 0, 0, &gain);
    std::vector<float> l = mix(louder, inst, 3000);
    ASSERT_GT(l.size(), 44100u * 2);
    EXPECT_NEAR(rmsDb(l, 44100, 44100) - rmsDb(s, 44100, 44100), 6.0, 0.5);
}

TEST_F(AudioClip, FadeInStartsSilent)
{
    CItemAudio item(nullptr, &inst);
    ASSERT_EQ(item.OpenFile(path.c_str(), 0), 0);
    ASSERT_EQ(item.SetParam(0x10302, 1000, 0, nullptr), 0);
    std::vector<float> s = mix(item, inst, 2000);
    ASSERT_GT(s.size(), 44100u);
    float peak = 0;
    for (size_t i = 0; i < 4410; ++i)
        peak = std::max(peak, std::fabs(s[i]));
    EXPECT_LT(20 * std::log10(peak + 1e-12), -40.0) << "the first 100 ms stay below -40 dBFS";
    EXPECT_NEAR(rmsDb(s, 44100 + 4410, 4410), sourceRmsDb(path), 0.5) << "full level after 1 s";
}

TEST_F(AudioClip, DoubleSpeedHalvesTheLengthAndKeepsThePitch)
{
    CItemAudio item(nullptr, &inst);
    ASSERT_EQ(item.OpenFile(path.c_str(), 0), 0);
    item.speed = 2.0;
    EXPECT_EQ(item.GetMovieEnd(), 2500);
    std::vector<float> s = mix(item, inst, 6000);
    EXPECT_NEAR((double)s.size(), 2.5 * 44100, 44100 * 0.1);
    ASSERT_GT(s.size(), 44100u * 2);
    EXPECT_NEAR(peakHz(s, 22050, 22050, 44100), 1000, 10);
}

// A 48 kHz source in a 44.1 kHz movie under a speed curve that speeds the
// clip up from normal to about five times: the tone stops (source 3 s) at
// the movie time the curve maps 3 s to, and the sound ends with the picture.
TEST_F(AudioClip, SpeedCurveSoundEndsWithThePicture)
{
    const std::string marked = mediatest::Make(
        "tone3s-pad5s.wav",
        "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=3 -af apad=whole_dur=5 -ac 2 -c:a pcm_s16le");
    ASSERT_FALSE(marked.empty());
    CItemBase video(nullptr, &inst);
    video.itemType = QMA_ITEM_VIDEO;
    video.frameTime = 40000;
    video.fileDur = 5000;
    video.mediaDur = 5000;
    video.mediaEnd = 5000;
    qmaPoint a{0, 0, 0}, b{1, 0.5f, 1};
    std::vector<qmaPoint*> points{&a, &b};
    ASSERT_EQ(video.SetParam(0x10200, 2, 0, &points), 0);
    ASSERT_EQ(video.speedType.load(), 2);
    const double movieMs = video.GetMovieEnd() - video.GetMoviePos();
    const double toneEndMs = video.GetMovieTime(3000) - video.GetMoviePos();
    ASSERT_LT(movieMs, 4000.0) << "the curve shortens the clip";

    for (int state : {QMA_STATE_MAKING, QMA_STATE_PLAYING}) {
        inst.m_nEngnState = state;
        CItemAudio item(nullptr, &inst);
        ASSERT_EQ(item.OpenFile(marked.c_str(), 0), 0);
        item.SetItemVideo(&video);
        std::vector<float> s = mix(item, inst, 8000);
        size_t lastLoud = 0;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::fabs(s[i]) > 0.05f)
                lastLoud = i;
        EXPECT_NEAR(s.size() * 1000.0 / 44100, movieMs, 25) << "state " << state;
        EXPECT_NEAR(lastLoud * 1000.0 / 44100, toneEndMs, 25) << "state " << state;
    }
}

// A seek drops what the effect chain still held: after playing a while and
// seeking back to the start, the sound is the start's sound again.
TEST_F(AudioClip, SeekDropsWhatTheChainHeld)
{
    CItemAudio item(nullptr, &inst);
    ASSERT_EQ(item.OpenFile(path.c_str(), 0), 0);
    item.speed = 2.0;
    const std::vector<float> fresh = mix(item, inst, 200);
    ASSERT_GT(fresh.size(), 4096u);
    mix(item, inst, 700);  // leaves the chain holding later sound
    const std::vector<float> again = mix(item, inst, 200);
    ASSERT_GE(again.size(), fresh.size());
    float worst = 0;
    for (size_t i = 0; i < 4096; ++i)
        worst = std::max(worst, std::fabs(again[i] - fresh[i]));
    EXPECT_LT(worst, 1e-3f);
}

TEST_F(AudioClip, ParametersAndRefusals)
{
    CItemAudio item(nullptr, &inst);
    EXPECT_NE(item.OpenFile((path + ".none").c_str(), 0), 0);
    qmaAudioData src{};
    EXPECT_EQ(item.GetSrcAudio(&src), QMA_ERR_STATUS);
    EXPECT_EQ(item.SetParam(0x10307, 4, 0, nullptr), QMA_ERR_POINTER);
    struct {
        int id, value;
    } rows[] = {{0x10302, 500}, {0x10303, 700}, {0x10304, 1}, {0x10305, 1}, {0x10306, 1}, {0x10307, 3}};
    for (auto& r : rows) {
        EXPECT_EQ(item.SetParam(r.id, r.value, 0, nullptr), 0);
        int v = -1;
        EXPECT_EQ(item.GetParam(r.id, &v, nullptr, nullptr), 0);
        EXPECT_EQ(v, r.value) << std::hex << r.id;
    }
}

TEST(AudioClipInMovie, ClipInsideABlockSoundsFromItsFirstToItsLastSample)
{
    // A half-second tone placed at 1010 ms starts and ends inside 1024-frame
    // blocks. Filled block after block as playback (block times truncated)
    // and an export (rounded) ask for them, its sound starts and stops
    // within a millisecond of its place, not at the next block.
    const std::string tone = mediatest::Make(
        "tone05s44.wav", "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=0.5 -ac 2 -c:a pcm_s16le");
    ASSERT_FALSE(tone.empty());
    struct {
        int state;
        bool rounded;
    } cases[] = {{QMA_STATE_PLAYING, false}, {QMA_STATE_MAKING, true}};
    for (auto& c : cases) {
        CBaseInst inst;
        inst.m_nSampleRate = 44100;
        CMovieMng movie(&inst);
        auto* track = new CMovieTrack(&inst, 0);
        movie.AddTrack(track);
        ASSERT_NE(movie.AddItem(track, tone.c_str(), QMA_ITEM_AUDIO, 1010), nullptr);
        inst.m_nEngnState = c.state;
        movie.Play(0);
        const std::vector<float> left = fillMovie(movie, 0, 2000, c.rounded);
        inst.m_nEngnState = QMA_STATE_EDIT;
        // The tone's amplitude is 1/8: its first half-way crossing comes a
        // twelfth of a period after its start.
        const auto [on, off] = loudSpan(left);
        ASSERT_GT(on, 0u) << c.state;
        EXPECT_NEAR(on * 1000.0 / 44100, 1010.0 + 1.0 / 12, 1.0) << c.state;
        EXPECT_NEAR(off * 1000.0 / 44100, 1510.0, 1.0) << c.state;
    }
}

TEST(AudioClipInMovie, ExportClosesTheSoundOfFarClipsAndOpensItWhenHeard)
{
    // Two half-second tones at 0 and 3000 ms, exported block after block.
    // The second is closed while the export is more than two seconds before
    // it, opened again within two seconds of being heard, and sounds from
    // its first sample; each is closed again once the export is past it. A
    // seek while closed is kept: from 3250 ms the second tone plays its last
    // quarter second.
    const std::string tone = mediatest::Make(
        "tone05s44.wav", "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=0.5 -ac 2 -c:a pcm_s16le");
    ASSERT_FALSE(tone.empty());
    CBaseInst inst;
    inst.m_nSampleRate = 44100;
    CMovieMng movie(&inst);
    auto* track = new CMovieTrack(&inst, 0);
    movie.AddTrack(track);
    auto* first = dynamic_cast<CItemAudio*>(movie.AddItem(track, tone.c_str(), QMA_ITEM_AUDIO, 0));
    auto* second = dynamic_cast<CItemAudio*>(movie.AddItem(track, tone.c_str(), QMA_ITEM_AUDIO, 3000));
    ASSERT_TRUE(first && second);
    inst.m_nEngnState = QMA_STATE_MAKING;
    movie.Play(0);
    bool secondClosedEarly = true, secondOpenAhead = true, secondOpenWhenHeard = true, firstClosedAfter = false;
    const std::vector<float> left = fillMovie(movie, 0, 4000, true, [&](long long t) {
        if (t < 900)
            secondClosedEarly = secondClosedEarly && second->SoundParked();
        if (t >= 1050 && t < 3000)
            secondOpenAhead = secondOpenAhead && !second->SoundParked();
        if (t >= 3000 && t < 3450)
            secondOpenWhenHeard = secondOpenWhenHeard && !second->SoundParked();
        if (t >= 600)
            firstClosedAfter = first->SoundParked();
    });
    EXPECT_TRUE(secondClosedEarly);
    EXPECT_TRUE(secondOpenAhead) << "opened within two seconds of being heard";
    EXPECT_TRUE(secondOpenWhenHeard);
    EXPECT_TRUE(firstClosedAfter);
    EXPECT_TRUE(second->SoundParked());
    std::vector<float> late(left.begin() + 2000 * 441 / 10, left.end());
    const auto [on, off] = loudSpan(late);
    ASSERT_GT(on, 0u);
    EXPECT_NEAR(2000 + on * 1000.0 / 44100, 3000.0 + 1.0 / 12, 1.0);
    EXPECT_NEAR(2000 + off * 1000.0 / 44100, 3500.0, 1.0);
    // As loud as the first tone, which was never closed.
    EXPECT_NEAR(rmsDb(late, on + 4410, 4410), rmsDb(left, 4410, 4410), 0.1);

    movie.Play(3250);
    const auto [on2, off2] = loudSpan(fillMovie(movie, 3250, 1000, true));
    EXPECT_LT(on2 * 1000.0 / 44100, 1.0);
    EXPECT_NEAR(off2 * 1000.0 / 44100, 250.0, 1.0);
    inst.m_nEngnState = QMA_STATE_EDIT;
}
