/*
 * A small interface over one soxr resampler that also converts between mono
 * and stereo. Sample type codes are soxr's interleaved types: 0 float32,
 * 1 float64, 2 int32, 3 int16. Output is time-aligned with the input (soxr
 * compensates its filter delay); what it holds back comes out with
 * sox_resample_drain at the end of a stream.
 */
#ifndef SOX_RESAMPLE_H
#define SOX_RESAMPLE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sox_resample sox_resample;

/* Null on failure (logged). The soxr resampler runs with in_channels. */
sox_resample* sox_resample_create(int out_channels, int out_type, int out_rate, int in_channels, int in_type,
                                  int in_rate);
void sox_resample_destroy(sox_resample** h);
/* Current delay in output frames. */
int sox_resample_delay(sox_resample* h);
/* Output capacity (frames) to offer for in_frames input frames. */
int sox_resample_get_out_samples(sox_resample* h, int in_frames);
/* Resamples in_frames frames into out (capacity in frames): frames written. */
int sox_resample_convert(sox_resample* h, void* out, int out_capacity, const void* in, int in_frames);
/* Ends the stream: writes what the resampler still holds (up to capacity) and
 * returns the frames written; call until it returns 0, then the resampler is
 * ready for a new stream. */
int sox_resample_drain(sox_resample* h, void* out, int out_capacity);
/* Frees *buffer and allocates a zeroed one of frames x channels samples of
 * type: bytes per frame, or 0 (logged). */
int sox_samples_alloc(void** buffer, int channels, int frames, int type);
/* Bytes of one sample of type (0 for unknown codes). */
int sox_sample_size(int type);

#ifdef __cplusplus
}
#endif
#endif
