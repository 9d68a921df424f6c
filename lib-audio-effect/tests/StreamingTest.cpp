// Every filter fed ten seconds in random pieces through the chain, then
// flushed: the promised length, and for the sample-by-sample filters the very
// samples of one-block processing.
#include <gtest/gtest.h>

#include "ae_test_util.h"

using namespace aetest;

namespace {
const int kQuiet = (ae_log_set_mode(2), 0);

enum class Length { Equal, OverFactor, WithinTwoHops };

struct StreamCase {
    const char* name;
    std::string config;
    Length length;
    double factor;  // for OverFactor: output = input / factor
    bool same_as_one_block;
};

std::string Node(const std::string& effect, const std::string& params, const std::string& id = "node")
{
    return Config(id, effect, params);
}

const StreamCase kCases[] = {
    {"Compressor", Node("compressor", R"({"threshold_dB":-20,"ratio":4})"), Length::Equal, 1, true},
    {"Echo",
     Node("echo", R"({"delay_decay_pairs":[{"delay_ms":30,"decay_voltage":0.4},{"delay_ms":75,"decay_voltage":0.2}]})"),
     Length::Equal, 1, true},
    {"Echos", Node("echos", R"({"delay_decay_pairs":[{"delay_ms":30,"decay_voltage":0.3}]})"), Length::Equal, 1, true},
    {"Equalizer",
     Node(
         "equalizer",
         R"([{"iir_filter":"low_shelf","frequency":200,"q":0.7071,"gain_dB":-6},{"iir_filter":"peak","frequency":3000,"q":2,"gain_dB":4}])"),
     Length::Equal, 1, true},
    {"GainController", Node("gaincontroller", R"({"gain_dB":-3})"), Length::Equal, 1, true},
    {"Limiter", Node("limiter", "{}"), Length::Equal, 1, true},
    {"Reverb", Node("reverb", R"({"pre_delay":15})"), Length::Equal, 1, true},
    {"SoundTouch", Node("soundtouch", R"({"pitch":1.26})"), Length::Equal, 1, false},
    {"Tempo", Node("tempo", R"({"factor":1.3})"), Length::OverFactor, 1.3, false},
    {"TempoSlow", Node("tempo", R"({"factor":0.7})"), Length::OverFactor, 0.7, false},
    {"Panner", Node("panner", R"({"angle":40})"), Length::Equal, 1, true},
    {"Resample", Node("resample", R"({"rate":1.25,"align":0})"), Length::OverFactor, 1.25, false},
    {"Psola", Node("psola", R"({"ratio":1.5,"mode":0})"), Length::Equal, 1, false},
    {"PsolaContour", Node("psola", R"({"ratio":1,"mode":3})"), Length::Equal, 1, false},
    {"Denoise", Node("denoise", R"({"mode":1})"), Length::Equal, 1, false},
    {"TempoHD", Node("tempoHD", R"({"stretch_ratio":1.5,"fft_size":512,"block_size":128})", "configurable_tempoHD"),
     Length::OverFactor, 1.5, false},
    {"Pitchshift", Node("pitchshift", R"({"pitch":150})", "configurable_pitchshift"), Length::Equal, 1, false},
    {"Reverse", Node("reverse", "{}", "configurable_reverse"), Length::Equal, 1, false},
    {"VoicechangeRealtime",
     Node("voicechange", R"({"shift":1.2,"ratio":0.9,"realtime":1})", "configurable_voicechange"),
     Length::WithinTwoHops, 1, false},
    {"VoicechangeOffline", Node("voicechange", R"({"shift":0.8,"ratio":1.1,"realtime":0})", "configurable_voicechange"),
     Length::Equal, 1, false},
};

struct Streaming : ::testing::TestWithParam<StreamCase> {};

// Ten seconds of stereo speech-like sound: a gliding harmonic tone with noise.
std::vector<float> Material(int rate)
{
    auto x = Harmonic(110, 260, rate, size_t(10 * rate), 2, 10, 0.4);
    std::mt19937 rng(17);
    std::normal_distribution<float> n(0.0f, 0.02f);
    for (size_t i = 0; i < x.size(); i += 2)
        x[i + 1] = 0.7f * x[i] + n(rng);
    return x;
}
}  // namespace

TEST_P(Streaming, RandomPiecesKeepTheLengthAndTheSamples)
{
    const StreamCase& c = GetParam();
    const int rate = 44100, channels = 2;
    static const std::vector<float> in = Material(rate);
    ae_engine* e = EngineWith(c.config, rate, channels);
    ASSERT_NE(e, nullptr) << c.config;
    auto out = RunEngineRandomBlocks(e, in, channels, 1234);
    engine_delete(&e);
    ASSERT_EQ(out.size() % channels, 0u);
    const double frames_in = double(in.size() / channels), frames_out = double(out.size() / channels);
    switch (c.length) {
    case Length::Equal: EXPECT_EQ(frames_out, frames_in); break;
    case Length::OverFactor: EXPECT_NEAR(frames_out, frames_in / c.factor, 0.01 * frames_in / c.factor); break;
    case Length::WithinTwoHops: EXPECT_NEAR(frames_out, frames_in, 2 * 662.0); break;
    }
    if (c.same_as_one_block) {
        ae_engine* whole = EngineWith(c.config, rate, channels);
        auto reference = RunEngineOneBlock(whole, in);
        engine_delete(&whole);
        ASSERT_EQ(reference.size(), out.size());
        EXPECT_TRUE(reference == out) << "pieces change the samples";
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, Streaming, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });
