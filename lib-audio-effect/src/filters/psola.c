/* "psola": pitch change by pitch-synchronous overlap-add. Each chunk of
 * buffered input is analysed on its own: the pitch period of every 40 ms
 * frame by centre-clipped autocorrelation, pitch marks on the waveform's
 * peaks, then synthesis marks spaced for the new pitch (mode 0: ratio x the
 * pitch; modes 1 to 4: a flat or contoured melody), at each of which one
 * triangular-windowed period of the input is added. The output has the
 * input's length; other modes give silence.
 *
 * The filter waits for a chunk of eight analysis frames (320 ms), long enough
 * for the mark spacing to carry the ratio; a flush processes what is left. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_fft.h"
#include "../ae_filter_base.h"

#define PSOLA_FFT 2048
#define PSOLA_MAX_RATE 51200
#define PSOLA_CHUNK_FRAMES 8

/* Pitch levels per twelfth of a chunk for modes 1 to 4 (5 = unchanged). */
static const float contour[4][12] = {
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {5, 5, 5, 5, 3, 3.4f, 3.8f, 4.2f, 4.6f, 5, 5.4f, 5.8f},
    {5, 5, 5, 5, 2, 1.5f, 1, 0.5f, 1, 2, 3, 4},
    {5, 5, 5, 5, 4.5f, 4, 3.5f, 3, 2.5f, 2, 1.5f, 1},
};

typedef struct psola_priv {
    ae_filter_base base;
    double ratio;
    int32_t mode;
    double fs;
    int channels;
    double analysis[PSOLA_FFT];
    ae_rdft* fft;
} psola_priv;

static bool ratio_ok(double ratio)
{
    if (ratio > 0.0 && isfinite(ratio))
        return true;
    AE_LOG(AE_LOG_ERROR, "psola ratio %g must be above 0", ratio);
    return false;
}

/* Period track, one lag per frame of E samples, searched over [lo, hi). */
static void compute_periods(psola_priv* p, const double* x, int n, int E, int lo, int hi, int* periods)
{
    if (lo < 1)
        lo = 1;
    if (hi > PSOLA_FFT / 2)
        hi = PSOLA_FFT / 2;
    for (int start = 0, fr = 0; start < n; start += E, ++fr) {
        double* a = p->analysis;
        const int len = n - start < E ? n - start : E;
        memcpy(a, x + start, sizeof(double) * (size_t)len);
        ae_clipped_autocorrelation(p->fft, a, len, 0.3, 1);
        int best = lo;
        for (int lag = lo + 1; lag < hi; ++lag)
            if (a[lag] > a[best])
                best = lag;
        periods[fr] = best;
    }
}

static int first_max(const double* x, int from, int to)
{
    int best = from;
    for (int i = from + 1; i < to; ++i)
        if (x[i] > x[best])
            best = i;
    return best;
}

/* Index of the mark nearest to F (the first of equals); marks ascend. */
static int nearest_mark(const int* mark, int H, int F)
{
    int lo = 0, hi = H - 1;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (mark[mid] < F)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > 0 && abs(mark[lo - 1] - F) <= abs(mark[lo] - F))
        --lo;
    return lo;
}

/* Processes one channel: x (n samples) into y. */
static void psola_channel(psola_priv* p, const double* x, int n, int64_t* y, int* periods, int* mark, double* w)
{
    const double fs = p->fs;
    const int E = (int)(fs * 0.04) > 0 ? (int)(fs * 0.04) : 1;
    const int lo = (int)(fs / 950), hi = (int)(fs / 75);
    memset(y, 0, sizeof(int64_t) * (size_t)n);
    if (p->mode < 0 || p->mode > 4)
        return;

    const int frames = (n + E - 1) / E;
    compute_periods(p, x, n, E, lo, hi, periods);
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < frames; ++i)
        if (periods[i] != lo && periods[i] != hi) {
            sum += periods[i];
            ++count;
        }
    const double mean = count ? sum / count : (double)((lo + hi) / 2);
    compute_periods(p, x, n, E, (int)(mean / 1.2), (int)(mean * 1.2), periods);
#define PERIOD(i) periods[(i) / E]

    /* Pitch marks on the peaks, one period apart. */
    int H = 0;
    int end = (int)(PERIOD(0) * 1.1);
    mark[H++] = first_max(x, 0, end < n ? (end > 0 ? end : 1) : n);
    for (;;) {
        const int g = mark[H - 1], A = PERIOD(g);
        const int to = g + (int)(A * 1.005);
        if (to >= n)
            break;
        int from = g + (int)(A * 0.995);
        if (from <= g)
            from = g + 1;
        const int next = from < to ? first_max(x, from, to) : from;
        if (next >= n)
            break;
        mark[H++] = next;
    }
    const int K = H - 1;

    /* Synthesis marks as fractional indices into the mark list. */
    int M = 0;
    if (p->mode == 0) {
        double want = floor(H * p->ratio);
        M = want > n ? n : (int)want;
        for (int l = 0; l < M; ++l)
            w[l] = l == 0 ? 0.0 : w[l - 1] + (double)K / (M - 1);
    } else {
        const double T = p->ratio != 1.0 ? fs / p->ratio : mean;
        const int seg_len = n / 12;
        double pos = 0.0;
        w[M++] = 0.0;
        while (M < n - 1) {
            const int B = mark[(int)pos];
            int s = B / seg_len;
            if (s > 11)
                s = 11;
            const float level = contour[p->mode - 1][s];
            const double D = pow(2.0, (double)((5.0f - level) * 2.0f) / 12.0);
            pos += T / PERIOD(B) * D;
            if (!(pos <= K))
                break;
            w[M++] = pos;
        }
        w[M++] = K;
    }

    /* Overlap-add one windowed period of the input at every synthesis mark. */
    for (int l = 0; l < M; ++l) {
        const double fl = floor(w[l]), f = w[l] - fl;
        const int i0 = (int)fl, i1 = (int)ceil(w[l]) <= K ? (int)ceil(w[l]) : K;
        const int F = (int)floor(mark[i1] * f + (1.0 - f) * mark[i0]);
        const int A = nearest_mark(mark, H, F);
        const int Cl = A == 0 ? mark[0] : mark[A] - mark[A - 1];
        const int Cr = A == K ? n - mark[A] - 1 : mark[A + 1] - mark[A];
        const int Lr = F < Cl ? F : Cl;
        const int Lf = n - 1 < Cr + F ? n - F - 1 : Cr;
        for (int j = -Lr; j < Lf; ++j) {
            const int m = j + Lr;
            const double weight = m < Lr ? (double)(m + 1) / Lr : 1.0 - (double)(m - Lr + 1) / Lf;
            y[F + j] += (int64_t)(x[mark[A] + j] * weight);
        }
    }
#undef PERIOD
}

/* Processes every buffered frame as one chunk. */
static int psola_process(ae_filter* f)
{
    psola_priv* p = f->priv;
    const int c = p->channels;
    const size_t total = fifo_occupancy(p->base.in) / (size_t)c;
    if (total == 0)
        return 0;
    const int n = (int)total;
    double* x = malloc(sizeof(double) * (size_t)n);
    double* w = malloc(sizeof(double) * (size_t)n);
    int64_t* y = malloc(sizeof(int64_t) * (size_t)n);
    int* periods = malloc(sizeof(int) * (size_t)n);
    int* mark = malloc(sizeof(int) * (size_t)n);
    int32_t* out = fifo_reserve(p->base.out, (size_t)n * c);
    int r = 0;
    if (!x || !w || !y || !periods || !mark || !out) {
        if (out)
            fifo_trim_to(p->base.out, fifo_occupancy(p->base.out) - (size_t)n * c);
        r = AE_ERR_NOMEM;
    } else {
        const int32_t* in = fifo_read_ptr(p->base.in);
        for (int ch = 0; ch < c; ++ch) {
            for (int i = 0; i < n; ++i)
                x[i] = in[(size_t)i * c + ch];
            /* Modes 1 to 4 need twelve frames for their contour: a shorter tail
             * passes unchanged. */
            if (p->mode >= 1 && p->mode <= 4 && n < 12) {
                for (int i = 0; i < n; ++i)
                    y[i] = (int64_t)x[i];
            } else {
                psola_channel(p, x, n, y, periods, mark, w);
            }
            for (int i = 0; i < n; ++i)
                out[(size_t)i * c + ch] = y[i] > INT32_MAX ? INT32_MAX : y[i] < INT32_MIN ? INT32_MIN : (int32_t)y[i];
        }
        fifo_read(p->base.in, NULL, (size_t)n * c);
    }
    free(x);
    free(w);
    free(y);
    free(periods);
    free(mark);
    return r;
}

static int psola_close(ae_filter* f)
{
    AE_TRACE();
    psola_priv* p = f->priv;
    ae_base_close(&p->base);
    ae_rdft_delete(&p->fft);
    return 0;
}

static int psola_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    psola_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    if (f->format.sample_rate <= 0 || f->format.sample_rate > PSOLA_MAX_RATE || f->format.channels < 1) {
        AE_LOG(AE_LOG_ERROR, "psola works up to %d Hz, not at %d Hz", PSOLA_MAX_RATE, f->format.sample_rate);
        return AE_ERR_PARAM;
    }
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->fft = ae_rdft_create(PSOLA_FFT);
    if (!p->fft) {
        psola_close(f);
        return AE_ERR_NOMEM;
    }
    p->ratio = 1.0;
    p->mode = 0;
    p->fs = f->format.sample_rate;
    p->channels = f->format.channels;
    if (argc >= 2 && argv) {
        double ratio = argc == 3 ? atof(argv[1]) : 0.0;
        if (argc != 3 || !ratio_ok(ratio)) {
            psola_close(f);
            return AE_ERR_PARAM;
        }
        p->ratio = ratio;
        p->mode = atoi(argv[2]);
    }
    return 0;
}

static int psola_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    psola_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, AE_MAX_ARGS);
        if (r == 0 && a.argc >= 3) {
            double ratio = atof(a.argv[1]);
            if (ratio_ok(ratio)) {
                p->ratio = ratio;
                p->mode = atoi(a.argv[2]);
            } else {
                r = AE_ERR_PARAM;
            }
        }
        if (r == 0 && a.argc != 3)
            r = AE_ERR_PARAM;
        ae_args_free(&a);
    } else if (strcasecmp(key, "ratio") == 0) {
        double ratio = atof(value);
        if (ratio_ok(ratio))
            p->ratio = ratio;
        else
            r = AE_ERR_PARAM;
    } else if (strcasecmp(key, "mode") == 0) {
        p->mode = atoi(value);
    }
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int psola_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    psola_priv* p = f->priv;
    double ratio, mode;
    if (json_read_number(params, "ratio", 1.0, &ratio) < 0 || json_read_number(params, "mode", 0.0, &mode) < 0 ||
        !ratio_ok(ratio))
        return AE_ERR_PARAM;
    p->ratio = ratio;
    p->mode = ae_trunc32(mode);
    return 0;
}

static cJSON* psola_get_json_parameters(ae_filter* f)
{
    psola_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddNumberToObject(o, "ratio", p->ratio);
    cJSON_AddNumberToObject(o, "mode", p->mode);
    return o;
}

static int psola_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((psola_priv*)f->priv)->base, s, n);
}

static int psola_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    psola_priv* p = f->priv;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    const size_t chunk = (size_t)(p->fs * 0.04) * PSOLA_CHUNK_FRAMES;
    if (fifo_occupancy(p->base.in) / (size_t)p->channels >= chunk)
        r = psola_process(f);
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : ae_base_read(&p->base, buffer, capacity);
}

static int psola_flush(ae_filter* f)
{
    AE_TRACE();
    psola_priv* p = f->priv;
    sdl_mutex_lock(p->base.lock);
    int r = psola_process(f);
    fifo_clear(p->base.in); /* a partial frame has nothing to pair with */
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static const ae_filter_class psola_class = {"psola",
                                            "ratio mode",
                                            sizeof(psola_priv),
                                            psola_init,
                                            psola_set_key_value,
                                            NULL,
                                            psola_set_json_parameters,
                                            psola_get_json_parameters,
                                            psola_send,
                                            psola_receive,
                                            psola_flush,
                                            psola_close};

const ae_filter_class* filter_psola_fn(void) { return &psola_class; }
