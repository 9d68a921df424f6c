#include "world.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "../ae_fft.h"

#define DEFAULT_F0 500.0 /* pulse rate of unvoiced frames */
#define TINY_POWER 1e-16
#define MIN_APERIODICITY 0.001
#define MIN_PERIOD 2.0 /* samples: pulses never come closer */

static int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

/* ---- Shared pieces ------------------------------------------------------ */

/* Windowed segment of x centred at `centre` (zeros outside x): Hann of
 * 2 half + 1 samples at the start of buf (N doubles); the weighted mean is
 * removed first. Returns the window's energy. */
static double windowed_segment(const double* x, int x_length, long centre, int half, double* buf, int N)
{
    memset(buf, 0, sizeof(double) * (size_t)N);
    const int len = 2 * half + 1 <= N ? 2 * half + 1 : N;
    double sum_w = 0.0, sum_wx = 0.0, energy = 0.0;
    for (int j = 0; j < len; ++j) {
        const long at = centre - half + j;
        const double w = 0.5 - 0.5 * cos(2.0 * M_PI * (j + 1) / (len + 1));
        const double v = at >= 0 && at < x_length ? x[at] : 0.0;
        sum_w += w;
        sum_wx += w * v;
        buf[j] = v;
    }
    const double mean = sum_w > 0 ? sum_wx / sum_w : 0.0;
    for (int j = 0; j < len; ++j) {
        const double w = 0.5 - 0.5 * cos(2.0 * M_PI * (j + 1) / (len + 1));
        buf[j] = (buf[j] - mean) * w;
        energy += w * w;
    }
    return energy;
}

/* Power of the packed spectrum a (N points) into p[0..N/2], scaled by 1/scale. */
static void power_spectrum(const double* a, int N, double scale, double* p)
{
    p[0] = a[0] * a[0] / scale;
    p[N / 2] = a[1] * a[1] / scale;
    for (int k = 1; k < N / 2; ++k)
        p[k] = (a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1]) / scale;
}

/* Minimum-phase spectrum (re, im over N/2 + 1 bins) whose power is `power`. */
static void minimum_phase(ae_rdft* fft, const double* power, int N, double* re, double* im, double* work)
{
    work[0] = 0.5 * log(fmax(power[0], TINY_POWER));
    work[1] = 0.5 * log(fmax(power[N / 2], TINY_POWER));
    for (int k = 1; k < N / 2; ++k) {
        work[2 * k] = 0.5 * log(fmax(power[k], TINY_POWER));
        work[2 * k + 1] = 0.0;
    }
    ae_rdft_run(fft, -1, work);
    const double scale = 2.0 / N;
    /* Fold the (even) cepstrum onto positive quefrencies. */
    work[0] *= scale;
    for (int q = 1; q < N / 2; ++q)
        work[q] *= 2.0 * scale;
    work[N / 2] *= scale;
    for (int q = N / 2 + 1; q < N; ++q)
        work[q] = 0.0;
    ae_rdft_run(fft, 1, work);
    re[0] = exp(work[0]);
    im[0] = 0.0;
    re[N / 2] = exp(work[1]);
    im[N / 2] = 0.0;
    for (int k = 1; k < N / 2; ++k) {
        const double mag = exp(work[2 * k]), phase = -work[2 * k + 1];
        re[k] = mag * cos(phase);
        im[k] = mag * sin(phase);
    }
}

/* One synthesis frame, ready for pulses. */
struct world_frame {
    double f0;
    double *re, *im, *ap; /* N/2 + 1 each */
};

static void frame_free(world_frame* fr)
{
    free(fr->re);
    free(fr->im);
    free(fr->ap);
    memset(fr, 0, sizeof(*fr));
}

static int frame_alloc(world_frame* fr, int N)
{
    fr->re = malloc(sizeof(double) * (size_t)(N / 2 + 1));
    fr->im = malloc(sizeof(double) * (size_t)(N / 2 + 1));
    fr->ap = malloc(sizeof(double) * (size_t)(N / 2 + 1));
    if (fr->re && fr->im && fr->ap)
        return 0;
    frame_free(fr);
    return -1;
}

/* Pulse maker: FFT context, work arrays and the noise generator. */
typedef struct pulse_maker {
    int N;
    ae_rdft* fft;
    double *work, *noise, *response;
    uint32_t seed;
} pulse_maker;

static int pulse_maker_open(pulse_maker* pm, int N)
{
    memset(pm, 0, sizeof(*pm));
    pm->N = N;
    pm->fft = ae_rdft_create(N);
    pm->work = malloc(sizeof(double) * (size_t)N);
    pm->noise = malloc(sizeof(double) * (size_t)N);
    pm->response = malloc(sizeof(double) * (size_t)N);
    pm->seed = 0x2545F491u;
    return pm->fft && pm->work && pm->noise && pm->response ? 0 : -1;
}

static void pulse_maker_close(pulse_maker* pm)
{
    ae_rdft_delete(&pm->fft);
    free(pm->work);
    free(pm->noise);
    free(pm->response);
    memset(pm, 0, sizeof(*pm));
}

/* Uniform noise of variance 1. */
static double next_noise(pulse_maker* pm)
{
    uint32_t s = pm->seed;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    pm->seed = s;
    return ((double)s / 4294967296.0 - 0.5) * 3.4641016151377544;
}

static void frame_prepare(pulse_maker* pm, world_frame* fr, double f0, const double* spectrum,
                          const double* aperiodicity)
{
    const int N = pm->N;
    fr->f0 = f0;
    minimum_phase(pm->fft, spectrum, N, fr->re, fr->im, pm->work);
    for (int k = 0; k <= N / 2; ++k) {
        double a = aperiodicity ? aperiodicity[k] : 1.0;
        fr->ap[k] = f0 > 0.0 ? fmin(1.0, fmax(MIN_APERIODICITY, a == a ? a : 1.0)) : 1.0;
    }
}

/* The response of one pulse of period T0 (samples) into pm->response. */
static void make_pulse(pulse_maker* pm, const world_frame* fr, double T0)
{
    const int N = pm->N;
    double *nz = pm->noise, *a = pm->work;
    const int seg = clampi((int)(T0 + 0.5), 1, N);
    memset(nz, 0, sizeof(double) * (size_t)N);
    for (int i = 0; i < seg; ++i)
        nz[i] = next_noise(pm);
    ae_rdft_run(pm->fft, 1, nz);
    const double periodic = fr->f0 > 0.0 ? sqrt(T0) : 0.0;
    for (int k = 0; k <= N / 2; ++k) {
        double nr, ni;
        if (k == 0) {
            nr = nz[0];
            ni = 0.0;
        } else if (k == N / 2) {
            nr = nz[1];
            ni = 0.0;
        } else {
            nr = nz[2 * k];
            ni = -nz[2 * k + 1];
        }
        const double ap = fr->ap[k];
        const double gr = periodic * sqrt(1.0 - ap * ap) + ap * nr, gi = ap * ni;
        const double er = fr->re[k] * gr - fr->im[k] * gi, ei = fr->re[k] * gi + fr->im[k] * gr;
        if (k == 0)
            a[0] = er;
        else if (k == N / 2)
            a[1] = er;
        else {
            a[2 * k] = er;
            a[2 * k + 1] = -ei;
        }
    }
    ae_rdft_run(pm->fft, -1, a);
    for (int i = 0; i < N; ++i)
        pm->response[i] = a[i] * (2.0 / N);
}

static double period_of(const world_frame* fr, int fs)
{
    const double f = fr->f0 > 0.0 ? fr->f0 : DEFAULT_F0;
    const double T0 = fs / f;
    return T0 > MIN_PERIOD ? T0 : MIN_PERIOD;
}

/* ---- Harvest: F0 by the cumulative mean normalised difference ------------ */

void InitializeHarvestOption(HarvestOption* option)
{
    option->f0_floor = 71.0;
    option->f0_ceil = 800.0;
    option->frame_period = 5.0;
}

int GetSamplesForHarvest(int fs, int x_length, double frame_period)
{
    if (fs <= 0 || frame_period <= 0 || x_length < 0)
        return 1;
    return (int)(1000.0 * x_length / fs / frame_period) + 1;
}

/* F0 of the signal around `centre`, 0 when it is not clearly periodic. */
static double frame_f0(const double* x, int x_length, long centre, int fs, int tmin, int tmax, ae_rdft* fft, int F,
                       double* a, double* b, double* d)
{
    const int W = tmax;
    const long start = centre - (W + tmax) / 2;
    memset(a, 0, sizeof(double) * (size_t)F);
    memset(b, 0, sizeof(double) * (size_t)F);
    for (int j = 0; j < W + tmax; ++j) {
        const long at = start + j;
        b[j] = at >= 0 && at < x_length ? x[at] : 0.0;
        if (j < W)
            a[j] = b[j];
    }
    /* Energies: of the first W samples, and of each window shifted by tau. */
    double e1 = 0.0;
    for (int j = 0; j < W; ++j)
        e1 += a[j] * a[j];
    if (e1 / W < 1e-8)
        return 0.0;
    d[0] = 0.0;
    double e2 = e1;
    double* shifted = d + tmax + 1; /* e2 per tau */
    for (int tau = 0; tau <= tmax; ++tau) {
        shifted[tau] = e2;
        e2 += b[W + tau] * b[W + tau] - b[tau] * b[tau];
    }
    ae_rdft_run(fft, 1, a);
    ae_rdft_run(fft, 1, b);
    b[0] *= a[0];
    b[1] *= a[1];
    for (int k = 1; k < F / 2; ++k) {
        const double re = a[2 * k] * b[2 * k] + a[2 * k + 1] * b[2 * k + 1];
        const double im = a[2 * k] * b[2 * k + 1] - a[2 * k + 1] * b[2 * k];
        b[2 * k] = re;
        b[2 * k + 1] = im;
    }
    ae_rdft_run(fft, -1, b);
    const double scale = 2.0 / F;
    /* Cumulative mean normalised difference. */
    double running = 0.0;
    d[0] = 1.0;
    for (int tau = 1; tau <= tmax; ++tau) {
        const double diff = fmax(0.0, e1 + shifted[tau] - 2.0 * b[tau] * scale);
        running += diff;
        d[tau] = running > 0.0 ? diff * tau / running : 1.0;
    }
    int tau = -1;
    for (int t = tmin; t < tmax; ++t)
        if (d[t] < 0.15) {
            while (t + 1 < tmax && d[t + 1] < d[t])
                ++t;
            tau = t;
            break;
        }
    if (tau < 1)
        return 0.0;
    double shift = 0.0;
    const double den = d[tau - 1] - 2 * d[tau] + d[tau + 1];
    if (den > 0.0)
        shift = 0.5 * (d[tau - 1] - d[tau + 1]) / den;
    return fs / (tau + shift);
}

void Harvest(const double* x, int x_length, int fs, const HarvestOption* option, double* temporal_positions, double* f0)
{
    const int frames = GetSamplesForHarvest(fs, x_length, option->frame_period);
    const double floor_hz = fmax(option->f0_floor, 1.0), ceil_hz = fmax(option->f0_ceil, floor_hz);
    const int tmin = clampi((int)(fs / ceil_hz), 2, 1 << 16),
              tmax = clampi((int)ceil(fs / floor_hz), tmin + 2, 1 << 16);
    int F = 4;
    while (F < 2 * tmax + 2)
        F *= 2;
    ae_rdft* fft = ae_rdft_create(F);
    double *a = malloc(sizeof(double) * (size_t)F), *b = malloc(sizeof(double) * (size_t)F);
    double* d = malloc(sizeof(double) * (size_t)(2 * tmax + 4));
    for (int i = 0; i < frames; ++i) {
        const double t = i * option->frame_period / 1000.0;
        temporal_positions[i] = t;
        f0[i] = 0.0;
        if (!fft || !a || !b || !d)
            continue;
        const double v = frame_f0(x, x_length, lround(t * fs), fs, tmin, tmax, fft, F, a, b, d);
        f0[i] = v >= floor_hz && v <= ceil_hz ? v : 0.0;
    }
    ae_rdft_delete(&fft);
    free(a);
    free(b);
    free(d);
}

/* ---- CheapTrick: F0-adaptive smoothed power spectrum --------------------- */

int GetFFTSizeForCheapTrick(int fs, const CheapTrickOption* option)
{
    const double f0_floor = option && option->f0_floor > 0 ? option->f0_floor : 71.0;
    return (int)pow(2.0, 1.0 + (int)(log(3.0 * fs / f0_floor + 1) / log(2.0)));
}

void InitializeCheapTrickOption(int fs, CheapTrickOption* option)
{
    option->q1 = -0.15;
    option->f0_floor = 71.0;
    option->fft_size = GetFFTSizeForCheapTrick(fs, option);
}

/* Box average of p (bins 0..N/2, mirrored at both ends) over `width` bins. */
static void smooth_band(const double* p, int N, double width, double* out, double* cum)
{
    const int half = N / 2, ext = N; /* extended index i covers bin i - half */
    cum[0] = 0.0;
    for (int i = 0; i < 2 * ext; ++i) {
        int k = i - half;
        if (k < 0)
            k = -k;
        if (k > half)
            k = 2 * half - k;
        k = clampi(k, 0, half);
        cum[i + 1] = cum[i] + p[k];
    }
    /* Integral of the step function up to position x (in extended bins). */
#define INTEGRAL(x)                                                                                                    \
    (cum[clampi((int)floor(x), 0, 2 * ext - 1)] +                                                                      \
     ((x)-floor(x)) * (cum[clampi((int)floor(x), 0, 2 * ext - 1) + 1] - cum[clampi((int)floor(x), 0, 2 * ext - 1)]))
    const double w = width > 1.0 ? width : 1.0;
    for (int k = 0; k <= half; ++k) {
        const double centre = k + half + 0.5;
        out[k] = (INTEGRAL(centre + w / 2) - INTEGRAL(centre - w / 2)) / w;
    }
#undef INTEGRAL
}

static void envelope_frame(const double* x, int x_length, int fs, double t, double f0, double q1, ae_rdft* fft, int N,
                           double* a, double* p, double* cum, double* out)
{
    const double f = f0 > 0.0 ? f0 : DEFAULT_F0;
    int half = (int)(1.5 * fs / f + 0.5);
    if (2 * half + 1 > N)
        half = (N - 1) / 2;
    const double energy = windowed_segment(x, x_length, lround(t * fs), half, a, N);
    ae_rdft_run(fft, 1, a);
    power_spectrum(a, N, energy > 0 ? energy : 1.0, p);
    smooth_band(p, N, f * N / fs, out, cum);
    /* Cepstral smoothing (sinc lifter) with a mild sharpening term. */
    a[0] = log(fmax(out[0], TINY_POWER));
    a[1] = log(fmax(out[N / 2], TINY_POWER));
    for (int k = 1; k < N / 2; ++k) {
        a[2 * k] = log(fmax(out[k], TINY_POWER));
        a[2 * k + 1] = 0.0;
    }
    ae_rdft_run(fft, -1, a);
    for (int i = 0; i < N; ++i)
        a[i] *= 2.0 / N;
    for (int q = 1; q <= N / 2; ++q) {
        const double arg = M_PI * f * q / fs;
        const double lifter = sin(arg) / arg * ((1.0 - 2.0 * q1) + 2.0 * q1 * cos(2.0 * arg));
        a[q] *= lifter;
        if (q < N / 2)
            a[N - q] *= lifter;
    }
    ae_rdft_run(fft, 1, a);
    out[0] = exp(a[0]);
    out[N / 2] = exp(a[1]);
    for (int k = 1; k < N / 2; ++k)
        out[k] = exp(a[2 * k]);
}

void CheapTrick(const double* x, int x_length, int fs, const double* temporal_positions, const double* f0,
                int f0_length, const CheapTrickOption* option, double** spectrogram)
{
    const int N = option->fft_size;
    ae_rdft* fft = ae_rdft_create(N);
    double *a = malloc(sizeof(double) * (size_t)N), *p = malloc(sizeof(double) * (size_t)(N / 2 + 1));
    double* cum = malloc(sizeof(double) * (size_t)(2 * N + 1));
    for (int i = 0; i < f0_length; ++i) {
        if (!fft || !a || !p || !cum) {
            for (int k = 0; k <= N / 2; ++k)
                spectrogram[i][k] = TINY_POWER;
            continue;
        }
        const double f = f0[i] > option->f0_floor ? f0[i] : 0.0;
        envelope_frame(x, x_length, fs, temporal_positions[i], f, option->q1, fft, N, a, p, cum, spectrogram[i]);
    }
    ae_rdft_delete(&fft);
    free(a);
    free(p);
    free(cum);
}

/* ---- D4C: noise share between the harmonics ------------------------------ */

void InitializeD4COption(D4COption* option) { option->threshold = 0.85; }

static void aperiodicity_frame(const double* x, int x_length, int fs, double t, double f0, int fft_size, double* out)
{
    const int bins = fft_size / 2 + 1;
    if (!(f0 > 0.0)) {
        for (int k = 0; k < bins; ++k)
            out[k] = 1.0;
        return;
    }
    int half = (int)(3.0 * fs / f0 + 0.5);
    int Nf = 256;
    while (Nf < 2 * half + 1 && Nf < 16384)
        Nf *= 2;
    if (2 * half + 1 > Nf)
        half = (Nf - 1) / 2;
    ae_rdft* fft = ae_rdft_create(Nf);
    double *a = malloc(sizeof(double) * (size_t)Nf), *p = malloc(sizeof(double) * (size_t)(Nf / 2 + 1));
    const int harmonics = (int)((fs / 2.0) / f0 - 0.5);
    double* ratio = malloc(sizeof(double) * (size_t)(harmonics > 0 ? harmonics + 2 : 2));
    if (!fft || !a || !p || !ratio || harmonics < 1) {
        for (int k = 0; k < bins; ++k)
            out[k] = 1.0;
    } else {
        const double energy = windowed_segment(x, x_length, lround(t * fs), half, a, Nf);
        ae_rdft_run(fft, 1, a);
        power_spectrum(a, Nf, energy > 0 ? energy : 1.0, p);
        const double per_hz = (double)Nf / fs;
        double *peak = a, *valley = a + harmonics + 2; /* a is free again */
        for (int h = 1; h <= harmonics; ++h) {
            const int pk = clampi((int)lround(h * f0 * per_hz), 1, Nf / 2 - 1);
            const int vk = clampi((int)lround((h + 0.5) * f0 * per_hz), 1, Nf / 2 - 1);
            peak[h] = fmax(p[pk], fmax(p[pk - 1], p[pk + 1]));
            valley[h] = fmin(p[vk], fmin(p[vk - 1], p[vk + 1]));
        }
        for (int h = 1; h <= harmonics; ++h) {
            double num = 0.0, den = 0.0;
            for (int g = h - 1; g <= h + 1; ++g)
                if (g >= 1 && g <= harmonics) {
                    num += valley[g];
                    den += peak[g];
                }
            ratio[h] = den > 0.0 ? num / den : 1.0;
        }
        for (int k = 0; k < bins; ++k) {
            const int h = clampi((int)lround((double)k * fs / fft_size / f0), 1, harmonics);
            out[k] = fmin(1.0, fmax(MIN_APERIODICITY, sqrt(fmin(1.0, ratio[h]))));
        }
    }
    ae_rdft_delete(&fft);
    free(a);
    free(p);
    free(ratio);
}

void D4C(const double* x, int x_length, int fs, const double* temporal_positions, const double* f0, int f0_length,
         int fft_size, const D4COption* option, double** aperiodicity)
{
    (void)option;
    for (int i = 0; i < f0_length; ++i)
        aperiodicity_frame(x, x_length, fs, temporal_positions[i], f0[i], fft_size, aperiodicity[i]);
}

/* ---- Synthesis ------------------------------------------------------------ */

void Synthesis(const double* f0, int f0_length, const double* const* spectrogram, const double* const* aperiodicity,
               int fft_size, double frame_period, int fs, int y_length, double* y)
{
    if (y_length <= 0)
        return;
    memset(y, 0, sizeof(double) * (size_t)y_length);
    const int N = fft_size;
    pulse_maker pm;
    world_frame fr = {0};
    if (f0_length < 1 || pulse_maker_open(&pm, N) < 0 || frame_alloc(&fr, N) < 0) {
        pulse_maker_close(&pm);
        frame_free(&fr);
        return;
    }
    const double hop = frame_period * fs / 1000.0;
    int prepared = -1;
    for (double tau = 0.0; tau < y_length;) {
        const int j = clampi((int)lround(tau / hop), 0, f0_length - 1);
        if (j != prepared) {
            frame_prepare(&pm, &fr, f0[j], spectrogram[j], aperiodicity[j]);
            prepared = j;
        }
        const double T0 = period_of(&fr, fs);
        make_pulse(&pm, &fr, T0);
        const long at = lround(tau);
        for (int i = 0; i < N && at + i < y_length; ++i)
            y[at + i] += pm.response[i];
        tau += T0;
    }
    pulse_maker_close(&pm);
    frame_free(&fr);
}

/* Streaming: frame j belongs to output time j x frame_period; a pulse at
 * time tau uses the frame nearest to it, so a buffer can be made once every
 * pulse before its end has its frame. */
typedef struct stream_work {
    pulse_maker pm;
} stream_work;

int InitializeSynthesizer(int fs, double frame_period, int fft_size, int buffer_size, int number_of_pointers,
                          WorldSynthesizer* synth)
{
    memset(synth, 0, sizeof(*synth));
    if (fs <= 0 || !(frame_period > 0) || fft_size < 4 || buffer_size < 1 || number_of_pointers < 2)
        return -1;
    synth->fs = fs;
    synth->frame_period = frame_period * fs / 1000.0;
    synth->fft_size = fft_size;
    synth->buffer_size = buffer_size;
    synth->number_of_pointers = number_of_pointers;
    synth->buffer = calloc((size_t)buffer_size, sizeof(double));
    synth->acc = calloc((size_t)(buffer_size + fft_size), sizeof(double));
    synth->frames = calloc((size_t)number_of_pointers, sizeof(world_frame));
    stream_work* w = calloc(1, sizeof(stream_work));
    synth->work = w;
    int ok = synth->buffer && synth->acc && synth->frames && w && pulse_maker_open(&w->pm, fft_size) == 0;
    for (int i = 0; ok && i < number_of_pointers; ++i)
        ok = frame_alloc(&synth->frames[i], fft_size) == 0;
    if (!ok) {
        DestroySynthesizer(synth);
        return -1;
    }
    return 0;
}

void DestroySynthesizer(WorldSynthesizer* synth)
{
    if (!synth)
        return;
    stream_work* w = synth->work;
    if (w)
        pulse_maker_close(&w->pm);
    free(w);
    for (int i = 0; synth->frames && i < synth->number_of_pointers; ++i)
        frame_free(&synth->frames[i]);
    free(synth->frames);
    free(synth->buffer);
    free(synth->acc);
    memset(synth, 0, sizeof(*synth));
}

void RefreshSynthesizer(WorldSynthesizer* synth)
{
    if (!synth->acc)
        return;
    synth->frames_added = 0;
    synth->out_pos = 0;
    synth->next_pulse = 0.0;
    memset(synth->acc, 0, sizeof(double) * (size_t)(synth->buffer_size + synth->fft_size));
}

/* The frame the next pulse needs; frames before it are no longer used. */
static long long needed_frame(const WorldSynthesizer* synth)
{
    return llround(synth->next_pulse / synth->frame_period);
}

int AddParameters(const double* f0, int f0_length, const double* const* spectrogram, const double* const* aperiodicity,
                  WorldSynthesizer* synth)
{
    if (!synth->frames || f0_length < 0)
        return 0;
    long long oldest = needed_frame(synth);
    if (oldest > synth->frames_added)
        oldest = synth->frames_added;
    if (synth->frames_added + f0_length - oldest > synth->number_of_pointers)
        return 0;
    stream_work* w = synth->work;
    for (int i = 0; i < f0_length; ++i) {
        world_frame* fr = &synth->frames[(synth->frames_added + i) % synth->number_of_pointers];
        frame_prepare(&w->pm, fr, f0[i] == f0[i] ? f0[i] : 0.0, spectrogram[i], aperiodicity[i]);
    }
    synth->frames_added += f0_length;
    return 1;
}

int Synthesis2(WorldSynthesizer* synth)
{
    if (!synth->frames)
        return 0;
    stream_work* w = synth->work;
    const long long end = synth->out_pos + synth->buffer_size;
    /* Every pulse before the buffer's end must have its frame. */
    while (synth->next_pulse < (double)end) {
        const long long j = needed_frame(synth);
        if (j >= synth->frames_added)
            return 0;
        const world_frame* fr = &synth->frames[j % synth->number_of_pointers];
        const double T0 = period_of(fr, synth->fs);
        make_pulse(&w->pm, fr, T0);
        const long long at = llround(synth->next_pulse) - synth->out_pos;
        for (int i = 0; i < synth->fft_size; ++i)
            synth->acc[at + i] += w->pm.response[i];
        synth->next_pulse += T0;
    }
    memcpy(synth->buffer, synth->acc, sizeof(double) * (size_t)synth->buffer_size);
    memmove(synth->acc, synth->acc + synth->buffer_size, sizeof(double) * (size_t)synth->fft_size);
    memset(synth->acc + synth->fft_size, 0, sizeof(double) * (size_t)synth->buffer_size);
    synth->out_pos = end;
    return 1;
}

/* Frames are released as soon as the pulses pass them, so a full queue always
 * holds the frame the next pulse needs: this synthesizer never locks. */
int IsLocked(const WorldSynthesizer* synth)
{
    (void)synth;
    return 0;
}

/* ---- interp1 -------------------------------------------------------------- */

void interp1(const double* x, const double* y, int x_length, const double* xi, int xi_length, double* yi)
{
    if (x_length <= 0) {
        for (int i = 0; i < xi_length; ++i)
            yi[i] = 0.0;
        return;
    }
    int k = 0;
    for (int i = 0; i < xi_length; ++i) {
        const double v = xi[i];
        if (!(v > x[0])) {
            yi[i] = y[0];
            continue;
        }
        if (v >= x[x_length - 1]) {
            yi[i] = y[x_length - 1];
            continue;
        }
        if (k > 0 && x[k] > v)
            k = 0; /* xi not ascending: search again */
        while (k + 1 < x_length && x[k + 1] <= v)
            ++k;
        const double span = x[k + 1] - x[k];
        yi[i] = span > 0 ? y[k] + (y[k + 1] - y[k]) * (v - x[k]) / span : y[k];
    }
}
