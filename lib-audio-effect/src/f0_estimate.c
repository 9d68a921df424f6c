/* The candidate confirmation: each spectral candidate carries votes from
 * frame to frame. A candidate within 0.8 to 1.25 times a candidate of the
 * previous frame inherits that one's votes times 0.7, plus one; a candidate
 * reaches the confirmation threshold of 2.5 after four frames in a row, and
 * counts when its harmonic score is at least a quarter of the frame's best
 * (window side lobes of a steady tone persist too, but score low). A
 * candidate within 3 % of this frame's autocorrelation estimate is confirmed
 * at once, so a steady voice is followed from its first voiced frame. */
#include "f0_estimate.h"

#include <math.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>

#include "ae_fft.h"

#define MAX_CANDIDATES 6
#define VOTE_DECAY 0.7
#define CONFIRM_VOTES 2.5
#define STRONG_SCORE 0.25
#define VOICING_LEVEL 0.01
#define ZERO_CROSSING_LIMIT 0.15
#define CLIP_FACTOR 0.3

struct freq_estimate {
    double fs;
    uint64_t n, L;
    double delta;
    int32_t a, b;
    int32_t peak_count;
    int32_t frame_count;
    double last_spectral_f0;
    double smoothed_f0;
    double *frame, *spectrum, *score, *raw, *window;
    double* acf;       /* acf_size doubles */
    uint64_t acf_size; /* the power of two at or above 2L */
    int32_t* cand_bins;
    double *cand_votes, *cand_freq;
    double prev_freq[MAX_CANDIDATES], prev_votes[MAX_CANDIDATES];
    int prev_count;
    ae_rdft *fft, *fft2;
};

freq_estimate* freq_estimate_create(uint64_t n, uint64_t L, double fs)
{
    if (n < 8 || (n & (n - 1)) != 0 || n > (1u << 20) || L < 2 || L > n || !(fs > 0) || !isfinite(fs))
        return NULL;
    freq_estimate* e = calloc(1, sizeof(*e));
    if (!e)
        return NULL;
    e->fs = fs;
    e->n = n;
    e->L = L;
    e->delta = fs / (double)n;
    e->a = (int32_t)floor(60.0 / e->delta);
    if (e->a < 1)
        e->a = 1;
    e->b = (int32_t)ceil(500.0 / e->delta);
    if (e->b > (int32_t)(n / 2) - 1)
        e->b = (int32_t)(n / 2) - 1;
    const size_t span = e->b >= e->a ? (size_t)(e->b - e->a + 1) : 1;
    e->frame = calloc(n, sizeof(double));
    e->spectrum = calloc(n, sizeof(double));
    e->score = calloc(n / 2 + 1, sizeof(double));
    e->raw = calloc(L, sizeof(double));
    e->window = calloc(L, sizeof(double));
    e->acf_size = 1;
    while (e->acf_size < 2 * L)
        e->acf_size *= 2;
    e->acf = calloc(e->acf_size, sizeof(double));
    e->cand_bins = calloc(span, sizeof(int32_t));
    e->cand_votes = calloc(span, sizeof(double));
    e->cand_freq = calloc(span, sizeof(double));
    e->fft = ae_rdft_create((int)n);
    e->fft2 = ae_rdft_create((int)e->acf_size);
    if (!e->frame || !e->spectrum || !e->score || !e->raw || !e->window || !e->acf || !e->cand_bins || !e->cand_votes ||
        !e->cand_freq || !e->fft || !e->fft2) {
        freq_estimate_destroy(&e);
        return NULL;
    }
    for (uint64_t i = 0; i < L; ++i)
        e->window[i] = 0.53836 - 0.46164 * cos(6.2831853 * (double)i / (double)L);
    return e;
}

void freq_estimate_destroy(freq_estimate** ep)
{
    if (!ep || !*ep)
        return;
    freq_estimate* e = *ep;
    free(e->frame);
    free(e->spectrum);
    free(e->score);
    free(e->raw);
    free(e->window);
    free(e->acf);
    free(e->cand_bins);
    free(e->cand_votes);
    free(e->cand_freq);
    ae_rdft_delete(&e->fft);
    ae_rdft_delete(&e->fft2);
    free(e);
    *ep = NULL;
}

void freq_estimate_reset(freq_estimate* e)
{
    if (!e)
        return;
    e->peak_count = 0;
    e->last_spectral_f0 = 0;
    e->smoothed_f0 = 0;
    e->prev_count = 0;
    memset(e->frame, 0, sizeof(double) * e->n);
    memset(e->spectrum, 0, sizeof(double) * e->n);
    memset(e->score, 0, sizeof(double) * (e->n / 2 + 1));
    memset(e->cand_votes, 0, sizeof(double) * (size_t)(e->b - e->a + 1));
    memset(e->cand_freq, 0, sizeof(double) * (size_t)(e->b - e->a + 1));
}

static double note(double x) { return 12.0 * log(fmax(8.2, x) / 220.0) / 0.6931471805599453 + 57.0; }

static long round_half_away(double v) { return (long)(v < 0 ? v - 0.5 : v + 0.5); }

/* Refined position of the peak at bin k (parabola through its neighbours). */
static double refine(const double* M, int k)
{
    const double den = M[k - 1] - 2 * M[k] + M[k + 1];
    return den != 0.0 ? k + (M[k - 1] - M[k + 1]) * 0.5 / den : (double)k;
}

/* Bin of the largest magnitude near the multiple H of a peak position. */
static int harmonic_bin(const double* M, double H, int top)
{
    long lo = round_half_away(0.8 * H), hi = round_half_away(1.2 * H);
    const long c_lo = (long)ceil(H - 0.5), c_hi = (long)floor(H + 0.5);
    if (c_lo > lo)
        lo = c_lo;
    if (c_hi < hi)
        hi = c_hi;
    if (lo < 0)
        lo = 0;
    if (lo > top)
        lo = top;
    if (hi > top)
        hi = top;
    long best = lo;
    for (long i = lo + 1; i <= hi; ++i)
        if (M[i] > M[best])
            best = i;
    return (int)best;
}

/* Autocorrelation estimate of the raw frame, 0 when there is no clear lag. */
static double autocorrelation_f0(freq_estimate* e)
{
    const uint64_t L = e->L, N2 = e->acf_size;
    double* a = e->acf;
    memcpy(a, e->raw, sizeof(double) * L);
    ae_clipped_autocorrelation(e->fft2, a, (int)L, CLIP_FACTOR, 0);
    if (a[0] != 0.0)
        for (uint64_t i = 1; i < N2; ++i)
            a[i] /= a[0];
    long lo = (long)floor(e->fs / 500.0), hi = (long)floor(e->fs / 60.0);
    if (lo < 1)
        lo = 1;
    if (hi > (long)L - 1)
        hi = (long)L - 1;
    if (lo >= hi)
        return 0.0;
    long lag = lo;
    for (long i = lo + 1; i < hi; ++i)
        if (a[i] > a[lag])
            lag = i;
    return a[lag] > a[lag - 1] && a[lag] > a[lag + 1] ? e->fs / (double)lag : 0.0;
}

double freq_estimate_process(freq_estimate* e, const double* samples, uint64_t count)
{
    if (!e || !samples || count > e->L)
        return -1.0;
    const uint64_t L = e->L, n = e->n;
    const int half = (int)(n / 2);

    /* 1. Frame and window. */
    memset(e->frame, 0, sizeof(double) * n);
    memset(e->raw, 0, sizeof(double) * L);
    memcpy(e->raw, samples, sizeof(double) * count);
    for (uint64_t i = 0; i < L; ++i)
        e->frame[i] = e->raw[i] * e->window[i];

    /* 2. Voicing. */
    uint64_t crossings = 0;
    double energy = 0.0;
    for (uint64_t i = 0; i < L; ++i) {
        energy += e->raw[i] * e->raw[i];
        if (i > 0 && e->raw[i - 1] * e->raw[i] < 0)
            ++crossings;
    }
    const double z = (double)crossings / (double)L, r = sqrt(energy / (double)L);
    if (!(r > VOICING_LEVEL && z < ZERO_CROSSING_LIMIT)) {
        e->last_spectral_f0 = 0.0;
        e->prev_count = 0;
        e->frame_count++;
        return 0.0;
    }

    /* 3. Magnitude spectrum. */
    double* M = e->spectrum;
    memcpy(M, e->frame, sizeof(double) * n);
    ae_rdft_run(e->fft, 1, M);
    const double dc = fabs(M[0]) * 0.5, nyq = fabs(M[1]);
    for (int k = 1; k < half; ++k)
        M[k] = hypot(M[2 * k], M[2 * k + 1]);
    M[0] = dc;
    M[half] = nyq;

    /* 4. Harmonic score of the spectral peaks in the search band. */
    memset(e->score, 0, sizeof(double) * (size_t)(half + 1));
    static const double multiples[5] = {2, 3, 0.5, 1.5, 2.5};
    for (int k = e->a; k <= e->b; ++k) {
        if (k < 1 || k >= half || !(M[k] > M[k - 1] && M[k] > M[k + 1]))
            continue;
        const double G = refine(M, k);
        int bins[5];
        for (int m = 0; m < 5; ++m)
            bins[m] = harmonic_bin(M, multiples[m] * G, half);
        double noise = 0.0;
        int used = 0;
        for (int i = 0; i <= bins[1]; ++i) {
            if (i == k || i == bins[0] || i == bins[1])
                continue;
            noise += M[i];
            ++used;
        }
        noise = used ? noise / used : 0.0;
        if (noise > 0.0)
            e->score[k] = (M[k] + M[bins[0]] + M[bins[1]] - M[bins[2]] - M[bins[3]] - M[bins[4]]) / noise;
    }

    /* 5. Candidates: local maxima of the score; the six best, ascending. */
    int count_c = 0;
    for (int j = e->a + 1; j <= e->b - 1; ++j)
        if (e->score[j - 1] < e->score[j] && e->score[j] > e->score[j + 1])
            e->cand_bins[count_c++] = j;
    const int keep = count_c < MAX_CANDIDATES ? count_c : MAX_CANDIDATES;
    for (int pass = 0; pass < keep; ++pass)
        for (int i = 0; i + 1 < count_c - pass; ++i)
            if (e->score[e->cand_bins[i]] > e->score[e->cand_bins[i + 1]]) {
                int32_t t = e->cand_bins[i];
                e->cand_bins[i] = e->cand_bins[i + 1];
                e->cand_bins[i + 1] = t;
            }
    const int32_t* best = e->cand_bins + (count_c - keep);

    /* 6. Candidate frequencies. */
    double freq[MAX_CANDIDATES], votes[MAX_CANDIDATES];
    for (int i = 0; i < keep; ++i)
        freq[i] = refine(M, best[i]) * e->delta;

    /* 9 (ahead of 7, which uses it). Autocorrelation estimate. */
    const double est = autocorrelation_f0(e);

    /* 7. Confirmation. */
    for (int i = 0; i < keep; ++i) {
        double inherited = 0.0;
        for (int j = 0; j < e->prev_count; ++j) {
            const double ratio = freq[i] / e->prev_freq[j];
            if (ratio >= 0.8 && ratio <= 1.25 && e->prev_votes[j] > inherited)
                inherited = e->prev_votes[j];
        }
        votes[i] = inherited * VOTE_DECAY + 1.0;
        e->cand_votes[i] = votes[i];
        e->cand_freq[i] = freq[i];
    }
    e->prev_count = 0;
    for (int i = 0; i < keep; ++i)
        if (freq[i] > 0.0 && isfinite(freq[i])) {
            e->prev_freq[e->prev_count] = freq[i];
            e->prev_votes[e->prev_count++] = votes[i];
        }
    const double top = keep ? e->score[best[keep - 1]] : 0.0;
    for (int i = 0; i < keep; ++i) {
        const bool agrees = est > 0.0 && fabs(freq[i] / est - 1.0) <= 0.03;
        const bool steady = votes[i] >= CONFIRM_VOTES && e->score[best[i]] >= STRONG_SCORE * top;
        if (!(steady || agrees) || !(freq[i] >= 0.0) || !isfinite(freq[i]))
            freq[i] = 0.0;
    }

    /* 8. Spectral estimate: the confirmed candidate nearest in semitones to
     * the previous one. */
    double o = 0.0, dist = 71.21309485364912;
    const double ref = note(e->last_spectral_f0);
    for (int i = 0; i < keep; ++i) {
        if (freq[i] == 0.0)
            continue;
        const float d = (float)fabs(note(freq[i]) - ref);
        if (d < (float)dist) {
            dist = d;
            o = freq[i];
        }
    }

    /* 10, 11. Reconciliation, octave correction and smoothing. */
    e->last_spectral_f0 = o;
    double result = 0.0;
    if (o * est != 0.0) {
        const double S = e->smoothed_f0;
        double R = o;
        if (o / est > 1.15 || o / est < 0.87)
            R = (float)fabs(note(S) - note(o)) < (float)fabs(note(S) - note(est)) ? o : est;
        if (S != 0.0 && R != 0.0 && e->frame_count >= 6) {
            double h = 0.0;
            if (S > R && S / R > 1.66)
                h = round(S / R) * R;
            else if (R >= S && R / S > 1.66)
                h = R / round(R / S);
            if (h > 60.0 && h < 500.0)
                R = h;
        }
        e->smoothed_f0 = S != 0.0 ? 0.2 * R + 0.8 * S : R;
        result = R;
    }
    e->frame_count++;
    return result;
}
