// One row per filter: the filter against its ffmpeg peer where one exists,
// otherwise against the signal property it promises (pitch, level, timing).
#include <gtest/gtest.h>

#include <complex>
#include <functional>

#include "ae_test_util.h"
#include "f0_estimate.h"
#include "filters/iir_2nd.h"

using namespace aetest;

namespace {
const int kQuiet = (ae_log_set_mode(2), 0);

double Db(double ratio) { return 20.0 * std::log10(ratio); }

// Non-zero samples of a mono signal: (position, value).
std::vector<std::pair<size_t, double>> Spikes(const std::vector<float>& x, double floor = 1e-3)
{
    std::vector<std::pair<size_t, double>> out;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > floor)
            out.emplace_back(i, x[i]);
    return out;
}

std::vector<float> Impulse(size_t frames, size_t at, float value)
{
    std::vector<float> x(frames, 0.0f);
    x[at] = value;
    return x;
}

std::vector<float> Noise(size_t samples, unsigned seed, double amp = 0.3)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> x(samples);
    for (auto& v : x)
        v = float(amp) * d(rng);
    return x;
}

std::vector<float> Run(const std::string& cfg, const std::vector<float>& in, int rate, int channels)
{
    ae_engine* e = EngineWith(cfg, rate, channels);
    EXPECT_NE(e, nullptr) << cfg;
    if (!e)
        return {};
    auto out = RunEngine(e, in);
    engine_delete(&e);
    return out;
}

// |H| in dB of a band's coefficients at frequency f.
double BandResponseDb(const iir_2nd_band& b, double f, double rate)
{
    const double w = 2 * M_PI * f / rate;
    std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    std::complex<double> num = double(b.b0) + double(b.b1) * z1 + double(b.b2) * z2;
    std::complex<double> den = 1.0 + double(b.a1) * z1 + double(b.a2) * z2;
    return Db(std::abs(num / den));
}

void EqualizerRow()
{
    const int rate = 48000;
    iir_2nd_band* band = iir_2nd_create_band_with_gain(IIR_PEAK, rate, 1000, 0.7071f, float(std::pow(10, 6 / 20.0)));
    ASSERT_NE(band, nullptr);
    EXPECT_NEAR(band->b0, 1.08410, 5e-6);
    EXPECT_NEAR(band->b1, -1.81534, 5e-6);
    EXPECT_NEAR(band->a1, -1.81534, 5e-6);
    EXPECT_NEAR(band->b2, 0.74691, 5e-6);
    EXPECT_NEAR(band->a2, 0.83100, 5e-6);
    const std::string cfg =
        Config("eq", "equalizer", R"([{"iir_filter":"peak","frequency":1000,"q":0.7071,"gain_dB":6}])");
    for (int i = 0; i < 20; ++i) {
        const double f = 40.0 * std::pow(20000.0 / 40.0, i / 19.0);
        auto in = Sine(f, rate, rate / 2, 1, 0.25);
        auto out = Run(cfg, in, rate, 1);
        ASSERT_EQ(out.size(), in.size());
        const double measured = Db(Rms(Channel(out, 1), rate / 4) / Rms(Channel(in, 1), rate / 4));
        EXPECT_NEAR(measured, BandResponseDb(*band, f, rate), 0.3) << f << " Hz";
    }
    iir_2nd_delete_band(&band);
    auto in = Sine(1000, rate, rate / 2, 1, 0.25);
    auto ours = Run(cfg, in, rate, 1);
    auto peer = FfmpegFilter(in, rate, 1, "equalizer=f=1000:t=q:w=0.7071:g=6");
    ASSERT_EQ(peer.size(), in.size());
    EXPECT_NEAR(Db(Rms(Channel(ours, 1), rate / 4)), Db(Rms(Channel(peer, 1), rate / 4)), 0.3);
}

void CompressorRow()
{
    const int rate = 44100;
    auto in = Sine(1000, rate, 3 * rate, 1, 1.0);
    auto ours = Run(Config("comp", "compressor", R"({"threshold_dB":-30,"ratio":2})"), in, rate, 1);
    ASSERT_EQ(ours.size(), in.size());
    const double gain = Rms(Channel(ours, 1), 2 * rate) / Rms(Channel(in, 1), 2 * rate);
    EXPECT_NEAR(gain, 0.211, 0.005);
    auto peer =
        FfmpegFilter(in, rate, 1, "acompressor=threshold=-30dB:ratio=2:attack=20:release=200:knee=1:detection=rms");
    ASSERT_EQ(peer.size(), in.size());
    // ffmpeg smooths the detected power with the attack and release times, so
    // on a sine its level sits about 1.5 dB above the mean power this filter
    // smooths over 100 ms: the two gains lie 1.05 dB apart.
    EXPECT_NEAR(Db(gain), Db(Rms(Channel(peer, 1), 2 * rate) / Rms(Channel(in, 1), 2 * rate)), 1.1);
}

void EchoRow()
{
    const int rate = 44100;
    auto in = Impulse(rate, 100, 0.5f);
    const char* pairs =
        R"({"delay_decay_pairs":[{"delay_ms":100,"decay_voltage":0.5},{"delay_ms":250,"decay_voltage":0.3}]})";
    auto ours = Spikes(Run(Config("echo", "echo", pairs), in, rate, 1));
    auto peer = Spikes(FfmpegFilter(in, rate, 1, "aecho=1:1:100|250:0.5|0.3"));
    ASSERT_EQ(ours.size(), 3u);
    ASSERT_EQ(peer.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(double(ours[i].first), double(peer[i].first), 1.0);
        EXPECT_NEAR(ours[i].second, peer[i].second, 0.01 * std::fabs(peer[i].second));
    }
    // Sequential echoes: the second line is fed the input plus the first line's
    // newest value, so it carries the impulse twice.
    auto seq = Spikes(Run(Config("echos", "echos", pairs), in, rate, 1));
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[1].first, 100u + 4410u);
    EXPECT_NEAR(seq[1].second, 0.25, 0.0025);
    EXPECT_EQ(seq[2].first, 100u + 11025u);
    EXPECT_NEAR(seq[2].second, 0.3, 0.003);
}

void ReverseRow()
{
    const int rate = 44100;
    std::vector<int16_t> in(rate * 2);
    std::mt19937 rng(5);
    for (auto& v : in)
        v = int16_t(int(rng() % 60000) - 30000);
    ae_engine* e = engine_create(Format(rate, 2, AE_SAMPLE_S16), Format(rate, 2, AE_SAMPLE_S16));
    ASSERT_NE(engine_append_audio_effect_with_parameters(e, Config("configurable_reverse", "reverse", "{}").c_str()),
              nullptr);
    ASSERT_EQ(engine_send_samples(e, in.data(), int(in.size() * 2), AE_SAMPLE_S16), int(in.size() * 2));
    std::vector<int16_t> ours(in.size());
    ASSERT_EQ(engine_receive_samples(e, ours.data(), int(ours.size() * 2), AE_SAMPLE_S16), int(ours.size() * 2));
    engine_delete(&e);
    EXPECT_EQ(ours, FfmpegFilter(in, rate, 2, "areverse"));
}

void TempoRow()
{
    const int rate = 44100;
    auto in = Sine(1000, rate, 10 * rate, 2);
    auto ours = Run(Config("tempo", "tempo", R"({"factor":1.5})"), in, rate, 2);
    auto peer = FfmpegFilter(in, rate, 2, "atempo=1.5");
    ASSERT_FALSE(peer.empty());
    EXPECT_NEAR(double(ours.size()), double(peer.size()), 0.01 * peer.size());
    EXPECT_NEAR(PeakFrequency(Channel(ours, 2), rate), 1000, 11);
    EXPECT_NEAR(PeakFrequency(Channel(ours, 2, 1), rate), 1000, 11);
}

void SoundTouchRow()
{
    const int rate = 44100;
    auto in = Sine(1000, rate, 5 * rate, 2);
    auto out = Run(Config("st", "soundtouch", R"({"pitch":2.0})"), in, rate, 2);
    EXPECT_NEAR(double(out.size()), double(in.size()), 0.01 * in.size());
    EXPECT_NEAR(PeakFrequency(Channel(out, 2), rate), 2000, 20);
}

void PsolaRow()
{
    const int rate = 44100;
    std::vector<float> pulses(3 * rate, 0.0f);
    for (size_t i = 0; i < pulses.size(); i += 294)
        pulses[i] = 0.5f;  // 150 Hz
    auto up = Run(Config("psola", "psola", R"({"ratio":2,"mode":0})"), pulses, rate, 1);
    ASSERT_EQ(up.size(), pulses.size());
    EXPECT_NEAR(AutocorrPitch(Channel(up, 1), rate, 200, 450), 300, 9);
    auto silent = Run(Config("psola", "psola", R"({"ratio":2,"mode":5})"), pulses, rate, 1);
    ASSERT_EQ(silent.size(), pulses.size());
    EXPECT_EQ(Rms(Channel(silent, 1)), 0.0);
}

void PitchshiftRow()
{
    const int rate = 44100;
    auto in = Harmonic(180, 220, rate, 3 * rate, 1);
    auto out = Run(Config("configurable_pitchshift", "pitchshift", R"({"pitch":130.8})"), in, rate, 1);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_NEAR(AutocorrPitch(Channel(out, 1), rate, 90, 180), 130.8, 5);
    EXPECT_GT(Rms(Channel(out, 1)), 0.25 * Rms(Channel(in, 1)));
}

void VoicechangeRow()
{
    const int rate = 44100, hop = 662;
    auto in = Harmonic(150, 150, rate, 3 * rate, 1);
    auto rt =
        Run(Config("configurable_voicechange", "voicechange", R"({"shift":1.5,"ratio":1,"realtime":1})"), in, rate, 1);
    EXPECT_NEAR(double(rt.size()), double(in.size()), 2.0 * hop);
    EXPECT_NEAR(AutocorrPitch(Channel(rt, 1), rate, 160, 300), 225, 10);
    ae_engine* e = EngineWith(
        Config("configurable_voicechange", "voicechange", R"({"shift":1.5,"ratio":1,"realtime":0})"), rate, 1);
    ASSERT_NE(e, nullptr);
    auto off = RunEngineOneBlock(e, in);
    engine_delete(&e);
    ASSERT_EQ(off.size(), in.size());
    EXPECT_NEAR(AutocorrPitch(Channel(off, 1), rate, 160, 300), 225, 10);
    const double level = Rms(Channel(in, 1)), out_level = Rms(Channel(off, 1));
    EXPECT_NEAR(Db(out_level / level), 0.0, 4.0);
}

void EstimatorRow()
{
    const int rate = 44100, hop = 662, window = 4096;
    auto frames_of = [&](const std::vector<float>& x, int count) {
        freq_estimate* est = freq_estimate_create(window, window, rate);
        std::vector<double> w(window, 0.0), results;
        for (int k = 0; k < count; ++k) {
            std::copy(w.begin() + hop, w.end(), w.begin());
            for (int i = 0; i < hop; ++i)
                w[window - hop + i] = x[size_t(k) * hop + i];
            results.push_back(freq_estimate_process(est, w.data(), window));
        }
        freq_estimate_destroy(&est);
        return results;
    };
    for (double f : {100.0, 150.0, 220.0, 300.0, 400.0}) {
        auto r = frames_of(Harmonic(f, f, rate, rate, 1), 20);
        // The window fills over the first frames; from the sixth full one on the
        // estimate holds.
        for (int k = 7 + 6; k < 20; ++k)
            EXPECT_NEAR(r[k], f, 0.03 * f) << f << " Hz, frame " << k;
    }
    for (double v : frames_of(std::vector<float>(rate, 0.0f), 20))
        EXPECT_EQ(v, 0.0);
    for (double v : frames_of(Noise(rate, 3), 20))
        EXPECT_EQ(v, 0.0);
}

void PannerRow()
{
    const int rate = 44100;
    auto noise = Noise(size_t(rate), 9);
    std::vector<float> stereo(noise.size() * 2);
    for (size_t i = 0; i < noise.size(); ++i)
        stereo[2 * i] = stereo[2 * i + 1] = noise[i];
    for (int angle : {90, 270}) {
        auto out = Run(Config("pan", "panner", "{\"angle\":" + std::to_string(angle) + "}"), stereo, rate, 2);
        ASSERT_EQ(out.size(), stereo.size());
        const double louder = Db(Rms(Channel(out, 2, angle == 90 ? 1 : 0)) / Rms(Channel(out, 2, angle == 90 ? 0 : 1)));
        EXPECT_GE(louder, 3.0) << angle;
    }
    // An angle change in the middle of a stream sent in odd pieces: the
    // crossfade leaves no click in the high band.
    auto tone = Sine(200, rate, size_t(2 * rate), 2);
    ae_engine* e = EngineWith(Config("pan", "panner", "{\"angle\":0}"), rate, 2);
    std::vector<float> out, buf(1 << 16);
    for (size_t pos = 0, piece = 0; pos < tone.size(); ++piece) {
        size_t n = std::min<size_t>(2 * (37 + (piece * 211) % 700), tone.size() - pos);
        engine_send_samples(e, tone.data() + pos, int(n * 4), AE_SAMPLE_FLT);
        pos += n;
        if (pos >= tone.size() / 2 && pos - n < tone.size() / 2)
            engine_set_effect_key_value(e, "pan", AE_KEY_PANNER_ANGLE, "90");
        for (int got; (got = engine_receive_samples(e, buf.data(), int(buf.size() * 4), AE_SAMPLE_FLT)) > 0;)
            out.insert(out.end(), buf.begin(), buf.begin() + got / 4);
    }
    engine_flush(e);
    for (int got; (got = engine_receive_samples(e, buf.data(), int(buf.size() * 4), AE_SAMPLE_FLT)) > 0;)
        out.insert(out.end(), buf.begin(), buf.begin() + got / 4);
    engine_delete(&e);
    ASSERT_EQ(out.size(), tone.size());
    for (int c = 0; c < 2; ++c) {
        auto x = Channel(out, 2, c);
        double worst = 0;
        for (size_t i = 2048; i + 2 < x.size(); ++i)
            worst = std::max(worst, std::fabs(x[i + 2] - 2 * x[i + 1] + x[i]));
        EXPECT_LT(Db(worst), -40.0) << "channel " << c;
    }
}

void ReverbRow()
{
    const int rate = 44100;
    auto in = Impulse(rate, 0, 0.5f);
    auto dry = Run(Config("rv", "reverb", R"({"pre_delay":20})"), in, rate, 1);
    ASSERT_EQ(dry.size(), in.size());
    EXPECT_NEAR(dry[0], 0.5, 1e-3);
    auto onset = [&](double pre_delay) {
        auto wet = Run(Config("rv", "reverb", "{\"wet_only\":true,\"pre_delay\":" + std::to_string(pre_delay) + "}"),
                       in, rate, 1);
        auto spikes = Spikes(wet, 1e-5);
        return spikes.empty() ? size_t(0) : spikes.front().first;
    };
    const size_t base = onset(0);
    EXPECT_GT(base, 0u);
    EXPECT_EQ(onset(20), base + 882);
}

struct Row {
    const char* name;
    std::function<void()> check;
};

const Row kRows[] = {
    {"Equalizer", EqualizerRow},   {"Compressor", CompressorRow}, {"Echo", EchoRow},
    {"Reverse", ReverseRow},       {"Tempo", TempoRow},           {"SoundTouch", SoundTouchRow},
    {"Psola", PsolaRow},           {"Pitchshift", PitchshiftRow}, {"Voicechange", VoicechangeRow},
    {"F0Estimator", EstimatorRow}, {"Panner", PannerRow},         {"Reverb", ReverbRow},
};

struct FilterPeers : ::testing::TestWithParam<Row> {};
}  // namespace

TEST_P(FilterPeers, MatchesPeerOrPromise) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(Table, FilterPeers, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
