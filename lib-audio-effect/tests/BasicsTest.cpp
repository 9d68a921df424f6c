// FFT adapter, sample conversions, the sample queue and the small utilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ae_fft.h"
#include "ae_sample.h"
#include "ae_test_util.h"
#include "ae_utils.h"

TEST(RealFft, MatchesDirectDftInPackedLayoutAndInvertsBack)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : {4, 8, 16, 64, 512, 2048}) {
        std::vector<double> x(n), a(n);
        for (auto& v : x)
            v = u(rng);
        a = x;
        ae_rdft* fft = ae_rdft_create(n);
        ASSERT_NE(fft, nullptr);
        ae_rdft_run(fft, 1, a.data());
        for (int k = 0; k <= n / 2; ++k) {
            double re = 0, im = 0;  // R[k] = sum x cos, I[k] = sum x sin
            for (int j = 0; j < n; ++j) {
                re += x[j] * std::cos(2 * M_PI * j * k / n);
                im += x[j] * std::sin(2 * M_PI * j * k / n);
            }
            double tol = 1e-9 * n;
            if (k == 0)
                EXPECT_NEAR(a[0], re, tol);
            else if (k == n / 2)
                EXPECT_NEAR(a[1], re, tol);
            else {
                EXPECT_NEAR(a[2 * k], re, tol) << n << " " << k;
                EXPECT_NEAR(a[2 * k + 1], im, tol) << n << " " << k;
            }
        }
        ae_rdft_run(fft, -1, a.data());
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(a[j] * 2.0 / n, x[j], 1e-9);
        ae_rdft_delete(&fft);
        EXPECT_EQ(fft, nullptr);
    }
    EXPECT_EQ(ae_rdft_create(2), nullptr);
    EXPECT_EQ(ae_rdft_create(48), nullptr);
}

TEST(SampleConversions, EdgeValues)
{
    struct {
        float in;
        int16_t out;
    } f16[] = {{1.0f, 32767}, {-1.0f, -32767}, {-1.5f, -32768}, {0.99999f, 32766}};
    for (auto& c : f16) {
        int16_t o;
        float_to_int16(&c.in, &o, 1);
        EXPECT_EQ(o, c.out) << c.in;
    }
    float two = 2.0f;
    int32_t i32;
    float_to_int32(&two, &i32, 1);
    EXPECT_EQ(i32, 65534);
    int16_t i16;
    int32_to_int16(&i32, &i16, 1);
    EXPECT_EQ(i16, 32767);
    int16_t min16 = -32768;
    float f;
    int16_to_float(&min16, &f, 1);
    EXPECT_EQ(f, -1.0f);
    int32_t big = 65536;
    int32_to_float(&big, &f, 1);
    EXPECT_EQ(f, 2.0f);
    int16_t pair1[2] = {-1, 0}, pair2[2] = {32767, 32767}, mono;
    int16_stereo_to_mono(pair1, &mono, 1);
    EXPECT_EQ(mono, -1);
    int16_stereo_to_mono(pair2, &mono, 1);
    EXPECT_EQ(mono, 32767);
    int16_t one = 1000, st[2];
    int16_mono_to_stereo(&one, st, 1);
    EXPECT_EQ(st[0], 707);
    EXPECT_EQ(st[1], 707);
}

TEST(SampleQueue, GrowsByTheWriteAndCompactsWhenTheFrontIsLarge)
{
    ae_fifo* q = fifo_create(4);
    std::vector<int32_t> in(5000), out(5000);
    for (int i = 0; i < 5000; ++i)
        in[i] = i;
    EXPECT_EQ(fifo_write(q, in.data(), 5000), 5000);
    EXPECT_EQ(q->allocation, 36384u);
    std::vector<int32_t> got;
    for (size_t piece : {1u, 7u, 500u, 10000u}) {
        int n = fifo_read(q, out.data(), piece);
        got.insert(got.end(), out.begin(), out.begin() + n);
    }
    EXPECT_EQ(got.size(), 5000u);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], int32_t(i));

    fifo_clear(q);
    fifo_write(q, in.data(), 5000);
    fifo_read(q, nullptr, 4500);
    fifo_write(q, in.data(), 5000);
    EXPECT_EQ(q->allocation, 36384u);  // compacted, not grown
    EXPECT_EQ(fifo_occupancy(q), 5500u);
    EXPECT_EQ(fifo_write(nullptr, in.data(), 1), -1);
    EXPECT_EQ(fifo_write(q, nullptr, 1), -1);
    EXPECT_EQ(fifo_read(nullptr, out.data(), 1), -1);
    fifo_delete(&q);
    EXPECT_EQ(q, nullptr);
    fifo_delete(&q);
}

TEST(Getopt, StopsAtTheFirstNonOption)
{
    char a0[] = "tempo", a1[] = "-q", a2[] = "-m", a3[] = "1.5", a4[] = "20";
    char* argv[] = {a0, a1, a2, a3, a4};
    ae_getopt_state st;
    ae_getopt_init(5, argv, "+qmls", nullptr, 0, 1, &st);
    EXPECT_EQ(ae_getopt(&st), 'q');
    EXPECT_EQ(ae_getopt(&st), 'm');
    EXPECT_EQ(ae_getopt(&st), -1);
    EXPECT_EQ(st.ind, 3);

    char b1[] = "-x", b2[] = "--long=5";
    char* argv2[] = {a0, b1, b2};
    int flag = 0;
    ae_option opts[] = {{"long", 1, nullptr, 'L'}, {"flag", 0, &flag, 9}, {nullptr, 0, nullptr, 0}};
    ae_getopt_init(3, argv2, "a:", opts, 0, 1, &st);
    EXPECT_EQ(ae_getopt(&st), '?');
    EXPECT_EQ(ae_getopt(&st), 'L');
    EXPECT_STREQ(st.arg, "5");
    EXPECT_EQ(ae_getopt(&st), -1);
}

TEST(JsonAccess, TypesAndDefaults)
{
    aetest::LogCapture log;
    cJSON* o = cJSON_Parse(R"({"one":1,"t":true,"arr":[],"big":1e20,"s":"x"})");
    EXPECT_FALSE(json_get_item_valuebool(o, "one", true));
    EXPECT_TRUE(json_get_item_valuebool(o, "t", false));
    EXPECT_TRUE(json_get_item_valuebool(o, "missing", true));
    EXPECT_EQ(json_get_item_valueint(o, "big", 0), INT32_MAX);
    EXPECT_EQ(json_get_item_valueint(o, "t", 0), 1);
    EXPECT_EQ(json_get_item_valueint(o, "s", 7), 0);
    EXPECT_STREQ(json_get_item_valuestring(o, "one", "d"), "d");
    float f;
    json_get_item_valuefloat(o, &f, "ONE", 3.0f);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(json_get_array(o, "arr"), nullptr);
    EXPECT_TRUE(log.Contains("aeJSON array size <= 0"));
    cJSON_Delete(o);
}

static void CountLine(void* n, const char*) { ++*static_cast<int*>(n); }

TEST(Log, LevelsLettersModesAndFileFallback)
{
    std::vector<std::string> lines;
    {
        aetest::LogCapture log;
        ae_log_print(1, "a/b/trace.c", 1, "dropped%s", "\n");
        ae_log_print(4, "a/b/high.c", 42, "kept%s", "\n");
        lines = log.Lines();
    }
    bool dropped = false, high = false;
    for (auto& l : lines) {
        dropped |= l.find("dropped") != std::string::npos;
        high |= l.find("/W/high.c:42:kept") != std::string::npos;
    }
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(high);

    int count = 0;
    ae_log_set_callback(CountLine, &count);
    ae_log_set_mode(0);
    AE_LOG(AE_LOG_ERROR, "nothing");
    EXPECT_EQ(count, 0);
    ae_log_set_callback(nullptr, nullptr);

    EXPECT_EQ(ae_log_set_path("/nonexistent-folder/x/log.txt"), AE_ERR_LOG);
    ae_log_set_mode(2);
}

TEST(LogDeathTest, FatalLinesEndTheProcessAndHighLevelsPrintE)
{
    EXPECT_DEATH(
        {
            ae_log_set_mode(1);
            ae_log_set_path(nullptr);  // standard error
            ae_log_print(9, "x/y/z.c", 5, "fatal%s", "\n");
        },
        "/E/z.c:5:fatal");
}
