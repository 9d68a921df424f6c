// CAudioStretch, the engine's 16-bit WSOLA tempo change, beside the audio
// effect library's tempo filter and ffmpeg's atempo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestUtil.h"
#include "ae_fft.h"
#include "audio/CAudioStretch.h"
#include "audio_effect.h"

namespace {

const int kQuiet = (ae_log_set_mode(2), 0);
const int kRate = 44100;

std::vector<int16_t> StereoSine(double freq, size_t frames, double amp = 0.5)
{
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = int16_t(32767 * amp * std::sin(2 * M_PI * freq * double(i) / kRate));
    return out;
}

// Largest spectral peak of the left channel (Hann window over the middle).
double PeakFrequency(const std::vector<int16_t>& stereo)
{
    const int n = 16384;
    const size_t frames = stereo.size() / 2, start = frames > size_t(n) ? (frames - n) / 2 : 0;
    std::vector<double> a(n, 0.0);
    for (int i = 0; i < n && start + i < frames; ++i)
        a[i] = stereo[2 * (start + i)] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
    ae_rdft* fft = ae_rdft_create(n);
    ae_rdft_run(fft, 1, a.data());
    ae_rdft_delete(&fft);
    int best = 1;
    std::vector<double> mag(n / 2);
    for (int k = 1; k < n / 2; ++k) {
        mag[k] = std::hypot(a[2 * k], a[2 * k + 1]);
        if (mag[k] > mag[best])
            best = k;
    }
    double l = mag[best - 1], c = mag[best], r = mag[best + 1];
    return (best + 0.5 * (l - r) / (l - 2 * c + r)) * kRate / n;
}

double Rms(const std::vector<int16_t>& x, size_t from, size_t to)
{
    double s = 0;
    for (size_t i = from; i < to; ++i)
        s += double(x[i]) * x[i];
    return std::sqrt(s / double(to - from));
}

std::vector<int16_t> Stretch(CAudioStretch& st, const std::vector<int16_t>& in, size_t piece)
{
    std::vector<int16_t> out(in.size() * 2 + 200000);
    size_t written = 0;
    for (size_t pos = 0; pos < in.size(); pos += piece * 2) {
        const int frames = int(std::min(piece, (in.size() - pos) / 2));
        written += size_t(st.process(in.data() + pos, frames, out.data() + written * 2, int(out.size() / 2 - written)));
    }
    out.resize(written * 2);
    return out;
}

// The library's tempo filter over the same 16-bit stereo input.
std::vector<int16_t> TempoFilter(const std::vector<int16_t>& in, double factor)
{
    ae_audio_format fmt{kRate, 2, AE_SAMPLE_S16};
    ae_engine* e = engine_create(fmt, fmt);
    std::string cfg =
        "{\"version\":\"0.0.0\",\"id\":\"t\",\"filters\":[{\"effect\":\"tempo\",\"parameter\":{\"factor\":" +
        std::to_string(factor) + "}}]}";
    EXPECT_NE(engine_append_audio_effect_with_parameters(e, cfg.c_str()), nullptr);
    std::vector<int16_t> out, buf(8192);
    auto drain = [&] {
        for (int got; (got = engine_receive_samples(e, buf.data(), int(buf.size() * 2), AE_SAMPLE_S16)) > 0;)
            out.insert(out.end(), buf.begin(), buf.begin() + got / 2);
    };
    for (size_t pos = 0; pos < in.size(); pos += 2048) {
        engine_send_samples(e, in.data() + pos, int(std::min<size_t>(2048, in.size() - pos) * 2), AE_SAMPLE_S16);
        drain();
    }
    engine_flush(e);
    drain();
    engine_delete(&e);
    return out;
}

size_t AtempoFrames(const std::vector<int16_t>& in, double factor)
{
    TempDir dir;
    {
        std::ofstream f(dir / "in.raw", std::ios::binary);
        f.write(reinterpret_cast<const char*>(in.data()), std::streamsize(in.size() * 2));
    }
    int status = 0;
    runCommand("ffmpeg -nostdin -v error -y -f s16le -ar 44100 -ac 2 -i " + (dir / "in.raw") +
                   " -af atempo=" + std::to_string(factor) + " -f s16le " + (dir / "out.raw"),
               &status);
    EXPECT_EQ(status, 0);
    std::ifstream f(dir / "out.raw", std::ios::binary | std::ios::ate);
    return size_t(f.tellg()) / 4;
}

}  // namespace

TEST(AudioStretch, AutomaticSettingsAtTempoOne)
{
    CAudioStretch st;
    int rate = 0, seq = -1, seek = -1, overlap = 0;
    st.getParameters(&rate, &seq, &seek, &overlap);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(seq, 0);
    EXPECT_EQ(seek, 0);
    EXPECT_EQ(overlap, 8);
    EXPECT_EQ(st.seekWindowLength(), 4410);  // 100 ms
    EXPECT_EQ(st.seekLength(), 970);         // 22 ms
    EXPECT_EQ(st.overlapLength(), 256);
    EXPECT_EQ(st.overlapDividerBits(), 7);
    EXPECT_EQ(st.slopingDivider(), 21845);
    st.setParameters(48000, 80, 20, 10);
    st.getParameters(&rate, &seq, &seek, &overlap);
    EXPECT_EQ(seq, 80);
    EXPECT_EQ(seek, 20);
    EXPECT_EQ(st.seekWindowLength(), 3840);
}

// The Done-when row: both WSOLA implementations at 1.5 against atempo.
TEST(AudioStretch, TempoOnePointFiveBesideTheTempoFilterAndAtempo)
{
    const auto in = StereoSine(1000, 20 * kRate);
    const double peer = double(AtempoFrames(in, 1.5));
    ASSERT_GT(peer, 0);

    CAudioStretch st;
    st.setTempo(1.5f);
    const auto ours = Stretch(st, in, 4096);
    EXPECT_NEAR(double(ours.size() / 2), peer, 0.01 * peer);
    EXPECT_NEAR(PeakFrequency(ours), 1000, 11);

    CAudioStretch quick;
    quick.setTempo(1.5f);
    quick.enableQuickSeek(true);
    const auto fast = Stretch(quick, in, 1000);
    EXPECT_NEAR(double(fast.size() / 2), peer, 0.01 * peer);
    EXPECT_NEAR(PeakFrequency(fast), 1000, 11);

    const auto filtered = TempoFilter(in, 1.5);
    EXPECT_NEAR(double(filtered.size() / 2), peer, 0.01 * peer);
    EXPECT_NEAR(PeakFrequency(filtered), 1000, 11);
}

// More input than the 327680-sample buffer holds, given in one call, and a
// full-scale square wave whose correlation sums exceed 32 bits.
TEST(AudioStretch, LargeInputAndFullScaleSignals)
{
    std::vector<int16_t> square(2 * 400000);
    for (size_t i = 0; i < square.size() / 2; ++i)
        square[2 * i] = square[2 * i + 1] = (i / 50) % 2 ? 32767 : -32767;
    CAudioStretch st;
    st.setTempo(1.5f);
    std::vector<int16_t> out(square.size());
    const int frames = st.process(square.data(), int(square.size() / 2), out.data(), int(out.size() / 2));
    EXPECT_NEAR(double(frames), 400000 / 1.5, double(st.sampleReq()));
    const double level = Rms(out, size_t(frames / 2), size_t(frames) * 2);
    EXPECT_NEAR(20 * std::log10(level / 32767), 0.0, 1.0);

    // An output buffer too small: processing stops there, nothing is written past it.
    CAudioStretch small;
    std::vector<int16_t> tiny(2 * 5000 + 16, 7);
    const int made = small.process(square.data(), 100000, tiny.data(), 5000);
    EXPECT_LE(made, 5000);
    for (size_t i = 2 * 5000; i < tiny.size(); ++i)
        EXPECT_EQ(tiny[i], 7);
    std::vector<int16_t> left(2 * 400000);
    EXPECT_GT(small.getLeftBuffer(left.data(), 400000), 0);
    EXPECT_EQ(small.getLeftBuffer(left.data(), 400000), 0);
}
