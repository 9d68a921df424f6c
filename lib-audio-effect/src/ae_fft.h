/*
 * Real FFT in double precision with the packed layout and sign convention of
 * the classic Ooura real transform:
 *   forward (dir 1):  a[2k] = sum x[j] cos(2 pi j k / n), a[2k+1] = sum x[j] sin(2 pi j k / n)
 *                     for 0 < k < n/2; a[0] = DC, a[1] = Nyquist term.
 *   inverse (dir -1): the same packing in, n/2 times the signal out, so that
 *                     forward, inverse and a scale of 2/n give the input back.
 * n is a power of two, at least 4. One context per size; a context is used by
 * one thread at a time.
 */
#ifndef AE_FFT_H
#define AE_FFT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ae_rdft ae_rdft;

ae_rdft* ae_rdft_create(int n); /* null when n is not a power of two >= 4 */
void ae_rdft_delete(ae_rdft** ctx);
int ae_rdft_size(const ae_rdft* ctx);
/* Transforms a[0..n-1] in place; dir 1 forward, -1 inverse. */
void ae_rdft_run(ae_rdft* ctx, int dir, double* a);

/* Autocorrelation for pitch search: a[0..len) is centre-clipped at clip x its
 * largest magnitude (values beyond the level lose it, the rest become 0),
 * zero-padded to the context's size n, and replaced by its circular
 * autocorrelation, unnormalised (n/2 times the sum), lag i at a[i]. With
 * drop_dc the zero-frequency term is left out. */
void ae_clipped_autocorrelation(ae_rdft* ctx, double* a, int len, double clip, int drop_dc);

#ifdef __cplusplus
}
#endif
#endif
