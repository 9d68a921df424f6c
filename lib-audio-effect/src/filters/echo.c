/* "echo": up to seven parallel echoes read from one delay line of the input.
 * "echos": up to seven sequential echoes, each delay line fed by the input
 * plus the line before it; it can be switched off.
 *
 * Delay lengths are whole frames (per-channel length times the channel
 * count), so every channel's echo comes from that channel. New settings are
 * checked on a copy and take effect only when all of them are valid. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"

#define ECHO_MAX_DELAYS 7
#define ECHO_MAX_FRAMES 2560000

typedef struct echo_settings {
    float in_gain, out_gain;
    int n;
    float delay_ms[ECHO_MAX_DELAYS];
    float decay[ECHO_MAX_DELAYS];
} echo_settings;

typedef struct echo_priv {
    ae_filter_base base;
    bool sequential; /* "echos" */
    bool on;         /* "echos" switch */
    echo_settings s;
    int32_t* line; /* "echo": one line of total samples; "echos": the lines back to back */
    int64_t total;
    int64_t length[ECHO_MAX_DELAYS];
    int64_t start[ECHO_MAX_DELAYS];
    int64_t counter[ECHO_MAX_DELAYS]; /* "echo" uses counter[0] */
} echo_priv;

static const char* echo_word(const echo_priv* p) { return p->sequential ? "echos" : "echo"; }

/* Argument words after the class name: gains, then delay/decay pairs. */
static int echo_parse(const echo_priv* p, echo_settings* s, int argc, char** argv)
{
    s->n = 0;
    if (argc < 2)
        return 0;
    if ((argc - 1) % 2 != 0) {
        AE_LOG(AE_LOG_ERROR, "%s filter parameter error.", echo_word(p));
        return AE_ERR_PARAM;
    }
    sscanf(argv[1], "%f", &s->in_gain);
    sscanf(argv[2], "%f", &s->out_gain);
    for (int i = 3; i + 1 < argc; i += 2) {
        if (s->n == ECHO_MAX_DELAYS) {
            AE_LOG(AE_LOG_ERROR, "echo: to many delays, use less than %i delays", ECHO_MAX_DELAYS);
            break;
        }
        sscanf(argv[i], "%f", &s->delay_ms[s->n]);
        sscanf(argv[i + 1], "%f", &s->decay[s->n]);
        ++s->n;
    }
    return 0;
}

/* Checks s and, when it is valid, makes it the filter's settings with fresh
 * delay lines. Nothing changes on failure. */
static int echo_start(ae_filter* f, const echo_settings* s)
{
    echo_priv* p = f->priv;
    const int rate = f->format.sample_rate, channels = f->format.channels;
    if (!(s->in_gain >= 0.0f)) {
        AE_LOG(AE_LOG_ERROR, "echo: gain-in must be positive!");
        return AE_ERR_PARAM;
    }
    if (s->in_gain > 1.0f) {
        AE_LOG(AE_LOG_ERROR, "echo: gain-in must be less than 1.0!");
        return AE_ERR_PARAM;
    }
    if (!(s->out_gain >= 0.0f) || isinf(s->out_gain)) {
        AE_LOG(AE_LOG_ERROR, "echo: gain-out must be positive!");
        return AE_ERR_PARAM;
    }
    int64_t length[ECHO_MAX_DELAYS];
    int64_t total = 0, longest = 0;
    float decays = 0.0f;
    for (int i = 0; i < s->n; ++i) {
        double frames = (double)s->delay_ms[i] * rate / 1000.0;
        if (!(frames >= 1.0)) {
            AE_LOG(AE_LOG_ERROR, "echo: delay must be positive!");
            return AE_ERR_PARAM;
        }
        if (frames >= ECHO_MAX_FRAMES + 1.0) {
            AE_LOG(AE_LOG_ERROR, "echo: delay must be less than %g seconds!", (double)ECHO_MAX_FRAMES / rate);
            return AE_ERR_PARAM;
        }
        if (!(s->decay[i] >= 0.0f)) {
            AE_LOG(AE_LOG_ERROR, "echo: decay must be positive!");
            return AE_ERR_PARAM;
        }
        if (s->decay[i] > 1.0f) {
            AE_LOG(AE_LOG_ERROR, "echo: decay must be less than 1.0!");
            return AE_ERR_PARAM;
        }
        length[i] = (int64_t)frames * channels;
        total += length[i];
        if (length[i] > longest)
            longest = length[i];
        decays += s->decay[i];
    }
    const int64_t size = p->sequential ? total : longest;
    int32_t* line = size > 0 ? calloc((size_t)size, sizeof(int32_t)) : NULL;
    if (size > 0 && !line)
        return AE_ERR_NOMEM;
    free(p->line);
    p->line = line;
    p->total = size;
    p->s = *s;
    int64_t at = 0;
    for (int i = 0; i < s->n; ++i) {
        p->length[i] = length[i];
        p->start[i] = at;
        p->counter[i] = 0;
        at += length[i];
    }
    p->counter[0] = 0;
    if (1.0f / s->out_gain < (1.0f + decays) * s->in_gain)
        AE_LOG(AE_LOG_WARN, "echo: warning >>> gain-out can cause saturation of output <<<");
    return 0;
}

static int echo_close(ae_filter* f)
{
    AE_TRACE();
    echo_priv* p = f->priv;
    ae_base_close(&p->base);
    free(p->line);
    p->line = NULL;
    return 0;
}

static int echo_common_init(ae_filter* f, int argc, char** argv, bool sequential)
{
    AE_TRACE();
    echo_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->sequential = sequential;
    p->on = true;
    echo_settings s = {1.0f, 1.0f, 0, {0}, {0}};
    if (argc >= 2 && argv)
        r = echo_parse(p, &s, argc, argv);
    if (r >= 0)
        r = echo_start(f, &s);
    if (r < 0)
        echo_close(f);
    return r;
}

static int echo_common_set_key_value(ae_filter* f, const char* key)
{
    echo_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, p->sequential ? "echos_set_key_value" : "echo_set_key_value");
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        echo_settings s = p->s;
        r = ae_args_split(&a, f->cls.name, value, 50);
        if (r == 0)
            r = echo_parse(p, &s, a.argc, a.argv);
        ae_args_free(&a);
        if (r == 0)
            r = echo_start(f, &s);
    } else if (strcasecmp(key, "input_gain_voltage") == 0) {
        p->s.in_gain = (float)atof(value);
    } else if (strcasecmp(key, "output_gain_voltage") == 0) {
        p->s.out_gain = (float)atof(value);
    } else if (p->sequential && strcasecmp(key, "switch") == 0) {
        if (strcasecmp(value, "on") == 0)
            p->on = true;
        else if (strcasecmp(value, "off") == 0)
            p->on = false;
    }
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int echo_common_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    echo_settings s = {1.0f, 1.0f, 0, {0}, {0}};
    double in_gain, out_gain;
    if (json_read_number(params, "input_gain_voltage", 1.0, &in_gain) < 0 ||
        json_read_number(params, "output_gain_voltage", 1.0, &out_gain) < 0)
        return AE_ERR_PARAM;
    s.in_gain = (float)in_gain;
    s.out_gain = (float)out_gain;
    const cJSON* pairs = cJSON_GetObjectItemCaseSensitive(params, "delay_decay_pairs");
    const cJSON *list = cJSON_IsArray(pairs) ? pairs : NULL, *pair;
    cJSON_ArrayForEach(pair, list)
    {
        if (s.n == ECHO_MAX_DELAYS)
            break;
        double delay, decay;
        if (json_read_number(pair, "delay_ms", 0.0, &delay) < 0 ||
            json_read_number(pair, "decay_voltage", 0.0, &decay) < 0)
            return AE_ERR_PARAM;
        s.delay_ms[s.n] = (float)delay;
        s.decay[s.n] = (float)decay;
        ++s.n;
    }
    return echo_start(f, &s);
}

static cJSON* echo_common_get_json_parameters(ae_filter* f)
{
    echo_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddNumberToObject(o, "input_gain_voltage", p->s.in_gain);
    cJSON_AddNumberToObject(o, "output_gain_voltage", p->s.out_gain);
    cJSON* pairs = cJSON_AddArrayToObject(o, "delay_decay_pairs");
    for (int i = 0; pairs && i < p->s.n; ++i) {
        cJSON* pair = cJSON_CreateObject();
        if (!pair)
            break;
        cJSON_AddNumberToObject(pair, "delay_ms", p->s.delay_ms[i]);
        cJSON_AddNumberToObject(pair, "decay_voltage", p->s.decay[i]);
        cJSON_AddItemToArray(pairs, pair);
    }
    return o;
}

static int echo_common_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((echo_priv*)f->priv)->base, s, n);
}

static void echo_parallel(echo_priv* p, int32_t* buf, int count)
{
    const int n = p->s.n;
    const int64_t total = p->total;
    int64_t counter = p->counter[0];
    for (int i = 0; i < count; ++i) {
        const int32_t x = buf[i];
        float acc = (float)ae_trunc32((float)x * p->s.in_gain);
        if (n > 0) {
            for (int j = 0; j < n; ++j) {
                int64_t at = counter - p->length[j];
                if (at < 0)
                    at += total;
                acc = (float)ae_trunc32(acc + (float)p->line[at] * p->s.decay[j]);
            }
            p->line[counter] = x;
            if (++counter == total)
                counter = 0;
        }
        buf[i] = ae_trunc32(acc * p->s.out_gain);
    }
    p->counter[0] = counter;
}

static void echo_sequential(echo_priv* p, int32_t* buf, int count)
{
    const int n = p->s.n;
    for (int i = 0; i < count; ++i) {
        const int32_t x = buf[i];
        float acc = (float)ae_trunc32((float)x * p->s.in_gain);
        for (int j = 0; j < n; ++j)
            acc = (float)ae_trunc32(acc + (float)p->line[p->start[j] + p->counter[j]] * p->s.decay[j]);
        int32_t prev = 0;
        for (int j = 0; j < n; ++j) {
            int32_t* slot = &p->line[p->start[j] + p->counter[j]];
            *slot = j == 0 ? x : (int32_t)((uint32_t)x + (uint32_t)prev);
            prev = *slot;
            if (++p->counter[j] == p->length[j])
                p->counter[j] = 0;
        }
        buf[i] = ae_trunc32(acc * p->s.out_gain);
    }
}

static int echo_common_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    echo_priv* p = f->priv;
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    if (p->sequential && !p->on) {
        ret = ae_base_pass_through(&p->base, buffer, capacity);
    } else {
        while (capacity > 0) {
            int n = fifo_read(p->base.in, buffer, (size_t)capacity);
            if (n <= 0)
                break;
            if (p->sequential)
                echo_sequential(p, buffer, n);
            else
                echo_parallel(p, buffer, n);
            if ((ret = fifo_write(p->base.out, buffer, (size_t)n)) < 0)
                break;
            ret = 0;
        }
    }
    sdl_mutex_unlock(p->base.lock);
    return ret < 0 ? ret : ae_base_read(&p->base, buffer, capacity);
}

static int echo_init(ae_filter* f, int argc, char** argv) { return echo_common_init(f, argc, argv, false); }
static int echos_init(ae_filter* f, int argc, char** argv) { return echo_common_init(f, argc, argv, true); }
static int echo_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    return echo_common_set_key_value(f, key);
}

static const ae_filter_class echo_class = {"echo",
                                           "gain-in gain-out delay decay [ delay decay ... ]",
                                           sizeof(echo_priv),
                                           echo_init,
                                           echo_set_key_value,
                                           NULL,
                                           echo_common_set_json_parameters,
                                           echo_common_get_json_parameters,
                                           echo_common_send,
                                           echo_common_receive,
                                           NULL,
                                           echo_close};

static const ae_filter_class echos_class = {"echos",
                                            "gain-in gain-out delay decay [ delay decay ... ]",
                                            sizeof(echo_priv),
                                            echos_init,
                                            echo_set_key_value,
                                            NULL,
                                            echo_common_set_json_parameters,
                                            echo_common_get_json_parameters,
                                            echo_common_send,
                                            echo_common_receive,
                                            NULL,
                                            echo_close};

const ae_filter_class* filter_echo_fn(void) { return &echo_class; }
const ae_filter_class* filter_echos_fn(void) { return &echos_class; }
