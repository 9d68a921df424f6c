/* "tempo": changes the duration of audio without changing its pitch by
 * waveform-similarity overlap-add (the segment engine in wsola.c). A flush
 * pads with silence until exactly frames in / factor frames (rounded) have
 * come out since the stream began, then starts a new stream. A factor change
 * goes on from the current input position, and the expected length follows
 * each factor over the frames it was set for. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"
#include "wsola.h"

enum { PROFILE_DEFAULT, PROFILE_MUSIC, PROFILE_SPEECH, PROFILE_LINEAR };

static const struct {
    double base, exponent, overlap_div, search_div;
} profiles[4] = {{82, 0, 6.833, 5.587}, {82, 1, 7, 6}, {35, 0.33, 2.5, 2.14}, {20, 1, 2, 2}};

typedef struct tempo_settings {
    double factor, segment_ms, search_ms, overlap_ms;
    bool quick_search;
} tempo_settings;

typedef struct tempo_priv {
    ae_filter_base base;
    tempo_settings s;
    wsola engine;
    uint64_t frames_in;     /* since the factor was last set */
    int64_t frames_out;     /* handed out since the stream began */
    double expected_before; /* output owed for input taken at earlier factors */
} tempo_priv;

/* The option form: [-q] [-m | -s | -l] factor [segment [search [overlap]]]. */
static int tempo_getopts(tempo_settings* s, int argc, char** argv)
{
    s->segment_ms = s->search_ms = s->overlap_ms = INFINITY;
    int profile = PROFILE_DEFAULT;
    ae_getopt_state st;
    ae_getopt_init(argc, argv, "+qmls", NULL, 0, 1, &st);
    for (int opt; (opt = ae_getopt(&st)) != -1;) {
        switch (opt) {
        case 'q': s->quick_search = true; break;
        case 'm': profile = PROFILE_MUSIC; break;
        case 's': profile = PROFILE_SPEECH; break;
        case 'l':
            profile = PROFILE_LINEAR;
            s->search_ms = 0;
            break;
        default: AE_LOG(AE_LOG_ERROR, "unknown option `-%c'", st.opt); break;
        }
    }
    static const char* const names[4] = {"factor", "segment_ms", "search_ms", "overlap_ms"};
    double* vals[4] = {&s->factor, &s->segment_ms, &s->search_ms, &s->overlap_ms};
    int w = st.ind;
    for (int k = 0; k < 4 && w < argc; ++k) {
        int r = ae_parse_number(argv[w], names[k], vals[k]);
        if (r < 0)
            return r;
        if (r == 1)
            ++w;
    }
    const double* pr = &profiles[profile].base;
    if (isinf(s->segment_ms))
        s->segment_ms = fmax(10.0, pr[0] / fmax(pow(s->factor, pr[1]), 1.0));
    if (isinf(s->overlap_ms))
        s->overlap_ms = s->segment_ms / pr[2];
    if (isinf(s->search_ms))
        s->search_ms = s->segment_ms / pr[3];
    s->overlap_ms = fmin(s->overlap_ms, s->segment_ms / 2);
    AE_LOG(AE_LOG_INFO, "quick_search=%u factor=%g segment=%g search=%g overlap=%g", s->quick_search, s->factor,
           s->segment_ms, s->search_ms, s->overlap_ms);
    return w < argc ? AE_ERR_PARAM : 0;
}

/* Makes s the running settings when the engine accepts them. */
static int tempo_start(ae_filter* f, const tempo_settings* s)
{
    tempo_priv* p = f->priv;
    int R, S, V;
    wsola_lengths(f->format.sample_rate, s->segment_ms, s->search_ms, s->overlap_ms, &R, &S, &V);
    const double old_factor = p->engine.channels ? p->engine.factor : 1.0;
    int r = wsola_configure(&p->engine, p->base.in, f->format.channels, s->factor, R, S, V, s->quick_search);
    if (r < 0)
        return r;
    p->expected_before += (double)p->frames_in / old_factor;
    p->frames_in = 0;
    p->s = *s;
    return 0;
}

static int tempo_close(ae_filter* f)
{
    AE_TRACE();
    tempo_priv* p = f->priv;
    ae_base_close(&p->base);
    wsola_free(&p->engine);
    return 0;
}

static const tempo_settings tempo_defaults = {1.0, 82.0, 14.67, 14.67, false};

static int tempo_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    tempo_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    /* Until told otherwise the filter passes samples through. */
    tempo_settings s = tempo_defaults;
    if (argc >= 2 && argv)
        r = tempo_getopts(&s, argc, argv);
    if (r == 0)
        r = tempo_start(f, &s);
    if (r < 0)
        tempo_close(f);
    return r;
}

static int tempo_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    tempo_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    tempo_settings s = p->s;
    bool known = true;
    if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, 50);
        if (r == 0)
            r = tempo_getopts(&s, a.argc, a.argv);
        ae_args_free(&a);
    } else if (strcasecmp(key, "factor") == 0)
        s.factor = atof(value);
    else if (strcasecmp(key, "segment_ms") == 0)
        s.segment_ms = atof(value);
    else if (strcasecmp(key, "search_ms") == 0)
        s.search_ms = atof(value);
    else if (strcasecmp(key, "overlap_ms") == 0)
        s.overlap_ms = atof(value);
    else
        known = false;
    if (known && r == 0)
        r = tempo_start(f, &s);
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int tempo_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    tempo_settings s = ((tempo_priv*)f->priv)->s;
    if (json_read_number(params, "factor", 1.0, &s.factor) < 0 ||
        json_read_number(params, "segment_ms", 82.0, &s.segment_ms) < 0 ||
        json_read_number(params, "search_ms", 14.67, &s.search_ms) < 0 ||
        json_read_number(params, "overlap_ms", 14.67, &s.overlap_ms) < 0)
        return AE_ERR_PARAM;
    return tempo_start(f, &s);
}

static cJSON* tempo_get_json_parameters(ae_filter* f)
{
    tempo_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddNumberToObject(o, "factor", p->s.factor);
    cJSON_AddNumberToObject(o, "segment_ms", p->s.segment_ms);
    cJSON_AddNumberToObject(o, "search_ms", p->s.search_ms);
    cJSON_AddNumberToObject(o, "overlap_ms", p->s.overlap_ms);
    return o;
}

static int tempo_send(ae_filter* f, const int32_t* s, int n)
{
    tempo_priv* p = f->priv;
    int r = ae_base_send(&p->base, s, n);
    if (r > 0)
        p->frames_in += (uint64_t)r / f->format.channels;
    return r;
}

static int emit_to_output(void* ctx, const int32_t* samples, int frames)
{
    ae_filter* f = ctx;
    tempo_priv* p = f->priv;
    return fifo_write(p->base.out, samples, (size_t)frames * f->format.channels);
}

static int tempo_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    tempo_priv* p = f->priv;
    sdl_mutex_lock(p->base.lock);
    int r = wsola_process(&p->engine, p->base.in, emit_to_output, f);
    sdl_mutex_unlock(p->base.lock);
    if (r < 0)
        return r;
    int n = ae_base_read(&p->base, buffer, capacity);
    if (n > 0)
        p->frames_out += n / f->format.channels;
    return n;
}

static int tempo_flush(ae_filter* f)
{
    AE_TRACE();
    tempo_priv* p = f->priv;
    const int c = f->format.channels;
    sdl_mutex_lock(p->base.lock);
    const double factor = p->engine.active || p->engine.joined ? p->engine.factor : 1.0;
    const int64_t expected = (int64_t)floor(p->expected_before + (double)p->frames_in / factor + 0.5);
    int r = wsola_finish(&p->engine, p->base.in, p->base.out, expected - p->frames_out, emit_to_output, f);
    /* A new stream: what is still queued counts as already handed out. */
    p->frames_in = 0;
    p->expected_before = 0;
    p->frames_out = -(int64_t)(fifo_occupancy(p->base.out) / (size_t)c);
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : 0;
}

static const ae_filter_class tempo_class = {"tempo",
                                            "[-q] [-m | -s | -l] factor [segment-ms [search-ms [overlap-ms]]]",
                                            sizeof(tempo_priv),
                                            tempo_init,
                                            tempo_set_key_value,
                                            NULL,
                                            tempo_set_json_parameters,
                                            tempo_get_json_parameters,
                                            tempo_send,
                                            tempo_receive,
                                            tempo_flush,
                                            tempo_close};

const ae_filter_class* filter_tempo_fn(void) { return &tempo_class; }
