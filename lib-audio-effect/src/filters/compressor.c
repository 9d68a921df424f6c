/* "compressor": feed-forward dynamic-range compressor with a 10 ms look-ahead.
 * The gain follows the smoothed power of the incoming samples while the audio
 * itself leaves through a 10 ms delay line, so the gain is already down when
 * a loud onset comes out. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"

enum { CP_THRESHOLD, CP_RATIO, CP_ATTACK, CP_DECAY, CP_GAIN, CP_COUNT };

static const char* const cp_names[CP_COUNT] = {"threshold_in_dB", "ratio", "attack_in_ms", "decay_in_ms",
                                               "output_gain_in_dB"};
static const char* const cp_keys[CP_COUNT] = {"threshold_dB", "ratio", "attack_ms", "decay_ms", "output_gain_dB"};
static const float cp_min[CP_COUNT] = {-120.0f, 0.1f, 0.0f, 0.0f, -30.0f};
static const float cp_max[CP_COUNT] = {0.0f, 30.0f, 500.0f, 5000.0f, 30.0f};
static const double cp_default[CP_COUNT] = {-30.0, 2.0, 20.0, 200.0, 0.0};

typedef struct compressor_priv {
    ae_filter_base base;
    float param[CP_COUNT];
    int32_t* delay;
    int delay_len; /* L, interleaved samples */
    int write_index;
    int fill;
    float power[2];
    float gain[2];
    float output_gain, attack_coef, decay_coef, power_coef;
} compressor_priv;

static float time_coef(float k, float ms) { return ms > 0.0f ? 1.0f - expf(k / ms) : 1.0f; }

static int compressor_start(ae_filter* f)
{
    compressor_priv* p = f->priv;
    for (int i = 0; i < CP_COUNT; ++i)
        p->param[i] = (float)ae_clamp_param(cp_names[i], p->param[i], cp_min[i], cp_max[i]);
    const int rate = f->format.sample_rate;
    /* Whole frames, so that each channel's samples stay in their own lane. */
    int len = f->format.channels * (int)(10.0f * (float)rate / 1000.0f);
    if (len > 0 && len != p->delay_len) {
        int32_t* line = calloc((size_t)len, sizeof(int32_t));
        if (!line)
            return AE_ERR_NOMEM;
        free(p->delay);
        p->delay = line;
    } else if (len > 0) {
        memset(p->delay, 0, sizeof(int32_t) * (size_t)len);
    }
    p->delay_len = len > 0 ? len : 0;
    p->write_index = p->fill = 0;
    p->power[0] = p->power[1] = 0.0f;
    p->gain[0] = p->gain[1] = 1.0f;
    p->output_gain = (float)pow(10.0, p->param[CP_GAIN] / 20.0);
    const float k = rate > 0 ? -2200.0f / (float)rate : 0.0f;
    p->attack_coef = time_coef(k, p->param[CP_ATTACK]);
    p->decay_coef = time_coef(k, p->param[CP_DECAY]);
    p->power_coef = time_coef(k, 100.0f);
    return 0;
}

static int compressor_parse(compressor_priv* p, int argc, char** argv)
{
    double vals[CP_COUNT];
    for (int i = 0; i < CP_COUNT; ++i)
        vals[i] = p->param[i];
    int r = ae_parse_values(argc, argv, 1, cp_names, vals, CP_COUNT);
    for (int i = 0; i < CP_COUNT; ++i)
        p->param[i] = (float)vals[i];
    return r;
}

static int compressor_close(ae_filter* f)
{
    AE_TRACE();
    compressor_priv* p = f->priv;
    ae_base_close(&p->base);
    free(p->delay);
    p->delay = NULL;
    p->delay_len = 0;
    return 0;
}

static int compressor_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    compressor_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    if (argc >= 2 && argv)
        r = compressor_parse(p, argc, argv);
    if (r >= 0)
        r = compressor_start(f);
    if (r < 0)
        compressor_close(f);
    return r;
}

static int compressor_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    compressor_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    bool known = false;
    for (int i = 0; i < CP_COUNT; ++i)
        if (strcasecmp(key, cp_keys[i]) == 0) {
            p->param[i] = (float)atof(value);
            known = true;
        }
    if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        if (ae_args_split(&a, f->cls.name, value, 50) == 0)
            compressor_parse(p, a.argc, a.argv);
        ae_args_free(&a);
        known = true;
    }
    if (known)
        r = compressor_start(f);
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int compressor_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    compressor_priv* p = f->priv;
    double v[CP_COUNT];
    for (int i = 0; i < CP_COUNT; ++i)
        if (json_read_number(params, cp_keys[i], cp_default[i], &v[i]) < 0)
            return AE_ERR_PARAM;
    for (int i = 0; i < CP_COUNT; ++i)
        p->param[i] = (float)v[i];
    return compressor_start(f);
}

static cJSON* compressor_get_json_parameters(ae_filter* f)
{
    compressor_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    for (int i = 0; o && i < CP_COUNT; ++i)
        cJSON_AddNumberToObject(o, cp_keys[i], p->param[i]);
    return o;
}

static int compressor_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((compressor_priv*)f->priv)->base, s, n);
}

/* Compresses buf[0..n) in place; returns how many samples came out (fewer
 * than n while the delay line fills). */
static int compress_block(compressor_priv* p, int channels, int32_t* buf, int n)
{
    const float pc = p->power_coef, threshold = p->param[CP_THRESHOLD];
    const float slope = 1.0f - 1.0f / p->param[CP_RATIO];
    const int len = p->delay_len;
    int out = 0;
    for (int j = 0; j < n; ++j) {
        const int c = (channels == 2 && (j & 1)) ? 1 : 0;
        const int32_t x = buf[j];
        const float xs = (float)x * (1.0f / 32768.0f);
        p->power[c] = pc * xs * xs + (1.0f - pc) * p->power[c];
        const float level = (float)(-10.0 * log10(p->power[c]) + threshold);
        const float l = level * slope;
        const float t = l < 0.0f ? (float)pow(10.0, l / 20.0) : 1.0f;
        const float a = p->gain[c] > t ? p->attack_coef : p->decay_coef;
        p->gain[c] = a * t + (1.0f - a) * p->gain[c];
        if (len == 0) {
            buf[out++] = ae_trunc32((double)(p->gain[c] * p->output_gain) * x);
            continue;
        }
        if (p->fill < len) {
            p->delay[p->write_index] = x;
            ++p->fill;
        } else {
            buf[out++] = ae_trunc32((double)p->delay[p->write_index] * (p->gain[c] * p->output_gain));
            p->delay[p->write_index] = x;
        }
        if (++p->write_index == len)
            p->write_index = 0;
    }
    return out;
}

static int compressor_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    compressor_priv* p = f->priv;
    const int channels = f->format.channels;
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    while (capacity > 0) {
        int n = ae_base_take(&p->base, buffer, (size_t)capacity, channels);
        if (n <= 0)
            break;
        int m = compress_block(p, channels, buffer, n);
        if (m > 0 && (ret = fifo_write(p->base.out, buffer, (size_t)m)) < 0)
            break;
        ret = 0;
    }
    sdl_mutex_unlock(p->base.lock);
    return ret < 0 ? ret : ae_base_read(&p->base, buffer, capacity);
}

/* Pushes the delayed tail out: L zero samples behind the input. */
static int compressor_flush(ae_filter* f)
{
    AE_TRACE();
    compressor_priv* p = f->priv;
    static const int32_t zeros[1024];
    for (int left = p->delay_len; left > 0; left -= 1024) {
        int r = fifo_write(p->base.in, zeros, (size_t)(left < 1024 ? left : 1024));
        if (r < 0)
            return r;
    }
    return 0;
}

static const ae_filter_class compressor_class = {"compressor",
                                                 "threshold_dB ratio attack_ms decay_ms out_gain_dB",
                                                 sizeof(compressor_priv),
                                                 compressor_init,
                                                 compressor_set_key_value,
                                                 NULL,
                                                 compressor_set_json_parameters,
                                                 compressor_get_json_parameters,
                                                 compressor_send,
                                                 compressor_receive,
                                                 compressor_flush,
                                                 compressor_close};

const ae_filter_class* filter_compressor_fn(void) { return &compressor_class; }
