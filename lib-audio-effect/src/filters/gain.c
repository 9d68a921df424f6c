/* "gaincontroller": fixed output gain with a clip guard per channel.
 * "limiter": envelope follower that holds the level under a threshold. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"

#define LN10_OVER_20(db) exp((db)*2.302585092994046 * 0.05)

static float clamp_param(const char* name, float v, float lo, float hi)
{
    return (float)ae_clamp_param(name, v, lo, hi);
}

static int parse_number(const char* word, const char* name, float* out)
{
    double v;
    int r = ae_parse_number(word, name, &v);
    if (r == 1)
        *out = (float)v;
    return r;
}

/* Both filters: read whole chunks of at most capacity samples (made even),
 * process them in the caller's buffer, queue the result. */
typedef void (*chunk_fn)(void* priv, int channels, int32_t* buf, int n);

static int level_receive(ae_filter_base* b, void* priv, int channels, chunk_fn fn, int32_t* buffer, int capacity)
{
    sdl_mutex_lock(b->lock);
    int ret = 0;
    while (capacity > 0 && fifo_occupancy(b->in) > 0) {
        size_t have = fifo_occupancy(b->in);
        size_t chunk = (size_t)capacity < have ? (size_t)capacity : have;
        if (channels == 2 && chunk > 1)
            chunk &= ~(size_t)1;
        int n = fifo_read(b->in, buffer, chunk);
        if (n <= 0)
            break;
        fn(priv, channels, buffer, n);
        int w = fifo_write(b->out, buffer, (size_t)n);
        if (w < 0) {
            ret = w;
            break;
        }
    }
    sdl_mutex_unlock(b->lock);
    return ret < 0 ? ret : ae_base_read(b, buffer, capacity);
}

/* ---- Gain controller ---------------------------------------------------- */

typedef struct gain_priv {
    ae_filter_base base;
    float gain_db;
    float linear;
    float guard[2];
} gain_priv;

static void gain_controller_start(gain_priv* p)
{
    p->gain_db = clamp_param("gain_in_dB", p->gain_db, -60.0f, 30.0f);
    p->linear = (float)LN10_OVER_20(p->gain_db);
    p->guard[0] = p->guard[1] = 1.0f;
}

/* No word keeps the current gain; one number sets it. */
static int gain_controller_parse(gain_priv* p, int argc, char** argv, bool strict)
{
    if (argc < 2)
        return 0;
    float v = p->gain_db;
    int r = parse_number(argv[1], "gain_in_dB", &v);
    if (r == 1)
        p->gain_db = v;
    if (strict && (r != 1 || argc > 2))
        return AE_ERR_PARAM;
    return 0;
}

static int gain_controller_close(ae_filter* f)
{
    AE_TRACE();
    ae_base_close(&((gain_priv*)f->priv)->base);
    return 0;
}

static int gain_controller_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    gain_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    if (argc >= 2 && argv) {
        r = gain_controller_parse(p, argc, argv, true);
        if (r < 0) {
            gain_controller_close(f);
            return r;
        }
    }
    gain_controller_start(p);
    return 0;
}

static int gain_controller_set_key_value(ae_filter* f, const char* key, int flags)
{
    gain_priv* p = f->priv;
    const char* value = filter_dict_value(f, key);
    if (!value)
        return 0;
    AE_LOG(AE_LOG_INFO, "%s key = %s val = %s", __func__, key, value);
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, "gain_dB") == 0) {
        p->gain_db = (float)atof(value);
        gain_controller_start(p);
    } else if (strcasecmp(key, f->cls.name) == 0) {
        char* copy = strdup(value);
        char* argv[50];
        if (copy) {
            gain_controller_parse(p, ae_split_args(f->cls.name, copy, argv, 50), argv, false);
            free(copy);
        }
        gain_controller_start(p);
    }
    sdl_mutex_unlock(p->base.lock);
    return 0;
}

static int gain_controller_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    gain_priv* p = f->priv;
    double v;
    if (json_read_number(params, "gain_dB", 0.0, &v) < 0)
        return AE_ERR_PARAM;
    p->gain_db = (float)v;
    gain_controller_start(p);
    return 0;
}

static cJSON* gain_controller_get_json_parameters(ae_filter* f)
{
    gain_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (o)
        cJSON_AddNumberToObject(o, "gain_dB", p->gain_db);
    return o;
}

static int gain_controller_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((gain_priv*)f->priv)->base, s, n);
}

static void gain_chunk(void* priv, int channels, int32_t* buf, int n)
{
    gain_priv* p = priv;
    const float G = p->linear;
    for (int i = 0; i < n; ++i) {
        float* g = &p->guard[channels == 2 ? (i & 1) : 0];
        float prod = (float)buf[i] * (G * *g);
        int32_t y = prod >= 2147483647.0f ? INT32_MAX : prod <= -2147483648.0f ? INT32_MIN : (int32_t)prod;
        buf[i] = y;
        float r = y >= 32768 ? 32767.0f / (float)y : y <= -32769 ? -32768.0f / (float)y : *g;
        *g = *g < 1.0f ? r + (1.0f - *g) * 0.03125f : r;
    }
}

static int gain_controller_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    gain_priv* p = f->priv;
    return level_receive(&p->base, p, f->format.channels, gain_chunk, buffer, capacity);
}

static int gain_controller_flush(ae_filter* f)
{
    AE_TRACE();
    gain_priv* p = f->priv;
    int32_t scratch[1024];
    sdl_mutex_lock(p->base.lock);
    for (;;) {
        int n = fifo_read(p->base.in, scratch, f->format.channels == 2 ? 1024 : 1024);
        if (n <= 0)
            break;
        gain_chunk(p, f->format.channels, scratch, n);
        if (fifo_write(p->base.out, scratch, (size_t)n) < 0)
            break;
    }
    sdl_mutex_unlock(p->base.lock);
    return 0;
}

static const ae_filter_class gaincontroller_class = {"gaincontroller",
                                                     "output_gain_dB",
                                                     sizeof(gain_priv),
                                                     gain_controller_init,
                                                     gain_controller_set_key_value,
                                                     NULL,
                                                     gain_controller_set_json_parameters,
                                                     gain_controller_get_json_parameters,
                                                     gain_controller_send,
                                                     gain_controller_receive,
                                                     gain_controller_flush,
                                                     gain_controller_close};

const ae_filter_class* filter_gaincontroller_fn(void) { return &gaincontroller_class; }

/* ---- Limiter ------------------------------------------------------------ */

typedef struct limiter_priv {
    ae_filter_base base;
    float threshold_db, attack_ms, decay_ms, output_gain_db;
    int32_t env[2];
    float gain[2];
    float threshold_level, output_gain, attack_coef, decay_coef;
    int sample_rate;
} limiter_priv;

static float time_coef(int rate, float ms)
{
    if (ms <= 0.0f || rate <= 0)
        return 1.0f;
    return (float)(1.0 - exp(-2200.0 / ((double)rate * ms)));
}

static void limiter_start(limiter_priv* p)
{
    p->threshold_db = clamp_param("threshold_in_dB", p->threshold_db, -60.0f, 0.0f);
    p->attack_ms = clamp_param("attack_in_ms", p->attack_ms, 0.0f, 500.0f);
    p->decay_ms = clamp_param("decay_in_ms", p->decay_ms, 0.0f, 5000.0f);
    p->output_gain_db = clamp_param("output_gain_dB", p->output_gain_db, -30.0f, 30.0f);
    p->threshold_level = (float)(LN10_OVER_20(p->threshold_db) * 32768.0);
    p->output_gain = (float)LN10_OVER_20(p->output_gain_db);
    p->attack_coef = time_coef(p->sample_rate, p->attack_ms);
    p->decay_coef = time_coef(p->sample_rate, p->decay_ms);
    p->env[0] = p->env[1] = 0;
    p->gain[0] = p->gain[1] = 1.0f;
}

/* Up to four numbers: threshold, attack, decay, output gain. A word that is
 * not a number is offered to the next value; the output gain must be one. */
static int limiter_parse(limiter_priv* p, int argc, char** argv)
{
    static const char* names[4] = {"threshold_in_dB", "attack_in_ms", "decay_in_ms", "output_gain_dB"};
    float* vals[4] = {&p->threshold_db, &p->attack_ms, &p->decay_ms, &p->output_gain_db};
    int w = 1;
    for (int k = 0; k < 4 && w < argc; ++k) {
        int r = parse_number(argv[w], names[k], vals[k]);
        if (r < 0)
            return r;
        if (r == 1)
            ++w;
        else if (k == 3)
            return AE_ERR_PARAM;
    }
    return w < argc ? AE_ERR_PARAM : 0;
}

static int limiter_close(ae_filter* f)
{
    AE_TRACE();
    ae_base_close(&((limiter_priv*)f->priv)->base);
    return 0;
}

static int limiter_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    limiter_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->sample_rate = f->format.sample_rate;
    if (argc >= 2 && argv) {
        r = limiter_parse(p, argc, argv);
        if (r < 0) {
            limiter_close(f);
            return r;
        }
    }
    limiter_start(p);
    return 0;
}

static int limiter_set_key_value(ae_filter* f, const char* key, int flags)
{
    limiter_priv* p = f->priv;
    const char* value = filter_dict_value(f, key);
    if (!value)
        return 0;
    AE_LOG(AE_LOG_INFO, "%s key = %s val = %s", __func__, key, value);
    sdl_mutex_lock(p->base.lock);
    float v = (float)atof(value);
    bool known = true;
    if (strcasecmp(key, "threshold_dB") == 0)
        p->threshold_db = v;
    else if (strcasecmp(key, "attack_ms") == 0)
        p->attack_ms = v;
    else if (strcasecmp(key, "decay_ms") == 0)
        p->decay_ms = v;
    else if (strcasecmp(key, "output_gain_dB") == 0)
        p->output_gain_db = v;
    else if (strcasecmp(key, f->cls.name) == 0) {
        char* copy = strdup(value);
        char* argv[50];
        if (copy) {
            limiter_parse(p, ae_split_args(f->cls.name, copy, argv, 50), argv);
            free(copy);
        }
    } else
        known = false;
    if (known)
        limiter_start(p);
    sdl_mutex_unlock(p->base.lock);
    return 0;
}

static int limiter_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    limiter_priv* p = f->priv;
    double t, a, d, g;
    if (json_read_number(params, "threshold_dB", -40.0, &t) < 0 ||
        json_read_number(params, "attack_ms", 10.0, &a) < 0 || json_read_number(params, "decay_ms", 50.0, &d) < 0 ||
        json_read_number(params, "output_gain_dB", 0.0, &g) < 0)
        return AE_ERR_PARAM;
    p->threshold_db = (float)t;
    p->attack_ms = (float)a;
    p->decay_ms = (float)d;
    p->output_gain_db = (float)g;
    limiter_start(p);
    return 0;
}

static cJSON* limiter_get_json_parameters(ae_filter* f)
{
    limiter_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddNumberToObject(o, "threshold_dB", p->threshold_db);
    cJSON_AddNumberToObject(o, "attack_ms", p->attack_ms);
    cJSON_AddNumberToObject(o, "decay_ms", p->decay_ms);
    cJSON_AddNumberToObject(o, "output_gain_dB", p->output_gain_db);
    return o;
}

static int limiter_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((limiter_priv*)f->priv)->base, s, n);
}

static void limiter_chunk(void* priv, int channels, int32_t* buf, int n)
{
    limiter_priv* p = priv;
    for (int i = 0; i < n; ++i) {
        int ch = channels == 2 ? (i & 1) : 0;
        int32_t x = buf[i];
        float a = fabsf((float)x);
        float c = a > (float)p->env[ch] ? p->attack_coef : p->decay_coef;
        p->env[ch] = (int32_t)(a * c + (float)p->env[ch] * (1.0f - c));
        float t = p->env[ch] > 0 ? p->threshold_level / (float)p->env[ch] : 1.0f;
        if (t > 1.0f)
            t = 1.0f;
        float k = p->gain[ch] <= t ? p->decay_coef : p->attack_coef;
        p->gain[ch] = t * k + (1.0f - k) * p->gain[ch];
        buf[i] = (int32_t)((float)x * (p->gain[ch] * p->output_gain));
    }
}

static int limiter_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    limiter_priv* p = f->priv;
    return level_receive(&p->base, p, f->format.channels, limiter_chunk, buffer, capacity);
}

static int limiter_flush(ae_filter* f) { return 0; }

static const ae_filter_class limiter_class = {"limiter",
                                              "threshold_dB attack_ms decay_ms output_gain_dB",
                                              sizeof(limiter_priv),
                                              limiter_init,
                                              limiter_set_key_value,
                                              NULL,
                                              limiter_set_json_parameters,
                                              limiter_get_json_parameters,
                                              limiter_send,
                                              limiter_receive,
                                              limiter_flush,
                                              limiter_close};

const ae_filter_class* filter_limiter_fn(void) { return &limiter_class; }
