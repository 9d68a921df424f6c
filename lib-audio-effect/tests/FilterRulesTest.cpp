// The rules of the individual filters: parameters, refusals, keys, timing
// and the faults they must not have.
#include <gtest/gtest.h>

#include "ae_filter.h"
#include "ae_test_util.h"
#include "filters/iir_2nd.h"
#include "filters/voicechange.h"

using namespace aetest;

namespace {
const int kQuiet = (ae_log_set_mode(2), 0);

// An initialised filter with its JSON parameters applied (null params: none).
struct Filter {
    Filter(const char* name, int rate, int channels, const char* params = nullptr)
    {
        f = filter_create(find_filter(name), Format(rate, channels));
        init = filter_init(f, 0, nullptr);
        if (init == 0 && params) {
            cJSON* p = cJSON_Parse(params);
            init = filter_set_json_parameters(f, p);
            cJSON_Delete(p);
        }
    }
    ~Filter() { filter_delete(&f); }
    int Set(const char* key, const char* value) { return filter_set_key_value(f, key, value, 0); }
    std::string Json()
    {
        cJSON* j = filter_get_json_parameters(f);
        char* text = cJSON_PrintUnformatted(j);
        std::string s = text;
        cJSON_free(text);
        cJSON_Delete(j);
        return s;
    }
    double JsonNumber(const char* member)
    {
        cJSON* j = filter_get_json_parameters(f);
        double v = cJSON_GetObjectItem(j, member)->valuedouble;
        cJSON_Delete(j);
        return v;
    }
    // Sends samples and returns what comes out (all of it).
    std::vector<int32_t> Push(const std::vector<int32_t>& in)
    {
        filter_send_samples(f, in.data(), int(in.size()));
        return Take();
    }
    std::vector<int32_t> Take()
    {
        std::vector<int32_t> out, buf(4096);
        for (int n; (n = filter_receive_samples(f, buf.data(), int(buf.size()))) > 0;)
            out.insert(out.end(), buf.begin(), buf.begin() + n);
        return out;
    }
    std::vector<int32_t> Flush()
    {
        filter_flush(f);
        return Take();
    }
    ae_filter* f = nullptr;
    int init = 0;
};

std::vector<int32_t> Ints(const std::vector<float>& x)
{
    std::vector<int32_t> out(x.size());
    float_to_int32(x.data(), out.data(), x.size());
    return out;
}

std::vector<double> Doubles(const std::vector<int32_t>& x, int channels = 1, int c = 0)
{
    std::vector<double> out(x.size() / channels);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = x[i * channels + c] / 32768.0;
    return out;
}
}  // namespace

TEST(Compressor, LookAheadClampsAndArgumentStrings)
{
    Filter c("compressor", 44100, 2, R"({"ratio":2})");
    ASSERT_EQ(c.init, 0);
    // 10 ms of look-ahead: 882 samples go in before the first comes out.
    std::vector<int32_t> in(1000, 1000);
    EXPECT_EQ(c.Push(std::vector<int32_t>(in.begin(), in.begin() + 882)).size(), 0u);
    EXPECT_EQ(c.Push(std::vector<int32_t>(in.begin() + 882, in.end())).size(), 118u);
    EXPECT_EQ(c.Flush().size(), 882u);
    {
        LogCapture log;
        EXPECT_EQ(c.Set("ratio", "50"), 0);
        EXPECT_TRUE(log.Contains("parameter 'ratio(50)' must be between 0.1 and 30"));
    }
    EXPECT_EQ(c.JsonNumber("ratio"), 30);
    c.Set("compressor", "-20 4");
    EXPECT_EQ(c.JsonNumber("threshold_dB"), -20);
    EXPECT_EQ(c.JsonNumber("ratio"), 4);
    EXPECT_EQ(c.JsonNumber("decay_ms"), 200);
    // A word no value can read: the error is dropped, the threshold is taken.
    EXPECT_EQ(c.Set("compressor", "-25 x"), 0);
    EXPECT_EQ(c.JsonNumber("threshold_dB"), -25);
    EXPECT_EQ(c.JsonNumber("ratio"), 4);
}

TEST(Compressor, EachChannelKeepsItsLaneAt22050Hz)
{
    // 10 ms at 22050 Hz is 220.5 frames: the delay is whole frames, so a
    // left-only impulse stays on the left.
    Filter c("compressor", 22050, 2, R"({"threshold_dB":0,"ratio":1})");
    std::vector<int32_t> in(4000, 0);
    in[100] = 20000;
    auto out = c.Push(in);
    auto tail = c.Flush();
    out.insert(out.end(), tail.begin(), tail.end());
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 1; i < out.size(); i += 2)
        EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[100], 20000);
}

TEST(Echo, ArgumentFormulaRefusalsAndSettingsCheckedBeforeUse)
{
    Filter e("echo", 8000, 1);
    ASSERT_EQ(e.Set("echo", "0.8 0.9 1000 0.3"), 0);
    std::vector<int32_t> in(8001, 0);
    in[0] = 10000;
    in[8000] = 3000;
    auto out = e.Push(in);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out[8000], int32_t(float(int32_t(float(int32_t(3000 * 0.8f)) + 10000 * 0.3f)) * 0.9f));
    {
        LogCapture log;
        EXPECT_EQ(e.Set("echo", "1.5 1 100 0.5"), AE_ERR_PARAM);
        EXPECT_TRUE(log.Contains("echo: gain-in must be less than 1.0!"));
        EXPECT_EQ(e.Set("echo", "1 1 100"), AE_ERR_PARAM);
        // Refused restarts leave the running delay line and its settings alone.
        EXPECT_EQ(e.Set("echo", "1 1 5000 2"), AE_ERR_PARAM);
        EXPECT_TRUE(log.Contains("echo: decay must be less than 1.0!"));
    }
    EXPECT_EQ(e.JsonNumber("input_gain_voltage"), 0.8f);
    auto again = e.Push(std::vector<int32_t>(9000, 0));
    EXPECT_EQ(again.size(), 9000u);
    {
        LogCapture log;
        Filter missing("echo", 44100, 1, R"({"delay_decay_pairs":[{"decay_voltage":0.5}]})");
        EXPECT_EQ(missing.init, AE_ERR_PARAM);
        EXPECT_TRUE(log.Contains("echo: delay must be positive!"));
    }
}

TEST(Echo, StereoDelaysEchoEachChannelFromItself)
{
    // 0.1875 ms at 8000 Hz is 1.5 frames: one whole frame of delay per channel.
    Filter e("echo", 8000, 2, R"({"delay_decay_pairs":[{"delay_ms":0.1875,"decay_voltage":0.5}]})");
    ASSERT_EQ(e.init, 0);
    std::vector<int32_t> in(20, 0);
    in[0] = 1000;  // left, frame 0
    auto out = e.Push(in);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out[2], 500);  // left, frame 1
    for (size_t i = 1; i < out.size(); i += 2)
        EXPECT_EQ(out[i], 0) << i;
}

TEST(Echos, SwitchOffPassesThroughAndOnResumes)
{
    Filter e("echos", 1000, 1, R"({"delay_decay_pairs":[{"delay_ms":10,"decay_voltage":0.5}]})");
    std::vector<int32_t> in(20, 0);
    in[0] = 1000;
    auto out = e.Push(std::vector<int32_t>(in.begin(), in.begin() + 5));
    e.Set("switch", "OFF");
    auto off = e.Push(std::vector<int32_t>(in.begin() + 5, in.end()));
    EXPECT_EQ(off, std::vector<int32_t>(in.begin() + 5, in.end()));
    e.Set("switch", "on");
    auto on = e.Push(std::vector<int32_t>(10, 0));
    EXPECT_EQ(on[5], 500);  // the line kept the impulse while off
}

TEST(Equalizer, BandsKeysAndRefusals)
{
    {
        LogCapture log;
        EXPECT_EQ(iir_2nd_create_band(IIR_PEAK, 12000, 1000, 1), nullptr);
        EXPECT_EQ(iir_2nd_create_band(IIR_PEAK, 48000, 0, 1), nullptr);
        EXPECT_EQ(iir_2nd_create_band(IIR_PEAK, 48000, 24001, 1), nullptr);
        Filter eq("equalizer", 44100, 2, R"([{"iir_filter":"notch","frequency":100,"q":1,"gain_dB":3},
                                         {"iir_filter":"Peak","frequency":1000,"q":1,"gain_dB":3},
                                         {"iir_filter":"peak","frequency":1000,"q":1}])");
        EXPECT_TRUE(log.Contains("Equalizer add notch failed."));
        cJSON* bands = filter_get_json_parameters(eq.f);
        ASSERT_EQ(cJSON_GetArraySize(bands), 1);
        cJSON* band = cJSON_GetArrayItem(bands, 0);
        EXPECT_STREQ(cJSON_GetObjectItem(band, "iir_filter")->valuestring, "peak");
        EXPECT_NEAR(cJSON_GetObjectItem(band, "gain_dB")->valuedouble, 3.0, 1e-5);
        cJSON_Delete(bands);
        EXPECT_EQ(eq.Set("EnableBand", "3"), 0);
        EXPECT_EQ(eq.Set("BandGainIndB", "6"), 0);  // beyond the list: nothing
        EXPECT_EQ(filter_get_key_value(eq.f, "BandGainIndB", 0), std::string("6"));
        eq.Set("EnableBand", "0");
        eq.Set("BandGainIndB", "-4.5");
        EXPECT_EQ(filter_get_key_value(eq.f, "BandGainIndB", 0), std::string("-4.500000"));
        EXPECT_EQ(eq.Set("equalizer", "peak 1000 1"), AE_ERR_PARAM);
    }
    for (int type : {IIR_LOW_SHELF, IIR_HIGH_SHELF, IIR_PEAK}) {
        iir_2nd_band* b = iir_2nd_create_band(type, 44100, 2000, 0.7071f);
        EXPECT_FLOAT_EQ(b->b1, b->a1);
        EXPECT_NEAR(b->b0, 1.0, 1e-6);
        EXPECT_NEAR(b->b2, b->a2, 1e-6);
        iir_2nd_delete_band(&b);
    }
    // A cut low shelf passes low frequencies at V.
    iir_2nd_band* cut = iir_2nd_create_band_with_gain(IIR_LOW_SHELF, 44100, 500, 0.7071f, 0.5f);
    EXPECT_NEAR((cut->b0 + cut->b1 + cut->b2) / (1 + cut->a1 + cut->a2), 0.5, 1e-4);
    iir_2nd_delete_band(&cut);
    Filter surround("equalizer", 48000, 6);
    EXPECT_EQ(surround.init, AE_ERR_PARAM);
}

TEST(Reverse, BlocksFramesAndFlush)
{
    Filter r("reverse", 44100, 2);
    EXPECT_EQ(r.Push({1, 2, 3, 4, 5, 6}), (std::vector<int32_t>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(r.Push({7, 8, 9, 10}), (std::vector<int32_t>{9, 10, 7, 8}));
    EXPECT_EQ(r.Push({11}), std::vector<int32_t>{});  // half a frame waits
    EXPECT_EQ(r.Flush(), (std::vector<int32_t>{11, 0}));
    r.Set("effect_on", "0");
    EXPECT_EQ(r.Push({1, 2, 3, 4}), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(r.Set("reverse", "1 2"), AE_ERR_PARAM);
    EXPECT_EQ(r.JsonNumber("effect_on"), 1);
}

TEST(Reverb, WetOnlySilenceMonoJsonAndPreDelayChanges)
{
    Filter mono("reverb", 44100, 1, R"({"wet_only":true})");
    ASSERT_EQ(mono.init, 0);
    auto out = mono.Push(std::vector<int32_t>(5000, 0));
    EXPECT_EQ(out, std::vector<int32_t>(5000, 0));
    EXPECT_EQ(mono.JsonNumber("stereo_depth"), 0);
    // Changing the pre-delay keeps every pending sample.
    Filter st("reverb", 48000, 2, R"({"pre_delay":20})");
    std::vector<int32_t> in(9600, 100);
    filter_send_samples(st.f, in.data(), int(in.size()));
    EXPECT_EQ(st.Set("reverb", "50 50 100 100 10"), 0);
    EXPECT_EQ(st.Take().size(), in.size());
    {
        LogCapture log;
        EXPECT_EQ(st.Set("reverb", "50 50 100x"), AE_ERR_PARAM);
        EXPECT_TRUE(log.Contains("parameter 'room_scale' error!"));
    }
    EXPECT_EQ(filter_get_key_value(st.f, "RoomSize", 0), std::string("100.000000"));
}

TEST(Panner, AnglesBlocksAndFormats)
{
    auto noise = [] {
        std::mt19937 rng(2);
        std::vector<int32_t> x(2 * 2048);
        for (auto& v : x)
            v = int32_t(rng() % 20000) - 10000;
        return x;
    }();
    auto run = [&](const char* angle) {
        Filter p("panner", 44100, 2);
        p.Set("angle", angle);
        auto out = p.Push(noise);
        return out;
    };
    EXPECT_EQ(run("0"), run("360"));
    EXPECT_EQ(run("-90"), run("270"));
    EXPECT_EQ(run("94"), run("90"));
    EXPECT_EQ(run("95"), run("100"));
    EXPECT_NE(run("90"), run("100"));
    // Partial blocks wait for a whole one; the flush releases exactly the rest.
    Filter p("panner", 44100, 2);
    EXPECT_EQ(p.Push(std::vector<int32_t>(1000, 5)).size(), 0u);
    EXPECT_EQ(p.Push(std::vector<int32_t>(1100, 5)).size(), 2048u);
    EXPECT_EQ(p.Flush().size(), 52u);
    EXPECT_EQ(p.Set("panner", "30 40"), AE_ERR_PARAM);
    EXPECT_EQ(p.JsonNumber("angle"), 30);
    Filter mono("panner", 44100, 1);
    EXPECT_EQ(mono.init, AE_ERR_PARAM);
}

TEST(Tempo, OptionsProfilesAndRefusals)
{
    Filter t("tempo", 44100, 2);
    ASSERT_EQ(t.Set("tempo", "-q 1.5"), 0);
    EXPECT_EQ(t.JsonNumber("factor"), 1.5);
    EXPECT_EQ(t.JsonNumber("segment_ms"), 82);
    EXPECT_NEAR(t.JsonNumber("search_ms"), 14.677, 0.001);
    EXPECT_NEAR(t.JsonNumber("overlap_ms"), 12.0, 0.001);
    ASSERT_EQ(t.Set("tempo", "-l 2"), 0);
    EXPECT_EQ(t.JsonNumber("search_ms"), 0);
    EXPECT_EQ(t.JsonNumber("segment_ms"), 10);
    EXPECT_EQ(t.JsonNumber("overlap_ms"), 5);
    EXPECT_EQ(t.Set("tempo", "2x"), AE_ERR_PARAM);
    EXPECT_EQ(t.Set("tempo", "1.5 82 10 10 7"), AE_ERR_PARAM);
    // Values that processing cannot work with are refused; the last good ones stay.
    for (const char* bad : {"0", "-1", "nan"})
        EXPECT_EQ(t.Set("factor", bad), AE_ERR_PARAM) << bad;
    EXPECT_EQ(t.Set("overlap_ms", "8"), AE_ERR_PARAM);  // the 10 ms segment cannot hold two overlaps
    EXPECT_EQ(t.JsonNumber("factor"), 2);
    Filter json("tempo", 44100, 1, R"({"factor":0})");
    EXPECT_EQ(json.init, AE_ERR_PARAM);
    // Within 1e-5 of 1 the samples pass unchanged.
    Filter same("tempo", 44100, 1, R"({"factor":1.000001})");
    std::vector<int32_t> in = {5, -7, 9, 100000, -3};
    EXPECT_EQ(same.Push(in), in);
}

TEST(Tempo, FactorChangeGoesOnFromWhereTheStreamIs)
{
    const int rate = 44100;
    ae_engine* e = EngineWith(Config("t", "tempo", R"({"factor":2})"), rate, 1);
    ASSERT_NE(e, nullptr);
    auto tone = Sine(440, rate, 2 * rate, 1);
    std::vector<float> out, buf(8192);
    auto feed = [&](const std::vector<float>& x) {
        for (size_t pos = 0; pos < x.size(); pos += 1000) {
            engine_send_samples(e, x.data() + pos, int(std::min<size_t>(1000, x.size() - pos) * 4), AE_SAMPLE_FLT);
            for (int got; (got = engine_receive_samples(e, buf.data(), int(buf.size() * 4), AE_SAMPLE_FLT)) > 0;)
                out.insert(out.end(), buf.begin(), buf.begin() + got / 4);
        }
    };
    feed(tone);
    engine_set_effect_key_value(e, "t", AE_KEY_TEMPO_FACTOR, "0.5");
    feed(tone);
    engine_flush(e);
    for (int got; (got = engine_receive_samples(e, buf.data(), int(buf.size() * 4), AE_SAMPLE_FLT)) > 0;)
        out.insert(out.end(), buf.begin(), buf.begin() + got / 4);
    engine_delete(&e);
    // 2 s at 2 and 2 s at 0.5: 5 s, with sound all the way through.
    EXPECT_NEAR(double(out.size()), 5.0 * rate, 0.01 * 5 * rate);
    auto x = Channel(out, 1);
    for (size_t from = 0; from + 2205 <= x.size() - rate / 10; from += 2205)
        EXPECT_GT(Rms(x, from, from + 2205), 0.25) << "gap at " << double(from) / rate << " s";
}

TEST(SoundTouch, PassThroughRatioAndPitchKeys)
{
    Filter same("soundtouch", 44100, 2);
    std::vector<int32_t> in = {1, 2, 3, 4, -5, 6};
    EXPECT_EQ(same.Push(in), in);
    Filter st("soundtouch", 44100, 2, R"({"rate":2,"pitch":1.5})");
    ASSERT_EQ(st.init, 0);
    EXPECT_EQ(st.Set("tempo", "3"), 0);
    EXPECT_EQ(st.JsonNumber("rate") * st.JsonNumber("pitch"), 3);
    EXPECT_EQ(st.Set("pitch", "-1"), 0);  // ignored
    EXPECT_EQ(st.JsonNumber("pitch"), 1.5);
    EXPECT_EQ(st.Set("soundtouch", "1 2"), AE_ERR_PARAM);
    EXPECT_EQ(st.Set("rate", "0"), AE_ERR_PARAM);
    Filter absurd("soundtouch", 44100, 2, R"({"pitch":1000})");
    EXPECT_EQ(absurd.init, AE_ERR_PARAM);
}

TEST(Psola, LimitsAndShortChunks)
{
    Filter p("psola", 44100, 1);
    for (const char* bad : {"0", "-2", "nan"})
        EXPECT_EQ(p.Set("ratio", bad), AE_ERR_PARAM) << bad;
    EXPECT_EQ(p.Set("psola", "0 1"), AE_ERR_PARAM);
    EXPECT_EQ(p.Set("psola", "1.5"), AE_ERR_PARAM);
    EXPECT_EQ(p.JsonNumber("ratio"), 1);
    Filter fast("psola", 96000, 1);
    EXPECT_EQ(fast.init, AE_ERR_PARAM);
    // Contours on chunks of 11 and of 12 * 8 + 7 frames; a huge ratio.
    std::vector<int32_t> voice = Ints(Harmonic(150, 150, 44100, 2000, 1));
    for (const char* args : {"1 2", "200 4", "1000000 0", "0.000001 0"}) {
        for (size_t n : {size_t(11), size_t(103), size_t(2000)}) {
            Filter q("psola", 44100, 1);
            ASSERT_EQ(q.Set("psola", args), 0);
            auto out = q.Push(std::vector<int32_t>(voice.begin(), voice.begin() + n));
            auto tail = q.Flush();
            EXPECT_EQ(out.size() + tail.size(), n) << args << " / " << n;
        }
    }
    // Mode 1 at 200 Hz: a monotone at 200 Hz.
    auto glide = Harmonic(140, 180, 44100, 44100, 1);
    auto out = Filter("psola", 44100, 1, R"({"ratio":200,"mode":1})").Push(Ints(glide));
    ASSERT_GT(out.size(), 30000u);
    EXPECT_NEAR(AutocorrPitch(Doubles(out), 44100, 150, 300), 200, 8);
}

TEST(Pitchshift, WaitsForTwoThousandFramesAndFlushPads)
{
    Filter p("pitchshift", 44100, 2);
    auto voice = Ints(Harmonic(200, 200, 44100, 1500, 2));
    EXPECT_EQ(p.Push(std::vector<int32_t>(voice.begin(), voice.begin() + 2000)).size(), 0u);
    EXPECT_EQ(p.Push(std::vector<int32_t>(voice.begin() + 2000, voice.end())).size(), 0u);
    EXPECT_EQ(p.Flush().size(), voice.size());
    EXPECT_EQ(p.Push(Ints(Harmonic(200, 200, 44100, 2048, 2))).size(), 4096u);
    EXPECT_EQ(p.Set("pitchshift", "100 200"), AE_ERR_PARAM);
    EXPECT_EQ(p.JsonNumber("pitch"), 100);
}

TEST(Voicechange, RefusalsEnvelopeStretchAndChannelsInStep)
{
    Filter v("voicechange", 44100, 2);
    for (const char* bad : {"0", "-1"}) {
        EXPECT_EQ(v.Set("shift", bad), AE_ERR_PARAM);
        EXPECT_EQ(v.Set("ratio", bad), AE_ERR_PARAM);
    }
    EXPECT_EQ(v.Set("voicechange", "1.2 1"), AE_ERR_PARAM);
    EXPECT_EQ(v.Json(), R"({"shift":1,"ratio":1,"realtime":1})");
    // Fewer samples than one hop: nothing yet.
    EXPECT_EQ(v.Push(std::vector<int32_t>(2 * 661, 100)).size(), 0u);

    // A formant stretch by 0.5 moves a feature at 4 kHz to 2 kHz and repeats
    // the bin below fft_size / 4 above it.
    const int N = 2048, bins = N / 2 + 1;
    std::vector<double> env(bins), f0 = {100};
    for (int k = 0; k < bins; ++k)
        env[k] = 1.0 + 100.0 * std::exp(-std::pow((k * 44100.0 / N - 4000) / 200, 2));
    double* rows[1] = {env.data()};
    ParameterModification(44100, 1, N, f0.data(), rows, 1.5, 0.5);
    EXPECT_EQ(f0[0], 150);
    int peak = 0;
    for (int k = 0; k < bins; ++k)
        if (env[k] > env[peak])
            peak = k;
    EXPECT_NEAR(peak * 44100.0 / N, 2000, 30);
    for (int k = N / 4; k < bins; ++k)
        EXPECT_EQ(env[k], env[N / 4 - 1]);

    // Two different voices in the two channels keep their own pitch and stay
    // in step.
    auto left = Harmonic(150, 150, 44100, 44100, 1), right = Harmonic(200, 200, 44100, 44100, 1);
    std::vector<float> both(2 * left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        both[2 * i] = left[i];
        both[2 * i + 1] = right[i];
    }
    ae_engine* e = EngineWith(Config("vc", "voicechange", R"({"shift":1.5,"ratio":1,"realtime":1})"), 44100, 2);
    auto out = RunEngineRandomBlocks(e, both, 2, 7);
    engine_delete(&e);
    EXPECT_NEAR(double(out.size()) / 2, double(left.size()), 2 * 662.0);
    EXPECT_NEAR(AutocorrPitch(Channel(out, 2, 0), 44100, 160, 300), 225, 10);
    EXPECT_NEAR(AutocorrPitch(Channel(out, 2, 1), 44100, 220, 400), 300, 12);
}
