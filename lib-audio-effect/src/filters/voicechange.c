/* "voicechange": changes pitch (F0 x shift) and formants (envelope stretched
 * along frequency by ratio) with the vocoder. The real-time path works hop by
 * hop (15 ms): a 4096-sample analysis window per channel, the frequency
 * estimator, one envelope per hop and the streaming synthesizer. The offline
 * path takes everything buffered as one utterance with the Harvest F0 track.
 *
 * Each channel has its own frequency estimator, so that the history of one
 * voice never steers the estimate of the other. In the real-time path each
 * channel analyses and queues a hop exactly once,
 * even when its synthesizer cannot take it at once; the hop leaves the input
 * when every channel has it, and the channels' outputs are interleaved in
 * step. The synthesizer's frame period is the hop itself, so output keeps
 * pace with input. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"
#include "../f0_estimate.h"
#include "../world/world.h"
#include "voicechange.h"

#define VC_WINDOW 4096
#define VC_BUFFER 64
#define VC_SLOTS 100
#define VC_BACKLOG 8192

typedef struct voicechange_priv {
    ae_filter_base base;
    double shift, ratio;
    int realtime;
    double fs;
    int channels;
    int hop;
    freq_estimate* estimator[2]; /* one per channel: each follows its own voice */
    HarvestOption harvest;
    CheapTrickOption cheaptrick;
    D4COption d4c;
    WorldSynthesizer synth[2];
    double window[2][VC_WINDOW];
    int32_t* staging; /* channels x hop, interleaved */
    /* A hop in progress: analysed and queued per channel. */
    bool analysed[2], queued[2];
    double hop_f0[2];
    double *envelope[2], *aperiodicity;
    /* Output per channel not yet interleaved. */
    int32_t backlog[2][VC_BACKLOG];
    int backlog_len[2];
} voicechange_priv;

static bool shift_ratio_ok(double shift, double ratio)
{
    if (shift > 0.0 && ratio > 0.0 && isfinite(shift) && isfinite(ratio))
        return true;
    AE_LOG(AE_LOG_ERROR, "voicechange shift %g and ratio %g must be above 0", shift, ratio);
    return false;
}

void ParameterModification(int fs, int frames, int fft_size, double* f0, double** spectrogram, double shift,
                           double ratio)
{
    const int bins = fft_size / 2 + 1;
    double *axis = malloc(sizeof(double) * (size_t)bins), *target = malloc(sizeof(double) * (size_t)bins);
    double* logs = malloc(sizeof(double) * (size_t)bins);
    for (int i = 0; i < frames; ++i)
        f0[i] *= shift;
    if (!axis || !target || !logs) {
        free(axis);
        free(target);
        free(logs);
        return;
    }
    for (int k = 0; k < bins; ++k) {
        target[k] = (double)k * fs / fft_size;
        axis[k] = ratio * target[k];
    }
    int from = (int)floor(fft_size * 0.5 * ratio);
    if (from < 1)
        from = 1;
    for (int i = 0; i < frames; ++i) {
        double* s = spectrogram[i];
        for (int k = 0; k < bins; ++k)
            logs[k] = log(fmax(s[k], 1e-300));
        interp1(axis, logs, bins, target, bins, s);
        for (int k = 0; k < bins; ++k)
            s[k] = exp(s[k]);
        if (ratio < 1.0)
            for (int k = from; k < bins; ++k)
                s[k] = s[from - 1];
    }
    free(axis);
    free(target);
    free(logs);
}

static int32_t to_sample(double y)
{
    const double v = y > 1.0 ? 1.0 : y < -1.0 ? -1.0 : y;
    return y > 1.0 ? 32767 : ae_round32(v * 32767.0);
}

static int voicechange_close(ae_filter* f)
{
    AE_TRACE();
    voicechange_priv* p = f->priv;
    ae_base_close(&p->base);
    freq_estimate_destroy(&p->estimator[0]);
    freq_estimate_destroy(&p->estimator[1]);
    for (int c = 0; c < 2; ++c) {
        DestroySynthesizer(&p->synth[c]);
        free(p->envelope[c]);
        p->envelope[c] = NULL;
    }
    free(p->aperiodicity);
    p->aperiodicity = NULL;
    free(p->staging);
    p->staging = NULL;
    return 0;
}

static int voicechange_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    voicechange_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_need_mono_or_stereo(f, 8000);
    if (r == 0)
        r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->shift = p->ratio = 1.0;
    p->realtime = 1;
    p->fs = f->format.sample_rate;
    p->channels = f->format.channels;
    p->hop = (int)(0.015 * p->fs + 0.5);
    InitializeHarvestOption(&p->harvest);
    p->harvest.f0_floor = 80.0;
    p->harvest.f0_ceil = 500.0;
    p->harvest.frame_period = 15.0;
    InitializeCheapTrickOption(f->format.sample_rate, &p->cheaptrick);
    p->cheaptrick.f0_floor = 71.0;
    p->cheaptrick.fft_size = GetFFTSizeForCheapTrick(f->format.sample_rate, &p->cheaptrick);
    InitializeD4COption(&p->d4c);
    p->d4c.threshold = 0.0;
    const int bins = p->cheaptrick.fft_size / 2 + 1;
    p->staging = malloc(sizeof(int32_t) * (size_t)p->hop * p->channels);
    p->aperiodicity = malloc(sizeof(double) * (size_t)bins);
    bool ok = p->staging && p->aperiodicity;
    for (int c = 0; c < p->channels && ok; ++c) {
        p->envelope[c] = malloc(sizeof(double) * (size_t)bins);
        p->estimator[c] = freq_estimate_create(VC_WINDOW, VC_WINDOW, p->fs);
        ok = p->envelope[c] && p->estimator[c] &&
             InitializeSynthesizer(f->format.sample_rate, p->hop * 1000.0 / p->fs, p->cheaptrick.fft_size, VC_BUFFER,
                                   VC_SLOTS, &p->synth[c]) == 0;
    }
    if (!ok) {
        voicechange_close(f);
        return AE_ERR_NOMEM;
    }
    for (int k = 0; k < bins; ++k)
        p->aperiodicity[k] = 0.1;
    if (argc >= 2 && argv) {
        double shift = argc == 4 ? atof(argv[1]) : 0.0, ratio = argc == 4 ? atof(argv[2]) : 0.0;
        if (argc != 4 || !shift_ratio_ok(shift, ratio)) {
            voicechange_close(f);
            return AE_ERR_PARAM;
        }
        p->shift = shift;
        p->ratio = ratio;
        p->realtime = atoi(argv[3]) != 0;
    }
    return 0;
}

static int voicechange_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    voicechange_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, AE_MAX_ARGS);
        if (r == 0 && a.argc >= 4) {
            const double shift = atof(a.argv[1]), ratio = atof(a.argv[2]);
            if (shift_ratio_ok(shift, ratio)) {
                p->shift = shift;
                p->ratio = ratio;
                p->realtime = atoi(a.argv[3]) != 0;
            } else {
                r = AE_ERR_PARAM;
            }
        }
        if (r == 0 && a.argc != 4)
            r = AE_ERR_PARAM;
        ae_args_free(&a);
    } else if (strcasecmp(key, "shift") == 0) {
        const double v = atof(value);
        if (shift_ratio_ok(v, p->ratio))
            p->shift = v;
        else
            r = AE_ERR_PARAM;
    } else if (strcasecmp(key, "ratio") == 0) {
        const double v = atof(value);
        if (shift_ratio_ok(p->shift, v))
            p->ratio = v;
        else
            r = AE_ERR_PARAM;
    } else if (strcasecmp(key, "realtime") == 0) {
        p->realtime = atoi(value) != 0;
    }
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int voicechange_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    voicechange_priv* p = f->priv;
    double shift, ratio, realtime;
    if (json_read_number(params, "shift", 1.0, &shift) < 0 || json_read_number(params, "ratio", 1.0, &ratio) < 0 ||
        json_read_number(params, "realtime", 1.0, &realtime) < 0 || !shift_ratio_ok(shift, ratio))
        return AE_ERR_PARAM;
    p->shift = shift;
    p->ratio = ratio;
    p->realtime = ae_trunc32(realtime) != 0;
    return 0;
}

static cJSON* voicechange_get_json_parameters(ae_filter* f)
{
    voicechange_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddNumberToObject(o, "shift", p->shift);
    cJSON_AddNumberToObject(o, "ratio", p->ratio);
    cJSON_AddNumberToObject(o, "realtime", p->realtime ? 1 : 0);
    return o;
}

static int voicechange_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((voicechange_priv*)f->priv)->base, s, n);
}

/* Shifts the hop into channel c's window and analyses it into a frame. */
static void analyse_hop(voicechange_priv* p, int c)
{
    const int hop = p->hop, C = p->channels;
    double* w = p->window[c];
    memmove(w, w + hop, sizeof(double) * (size_t)(VC_WINDOW - hop));
    for (int i = 0; i < hop; ++i)
        w[VC_WINDOW - hop + i] = p->staging[(size_t)i * C + c] * (1.0 / 32768.0);
    double f0 = freq_estimate_process(p->estimator[c], w, VC_WINDOW);
    if (!(f0 > 0.0))
        f0 = 0.0;
    const double t = (VC_WINDOW / 2) / p->fs;
    CheapTrick(w, VC_WINDOW, (int)p->fs, &t, &f0, 1, &p->cheaptrick, &p->envelope[c]);
    ParameterModification((int)p->fs, 1, p->cheaptrick.fft_size, &f0, &p->envelope[c], p->shift, p->ratio);
    p->hop_f0[c] = f0;
}

/* Moves channel c's finished buffers into its backlog. */
static void collect_output(voicechange_priv* p, int c)
{
    WorldSynthesizer* s = &p->synth[c];
    while (p->backlog_len[c] + VC_BUFFER <= VC_BACKLOG && Synthesis2(s)) {
        for (int i = 0; i < VC_BUFFER; ++i)
            p->backlog[c][p->backlog_len[c] + i] = to_sample(s->buffer[i]);
        p->backlog_len[c] += VC_BUFFER;
    }
}

/* Interleaves what every channel has. */
static int emit_backlog(voicechange_priv* p)
{
    const int C = p->channels;
    int frames = p->backlog_len[0];
    if (C == 2 && p->backlog_len[1] < frames)
        frames = p->backlog_len[1];
    if (frames <= 0)
        return 0;
    int32_t* dst = fifo_reserve(p->base.out, (size_t)frames * C);
    if (!dst)
        return AE_ERR_NOMEM;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < C; ++c)
            dst[(size_t)i * C + c] = p->backlog[c][i];
    for (int c = 0; c < C; ++c) {
        p->backlog_len[c] -= frames;
        memmove(p->backlog[c], p->backlog[c] + frames, sizeof(int32_t) * (size_t)p->backlog_len[c]);
    }
    return 0;
}

static int realtime_process(voicechange_priv* p)
{
    const int C = p->channels, hop = p->hop;
    const double* ap = p->aperiodicity;
    while (fifo_occupancy(p->base.in) >= (size_t)hop * C) {
        memcpy(p->staging, fifo_read_ptr(p->base.in), sizeof(int32_t) * (size_t)hop * C);
        bool all = true;
        for (int c = 0; c < C; ++c) {
            if (!p->analysed[c]) {
                analyse_hop(p, c);
                p->analysed[c] = true;
            }
            if (!p->queued[c]) {
                const double* env = p->envelope[c];
                if (AddParameters(&p->hop_f0[c], 1, &env, &ap, &p->synth[c]) == 1)
                    p->queued[c] = true;
                else
                    AE_LOG(AE_LOG_INFO, "AddParameters fail!");
            }
            collect_output(p, c);
            all = all && p->queued[c];
            if (IsLocked(&p->synth[c])) {
                AE_LOG(AE_LOG_INFO, "Locked!");
                return emit_backlog(p);
            }
        }
        int r = emit_backlog(p);
        if (r < 0)
            return r;
        if (!all)
            return 0; /* the hop stays; it is queued where it is missing next time */
        fifo_read(p->base.in, NULL, (size_t)hop * C);
        for (int c = 0; c < C; ++c)
            p->analysed[c] = p->queued[c] = false;
    }
    return 0;
}

static int offline_process(voicechange_priv* p)
{
    const int C = p->channels, fs = (int)p->fs;
    const size_t total = fifo_occupancy(p->base.in) / (size_t)C;
    if (total == 0 || total > INT32_MAX / 2)
        return 0;
    const int n = (int)total;
    const int frames = GetSamplesForHarvest(fs, n, p->harvest.frame_period);
    const int N = p->cheaptrick.fft_size, bins = N / 2 + 1;
    double *x = malloc(sizeof(double) * (size_t)n), *y = malloc(sizeof(double) * (size_t)n);
    double *t = malloc(sizeof(double) * (size_t)frames), *f0 = malloc(sizeof(double) * (size_t)frames);
    double* store = malloc(sizeof(double) * (size_t)frames * bins * 2);
    double **spec = malloc(sizeof(double*) * (size_t)frames), **ap = malloc(sizeof(double*) * (size_t)frames);
    int32_t* out = fifo_reserve(p->base.out, (size_t)n * C);
    int r = 0;
    if (!x || !y || !t || !f0 || !store || !spec || !ap || !out) {
        if (out)
            fifo_trim_to(p->base.out, fifo_occupancy(p->base.out) - (size_t)n * C);
        r = AE_ERR_NOMEM;
    } else {
        for (int j = 0; j < frames; ++j) {
            spec[j] = store + (size_t)j * bins;
            ap[j] = store + (size_t)(frames + j) * bins;
        }
        const int32_t* in = fifo_read_ptr(p->base.in);
        for (int c = 0; c < C; ++c) {
            for (int i = 0; i < n; ++i)
                x[i] = in[(size_t)i * C + c] * (1.0 / 32768.0);
            Harvest(x, n, fs, &p->harvest, t, f0);
            CheapTrick(x, n, fs, t, f0, frames, &p->cheaptrick, spec);
            D4C(x, n, fs, t, f0, frames, N, &p->d4c, ap);
            ParameterModification(fs, frames, N, f0, spec, p->shift, p->ratio);
            Synthesis(f0, frames, (const double* const*)spec, (const double* const*)ap, N, p->harvest.frame_period, fs,
                      n, y);
            for (int i = 0; i < n; ++i)
                out[(size_t)i * C + c] = to_sample(y[i]);
        }
        fifo_read(p->base.in, NULL, (size_t)n * C);
    }
    free(x);
    free(y);
    free(t);
    free(f0);
    free(store);
    free(spec);
    free(ap);
    return r;
}

static int voicechange_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    voicechange_priv* p = f->priv;
    sdl_mutex_lock(p->base.lock);
    int r = p->realtime ? realtime_process(p) : offline_process(p);
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : ae_base_read(&p->base, buffer, capacity);
}

static const ae_filter_class voicechange_class = {"voicechange",
                                                  "shift ratio realtime",
                                                  sizeof(voicechange_priv),
                                                  voicechange_init,
                                                  voicechange_set_key_value,
                                                  NULL,
                                                  voicechange_set_json_parameters,
                                                  voicechange_get_json_parameters,
                                                  voicechange_send,
                                                  voicechange_receive,
                                                  NULL,
                                                  voicechange_close};

const ae_filter_class* filter_voicechange_fn(void) { return &voicechange_class; }
