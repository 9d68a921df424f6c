// The filters behind clip speed, resampling, noise suppression and gain.
#include <gtest/gtest.h>

#include "ae_filter.h"
#include "ae_test_util.h"

using namespace aetest;

namespace {
const int kQuiet = (ae_log_set_mode(2), 0);

std::string Speed(double ratio)
{
    return Config("configurable_tempoHD", "tempoHD",
                  "{\"stretch_ratio\":" + std::to_string(ratio) + ",\"fft_size\":512,\"block_size\":128}", true,
                  "tempoHD");
}
}  // namespace

TEST(TempoHD, HalvesDurationAtSpeedTwoKeepingPitch)
{
    ae_engine* e = EngineWith(Speed(2.0));
    ASSERT_NE(e, nullptr);
    auto out = RunEngine(e, Sine(1000, 44100, 441000, 2), 2048);
    engine_delete(&e);
    double seconds = double(out.size()) / 2 / 44100;
    EXPECT_NEAR(seconds, 5.0, 0.03);
    EXPECT_NEAR(PeakFrequency(Channel(out, 2, 0), 44100), 1000, 11);
    EXPECT_NEAR(PeakFrequency(Channel(out, 2, 1), 44100), 1000, 11);
    EXPECT_NEAR(Rms(Channel(out, 2), 44100, 176400), 0.5 / std::sqrt(2.0), 0.1);
}

TEST(TempoHD, SlowsDownAndFollowsASpeedChange)
{
    ae_engine* e = EngineWith(Speed(0.5), 48000, 1);
    ASSERT_NE(e, nullptr);
    auto in = Sine(440, 48000, 48000, 1);
    auto out = RunEngine(e, in, 1000);
    EXPECT_NEAR(double(out.size()) / 48000, 2.0, 0.03);
    EXPECT_NEAR(PeakFrequency(Channel(out, 1), 48000), 440, 6);
    // 1.5 from now on: one more second of input gives two thirds of a second.
    engine_set_effect_key_value(e, "configurable_tempoHD", AE_KEY_TEMPOHD_STRETCH_RATIO, "1.5");
    out = RunEngine(e, in, 1000);
    EXPECT_NEAR(double(out.size()) / 48000, 2.0 / 3.0, 0.03);
    engine_delete(&e);
}

TEST(TempoHD, WaitsForAWholeFrameAndReadsNoFurther)
{
    ae_filter* f = filter_create(find_filter("TEMPOHD"), Format(44100, 1));
    ASSERT_EQ(filter_init(f, 0, nullptr), 0);
    cJSON* p = cJSON_Parse(R"({"stretch_ratio":2,"fft_size":512,"block_size":128})");
    ASSERT_EQ(filter_set_json_parameters(f, p), 0);
    cJSON_Delete(p);
    std::vector<int32_t> in(1024, 1000), out(4096);
    // The first block computes two frames: it needs N + W = 768 frames.
    filter_send_samples(f, in.data(), 700);
    EXPECT_EQ(filter_receive_samples(f, out.data(), 4096), 0);
    filter_send_samples(f, in.data(), 68);
    EXPECT_EQ(filter_receive_samples(f, out.data(), 4096), 128);
    // Out-of-range values are refused and the previous ones stay.
    EXPECT_EQ(filter_set_key_value(f, "fft_size", "4096", 0), AE_ERR_PARAM);
    EXPECT_EQ(filter_set_key_value(f, "block_size", "0", 0), AE_ERR_PARAM);
    EXPECT_EQ(filter_set_key_value(f, "tempoHD", "1.5 512", 0), AE_ERR_PARAM);
    EXPECT_EQ(filter_set_key_value(f, "stretch_ratio", "0.0001", 0), AE_ERR_PARAM);
    cJSON* now = filter_get_json_parameters(f);
    EXPECT_EQ(cJSON_GetObjectItem(now, "fft_size")->valuedouble, 512);
    EXPECT_EQ(cJSON_GetObjectItem(now, "block_size")->valuedouble, 128);
    EXPECT_EQ(cJSON_GetObjectItem(now, "stretch_ratio")->valuedouble, 2);
    cJSON_Delete(now);
    filter_delete(&f);
    EXPECT_EQ(f, nullptr);
}

TEST(Resample, RateTwoHalvesTheFramesAndDoublesThePitch)
{
    ae_filter* f = filter_create(find_filter("resample"), Format(44100, 2));
    ASSERT_EQ(filter_init(f, 0, nullptr), 0);
    cJSON* p = cJSON_Parse(R"({"rate":2,"align":0})");
    ASSERT_EQ(filter_set_json_parameters(f, p), 0);
    cJSON_Delete(p);
    auto sine = Sine(1000, 44100, 44100, 2);
    std::vector<int32_t> in(sine.size()), buf(8192), out;
    float_to_int32(sine.data(), in.data(), in.size());
    for (size_t pos = 0; pos < in.size(); pos += 4410) {
        filter_send_samples(f, in.data() + pos, 4410);
        for (int n; (n = filter_receive_samples(f, buf.data(), 8192)) > 0;)
            out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    filter_flush(f);
    for (int n; (n = filter_receive_samples(f, buf.data(), 8192)) > 0;)
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    EXPECT_NEAR(double(out.size()) / 2, 22050, 1);
    std::vector<double> left(out.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = out[2 * i];
    EXPECT_NEAR(PeakFrequency(left, 44100), 2000, 5);
    filter_delete(&f);
}

TEST(Resample, AlignedPassesReturnExactlyFramesOverRate)
{
    ae_engine* e = EngineWith(Config("configurable_resample", "resample", R"({"rate":1.5,"align":1})"), 48000, 2);
    ASSERT_NE(e, nullptr);
    auto in = Sine(500, 48000, 3000, 2);
    std::vector<float> out(20000);
    for (int pass = 0; pass < 4; ++pass) {
        engine_send_samples(e, in.data(), int(in.size() * 4), AE_SAMPLE_FLT);
        int avail = engine_get_number_of_available_samples(e);
        EXPECT_EQ(avail, 2000 * 2 * 4) << pass;
        EXPECT_EQ(engine_receive_samples(e, out.data(), avail, AE_SAMPLE_FLT), avail);
    }
    // No resampler delay: the first frames follow the sine from its start.
    engine_send_samples(e, in.data(), int(in.size() * 4), AE_SAMPLE_FLT);
    engine_receive_samples(e, out.data(), 2000 * 8, AE_SAMPLE_FLT);
    EXPECT_NEAR(out[2 * 10], 0.5 * std::sin(2 * M_PI * 500 * 15 / 48000.0), 0.05);
    engine_delete(&e);
}

TEST(Resample, RateOnePassesThroughAndKeyErrors)
{
    ae_filter* f = filter_create(find_filter("resample"), Format(44100, 1));
    ASSERT_EQ(filter_init(f, 0, nullptr), 0);
    std::vector<int32_t> in = {1, -2, 3, 40000}, out(8);
    filter_send_samples(f, in.data(), 4);
    ASSERT_EQ(filter_receive_samples(f, out.data(), 8), 4);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    EXPECT_EQ(filter_set_key_value(f, "resample", "1.5", 0), AE_ERR_PARAM);
    EXPECT_EQ(filter_set_key_value(f, "resample", "1.5 1", 0), 0);
    cJSON* now = filter_get_json_parameters(f);
    EXPECT_EQ(cJSON_GetObjectItem(now, "rate")->valuedouble, 1.5);
    EXPECT_EQ(cJSON_GetObjectItem(now, "align")->valuedouble, 1);
    cJSON_Delete(now);
    filter_delete(&f);
}

TEST(GainController, SixDecibelsAndTheClipGuard)
{
    ae_engine* e = EngineWith(Config("configurable_gaincontroller", "gaincontroller", R"({"gain_dB":6})"));
    ASSERT_NE(e, nullptr);
    auto in = Sine(1000, 44100, 44100, 2, 0.2);
    auto out = RunEngine(e, in);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_NEAR(Rms(Channel(out, 2)) / Rms(Channel(in, 2)), 1.995, 0.01995);
    engine_delete(&e);

    ae_filter* f = filter_create(find_filter("gaincontroller"), Format(44100, 2));
    ASSERT_EQ(filter_init(f, 0, nullptr), 0);
    filter_set_key_value(f, "gain_dB", "30", 0);
    std::vector<int32_t> s = {2000, 100, 2000, 100, 100, 100}, o(6);
    filter_send_samples(f, s.data(), 6);
    ASSERT_EQ(filter_receive_samples(f, o.data(), 6), 6);
    EXPECT_EQ(o[0], 63245);
    EXPECT_EQ(o[1], 3162);  // the right channel keeps its own guard
    // Left guard fell to 32767/63245 = 0.518, then climbs by 1/32 of the gap.
    EXPECT_NEAR(o[2], int(2000 * 31.6228 * 0.5181), 3);
    double g2 = 32767.0 / (2000 * 31.6228 * 0.5181);
    EXPECT_GT(o[4], int(100 * 31.6228 * 0.5181));
    (void)g2;
    {
        LogCapture log;
        filter_set_key_value(f, "gain_dB", "40", 0);
        EXPECT_TRUE(log.Contains("must be between -60 and 30"));
    }
    cJSON* now = filter_get_json_parameters(f);
    EXPECT_EQ(cJSON_GetObjectItem(now, "gain_dB")->valuedouble, 30);
    cJSON_Delete(now);
    filter_set_key_value(f, "gain_dB", "-100", 0);
    now = filter_get_json_parameters(f);
    EXPECT_EQ(cJSON_GetObjectItem(now, "gain_dB")->valuedouble, -60);
    cJSON_Delete(now);
    filter_delete(&f);
}

TEST(Limiter, HoldsTheLevelUnderTheThreshold)
{
    ae_filter* f = filter_create(find_filter("limiter"), Format(44100, 1));
    char n[] = "limiter", t[] = "-6", a[] = "0", d[] = "50", g[] = "0";
    char* argv[] = {n, t, a, d, g};
    ASSERT_EQ(filter_init(f, 5, argv), 0);
    std::vector<int32_t> in(100, 30000), out(100);
    filter_send_samples(f, in.data(), 100);
    ASSERT_EQ(filter_receive_samples(f, out.data(), 100), 100);
    EXPECT_NEAR(out[0], 16422.9, 2);
    EXPECT_NEAR(out[99], 16422.9, 2);
    filter_delete(&f);

    f = filter_create(find_filter("limiter"), Format(44100, 1));
    char bad[] = "-6x";
    char* argv2[] = {n, bad};
    EXPECT_EQ(filter_init(f, 2, argv2), AE_ERR_PARAM);
    filter_delete(&f);
}

namespace {
// SNR in dB of a gated sine of freq in y: the sine's part is the least-squares
// fit of a gated sine and cosine (any amplitude and delay), the rest is noise.
double Snr(const std::vector<double>& y, const std::vector<double>& gate, double freq, double rate, size_t from)
{
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0, yy = 0;
    for (size_t i = from; i < y.size(); ++i) {
        double s = gate[i] * std::sin(2 * M_PI * freq * i / rate), c = gate[i] * std::cos(2 * M_PI * freq * i / rate);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[i] * s;
        yc += y[i] * c;
        yy += y[i] * y[i];
    }
    double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double signal = a * ys + b * yc;
    return 10 * std::log10(signal / (yy - signal));
}
}  // namespace

TEST(Denoise, RaisesTheSnrOfANoisySineAtBothRates)
{
    // The sine comes in bursts of a quarter second: a tone that never stops is
    // stationary itself, and a stationary-noise suppressor rightly takes it for
    // background.
    for (int rate : {44100, 48000}) {
        ae_engine* e = EngineWith(Config("configurable_denoise", "denoise", R"({"mode":2})", true, "denoise"), rate, 1);
        ASSERT_NE(e, nullptr) << rate;
        size_t frames = size_t(rate) * 3;
        std::vector<double> gate(frames);
        std::vector<float> noisy(frames);
        std::mt19937 rng(3);
        std::normal_distribution<float> noise(0, 0.15f);
        for (size_t i = 0; i < frames; ++i) {
            gate[i] = std::fmod(double(i) / rate, 0.5) < 0.25 ? 1.0 : 0.0;
            noisy[i] = float(gate[i] * 0.3 * std::sin(2 * M_PI * 440 * double(i) / rate)) + noise(rng);
        }
        auto out = RunEngine(e, noisy, 1000);
        engine_delete(&e);
        ASSERT_EQ(out.size(), noisy.size()) << rate;  // flush keeps the last partial frame
        double before = Snr(Channel(noisy, 1), gate, 440, rate, size_t(rate));
        double after = Snr(Channel(out, 1), gate, 440, rate, size_t(rate));
        EXPECT_GE(after - before, 6.0) << rate << ": " << before << " -> " << after;
    }
}

TEST(Denoise, FramesOf160AndModeChanges)
{
    ae_filter* f = filter_create(find_filter("denoise"), Format(48000, 2));
    ASSERT_EQ(filter_init(f, 0, nullptr), 0);
    std::vector<int32_t> in(640, 100), out(640);
    filter_send_samples(f, in.data(), 319);
    EXPECT_EQ(filter_receive_samples(f, out.data(), 640), 0);
    filter_send_samples(f, in.data(), 1);
    EXPECT_EQ(filter_receive_samples(f, out.data(), 640), 320);
    filter_send_samples(f, in.data(), 6);
    filter_flush(f);
    EXPECT_EQ(filter_receive_samples(f, out.data(), 640), 6);

    filter_set_key_value(f, "mode", "5", 0);  // pass-through
    for (int i = 0; i < 640; ++i)
        in[i] = (i * 7919) % 2001 - 1000;
    filter_send_samples(f, in.data(), 33);
    ASSERT_EQ(filter_receive_samples(f, out.data(), 640), 33);
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 33, out.begin()));
    EXPECT_EQ(filter_set_key_value(f, "denoise", "2 3", 0), AE_ERR_PARAM);
    cJSON* now = filter_get_json_parameters(f);
    EXPECT_EQ(cJSON_GetObjectItem(now, "mode")->valuedouble, 2);
    cJSON_Delete(now);
    filter_delete(&f);

    // Rates the suppressor cannot take are resampled around it; switching it
    // off there leaves nothing behind in the resampling stages.
    f = filter_create(find_filter("denoise"), Format(22050, 1));
    ASSERT_EQ(filter_init(f, 0, nullptr), 0);
    std::vector<int32_t> big(5000, 0), sink(8192);
    int total = 0;
    filter_send_samples(f, big.data(), 5000);
    total += filter_receive_samples(f, sink.data(), 8192);
    filter_set_key_value(f, "mode", "-1", 0);
    filter_send_samples(f, big.data(), 5000);
    total += filter_receive_samples(f, sink.data(), 8192);
    filter_flush(f);
    for (int n; (n = filter_receive_samples(f, sink.data(), 8192)) > 0;)
        total += n;
    EXPECT_EQ(total, 10000);
    filter_delete(&f);
}
