#include "ae_sample.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ae_utils.h"

void int16_to_float(const int16_t* src, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = (float)src[i] * (1.0f / 32768.0f);
}

void float_to_int16(const float* src, int16_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        float v = src[i] * 32767.0f;
        v = v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v;
        dst[i] = (int16_t)v;
    }
}

void int32_to_float(const int32_t* src, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = (float)src[i] * (1.0f / 32768.0f);
}

void float_to_int32(const float* src, int32_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        double v = (double)src[i] * 32767.0;
        /* NaN reads as silence */
        dst[i] = v != v ? 0 : v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : (int32_t)v;
    }
}

void int16_to_int32(const int16_t* src, int32_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[i];
}

void int32_to_int16(const int32_t* src, int16_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        int32_t v = src[i];
        dst[i] = (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
}

void int16_stereo_to_mono(const int16_t* s, int16_t* d, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        d[i] = (int16_t)(((int32_t)s[2 * i] + s[2 * i + 1]) >> 1);
}

void int32_stereo_to_mono(const int32_t* s, int32_t* d, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        d[i] = (int32_t)((uint32_t)s[2 * i] + (uint32_t)s[2 * i + 1]) >> 1;
}

void float_stereo_to_mono(const float* s, float* d, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        d[i] = (s[2 * i] + s[2 * i + 1]) * 0.5f;
}

void double_stereo_to_mono(const double* s, double* d, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        d[i] = (s[2 * i] + s[2 * i + 1]) * 0.5;
}

void int16_mono_to_stereo(const int16_t* s, int16_t* d, size_t frames)
{
    for (size_t i = frames; i-- > 0;)
        d[2 * i] = d[2 * i + 1] = (int16_t)((float)s[i] * 0.707f);
}

void int32_mono_to_stereo(const int32_t* s, int32_t* d, size_t frames)
{
    for (size_t i = frames; i-- > 0;)
        d[2 * i] = d[2 * i + 1] = (int32_t)((float)s[i] * 0.707f);
}

void float_mono_to_stereo(const float* s, float* d, size_t frames)
{
    for (size_t i = frames; i-- > 0;)
        d[2 * i] = d[2 * i + 1] = s[i] * 0.707f;
}

void double_mono_to_stereo(const double* s, double* d, size_t frames)
{
    for (size_t i = frames; i-- > 0;)
        d[2 * i] = d[2 * i + 1] = s[i] * 0.707;
}

#define SPLIT_JOIN(suffix, type)                                                                                       \
    void separate_stereo_to_mono_##suffix(size_t n, const type* s, type* l, type* r)                                   \
    {                                                                                                                  \
        for (size_t i = 0; i < n; ++i) {                                                                               \
            l[i] = s[2 * i];                                                                                           \
            r[i] = s[2 * i + 1];                                                                                       \
        }                                                                                                              \
    }                                                                                                                  \
    void combine_mono_to_stereo_##suffix(size_t n, const type* l, const type* r, type* d)                              \
    {                                                                                                                  \
        for (size_t i = 0; i < n; ++i) {                                                                               \
            d[2 * i] = l[i];                                                                                           \
            d[2 * i + 1] = r[i];                                                                                       \
        }                                                                                                              \
    }
SPLIT_JOIN(int16, int16_t)
SPLIT_JOIN(int32, int32_t)
SPLIT_JOIN(float, float)

/* ---- FIFO --------------------------------------------------------------- */

#define FIFO_MIN 16384

ae_fifo* fifo_create(size_t item_size)
{
    ae_fifo* f = calloc(1, sizeof(*f));
    if (!f)
        return NULL;
    f->data = malloc(FIFO_MIN);
    if (!f->data) {
        free(f);
        return NULL;
    }
    f->allocation = FIFO_MIN;
    f->item_size = item_size ? item_size : 1;
    return f;
}

void fifo_delete(ae_fifo** f)
{
    if (!f || !*f)
        return;
    free((*f)->data);
    free(*f);
    *f = NULL;
}

void fifo_clear(ae_fifo* f)
{
    if (f)
        f->begin = f->end = 0;
}

void* fifo_reserve(ae_fifo* f, size_t count)
{
    if (!f)
        return NULL;
    size_t bytes = count * f->item_size;
    if (f->begin == f->end)
        f->begin = f->end = 0;
    while (f->end + bytes > f->allocation) {
        if (f->begin > FIFO_MIN) {
            memmove(f->data, f->data + f->begin, f->end - f->begin);
            f->end -= f->begin;
            f->begin = 0;
            continue;
        }
        uint8_t* grown = realloc(f->data, f->allocation + bytes);
        if (!grown)
            return NULL; /* the queue stays as it was */
        f->data = grown;
        f->allocation += bytes;
    }
    void* room = f->data + f->end;
    f->end += bytes;
    return room;
}

int fifo_write(ae_fifo* f, const void* src, size_t count)
{
    if (!f || !src)
        return -1;
    void* room = fifo_reserve(f, count);
    if (!room)
        return AE_ERR_NOMEM;
    memcpy(room, src, count * f->item_size);
    return (int)count;
}

int fifo_read(ae_fifo* f, void* dst, size_t count)
{
    if (!f)
        return -1;
    size_t have = fifo_occupancy(f);
    if (count > have)
        count = have;
    if (dst)
        memcpy(dst, f->data + f->begin, count * f->item_size);
    f->begin += count * f->item_size;
    return (int)count;
}

void* fifo_read_ptr(ae_fifo* f)
{
    if (!f || f->end < f->begin)
        return NULL;
    return f->data + f->begin;
}

void fifo_trim_to(ae_fifo* f, size_t count)
{
    if (f && count < fifo_occupancy(f))
        f->end = f->begin + count * f->item_size;
}

size_t fifo_occupancy(const ae_fifo* f) { return f ? (f->end - f->begin) / f->item_size : 0; }
