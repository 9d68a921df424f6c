/* The parameter change of the voice-change filter, for its tests. */
#ifndef AE_VOICECHANGE_H
#define AE_VOICECHANGE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Multiplies every F0 by shift and stretches every envelope row (fft_size / 2
 * + 1 bins) along frequency by ratio: a feature at f moves to ratio x f. With
 * ratio below 1 the bins from fft_size / 2 x ratio up repeat the bin below. */
void ParameterModification(int fs, int frames, int fft_size, double* f0, double** spectrogram, double shift,
                           double ratio);

#ifdef __cplusplus
}
#endif
#endif
