/* "reverb": a Freeverb-style room per channel (eight parallel damped combs
 * into four series all-passes, lengths given at 44100 Hz and scaled by rate
 * and room size), a stereo spread between the channels' lengths, a wet gain
 * and the dry path. The pre-delay delays the reverberation only: the dry
 * sound leaves with the sample that brought it. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"

enum { RV_REVERBERANCE, RV_HF_DAMPING, RV_ROOM_SCALE, RV_STEREO_DEPTH, RV_PRE_DELAY, RV_WET_GAIN, RV_COUNT };

static const char* const rv_names[RV_COUNT] = {"reverberance", "hf_damping",   "room_scale",
                                               "stereo_depth", "pre_delay_ms", "wet_gain_dB"};
static const char* const rv_json[RV_COUNT] = {"reverberance", "HF_damping", "room_scale",
                                              "stereo_depth", "pre_delay",  "wet_gain_dB"};
static const double rv_default[RV_COUNT] = {50, 50, 60, 100, 0, 2};
static const float rv_min[RV_COUNT] = {0, 0, 0, 0, 0, -10};
static const float rv_max[RV_COUNT] = {100, 100, 100, 100, 500, 10};

static const int comb_base[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
static const int allpass_base[4] = {225, 341, 441, 556};

typedef struct rv_line {
    uint64_t length;
    int32_t* data;
    uint64_t pos;
    int32_t store; /* combs only */
} rv_line;

typedef struct rv_channel {
    rv_line comb[8];
    rv_line allpass[4];
    rv_line predelay; /* wet path only; length 0 when there is none */
} rv_channel;

typedef struct reverb_priv {
    ae_filter_base base;
    bool wet_only;
    float param[RV_COUNT];
    float damping, feedback, gain;
    uint64_t pre_delay_samples; /* all channels */
    rv_channel ch[2];
    int32_t left_in[1024], right_in[1024];
    int32_t interleaved[2048];
} reverb_priv;

static void line_free(rv_line* l)
{
    free(l->data);
    memset(l, 0, sizeof(*l));
}

static void channel_free(rv_channel* c)
{
    for (int i = 0; i < 8; ++i)
        line_free(&c->comb[i]);
    for (int i = 0; i < 4; ++i)
        line_free(&c->allpass[i]);
    line_free(&c->predelay);
}

static int line_make(rv_line* l, uint64_t length)
{
    l->length = length;
    l->pos = 0;
    l->store = 0;
    l->data = length ? calloc((size_t)length, sizeof(int32_t)) : NULL;
    return length && !l->data ? AE_ERR_NOMEM : 0;
}

static uint64_t scaled_length(double base, double factor)
{
    double v = base * factor + 0.5;
    return v < 1.0 ? 1 : (uint64_t)v;
}

static int reverb_start(ae_filter* f)
{
    reverb_priv* p = f->priv;
    const int channels = f->format.channels;
    const double rate = f->format.sample_rate;
    for (int i = 0; i < RV_COUNT; ++i)
        p->param[i] = (float)ae_clamp_param(rv_names[i], p->param[i], rv_min[i], rv_max[i]);
    if (channels == 1)
        p->param[RV_STEREO_DEPTH] = 0.0f;
    p->feedback = 1.0f - (float)exp((p->param[RV_REVERBERANCE] + 10.032066f) / -28.126635f);
    p->damping = p->param[RV_HF_DAMPING] / 100.0f * 0.3f + 0.2f;
    p->gain = (float)exp(p->param[RV_WET_GAIN] * 2.302585092994046 * 0.05) * 0.015f;
    const uint64_t pre_frames = (uint64_t)(rate * (p->param[RV_PRE_DELAY] / 1000.0f) + 0.5);
    p->pre_delay_samples = (uint64_t)(channels > 0 ? channels : 1) * pre_frames;
    const int arrays = channels == 2 ? 2 : 1;
    for (int c = 0; c < 2; ++c)
        channel_free(&p->ch[c]);
    for (int c = 0; c < arrays; ++c) {
        const float o = p->param[RV_STEREO_DEPTH] / 100.0f * (float)c;
        const float u = 12.0f * o;
        const float v = (float)rate * 2.2675737e-5f;
        const float w = (p->param[RV_ROOM_SCALE] / 100.0f * 0.9f + 0.1f) * v;
        rv_channel* ch = &p->ch[c];
        int r = 0;
        for (int i = 0; i < 8 && r == 0; ++i)
            r = line_make(&ch->comb[i], scaled_length(comb_base[i] + (i % 2 ? -u : u), w));
        for (int i = 0; i < 4 && r == 0; ++i)
            r = line_make(&ch->allpass[i], scaled_length(allpass_base[i] + (i % 2 ? -u : u), v));
        if (r == 0)
            r = line_make(&ch->predelay, pre_frames);
        if (r < 0) {
            for (int k = 0; k < 2; ++k)
                channel_free(&p->ch[k]);
            return r;
        }
    }
    return 0;
}

/* Words after the name: [-w|--wet-only] then up to six numbers. */
static int reverb_parse(reverb_priv* p, int argc, char** argv)
{
    p->param[RV_REVERBERANCE] = 50.0f;
    p->param[RV_HF_DAMPING] = 50.0f;
    p->param[RV_ROOM_SCALE] = 100.0f;
    int first = 1;
    p->wet_only = argc > 1 && (strcmp(argv[1], "-w") == 0 || strcmp(argv[1], "--wet-only") == 0);
    if (p->wet_only)
        first = 2;
    double vals[RV_COUNT];
    for (int i = 0; i < RV_COUNT; ++i)
        vals[i] = p->param[i];
    int r = ae_parse_values(argc, argv, first, rv_names, vals, RV_COUNT);
    for (int i = 0; i < RV_COUNT; ++i)
        p->param[i] = (float)vals[i];
    return r;
}

static int reverb_close(ae_filter* f)
{
    AE_TRACE();
    reverb_priv* p = f->priv;
    ae_base_close(&p->base);
    for (int c = 0; c < 2; ++c)
        channel_free(&p->ch[c]);
    return 0;
}

static int reverb_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    reverb_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    if (argc >= 2 && argv)
        r = reverb_parse(p, argc, argv);
    if (r == 0)
        r = reverb_start(f);
    if (r < 0)
        reverb_close(f);
    return r;
}

static int reverb_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    AE_TRACE();
    reverb_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    bool restart = true;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, "Reverberance") == 0)
        p->param[RV_REVERBERANCE] = (float)atof(value);
    else if (strcasecmp(key, "RoomSize") == 0)
        p->param[RV_ROOM_SCALE] = (float)atof(value);
    else if (strcasecmp(key, "WetGainIndB") == 0)
        p->param[RV_WET_GAIN] = (float)atof(value);
    else if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, 50);
        if (r == 0)
            r = reverb_parse(p, a.argc, a.argv);
        ae_args_free(&a);
        restart = r == 0;
    } else
        restart = false;
    if (restart)
        r = reverb_start(f);
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static void reverb_get_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    reverb_priv* p = f->priv;
    int which = strcasecmp(key, "Reverberance") == 0  ? RV_REVERBERANCE
                : strcasecmp(key, "RoomSize") == 0    ? RV_ROOM_SCALE
                : strcasecmp(key, "WetGainIndB") == 0 ? RV_WET_GAIN
                                                      : -1;
    if (which < 0)
        return;
    char text[64];
    sdl_mutex_lock(p->base.lock);
    snprintf(text, sizeof(text), "%f", p->param[which]);
    sdl_mutex_unlock(p->base.lock);
    av_dict_set(&f->dict, key, text, 0);
}

static int reverb_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    reverb_priv* p = f->priv;
    const cJSON* wet = cJSON_GetObjectItemCaseSensitive(params, "wet_only");
    if (wet && !cJSON_IsBool(wet)) {
        AE_LOG(AE_LOG_ERROR, "parameter 'wet_only' must be true or false");
        return AE_ERR_PARAM;
    }
    double v[RV_COUNT];
    for (int i = 0; i < RV_COUNT; ++i)
        if (json_read_number(params, rv_json[i], rv_default[i], &v[i]) < 0)
            return AE_ERR_PARAM;
    p->wet_only = cJSON_IsTrue(wet);
    for (int i = 0; i < RV_COUNT; ++i)
        p->param[i] = (float)v[i];
    return reverb_start(f);
}

static cJSON* reverb_get_json_parameters(ae_filter* f)
{
    reverb_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddBoolToObject(o, "wet_only", p->wet_only);
    for (int i = 0; i < RV_COUNT; ++i)
        cJSON_AddNumberToObject(o, rv_json[i], p->param[i]);
    return o;
}

static int reverb_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((reverb_priv*)f->priv)->base, s, n);
}

static inline uint64_t step_back(const rv_line* l) { return l->pos == 0 ? l->length - 1 : l->pos - 1; }

static void reverb_channel(reverb_priv* p, rv_channel* c, int32_t* samples, int count)
{
    const float damping = p->damping, feedback = p->feedback, gain = p->gain;
    for (int i = 0; i < count; ++i) {
        const int32_t x = samples[i];
        int32_t in = x;
        if (c->predelay.length) {
            in = c->predelay.data[c->predelay.pos];
            c->predelay.data[c->predelay.pos] = x;
            if (++c->predelay.pos == c->predelay.length)
                c->predelay.pos = 0;
        }
        int64_t sum = 0;
        for (int k = 7; k >= 0; --k) {
            rv_line* l = &c->comb[k];
            const int32_t d = l->data[l->pos];
            l->store = ae_trunc32((float)(l->store - (int64_t)d) * damping + (float)d);
            l->data[l->pos] = ae_trunc32((float)l->store * feedback + (float)in);
            l->pos = step_back(l);
            sum += d;
        }
        int64_t s = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum;
        for (int k = 3; k >= 0; --k) {
            rv_line* l = &c->allpass[k];
            const int32_t d = l->data[l->pos];
            l->data[l->pos] = ae_trunc32((double)d * 0.5 + (double)s);
            s = (int64_t)d - s;
            l->pos = step_back(l);
        }
        const int32_t wet = ae_trunc32((float)s * gain);
        samples[i] = p->wet_only ? wet : ae_trunc32((double)wet + x);
    }
}

static int reverb_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    reverb_priv* p = f->priv;
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    const bool stereo = f->format.channels == 2;
    for (;;) {
        int n = ae_base_take(&p->base, p->interleaved, stereo ? 2048 : 1024, stereo ? 2 : 1);
        if (n <= 0)
            break;
        if (stereo) {
            separate_stereo_to_mono_int32((size_t)n / 2, p->interleaved, p->left_in, p->right_in);
            reverb_channel(p, &p->ch[0], p->left_in, n / 2);
            reverb_channel(p, &p->ch[1], p->right_in, n / 2);
            combine_mono_to_stereo_int32((size_t)n / 2, p->left_in, p->right_in, p->interleaved);
        } else {
            reverb_channel(p, &p->ch[0], p->interleaved, n);
        }
        if ((ret = fifo_write(p->base.out, p->interleaved, (size_t)n)) < 0)
            break;
    }
    sdl_mutex_unlock(p->base.lock);
    return ret < 0 ? ret : ae_base_read(&p->base, buffer, capacity);
}

static const ae_filter_class reverb_class = {
    "reverb",
    "[-w|--wet-only] [reverberance (50%) [HF-damping (50%) [room-scale (100%) [stereo-depth (100%) "
    "[pre-delay (0ms) [wet-gain (0dB)]]]]]]",
    sizeof(reverb_priv),
    reverb_init,
    reverb_set_key_value,
    reverb_get_key_value,
    reverb_set_json_parameters,
    reverb_get_json_parameters,
    reverb_send,
    reverb_receive,
    NULL,
    reverb_close};

const ae_filter_class* filter_reverb_fn(void) { return &reverb_class; }
