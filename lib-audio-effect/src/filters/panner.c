/* "panner": binaural placement of a stereo stream at a horizontal angle by
 * convolving each channel with the head-related impulse response for that
 * angle (overlap-save, blocks of 512 frames, 1024-point transforms). An angle
 * change crossfades from the old responses to the new ones over one block.
 * Only whole blocks are filtered; a flush pads the last one with silence and
 * releases just its real frames, so the output has as many frames as the
 * input. 0 degrees is in front, 90 to the right, 180 behind, 270 left. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_fft.h"
#include "../ae_filter_base.h"
#include "panner_hrir.h"

#define PN_BLOCK 512
#define PN_N 1024

typedef struct panner_priv {
    ae_filter_base base;
    double angle;
    int32_t time[2][PN_N]; /* previous 512 frames, then the current 512 */
    double spec[2][PN_N], old_spec[2][PN_N];
    double resp[2][PN_N], old_resp[2][PN_N];
    int32_t out[2][PN_BLOCK];
    int32_t interleaved[PN_N];
    double window[PN_N];
    ae_rdft* fft;
    int crossfade;
} panner_priv;

/* Takes the responses for angle (degrees); the previous ones are kept for the
 * crossfade of the next block. */
static int calculate_hrtf(panner_priv* p, double angle)
{
    if (angle == p->angle)
        return 0;
    if (!isfinite(angle)) {
        AE_LOG(AE_LOG_ERROR, "panner angle %g is not a number of degrees", angle);
        return AE_ERR_PARAM;
    }
    memcpy(p->old_resp, p->resp, sizeof(p->resp));
    memset(p->resp, 0, sizeof(p->resp));
    p->crossfade = 1;
    p->angle = angle;
    double d = fmod(round(angle / 10.0) * 10.0, 360.0);
    if (d < 0)
        d += 360.0;
    const int dir = (int)d % 360;
    const double *left, *right;
    if (dir < 180) {
        left = panner_hrir(dir / 10, 0);
        right = panner_hrir(dir / 10, 1);
    } else {
        left = panner_hrir((360 - dir) / 10, 1);
        right = panner_hrir((360 - dir) / 10, 0);
    }
    memcpy(p->resp[0], left, sizeof(double) * HRIR_TAPS);
    memcpy(p->resp[1], right, sizeof(double) * HRIR_TAPS);
    ae_rdft_run(p->fft, 1, p->resp[0]);
    ae_rdft_run(p->fft, 1, p->resp[1]);
    return 0;
}

/* First word is the angle (none: 0); exactly one word is success, though
 * the angle is applied in any case. */
static int panner_parse(panner_priv* p, int argc, char** argv)
{
    int r = calculate_hrtf(p, argc > 1 ? atof(argv[1]) : 0.0);
    return r < 0 ? r : argc == 2 ? 0 : AE_ERR_PARAM;
}

static int panner_close(ae_filter* f)
{
    AE_TRACE();
    panner_priv* p = f->priv;
    ae_base_close(&p->base);
    ae_rdft_delete(&p->fft);
    return 0;
}

static int panner_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    panner_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    if (f->format.channels != 2) {
        AE_LOG(AE_LOG_ERROR, "panner needs interleaved stereo, not %d channels", f->format.channels);
        return AE_ERR_PARAM;
    }
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->fft = ae_rdft_create(PN_N);
    if (!p->fft) {
        panner_close(f);
        return AE_ERR_NOMEM;
    }
    for (int i = 0; i < PN_N; ++i)
        p->window[i] = 0.5 - 0.5 * cos(3.14159265 * i / PN_BLOCK);
    p->angle = 1.0;
    calculate_hrtf(p, 0.0);
    p->crossfade = 0;
    if (argc >= 2 && argv && argc != 2) {
        panner_parse(p, argc, argv);
        panner_close(f);
        return AE_ERR_PARAM;
    }
    if (argc >= 2 && argv && (r = panner_parse(p, argc, argv)) < 0) {
        panner_close(f);
        return r;
    }
    p->crossfade = 0;
    return 0;
}

static int panner_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    AE_TRACE();
    panner_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, "angle") == 0) {
        r = calculate_hrtf(p, atof(value));
    } else if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, 50);
        if (r == 0)
            r = panner_parse(p, a.argc, a.argv);
        ae_args_free(&a);
    }
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int panner_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    double angle;
    if (json_read_number(params, "angle", 0.0, &angle) < 0)
        return AE_ERR_PARAM;
    return calculate_hrtf(f->priv, angle);
}

static cJSON* panner_get_json_parameters(ae_filter* f)
{
    panner_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (o)
        cJSON_AddNumberToObject(o, "angle", p->angle);
    return o;
}

static int panner_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((panner_priv*)f->priv)->base, s, n);
}

/* Multiplies spectrum a by response h in the packed layout. */
static void multiply(double* a, const double* h)
{
    a[0] *= h[0];
    a[1] *= h[1];
    for (int k = 2; k < PN_N; k += 2) {
        const double re = a[k] * h[k] - a[k + 1] * h[k + 1];
        const double im = a[k] * h[k + 1] + a[k + 1] * h[k];
        a[k] = re;
        a[k + 1] = im;
    }
}

/* Filters one block of `frames` real frames (the rest of the 512 are
 * silence) and queues those frames. */
static int panner_block(panner_priv* p, int frames)
{
    int32_t left[PN_BLOCK] = {0}, right[PN_BLOCK] = {0};
    separate_stereo_to_mono_int32((size_t)frames, p->interleaved, left, right);
    const int32_t* fresh[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        memmove(p->time[c], p->time[c] + PN_BLOCK, sizeof(int32_t) * PN_BLOCK);
        memcpy(p->time[c] + PN_BLOCK, fresh[c], sizeof(int32_t) * PN_BLOCK);
        for (int i = 0; i < PN_N; ++i)
            p->spec[c][i] = p->time[c][i];
        ae_rdft_run(p->fft, 1, p->spec[c]);
        if (p->crossfade) {
            memcpy(p->old_spec[c], p->spec[c], sizeof(p->spec[c]));
            multiply(p->old_spec[c], p->old_resp[c]);
            ae_rdft_run(p->fft, -1, p->old_spec[c]);
        }
        multiply(p->spec[c], p->resp[c]);
        ae_rdft_run(p->fft, -1, p->spec[c]);
        for (int k = 0; k < PN_BLOCK; ++k) {
            double v = p->spec[c][PN_BLOCK + k] * 0.001953125;
            if (p->crossfade)
                v = p->old_spec[c][PN_BLOCK + k] * 0.001953125 * p->window[PN_BLOCK + k] + v * p->window[k];
            p->out[c][k] = ae_trunc32(v);
        }
    }
    p->crossfade = 0;
    combine_mono_to_stereo_int32((size_t)frames, p->out[0], p->out[1], p->interleaved);
    return fifo_write(p->base.out, p->interleaved, (size_t)frames * 2);
}

static int panner_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    panner_priv* p = f->priv;
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    while (ret >= 0 && fifo_occupancy(p->base.in) >= PN_N) {
        fifo_read(p->base.in, p->interleaved, PN_N);
        ret = panner_block(p, PN_BLOCK);
    }
    sdl_mutex_unlock(p->base.lock);
    return ret < 0 ? ret : ae_base_read(&p->base, buffer, capacity);
}

/* Filters the last partial block against silence. */
static int panner_flush(ae_filter* f)
{
    AE_TRACE();
    panner_priv* p = f->priv;
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    while (ret >= 0 && fifo_occupancy(p->base.in) >= 2) {
        int n = ae_base_take(&p->base, p->interleaved, PN_N, 2);
        ret = panner_block(p, n / 2);
    }
    sdl_mutex_unlock(p->base.lock);
    return ret < 0 ? ret : 0;
}

static const ae_filter_class panner_class = {"panner",
                                             "angle",
                                             sizeof(panner_priv),
                                             panner_init,
                                             panner_set_key_value,
                                             NULL,
                                             panner_set_json_parameters,
                                             panner_get_json_parameters,
                                             panner_send,
                                             panner_receive,
                                             panner_flush,
                                             panner_close};

const ae_filter_class* filter_panner_fn(void) { return &panner_class; }
