// The effect engine: configuration JSON, chain management, streaming and the
// effect key values.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "ae_filter.h"

#include "ae_test_util.h"

using namespace aetest;

namespace {
const int kQuiet = (ae_log_set_mode(2), 0);

struct EngineFixture : ::testing::Test {
    void SetUp() override
    {
        e = engine_create(Format(44100, 2), Format(44100, 2));
        ASSERT_NE(e, nullptr);
    }
    void TearDown() override { engine_delete(&e); }
    ae_engine* e = nullptr;
};

const char* kGain = R"({"version":"0.0.0","id":"gain","filters":[{"effect":"gaincontroller"}]})";
}  // namespace

TEST_F(EngineFixture, AcceptsOnlyVersionZeroZero)
{
    struct {
        const char* version;
        bool ok;
    } cases[] = {{"\"0.0.7\"", true},  {"\"0\"", true},  {"\"0.1.0\"", false},
                 {"\"1.0.0\"", false}, {nullptr, false}, {"5", false}};
    int i = 0;
    for (auto& c : cases) {
        LogCapture log;
        std::string json = std::string("{") + (c.version ? std::string("\"version\":") + c.version + "," : "") +
                           "\"id\":\"n" + std::to_string(i++) + "\",\"filters\":[{\"effect\":\"limiter\"}]}";
        const char* id = engine_append_audio_effect_with_parameters(e, json.c_str());
        EXPECT_EQ(id != nullptr, c.ok) << json;
        if (!c.ok) {
            EXPECT_TRUE(log.Contains("Version not supported.")) << json;
        }
    }
}

TEST_F(EngineFixture, RefusesBrokenConfigurationsWithALogLine)
{
    const char* bad[] = {
        "{not json",
        "[]",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"echo-unknown"}]})",
        R"({"version":"0.0.0","id":"x","filters":[]})",
        R"({"version":"0.0.0","id":"x"})",
        R"({"version":"0.0.0","id":7,"filters":[{"effect":"limiter"}]})",
        R"({"version":"0.0.0","filters":[{"effect":"limiter"}]})",
        R"({"version":"0.0.0","id":"x","configurable":"yes","filters":[{"effect":"limiter"}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"limiter","parameter":3}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"gaincontroller","parameter":{"gain_dB":"loud"}}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"tempoHD","parameter":{"fft_size":4096}}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"tempoHD","parameter":{"fft_size":500}}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"tempoHD","parameter":{"block_size":513}}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"tempoHD","parameter":{"stretch_ratio":0.0001}}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"resample","parameter":{"rate":0}}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"resample","parameter":{"rate":-2}}]})",
        R"({"version":"0.0.0","id":"x","filters":[{"effect":"denoise","parameter":{"mode":5}}]})",
    };
    for (const char* json : bad) {
        LogCapture log;
        EXPECT_EQ(engine_append_audio_effect_with_parameters(e, json), nullptr) << json;
        EXPECT_FALSE(log.Lines().empty()) << json;
    }
    EXPECT_EQ(engine_get_effect_configurable_type(e, "x"), -1);
    EXPECT_EQ(engine_append_audio_effect_with_file(e, "/nonexistent/config.json"), nullptr);
}

TEST_F(EngineFixture, InsertPositionsAndDuplicateIds)
{
    {
        LogCapture log;
        EXPECT_EQ(engine_insert_audio_effect_with_parameters(e, kGain, 200), nullptr);
        EXPECT_TRUE(log.Contains("chain_insert_node error(index: 200, nb_nodes: 0)"));
    }
    const char* id = engine_insert_audio_effect_with_parameters(e, kGain, 1);
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id, "gain");
    LogCapture log;
    std::string upper = R"({"version":"0.0.0","id":"GAIN","filters":[{"effect":"limiter"}]})";
    EXPECT_EQ(engine_append_audio_effect_with_parameters(e, upper.c_str()), nullptr);
    EXPECT_TRUE(log.Contains("audio effect (GAIN) existed"));
    EXPECT_EQ(engine_remove_audio_effect(e, "Gain"), 0);
    EXPECT_EQ(engine_remove_audio_effect(e, "gain"), 0);  // gone: still 0
    EXPECT_NE(engine_append_audio_effect_with_parameters(e, upper.c_str()), nullptr);
}

TEST_F(EngineFixture, ConfigurationFromAFile)
{
    std::string path = ::testing::TempDir() + "ae_config_" + std::to_string(getpid()) + ".json";
    std::ofstream(path) << kGain;
    const char* id = engine_append_audio_effect_with_file(e, path.c_str());
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id, "gain");
    std::remove(path.c_str());
}

TEST_F(EngineFixture, EmptyChainPassesSamplesOnTheInternalScale)
{
    float in[1025];
    for (int i = 0; i < 1025; ++i)
        in[i] = float(i - 512) / 600.0f;
    EXPECT_EQ(engine_send_samples(e, in, 4098, AE_SAMPLE_FLT), 4096);  // odd bytes dropped
    EXPECT_EQ(engine_send_samples(e, in, 8, AE_SAMPLE_S16), AE_ERR_FORMAT);
    EXPECT_EQ(engine_get_number_of_available_samples(e), 4096);
    float out[1024];
    EXPECT_EQ(engine_receive_samples(e, out, sizeof(out), AE_SAMPLE_S16), AE_ERR_FORMAT);
    EXPECT_EQ(engine_receive_samples(e, out, sizeof(out), AE_SAMPLE_FLT), 4096);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(out[i], float(int32_t(double(in[i]) * 32767.0)) / 32768.0f);
}

TEST_F(EngineFixture, FullReadWaitsForTheWholeRequest)
{
    engine_set_key_value(e, 0, "1");
    EXPECT_STREQ(engine_get_key_value(e, 0), "1");
    EXPECT_EQ(engine_get_key_value(e, 1), nullptr);
    std::vector<float> in(100, 0.25f), out(200);
    engine_send_samples(e, in.data(), 400, AE_SAMPLE_FLT);
    EXPECT_EQ(engine_receive_samples(e, out.data(), 800, AE_SAMPLE_FLT), 0);
    EXPECT_EQ(engine_get_number_of_available_samples(e), 400);
    engine_set_key_value(e, 0, "0");
    EXPECT_EQ(engine_receive_samples(e, out.data(), 800, AE_SAMPLE_FLT), 400);
}

TEST_F(EngineFixture, EffectKeysReachOnlyConfigurableNodes)
{
    std::string on = Config("configurable_tempoHD", "tempoHD", R"({"stretch_ratio":1,"fft_size":512,"block_size":128})",
                            true, "tempoHD");
    ASSERT_NE(engine_append_audio_effect_with_parameters(e, on.c_str()), nullptr);
    EXPECT_EQ(engine_get_effect_configurable_type(e, "configurable_tempohd"), AE_TYPE_TEMPOHD);
    engine_set_effect_key_value(e, "configurable_tempoHD", AE_KEY_TEMPOHD_STRETCH_RATIO, "1.5");
    EXPECT_STREQ(engine_get_effect_key_value(e, "configurable_tempoHD", AE_KEY_TEMPOHD_STRETCH_RATIO), "1.5");
    engine_set_effect_key_value(e, "configurable_tempoHD", AE_KEY_NAME, "speed");
    EXPECT_STREQ(engine_get_effect_key_value(e, "configurable_tempoHD", AE_KEY_NAME), "speed");

    const char* text = engine_get_json_parameters(e, 8);
    ASSERT_NE(text, nullptr);
    cJSON* j = cJSON_Parse(text);
    EXPECT_STREQ(cJSON_GetObjectItem(j, "id")->valuestring, "custom_audio_effect");
    EXPECT_STREQ(cJSON_GetObjectItem(j, "platform")->valuestring, "iOS");
    EXPECT_STREQ(cJSON_GetObjectItem(j, "name")->valuestring, "speed");
    cJSON* p = cJSON_GetObjectItem(cJSON_GetArrayItem(cJSON_GetObjectItem(j, "filters"), 0), "parameter");
    EXPECT_EQ(cJSON_GetObjectItem(p, "stretch_ratio")->valuedouble, 1.5);
    EXPECT_EQ(cJSON_GetObjectItem(p, "fft_size")->valuedouble, 512);
    cJSON_Delete(j);
    EXPECT_EQ(engine_get_json_parameters(e, 13), nullptr);
    EXPECT_EQ(engine_get_json_parameters(e, 5), nullptr);

    std::string off = Config("plain", "tempoHD", "{}", false);
    ASSERT_NE(engine_append_audio_effect_with_parameters(e, off.c_str()), nullptr);
    engine_set_effect_key_value(e, "plain", AE_KEY_TEMPOHD_STRETCH_RATIO, "1.5");
    EXPECT_EQ(engine_get_effect_key_value(e, "plain", AE_KEY_TEMPOHD_STRETCH_RATIO), nullptr);
}

TEST_F(EngineFixture, FlushMakesTheHeldTailAvailable)
{
    // tempoHD holds input back until N frames are there; the flush releases it
    // so that a seek's flush-and-discard leaves nothing behind.
    std::string cfg =
        Config("configurable_tempoHD", "tempoHD", R"({"stretch_ratio":1,"fft_size":512,"block_size":128})");
    ASSERT_NE(engine_append_audio_effect_with_parameters(e, cfg.c_str()), nullptr);
    auto in = Sine(440, 44100, 300, 2);
    engine_send_samples(e, in.data(), int(in.size() * 4), AE_SAMPLE_FLT);
    EXPECT_EQ(engine_get_number_of_available_samples(e), 0);
    engine_flush(e);
    EXPECT_EQ(engine_get_number_of_available_samples(e), 300 * 2 * 4);
    engine_abandon_samples(e);
    EXPECT_EQ(engine_get_number_of_available_samples(e), 0);
}

TEST(EngineFormats, ConvertsBetweenCallerFormats)
{
    // 48 kHz mono 16-bit in, 44.1 kHz stereo float out: the engine resamples.
    ae_engine* e = engine_create(Format(48000, 1, AE_SAMPLE_S16), Format(44100, 2, AE_SAMPLE_FLT));
    ASSERT_NE(e, nullptr);
    std::vector<int16_t> in(48000);
    for (int i = 0; i < 48000; ++i)
        in[i] = int16_t(10000 * std::sin(2 * M_PI * 1000 * i / 48000.0));
    int sent = 0;
    for (int pos = 0; pos < 48000; pos += 4800)
        sent += engine_send_samples(e, in.data() + pos, 4800 * 2, AE_SAMPLE_S16);
    EXPECT_GT(sent, 0);
    std::vector<float> out(200000);
    int got = engine_receive_samples(e, out.data(), int(out.size() * 4), AE_SAMPLE_FLT);
    ASSERT_GT(got, 0);
    out.resize(got / 4);
    // The resampler holds back its filter delay (about 15 ms) until more input.
    EXPECT_NEAR(double(out.size()) / 2, 44100, 1000);
    EXPECT_NEAR(PeakFrequency(Channel(out, 2, 1), 44100), 1000, 3);
    engine_delete(&e);
    EXPECT_EQ(e, nullptr);
    engine_delete(&e);
}

TEST(EngineLifecycle, ManyCreateAppendRemoveCycles)
{
    // Run under AddressSanitizer/LeakSanitizer to prove nothing leaks; every
    // filter kind comes and goes (48 kHz keeps the suppressor free of its
    // resamplers, whose own release the 44.1 kHz denoise test covers).
    std::string all[] = {
        Config("configurable_tempoHD", "tempoHD", R"({"stretch_ratio":1.5,"fft_size":512,"block_size":128})"),
        Config("configurable_resample", "resample", R"({"rate":1.25,"align":0})"),
        Config("configurable_denoise", "denoise", R"({"mode":2})"),
        Config("configurable_gaincontroller", "gaincontroller", R"({"gain_dB":3})"),
    };
    float in[512] = {0}, out[512];
    for (int i = 0; i < 10000; ++i) {
        ae_engine* e = engine_create(Format(48000, 2), Format(48000, 2));
        ASSERT_NE(e, nullptr);
        const std::string& cfg = all[i % 4];
        const char* id = engine_append_audio_effect_with_parameters(e, cfg.c_str());
        ASSERT_NE(id, nullptr);
        if (i % 50 == 0) {
            engine_send_samples(e, in, sizeof(in), AE_SAMPLE_FLT);
            engine_receive_samples(e, out, sizeof(out), AE_SAMPLE_FLT);
        }
        EXPECT_EQ(engine_remove_audio_effect(e, id), 0);
        engine_delete(&e);
    }
}

TEST(FilterRegistry, LookupKeysAndDeletion)
{
    EXPECT_NE(find_filter("GAINCONTROLLER"), nullptr);
    EXPECT_STREQ(show_filter_usage(find_filter("tempohd")), "stretch_ratio fft_size block_size");
    EXPECT_EQ(find_filter(""), nullptr);
    EXPECT_EQ(find_filter("nonexistent"), nullptr);
    ae_filter* f = filter_create(find_filter("limiter"), Format(44100, 2));
    ASSERT_EQ(filter_init(f, 0, nullptr), 0);
    EXPECT_STREQ(get_filter_name(f), "limiter");
    EXPECT_EQ(filter_get_key_value(f, "unknown", 0), nullptr);
    EXPECT_EQ(filter_set_key_value(f, "unknown", "abc", 0), 0);  // ignored, but kept
    EXPECT_STREQ(filter_get_key_value(f, "UNKNOWN", 0), "abc");
    EXPECT_EQ(filter_flush(f), 0);
    filter_delete(&f);
    EXPECT_EQ(f, nullptr);
    filter_delete(&f);
    filter_delete(nullptr);
}

TEST(EngineThreads, SpeedChangesFromAnotherThreadWhileStreaming)
{
    ae_engine* e = engine_create(Format(44100, 2), Format(44100, 2));
    std::string cfg =
        Config("configurable_tempoHD", "tempoHD", R"({"stretch_ratio":1,"fft_size":512,"block_size":128})");
    ASSERT_NE(engine_append_audio_effect_with_parameters(e, cfg.c_str()), nullptr);
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; !done; ++i) {
            engine_set_effect_key_value(e, "configurable_tempoHD", AE_KEY_TEMPOHD_STRETCH_RATIO,
                                        i % 2 ? "1.5" : "0.75");
            std::this_thread::yield();
        }
    });
    auto out = RunEngine(e, Sine(440, 44100, 44100, 2), 1024);
    done = true;
    changer.join();
    EXPECT_GT(out.size(), 0u);
    engine_delete(&e);
}
