/* "soundtouch": shifts the pitch by p = rate x pitch while keeping the
 * duration. The segment engine stretches the audio by p and every piece it
 * makes goes through a resampler from r to r / p Hz, which brings the
 * duration back and moves every frequency by p. A flush delivers exactly as
 * many frames as came in since the stream began. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"
#include "../sox-resample/sox_resample.h"
#include "wsola.h"

#define ST_MIN_RATIO (1.0 / 32)
#define ST_MAX_RATIO 32.0

typedef struct soundtouch_priv {
    ae_filter_base base;
    float tempo, rate, pitch;
    float ratio; /* rate x pitch of the running stream */
    wsola engine;
    sox_resample* resampler;
    int out_rate;
    uint64_t frames_in;
    int64_t frames_out;
} soundtouch_priv;

static int emit_piece(void* ctx, const int32_t* samples, int frames)
{
    ae_filter* f = ctx;
    soundtouch_priv* p = f->priv;
    const int c = f->format.channels;
    if (!p->engine.active && !p->engine.joined)
        return fifo_write(p->base.out, samples, (size_t)frames * c);
    const size_t before = fifo_occupancy(p->base.out);
    const int cap = sox_resample_get_out_samples(p->resampler, frames);
    int32_t* dst = cap > 0 ? fifo_reserve(p->base.out, (size_t)cap * c) : NULL;
    if (!dst) {
        AE_LOG(AE_LOG_ERROR, "Allocate dst resample buffer error.");
        return 0;
    }
    int got = sox_resample_convert(p->resampler, dst, cap, samples, frames);
    fifo_trim_to(p->base.out, before + (size_t)(got > 0 ? got : 0) * c);
    return 0;
}

/* Pushes what the resampler holds back into the output (stream continuity
 * across a restart). */
static void drain_resampler(ae_filter* f)
{
    soundtouch_priv* p = f->priv;
    const int c = f->format.channels;
    if (!p->resampler)
        return;
    for (;;) {
        const size_t before = fifo_occupancy(p->base.out);
        int32_t* dst = fifo_reserve(p->base.out, (size_t)1024 * c);
        if (!dst)
            return;
        int got = sox_resample_drain(p->resampler, dst, 1024);
        fifo_trim_to(p->base.out, before + (size_t)(got > 0 ? got : 0) * c);
        if (got <= 0)
            return;
    }
}

/* Applies tempo/rate/pitch: the running stream goes on at the new ratio.
 * A ratio outside [1/32, 32] is refused and nothing changes. */
static int sound_touch_start(ae_filter* f, float tempo, float rate, float pitch)
{
    soundtouch_priv* p = f->priv;
    const int r = f->format.sample_rate, c = f->format.channels;
    const float ratio = rate * pitch;
    if (!(ratio >= ST_MIN_RATIO && ratio <= ST_MAX_RATIO) || (int)((float)r / ratio) < 1) {
        AE_LOG(AE_LOG_ERROR, "sound touch pitch ratio %g must be between %g and %g", ratio, ST_MIN_RATIO, ST_MAX_RATIO);
        return AE_ERR_PARAM;
    }
    int R, S, V;
    wsola_lengths(r, 82.0, 14.67, 12.0, &R, &S, &V);
    int ret = wsola_configure(&p->engine, p->base.in, c, 1.0 / ratio, R, S, V, true);
    if (ret < 0)
        return ret;
    const int out_rate = (int)((float)r / ratio);
    if (!p->resampler || out_rate != p->out_rate) {
        sox_resample* fresh = sox_resample_create(c, 2, out_rate, c, 2, r);
        if (!fresh)
            return AE_ERR_NOMEM;
        drain_resampler(f);
        sox_resample_destroy(&p->resampler);
        p->resampler = fresh;
        p->out_rate = out_rate;
    }
    p->tempo = tempo;
    p->rate = rate;
    p->pitch = pitch;
    p->ratio = ratio;
    return 0;
}

static int sound_touch_close(ae_filter* f)
{
    AE_TRACE();
    soundtouch_priv* p = f->priv;
    ae_base_close(&p->base);
    wsola_free(&p->engine);
    sox_resample_destroy(&p->resampler);
    return 0;
}

static int sound_touch_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    soundtouch_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    float v[3] = {1.0f, 1.0f, 1.0f};
    if (argc >= 3 && argv) {
        if (argc <= 3) {
            AE_LOG(AE_LOG_ERROR, "sound touch filter parameter error.");
            sound_touch_close(f);
            return AE_ERR_PARAM;
        }
        for (int i = 0; i < 3; ++i)
            v[i] = (float)atof(argv[i + 1]);
    }
    r = sound_touch_start(f, v[0], v[1], v[2]);
    if (r < 0)
        sound_touch_close(f);
    return r;
}

static int sound_touch_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    soundtouch_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    float t = p->tempo, rt = p->rate, pt = p->pitch;
    bool restart = true;
    if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, 50);
        if (r == 0 && (a.argc == 2 || a.argc == 3)) {
            AE_LOG(AE_LOG_ERROR, "sound touch filter parameter error.");
            r = AE_ERR_PARAM;
        } else if (r == 0 && a.argc > 3) {
            t = (float)atof(a.argv[1]);
            rt = (float)atof(a.argv[2]);
            pt = (float)atof(a.argv[3]);
        }
        ae_args_free(&a);
        restart = r == 0;
    } else if (strcasecmp(key, "tempo") == 0)
        t = (float)atof(value);
    else if (strcasecmp(key, "rate") == 0)
        rt = (float)atof(value);
    else if (strcasecmp(key, "pitch") == 0) {
        pt = (float)atof(value);
        restart = pt > 0.0f;
    } else
        restart = false;
    if (restart)
        r = sound_touch_start(f, t, rt, pt);
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int sound_touch_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    double t, rt, pt;
    if (json_read_number(params, "tempo", 1.0, &t) < 0 || json_read_number(params, "rate", 1.0, &rt) < 0 ||
        json_read_number(params, "pitch", 1.0, &pt) < 0)
        return AE_ERR_PARAM;
    return sound_touch_start(f, (float)t, (float)rt, (float)pt);
}

static cJSON* sound_touch_get_json_parameters(ae_filter* f)
{
    soundtouch_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddNumberToObject(o, "tempo", p->tempo);
    cJSON_AddNumberToObject(o, "rate", p->rate);
    cJSON_AddNumberToObject(o, "pitch", p->pitch);
    return o;
}

static int sound_touch_send(ae_filter* f, const int32_t* s, int n)
{
    soundtouch_priv* p = f->priv;
    int r = ae_base_send(&p->base, s, n);
    if (r > 0)
        p->frames_in += (uint64_t)r / f->format.channels;
    return r;
}

static int sound_touch_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    soundtouch_priv* p = f->priv;
    sdl_mutex_lock(p->base.lock);
    int r = wsola_process(&p->engine, p->base.in, emit_piece, f);
    sdl_mutex_unlock(p->base.lock);
    if (r < 0)
        return r;
    int n = ae_base_read(&p->base, buffer, capacity);
    if (n > 0)
        p->frames_out += n / f->format.channels;
    return n;
}

static int sound_touch_filter_flush(ae_filter* f)
{
    AE_TRACE();
    soundtouch_priv* p = f->priv;
    const int c = f->format.channels;
    sdl_mutex_lock(p->base.lock);
    int r = wsola_finish(&p->engine, p->base.in, p->base.out, (int64_t)p->frames_in - p->frames_out, emit_piece, f);
    p->frames_in = 0;
    p->frames_out = -(int64_t)(fifo_occupancy(p->base.out) / (size_t)c);
    /* The resampler's state belongs to the stream that ended. */
    sox_resample* fresh = sox_resample_create(c, 2, p->out_rate, c, 2, f->format.sample_rate);
    if (fresh) {
        sox_resample_destroy(&p->resampler);
        p->resampler = fresh;
    }
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : 0;
}

static const ae_filter_class soundtouch_class = {"soundtouch",
                                                 "tempo rate pitch",
                                                 sizeof(soundtouch_priv),
                                                 sound_touch_init,
                                                 sound_touch_set_key_value,
                                                 NULL,
                                                 sound_touch_set_json_parameters,
                                                 sound_touch_get_json_parameters,
                                                 sound_touch_send,
                                                 sound_touch_receive,
                                                 sound_touch_filter_flush,
                                                 sound_touch_close};

const ae_filter_class* filter_soundtouch_fn(void) { return &soundtouch_class; }
