/*
 * Sample representations of the audio effect library and the sample queue.
 *
 * Callers use three interleaved formats (ae_audio_format.format): 0 signed
 * 16-bit, 1 32-bit float, any other value signed 32-bit. Inside, samples are
 * signed 32-bit integers on the 16-bit scale (32768 is full scale); larger
 * magnitudes are headroom, clipped only on the way out to 16-bit.
 */
#ifndef AE_SAMPLE_H
#define AE_SAMPLE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { AE_SAMPLE_S16 = 0, AE_SAMPLE_FLT = 1, AE_SAMPLE_S32 = 2 };

typedef struct ae_audio_format {
    int32_t sample_rate; /* Hz */
    uint8_t channels;
    int32_t format; /* 0 s16, 1 float, other s32 */
} ae_audio_format;

/* Format conversions over count samples. */
void int16_to_float(const int16_t* src, float* dst, size_t count);
void float_to_int16(const float* src, int16_t* dst, size_t count);
void int32_to_float(const int32_t* src, float* dst, size_t count);
void float_to_int32(const float* src, int32_t* dst, size_t count);
void int16_to_int32(const int16_t* src, int32_t* dst, size_t count);
void int32_to_int16(const int32_t* src, int16_t* dst, size_t count);

/* Channel conversions over count frames (src and dst may not overlap). */
void int16_stereo_to_mono(const int16_t* src, int16_t* dst, size_t frames);
void int32_stereo_to_mono(const int32_t* src, int32_t* dst, size_t frames);
void float_stereo_to_mono(const float* src, float* dst, size_t frames);
void double_stereo_to_mono(const double* src, double* dst, size_t frames);
void int16_mono_to_stereo(const int16_t* src, int16_t* dst, size_t frames);
void int32_mono_to_stereo(const int32_t* src, int32_t* dst, size_t frames);
void float_mono_to_stereo(const float* src, float* dst, size_t frames);
void double_mono_to_stereo(const double* src, double* dst, size_t frames);

/* Splitting interleaved stereo into two planes and joining them again. */
void separate_stereo_to_mono_int16(size_t frames, const int16_t* src, int16_t* l, int16_t* r);
void combine_mono_to_stereo_int16(size_t frames, const int16_t* l, const int16_t* r, int16_t* dst);
void separate_stereo_to_mono_int32(size_t frames, const int32_t* src, int32_t* l, int32_t* r);
void combine_mono_to_stereo_int32(size_t frames, const int32_t* l, const int32_t* r, int32_t* dst);
void separate_stereo_to_mono_float(size_t frames, const float* src, float* l, float* r);
void combine_mono_to_stereo_float(size_t frames, const float* l, const float* r, float* dst);

/* Growable FIFO of fixed-size items. Not locked: one writer and one reader
 * thread at a time, or an outer lock. */
typedef struct ae_fifo {
    uint8_t* data;
    size_t allocation; /* bytes */
    size_t item_size;
    size_t begin; /* byte offset of the first unread item */
    size_t end;   /* byte offset after the last item */
} ae_fifo;

ae_fifo* fifo_create(size_t item_size); /* 16384-byte buffer, or null */
void fifo_delete(ae_fifo** f);          /* null ignored; clears the pointer */
void fifo_clear(ae_fifo* f);
/* Appends count items: count, -1 for a null queue or source, AE_ERR_NOMEM when
 * the buffer cannot grow (nothing appended). */
int fifo_write(ae_fifo* f, const void* src, size_t count);
/* Room for count items at the end, already counted as held; null when the
 * buffer cannot grow. */
void* fifo_reserve(ae_fifo* f, size_t count);
/* Takes up to count items into dst (null dst discards): items taken, -1 for a
 * null queue. */
int fifo_read(ae_fifo* f, void* dst, size_t count);
void* fifo_read_ptr(ae_fifo* f);
void fifo_trim_to(ae_fifo* f, size_t count); /* keeps the first count items */
size_t fifo_occupancy(const ae_fifo* f);

#ifdef __cplusplus
}
#endif
#endif
