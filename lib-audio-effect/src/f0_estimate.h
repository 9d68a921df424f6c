/*
 * Frame-by-frame fundamental-frequency (F0) estimator for voices: a voicing
 * test, a harmonic score over the magnitude spectrum, an autocorrelation
 * estimate, and a reconciliation with octave correction and smoothing across
 * frames. One estimator per stream, called per frame in time order from one
 * thread at a time.
 */
#ifndef AE_F0_ESTIMATE_H
#define AE_F0_ESTIMATE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct freq_estimate freq_estimate;

/* n: FFT size (power of two, at least 8); L: frame length (at most n);
 * fs: sample rate. Null when an argument is out of range or memory runs out. */
freq_estimate* freq_estimate_create(uint64_t n, uint64_t L, double fs);
/* F0 in Hz of the count samples (full scale +-1), 0 for an unvoiced or
 * undecided frame, -1 without an estimator or when count exceeds L. */
double freq_estimate_process(freq_estimate* e, const double* samples, uint64_t count);
/* Forgets the history (previous and smoothed estimates, candidate votes);
 * the frame count stays. */
void freq_estimate_reset(freq_estimate* e);
void freq_estimate_destroy(freq_estimate** e);

#ifdef __cplusplus
}
#endif
#endif
