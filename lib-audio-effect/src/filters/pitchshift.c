/* "pitchshift": re-sings a voice on one constant pitch. Buffered input is
 * taken as one utterance once it holds 2048 frames: per channel the F0 track
 * comes from centre-clipped autocorrelation (2048-sample frames every 1024),
 * the vocoder analyses envelope and aperiodicity along it, and resynthesises
 * the channel with every frame at `pitch` Hz. A flush pads a shorter rest
 * with silence and releases just its frames, so the output has the input's
 * length. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_fft.h"
#include "../ae_filter_base.h"
#include "../world/world.h"

#define PS_FRAME 2048
#define PS_HOP 1024
#define PS_F0_LOW 71.0
#define PS_F0_HIGH 800.0
#define PS_DEFAULT_PITCH 130.8

typedef struct pitchshift_priv {
    ae_filter_base base;
    double pitch;
    double fs;
    int channels;
    double* frame; /* PS_FRAME doubles */
    ae_rdft* fft;
} pitchshift_priv;

/* Lag of the strongest autocorrelation peak of the frame, in [lo, hi). */
static int frame_lag(pitchshift_priv* p, const double* x, int n, int start, int lo, int hi)
{
    double* a = p->frame;
    const int len = n - start < PS_FRAME ? n - start : PS_FRAME;
    memcpy(a, x + start, sizeof(double) * (size_t)len);
    ae_clipped_autocorrelation(p->fft, a, len, 0.3, 1);
    int best = lo;
    for (int lag = lo + 1; lag < hi; ++lag)
        if (a[lag] > a[best])
            best = lag;
    return best;
}

/* Running median of width 5 in place; the last five values stay. */
static void median5(int* lag, int m)
{
    for (int i = 0; i <= m - 6; ++i) {
        int v[5];
        for (int k = 0; k < 5; ++k)
            v[k] = i - 2 + k >= 0 ? lag[i - 2 + k] : 0;
        for (int a = 1; a < 5; ++a)
            for (int b = a; b > 0 && v[b - 1] > v[b]; --b) {
                int t = v[b];
                v[b] = v[b - 1];
                v[b - 1] = t;
            }
        lag[i] = v[2];
    }
}

/* Re-sings one channel of n >= PS_FRAME samples: x in, y out (n each). */
static int pitchshift_channel(pitchshift_priv* p, const double* x, int n, double* y)
{
    const double fs = p->fs;
    const int m = (int)ceil((double)(n - PS_FRAME) / PS_HOP) + 1;
    int lo = (int)(fs / PS_F0_HIGH), hi = (int)(fs / PS_F0_LOW);
    if (lo < 1)
        lo = 1;
    if (hi > PS_FRAME / 2)
        hi = PS_FRAME / 2;
    CheapTrickOption ct;
    InitializeCheapTrickOption((int)fs, &ct);
    const int bins = ct.fft_size / 2 + 1;
    int* lag = malloc(sizeof(int) * (size_t)m);
    double *t = malloc(sizeof(double) * (size_t)m), *f0 = malloc(sizeof(double) * (size_t)m);
    double* flat = malloc(sizeof(double) * (size_t)m);
    double* store = malloc(sizeof(double) * (size_t)m * bins * 2);
    double **spec = malloc(sizeof(double*) * (size_t)m), **ap = malloc(sizeof(double*) * (size_t)m);
    int r = 0;
    if (!lag || !t || !f0 || !flat || !store || !spec || !ap) {
        r = AE_ERR_NOMEM;
    } else {
        for (int j = 0; j < m; ++j)
            lag[j] = frame_lag(p, x, n, j * PS_HOP, lo, hi);
        median5(lag, m);
        for (int j = 0; j < m; ++j) {
            f0[j] = fs / lag[j];
            t[j] = j * (double)PS_HOP / fs;
            flat[j] = p->pitch;
            spec[j] = store + (size_t)j * bins;
            ap[j] = store + (size_t)(m + j) * bins;
        }
        CheapTrick(x, n, (int)fs, t, f0, m, &ct, spec);
        D4COption d4c;
        InitializeD4COption(&d4c);
        D4C(x, n, (int)fs, t, f0, m, ct.fft_size, &d4c, ap);
        Synthesis(flat, m, (const double* const*)spec, (const double* const*)ap, ct.fft_size, PS_HOP / fs * 1000.0,
                  (int)fs, n, y);
    }
    free(lag);
    free(t);
    free(f0);
    free(flat);
    free(store);
    free(spec);
    free(ap);
    return r;
}

/* Re-sings the first `frames` buffered frames (at least PS_FRAME of them are
 * there) and queues the first `keep` of them. */
static int pitchshift_process(ae_filter* f, int frames, int keep)
{
    pitchshift_priv* p = f->priv;
    const int c = p->channels;
    double *x = malloc(sizeof(double) * (size_t)frames), *y = malloc(sizeof(double) * (size_t)frames);
    int32_t* out = fifo_reserve(p->base.out, (size_t)keep * c);
    int r = 0;
    if (!x || !y || !out) {
        if (out)
            fifo_trim_to(p->base.out, fifo_occupancy(p->base.out) - (size_t)keep * c);
        r = AE_ERR_NOMEM;
    }
    const int32_t* in = fifo_read_ptr(p->base.in);
    for (int ch = 0; ch < c && r == 0; ++ch) {
        for (int i = 0; i < frames; ++i)
            x[i] = in[(size_t)i * c + ch] * (1.0 / 32768.0);
        r = pitchshift_channel(p, x, frames, y);
        for (int i = 0; i < keep && r == 0; ++i)
            out[(size_t)i * c + ch] = ae_trunc32(y[i] * 32768.0);
    }
    if (r == 0)
        fifo_read(p->base.in, NULL, (size_t)frames * c);
    free(x);
    free(y);
    return r;
}

static int pitchshift_close(ae_filter* f)
{
    AE_TRACE();
    pitchshift_priv* p = f->priv;
    ae_base_close(&p->base);
    free(p->frame);
    p->frame = NULL;
    ae_rdft_delete(&p->fft);
    return 0;
}

static int pitchshift_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    pitchshift_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_need_mono_or_stereo(f, 1000);
    if (r == 0)
        r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->pitch = PS_DEFAULT_PITCH;
    p->fs = f->format.sample_rate;
    p->channels = f->format.channels;
    p->frame = malloc(sizeof(double) * PS_FRAME);
    p->fft = ae_rdft_create(PS_FRAME);
    if (!p->frame || !p->fft) {
        pitchshift_close(f);
        return AE_ERR_NOMEM;
    }
    if (argc >= 2 && argv) {
        p->pitch = atof(argv[1]);
        if (argc > 2) {
            pitchshift_close(f);
            return AE_ERR_PARAM;
        }
    }
    return 0;
}

static int pitchshift_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    pitchshift_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, AE_MAX_ARGS);
        if (r == 0) {
            p->pitch = a.argc > 1 ? atof(a.argv[1]) : 0.0;
            if (a.argc != 2)
                r = AE_ERR_PARAM;
        }
        ae_args_free(&a);
    } else if (strcasecmp(key, "pitch") == 0) {
        p->pitch = atof(value);
    }
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int pitchshift_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    double pitch;
    if (json_read_number(params, "pitch", PS_DEFAULT_PITCH, &pitch) < 0)
        return AE_ERR_PARAM;
    ((pitchshift_priv*)f->priv)->pitch = pitch;
    return 0;
}

static cJSON* pitchshift_get_json_parameters(ae_filter* f)
{
    cJSON* o = cJSON_CreateObject();
    if (o)
        cJSON_AddNumberToObject(o, "pitch", ((pitchshift_priv*)f->priv)->pitch);
    return o;
}

static int pitchshift_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((pitchshift_priv*)f->priv)->base, s, n);
}

static int pitchshift_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    pitchshift_priv* p = f->priv;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    const size_t frames = fifo_occupancy(p->base.in) / (size_t)p->channels;
    if (frames >= PS_FRAME && frames <= INT32_MAX / 2)
        r = pitchshift_process(f, (int)frames, (int)frames);
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : ae_base_read(&p->base, buffer, capacity);
}

static int pitchshift_flush(ae_filter* f)
{
    AE_TRACE();
    pitchshift_priv* p = f->priv;
    static const int32_t zeros[1024];
    sdl_mutex_lock(p->base.lock);
    const size_t c = (size_t)p->channels;
    const size_t frames = fifo_occupancy(p->base.in) / c;
    int r = 0;
    if (frames > 0 && frames < PS_FRAME) {
        for (size_t left = (PS_FRAME - frames) * c; left > 0 && r >= 0;) {
            size_t step = left < 1024 ? left : 1024;
            r = fifo_write(p->base.in, zeros, step);
            left -= step;
        }
        if (r >= 0)
            r = pitchshift_process(f, PS_FRAME, (int)frames);
    } else if (frames >= PS_FRAME && frames <= INT32_MAX / 2) {
        r = pitchshift_process(f, (int)frames, (int)frames);
    }
    fifo_clear(p->base.in);
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : 0;
}

static const ae_filter_class pitchshift_class = {"pitchshift",
                                                 "pitch",
                                                 sizeof(pitchshift_priv),
                                                 pitchshift_init,
                                                 pitchshift_set_key_value,
                                                 NULL,
                                                 pitchshift_set_json_parameters,
                                                 pitchshift_get_json_parameters,
                                                 pitchshift_send,
                                                 pitchshift_receive,
                                                 pitchshift_flush,
                                                 pitchshift_close};

const ae_filter_class* filter_pitchshift_fn(void) { return &pitchshift_class; }
