/* "tempoHD": changes the speed of audio without changing its pitch with a
 * peak-locked phase vocoder. Each channel is cut into Hann-windowed frames of
 * N samples read every W = stretch_ratio * N/4 input frames; spectral peaks
 * keep their phase progression for the output hop N/4, their neighbours are
 * locked to them, other bins get random phases; frames are overlap-added at
 * the output hop and emitted in blocks of block_size frames. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_fft.h"
#include "../ae_filter_base.h"

#define TH_MAX_N 2048
#define TH_MAX_BLOCK 512
#define TH_MAX_BINS (TH_MAX_N / 2 + 1)
#define TH_MAX_RATIO 1000.0
#define TH_PI 3.14159265
#define TH_TWO_PI 6.28318531
#define TH_GAIN 0.668
#define TH_MAX_PEAKS 100

typedef struct th_peak {
    int32_t bin;
    double mag;
} th_peak;

typedef struct tempohd_priv {
    ae_filter_base base;
    double stretch_ratio;
    int64_t fft_size;
    int64_t block_size;
    int channels;
    int hs;    /* synthesis hop N / 4 */
    double ha; /* analysis hop */
    int32_t in_frame[2][TH_MAX_N];
    int32_t out_block[2][TH_MAX_BLOCK];
    int32_t staging_in[2 * TH_MAX_N];
    int32_t staging_out[2 * TH_MAX_BLOCK];
    double window[TH_MAX_N];
    double frame[TH_MAX_N];
    double spec[TH_MAX_N];
    double mag_a[TH_MAX_BINS], ph_a[TH_MAX_BINS];
    double mag_s[TH_MAX_BINS], ph_s[TH_MAX_BINS];
    double acc[2][TH_MAX_N];
    double prev_a[2][TH_MAX_BINS], prev_s[2][TH_MAX_BINS];
    th_peak peaks[TH_MAX_BINS];
    int32_t peak_flag[TH_MAX_BINS];
    int32_t random_index[TH_MAX_BINS]; /* -1, or the bin's random phase step */
    ae_rdft* fft;
    int out_pos;
    uint32_t seed;
} tempohd_priv;

/* cos and sin of the 32768 random phase steps k * 2 pi / 32768. */
#define TH_RANDOM_STEP 0.0001917475985
static double random_cos[32768], random_sin[32768];
static pthread_once_t random_table_once = PTHREAD_ONCE_INIT;

static void build_random_table(void)
{
    for (int k = 0; k < 32768; ++k) {
        random_cos[k] = cos(k * TH_RANDOM_STEP);
        random_sin[k] = sin(k * TH_RANDOM_STEP);
    }
}

static bool tempohd_valid(double ratio, int64_t n, int64_t block)
{
    if (n < 4 || n > TH_MAX_N || (n & (n - 1)) != 0) {
        AE_LOG(AE_LOG_ERROR, "tempoHD fft_size %lld must be a power of two between 4 and %d", (long long)n, TH_MAX_N);
        return false;
    }
    if (block < 1 || block > TH_MAX_BLOCK) {
        AE_LOG(AE_LOG_ERROR, "tempoHD block_size %lld must be between 1 and %d", (long long)block, TH_MAX_BLOCK);
        return false;
    }
    if (!(ratio * (double)(n / 4) >= 0.5) || !(ratio <= TH_MAX_RATIO)) {
        AE_LOG(AE_LOG_ERROR, "tempoHD stretch_ratio %g is out of range for fft_size %lld", ratio, (long long)n);
        return false;
    }
    return true;
}

static int tempoHD_start(tempohd_priv* p)
{
    int n = (int)p->fft_size;
    p->hs = n / 4;
    p->ha = p->hs * p->stretch_ratio;
    pthread_once(&random_table_once, build_random_table);
    for (int i = 0; i < n; ++i)
        p->window[i] = 0.5 - 0.5 * cos(6.2831853 * i / n);
    if (ae_rdft_size(p->fft) != n) {
        ae_rdft_delete(&p->fft);
        p->fft = ae_rdft_create(n);
        if (!p->fft)
            return AE_ERR_NOMEM;
    }
    memset(p->acc, 0, sizeof(p->acc));
    memset(p->prev_a, 0, sizeof(p->prev_a));
    memset(p->prev_s, 0, sizeof(p->prev_s));
    memset(p->peak_flag, 0, sizeof(p->peak_flag));
    p->out_pos = p->hs;
    return 0;
}

static int peakCompare(const void* a, const void* b)
{
    float ma = (float)((const th_peak*)a)->mag, mb = (float)((const th_peak*)b)->mag;
    return ma > mb ? -1 : mb > ma ? 1 : 0;
}

static double princarg(double x) { return x - floor((x + TH_PI) * 0.15915494) * TH_TWO_PI; }

static void analyse_channel(tempohd_priv* p, int c)
{
    const int n = (int)p->fft_size, half = n / 2, hs = p->hs;
    const double ha = p->ha;
    double* a = p->spec;
    for (int i = 0; i < n; ++i)
        a[i] = p->in_frame[c][i] * (1.0 / 32768.0) * p->window[i];
    ae_rdft_run(p->fft, 1, a);

    /* Magnitudes of every bin; phases are needed only at peaks and their
     * neighbours (every other bin gets a random phase). */
    p->mag_a[0] = fabs(a[0]);
    p->ph_a[0] = a[0] < 0 ? TH_PI : 0.0;
    for (int k = 1; k < half; ++k)
        p->mag_a[k] = sqrt(a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1]);
    p->mag_a[half] = fabs(a[1]);
    p->ph_a[half] = a[1] < 0 ? TH_PI : 0.0;
    if (half % 2 == 1)
        p->ph_a[half] += TH_PI;
    memcpy(p->mag_s, p->mag_a, sizeof(double) * (half + 1));

    /* Peaks: local maxima above the largest magnitude / 512. */
    double largest = 1e-4;
    for (int k = 0; k <= half; ++k)
        if (p->mag_a[k] > largest)
            largest = p->mag_a[k];
    double threshold = largest * (1.0 / 512.0);
    int npeaks = 0;
    memset(p->peak_flag, 0, sizeof(int32_t) * (half + 1));
    for (int k = 1; k < half; ++k) {
        double m = p->mag_a[k];
        if (m > threshold && m > p->mag_a[k - 1] && m > p->mag_a[k + 1]) {
            p->peaks[npeaks].bin = k;
            p->peaks[npeaks].mag = m;
            ++npeaks;
            p->peak_flag[k] = 1;
        }
    }
    if (npeaks > TH_MAX_PEAKS) {
        qsort(p->peaks, (size_t)npeaks, sizeof(th_peak), peakCompare);
        for (int i = TH_MAX_PEAKS; i < npeaks; ++i)
            p->peak_flag[p->peaks[i].bin] = 0;
    }
    for (int k = 1; k < half; ++k) {
        if (p->peak_flag[k - 1] || p->peak_flag[k] || p->peak_flag[k + 1]) {
            p->ph_a[k] = atan2(-a[2 * k + 1], a[2 * k]);
            if (k & 1)
                p->ph_a[k] += TH_PI;
        }
    }
    p->ph_s[0] = p->ph_a[0];
    p->ph_s[half] = p->ph_a[half];

    double *prev_a = p->prev_a[c], *prev_s = p->prev_s[c];
    int32_t* rnd = p->random_index;
    for (int b = 1; b < half; ++b) {
        if (p->peak_flag[b]) {
            double d = princarg(p->ph_a[b] - prev_a[b] - b * ha * TH_TWO_PI / n);
            prev_s[b] = princarg(prev_s[b] + d * hs / ha + b * hs * TH_TWO_PI / n);
            prev_a[b] = p->ph_a[b];
            p->ph_s[b] = prev_s[b];
            rnd[b] = -1;
            double rot = prev_s[b] - p->ph_a[b];
            if (b - 1 >= 1) {
                p->ph_s[b - 1] = p->ph_a[b - 1] + rot;
                prev_a[b - 1] = p->ph_a[b - 1];
                prev_s[b - 1] = p->ph_s[b - 1];
                rnd[b - 1] = -1;
            }
            if (b + 1 < half) {
                p->ph_s[b + 1] = p->ph_a[b + 1] + rot;
                prev_a[b + 1] = p->ph_a[b + 1];
                prev_s[b + 1] = p->ph_s[b + 1];
                rnd[b + 1] = -1;
            }
        } else if (b == 1 || !p->peak_flag[b - 1]) {
            prev_a[b] = 0.0;
            p->seed = p->seed * 1103515245u + 12345u;
            rnd[b] = (int32_t)((p->seed >> 16) & 0x7fff);
            p->ph_s[b] = prev_s[b] = rnd[b] * TH_RANDOM_STEP;
        }
    }

    /* Synthesis spectrum; odd bins carry an extra half turn. */
    a[0] = p->ph_s[0] == 0.0 ? p->mag_s[0] : -p->mag_s[0];
    a[1] = p->ph_s[half] == 0.0 ? p->mag_s[half] : -p->mag_s[half];
    for (int k = 1; k < half; ++k) {
        double cs, sn;
        if (rnd[k] >= 0) {
            cs = random_cos[rnd[k]];
            sn = random_sin[rnd[k]];
            if (k & 1) {
                cs = -cs;
                sn = -sn;
            }
        } else {
            double phi = p->ph_s[k] + ((k & 1) ? TH_PI : 0.0);
            cs = cos(phi);
            sn = sin(phi);
        }
        a[2 * k] = p->mag_s[k] * cs;
        a[2 * k + 1] = -p->mag_s[k] * sn;
    }
    ae_rdft_run(p->fft, -1, a);
    double scale = 2.0 / n * TH_GAIN;
    double* acc = p->acc[c];
    memmove(acc, acc + hs, sizeof(double) * (n - hs));
    for (int i = 0; i < n - hs; ++i)
        acc[i] += a[i] * scale * p->window[i];
    for (int i = n - hs; i < n; ++i)
        acc[i] = a[i] * scale * p->window[i];
}

/* One analysis frame from the head of the input (which holds >= N frames). */
static void compute_frame(tempohd_priv* p)
{
    const int n = (int)p->fft_size, ch = p->channels;
    const int32_t* src = fifo_read_ptr(p->base.in);
    if (ch == 2)
        separate_stereo_to_mono_int32((size_t)n, src, p->in_frame[0], p->in_frame[1]);
    else
        memcpy(p->in_frame[0], src, sizeof(int32_t) * n);
    for (int c = 0; c < ch; ++c)
        analyse_channel(p, c);
}

static int analysis_step(const tempohd_priv* p) { return (int)roundf((float)p->ha); }

/* Input frames the next block needs: every frame it computes reads N frames,
 * the k-th of them W * k frames after the first. */
static size_t block_needs(const tempohd_priv* p)
{
    int pos = p->out_pos, computations = 0;
    for (int64_t remaining = p->block_size; remaining > 0;) {
        int64_t n = p->hs - pos < remaining ? p->hs - pos : remaining;
        pos += (int)n;
        remaining -= n;
        if (pos >= p->hs) {
            ++computations;
            pos = 0;
        }
    }
    size_t w = (size_t)analysis_step(p);
    return (size_t)p->fft_size + (computations > 1 ? (size_t)(computations - 1) * w : 0);
}

static int32_t to_sample(double v)
{
    if (v > 1.0)
        return 32767;
    if (v < -1.0)
        v = -1.0;
    return (int32_t)lround(v * 32767.0);
}

/* Produces one block when the input holds what it needs: 1, 0 when not, <0. */
static int produce_block(tempohd_priv* p)
{
    const int ch = p->channels;
    if (fifo_occupancy(p->base.in) < block_needs(p) * (size_t)ch)
        return 0;
    const int w = analysis_step(p);
    for (int c = 0; c < ch; ++c)
        memset(p->out_block[c], 0, sizeof(int32_t) * (size_t)p->block_size);
    int64_t remaining = p->block_size;
    int write = 0;
    while (remaining > 0) {
        int n = p->hs - p->out_pos < remaining ? p->hs - p->out_pos : (int)remaining;
        for (int c = 0; c < ch; ++c)
            for (int j = 0; j < n; ++j)
                p->out_block[c][write + j] = to_sample(p->acc[c][p->out_pos + j]);
        p->out_pos += n;
        remaining -= n;
        if (p->out_pos >= p->hs) {
            compute_frame(p);
            p->out_pos = 0;
            fifo_read(p->base.in, NULL, (size_t)w * ch);
        }
        write += n;
    }
    const int32_t* out = p->out_block[0];
    if (ch == 2) {
        combine_mono_to_stereo_int32((size_t)p->block_size, p->out_block[0], p->out_block[1], p->staging_out);
        out = p->staging_out;
    }
    int r = fifo_write(p->base.out, out, (size_t)p->block_size * ch);
    return r < 0 ? r : 1;
}

static int tempoHD_process(tempohd_priv* p)
{
    for (;;) {
        int r = produce_block(p);
        if (r <= 0)
            return r;
    }
}

static int tempoHD_close(ae_filter* f)
{
    AE_TRACE();
    tempohd_priv* p = f->priv;
    ae_base_close(&p->base);
    ae_rdft_delete(&p->fft);
    return 0;
}

/* Applies stretch_ratio, fft_size and block_size when valid, else keeps the
 * previous values. */
static int tempohd_apply(tempohd_priv* p, double ratio, int64_t n, int64_t block)
{
    if (!tempohd_valid(ratio, n, block))
        return AE_ERR_PARAM;
    p->stretch_ratio = ratio;
    p->fft_size = n;
    p->block_size = block;
    return tempoHD_start(p);
}

static int tempoHD_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    tempohd_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->channels = f->format.channels;
    if (p->channels < 1 || p->channels > 2) {
        AE_LOG(AE_LOG_ERROR, "tempoHD takes 1 or 2 channels, not %d", p->channels);
        tempoHD_close(f);
        return AE_ERR_PARAM;
    }
    p->stretch_ratio = 1.0;
    p->fft_size = 2048;
    p->block_size = 512;
    if (argc >= 3 && argv) {
        if (argc == 3) {
            AE_LOG(AE_LOG_ERROR, "sound touch filter parameter error.");
            tempoHD_close(f);
            return AE_ERR_PARAM;
        }
        if (!tempohd_valid(atof(argv[1]), atoll(argv[2]), atoll(argv[3]))) {
            tempoHD_close(f);
            return AE_ERR_PARAM;
        }
        p->stretch_ratio = atof(argv[1]);
        p->fft_size = atoll(argv[2]);
        p->block_size = atoll(argv[3]);
    }
    r = tempoHD_start(p);
    if (r < 0)
        tempoHD_close(f);
    return r;
}

static int tempoHD_set_key_value(ae_filter* f, const char* key, int flags)
{
    tempohd_priv* p = f->priv;
    const char* value = filter_dict_value(f, key);
    if (!value)
        return 0;
    AE_LOG(AE_LOG_INFO, "%s key = %s val = %s", __func__, key, value);
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, f->cls.name) == 0) {
        char* copy = strdup(value);
        char* argv[120];
        if (!copy) {
            ret = AE_ERR_NOMEM;
        } else {
            int argc = ae_split_args(f->cls.name, copy, argv, 120);
            if (argc == 1)
                ret = tempoHD_start(p);
            else if (argc < 4) {
                AE_LOG(AE_LOG_ERROR, "sound touch filter parameter error.");
                ret = AE_ERR_PARAM;
            } else {
                ret = tempohd_apply(p, atof(argv[1]), atoll(argv[2]), atoll(argv[3]));
            }
            free(copy);
        }
    } else if (strcasecmp(key, "stretch_ratio") == 0) {
        double ratio = atof(value);
        if (tempohd_valid(ratio, p->fft_size, p->block_size)) {
            p->stretch_ratio = ratio;
            p->ha = p->hs * ratio; /* from the next block on, phases and audio kept */
        } else {
            ret = AE_ERR_PARAM;
        }
    } else if (strcasecmp(key, "fft_size") == 0) {
        ret = tempohd_apply(p, p->stretch_ratio, atoll(value), p->block_size);
    } else if (strcasecmp(key, "block_size") == 0) {
        ret = tempohd_apply(p, p->stretch_ratio, p->fft_size, atoll(value));
    }
    sdl_mutex_unlock(p->base.lock);
    return ret;
}

static int tempoHD_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    tempohd_priv* p = f->priv;
    double ratio, n, block;
    if (json_read_number(params, "stretch_ratio", 1.0, &ratio) < 0 ||
        json_read_number(params, "fft_size", 2048, &n) < 0 || json_read_number(params, "block_size", 512, &block) < 0)
        return AE_ERR_PARAM;
    if (fabs(n) > 1e9 || fabs(block) > 1e9) {
        AE_LOG(AE_LOG_ERROR, "tempoHD sizes out of range");
        return AE_ERR_PARAM;
    }
    return tempohd_apply(p, ratio, (int64_t)n, (int64_t)block);
}

static cJSON* tempoHD_get_json_parameters(ae_filter* f)
{
    tempohd_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddNumberToObject(o, "stretch_ratio", p->stretch_ratio);
    cJSON_AddNumberToObject(o, "fft_size", (double)p->fft_size);
    cJSON_AddNumberToObject(o, "block_size", (double)p->block_size);
    return o;
}

static int tempoHD_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((tempohd_priv*)f->priv)->base, s, n);
}

static int tempoHD_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    tempohd_priv* p = f->priv;
    sdl_mutex_lock(p->base.lock);
    int r = tempoHD_process(p);
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : ae_base_read(&p->base, buffer, capacity);
}

/* Ends the stream: what is still buffered (and the hop in progress) comes out
 * as input / ratio frames, completed with silence where the frames need more
 * input; the filter then starts afresh for the next stream. */
static int tempoHD_flush(ae_filter* f)
{
    AE_TRACE();
    tempohd_priv* p = f->priv;
    const int ch = p->channels;
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    ret = tempoHD_process(p);
    size_t real = fifo_occupancy(p->base.in) / ch;
    if (ret >= 0 && real > 0) {
        double ratio = (double)analysis_step(p) / p->hs;
        size_t owed = (size_t)(p->hs - p->out_pos) + (size_t)((double)real / ratio + 0.5);
        size_t produced = 0, base = fifo_occupancy(p->base.out);
        while (produced < owed) {
            size_t need = block_needs(p) * ch, have = fifo_occupancy(p->base.in);
            if (have < need) {
                int32_t* room = fifo_reserve(p->base.in, need - have);
                if (!room) {
                    ret = AE_ERR_NOMEM;
                    break;
                }
                memset(room, 0, (need - have) * sizeof(int32_t));
            }
            int r = produce_block(p);
            if (r <= 0) {
                ret = r;
                break;
            }
            produced += (size_t)p->block_size;
        }
        if (produced > owed)
            fifo_trim_to(p->base.out, base + owed * ch);
    }
    fifo_clear(p->base.in);
    tempoHD_start(p);
    sdl_mutex_unlock(p->base.lock);
    return ret;
}

static const ae_filter_class tempoHD_class = {"tempoHD",
                                              "stretch_ratio fft_size block_size",
                                              sizeof(tempohd_priv),
                                              tempoHD_init,
                                              tempoHD_set_key_value,
                                              NULL,
                                              tempoHD_set_json_parameters,
                                              tempoHD_get_json_parameters,
                                              tempoHD_send,
                                              tempoHD_receive,
                                              tempoHD_flush,
                                              tempoHD_close};

const ae_filter_class* filter_tempoHD_fn(void) { return &tempoHD_class; }
