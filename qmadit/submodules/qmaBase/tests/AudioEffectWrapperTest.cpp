// CAudioEffect: the engine's clip-audio wrapper around the audio effect library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestUtil.h"
#include "audio/CAudioEffect.h"
#include "audio_effect.h"

namespace {

const int kQuiet = (ae_log_set_mode(2), 0);

CAudioFormatInfo Stereo44k()
{
    CAudioFormatInfo f;
    f.nSampleRate = 44100;
    f.nChannels = 2;
    f.nSampleFormat = 1;
    return f;
}

// Pushes floats through the wrapper as the audio item does: send, ask what is
// available, receive; flush at the end.
std::vector<float> PushThrough(CAudioEffect& fx, const std::vector<float>& in, size_t piece = 2048)
{
    std::vector<float> out, buf;
    auto take = [&] {
        int avail = fx.GetAvailableSize();
        if (avail <= 0)
            return;
        buf.resize(size_t(avail) / 4);
        int got = fx.Receive(buf.data(), avail);
        if (got > 0)
            out.insert(out.end(), buf.begin(), buf.begin() + got / 4);
    };
    for (size_t pos = 0; pos < in.size(); pos += piece) {
        size_t n = std::min(piece, in.size() - pos);
        fx.Send(const_cast<float*>(in.data() + pos), int(n * 4));
        take();
    }
    EXPECT_GE(fx.Flush(false), 0);
    take();
    return out;
}

// Peak frequency of one channel by a Goertzel scan around the expected tone.
double PeakNear(const std::vector<float>& x, int channels, double rate, double from, double to)
{
    double best = from, bestPow = -1;
    size_t frames = x.size() / channels;
    for (double f = from; f <= to; f += 0.5) {
        double w = 2 * M_PI * f / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
        for (size_t i = 0; i < frames; ++i) {
            double s0 = x[i * channels] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        double pow = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (pow > bestPow) {
            bestPow = pow;
            best = f;
        }
    }
    return best;
}

std::vector<float> ReadF32(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

}  // namespace

TEST(AudioEffectWrapper, SpeedTwoMatchesFfmpegAtempoDurationAndKeepsPitch)
{
    TempDir dir;
    std::string src = dir / "sine.f32", ref = dir / "atempo.f32";
    int status = 0;
    runCommand("ffmpeg -v error -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=10 -ac 2 -f f32le -y '" +
                   src + "' && ffmpeg -v error -f f32le -ar 44100 -ac 2 -i '" + src + "' -af atempo=2.0 -f f32le -y '" +
                   ref + "'",
               &status);
    ASSERT_EQ(status, 0);
    std::vector<float> in = ReadF32(src), reference = ReadF32(ref);
    ASSERT_EQ(in.size(), 441000u * 2);

    CAudioEffect fx(Stereo44k());
    ASSERT_TRUE(fx.Init());
    ASSERT_TRUE(fx.SetSpeedFilter(true, 2.0, 512));
    std::vector<float> out = PushThrough(fx, in);
    double seconds = double(out.size()) / 2 / 44100;
    EXPECT_NEAR(seconds, 5.0, 0.03);
    EXPECT_NEAR(seconds, double(reference.size()) / 2 / 44100, 0.03);
    std::vector<float> middle(out.begin() + 44100 * 2, out.begin() + 44100 * 2 * 2);
    EXPECT_NEAR(PeakNear(middle, 2, 44100, 900, 1100), 1000, 11);
}

TEST(AudioEffectWrapper, UpdatesValuesInPlaceAndOnlyWhenTheyMove)
{
    CAudioEffect fx(Stereo44k());
    EXPECT_FALSE(fx.SetSpeedFilter(true, 1.5, 512));  // not initialised
    EXPECT_EQ(fx.Send(nullptr, 0), -1);
    EXPECT_EQ(fx.GetAvailableSize(), -1);
    EXPECT_EQ(fx.Flush(true), -1);
    ASSERT_TRUE(fx.Init());

    EXPECT_FALSE(fx.SetSpeedFilter(true, 1.2, 511));  // odd FFT size
    ASSERT_TRUE(fx.SetSpeedFilter(true, 1.5, 512));
    EXPECT_TRUE(fx.SetSpeedFilter(true, 1.5000001, 512));
    EXPECT_DOUBLE_EQ(fx.GetFilter().dSpeedRatio, 1.5);  // nothing sent
    EXPECT_TRUE(fx.SetSpeedFilter(true, 1.6, 512));
    EXPECT_DOUBLE_EQ(fx.GetFilter().dSpeedRatio, 1.6);

    EXPECT_TRUE(fx.SetNoiseCancelingFilter(true, 0));  // adds nothing
    EXPECT_FALSE(fx.GetFilter().bDenoiseOn);
    EXPECT_FALSE(fx.SetNoiseCancelingFilter(true, 4));
    EXPECT_TRUE(fx.SetNoiseCancelingFilter(true, 2));
    EXPECT_TRUE(fx.GetFilter().bDenoiseOn);
    EXPECT_TRUE(fx.SetVolumeGainFilter(true, 6.0f));
    EXPECT_TRUE(fx.SetVolumeGainFilter(true, -3.0f));
    EXPECT_FLOAT_EQ(fx.GetFilter().fGainDB, -3.0f);

    EXPECT_TRUE(fx.SetNoiseCancelingFilter(false, 0));
    EXPECT_FALSE(fx.GetFilter().bDenoiseOn);
    EXPECT_TRUE(fx.SetNoiseCancelingFilter(false, 0));  // already absent

    EXPECT_TRUE(fx.ResetFilter());
    CAudioEffectConfig cleared = fx.GetFilter();
    EXPECT_FALSE(cleared.bSpeedOn);
    EXPECT_FALSE(cleared.bGainOn);
    EXPECT_DOUBLE_EQ(cleared.dSpeedRatio, 1.0);
    EXPECT_EQ(cleared.nFFTSize, 512);
    // After a clear the filters are added afresh.
    EXPECT_TRUE(fx.SetSpeedFilter(true, 1.25, 512));
    EXPECT_TRUE(fx.GetFilter().bSpeedOn);
}

TEST(AudioEffectWrapper, SetFilterRefusesSpeedWithResampleAndAppliesTheRest)
{
    CAudioEffect fx(Stereo44k());
    ASSERT_TRUE(fx.Init());
    ASSERT_TRUE(fx.SetVolumeGainFilter(true, 2.0f));
    CAudioEffectConfig both;
    both.bClearFirst = true;
    both.bSpeedOn = true;
    both.dSpeedRatio = 2.0;
    both.bResampleOn = true;
    both.dResampleRate = 2.0;
    EXPECT_FALSE(fx.SetFilter(both));
    EXPECT_TRUE(fx.GetFilter().bGainOn);  // nothing changed
    EXPECT_FALSE(fx.GetFilter().bSpeedOn);

    CAudioEffectConfig cfg;
    cfg.bClearFirst = true;
    cfg.bResampleOn = true;
    cfg.dResampleRate = 2.0;
    cfg.bGainOn = true;
    cfg.fGainDB = 6.0f;
    ASSERT_TRUE(fx.SetFilter(cfg));
    CAudioEffectConfig now = fx.GetFilter();
    EXPECT_TRUE(now.bResampleOn);
    EXPECT_TRUE(now.bGainOn);
    EXPECT_FLOAT_EQ(now.fGainDB, 6.0f);

    // 1 s of a 1 kHz sine at rate 2 and +6 dB: half a second at twice the level.
    std::vector<float> in(44100 * 2);
    for (size_t i = 0; i < 44100; ++i)
        in[2 * i] = in[2 * i + 1] = float(0.2 * std::sin(2 * M_PI * 1000 * double(i) / 44100));
    std::vector<float> out = PushThrough(fx, in);
    EXPECT_NEAR(double(out.size()) / 2, 22050, 1);
    double peak = 0;
    for (size_t i = 4410; i < out.size() - 4410; ++i)
        peak = std::max(peak, double(std::fabs(out[i])));
    EXPECT_NEAR(peak, 0.2 * 1.995, 0.02);
}

TEST(AudioEffectWrapper, FlushWithDrainDiscardsWhatWasHeld)
{
    CAudioEffect fx(Stereo44k());
    ASSERT_TRUE(fx.Init());
    EXPECT_EQ(fx.Flush(true), 0);  // empty engine: nothing received
    ASSERT_TRUE(fx.SetSpeedFilter(true, 1.0, 512));
    std::vector<float> in(300 * 2, 0.25f);
    fx.Send(in.data(), int(in.size() * 4));
    EXPECT_EQ(fx.GetAvailableSize(), 0);  // fewer frames than one analysis frame
    EXPECT_EQ(fx.Flush(true), 0);
    EXPECT_EQ(fx.GetAvailableSize(), 0);
    fx.Send(in.data(), int(in.size() * 4));
    EXPECT_EQ(fx.Flush(false), 300 * 2 * 4);
}
