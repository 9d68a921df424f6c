#include "sox_resample.h"

#include <soxr.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "../ae_sample.h"
#include "../ae_utils.h"

struct sox_resample {
    int out_channels, in_channels;
    int out_rate, in_rate;
    int out_type, in_type;
    soxr_t soxr;
    int conv_frames; /* capacity of conv in frames */
    void* conv;      /* in_channels frames of the output type, when channels differ */
    int draining;
};

int sox_sample_size(int type)
{
    switch (type) {
    case 0: return 4;
    case 1: return 8;
    case 2: return 4;
    case 3: return 2;
    default: return 0;
    }
}

sox_resample* sox_resample_create(int out_channels, int out_type, int out_rate, int in_channels, int in_type,
                                  int in_rate)
{
    if (in_channels < 1 || out_channels < 1 || in_rate <= 0 || out_rate <= 0 || !sox_sample_size(in_type) ||
        !sox_sample_size(out_type)) {
        AE_LOG(AE_LOG_ERROR, "soxr_create error: %s", "invalid arguments");
        return NULL;
    }
    sox_resample* h = calloc(1, sizeof(*h));
    if (!h)
        return NULL;
    h->out_channels = out_channels;
    h->in_channels = in_channels;
    h->out_rate = out_rate;
    h->in_rate = in_rate;
    h->out_type = out_type;
    h->in_type = in_type;
    soxr_error_t err = NULL;
    soxr_io_spec_t io = soxr_io_spec((soxr_datatype_t)in_type, (soxr_datatype_t)out_type);
    h->soxr = soxr_create((double)in_rate, (double)out_rate, (unsigned)in_channels, &err, &io, NULL, NULL);
    if (err || !h->soxr) {
        AE_LOG(AE_LOG_ERROR, "soxr_create error: %s", err ? err : "unknown");
        sox_resample_destroy(&h);
        return NULL;
    }
    if (in_channels == out_channels)
        return h;
    h->conv_frames = 1024;
    h->conv = calloc(1024, (size_t)in_channels * sox_sample_size(out_type));
    if (!h->conv) {
        AE_LOG(AE_LOG_ERROR, "audio data calloc error!");
        sox_resample_destroy(&h);
        return NULL;
    }
    return h;
}

void sox_resample_destroy(sox_resample** hp)
{
    if (!hp || !*hp)
        return;
    sox_resample* h = *hp;
    if (h->soxr)
        soxr_delete(h->soxr);
    free(h->conv);
    free(h);
    *hp = NULL;
}

int sox_resample_delay(sox_resample* h) { return h ? (int)(soxr_delay(h->soxr) + 0.5) : 0; }

int sox_resample_get_out_samples(sox_resample* h, int in_frames)
{
    if (!h)
        return 0;
    double v = soxr_delay(h->soxr) + (double)in_frames * h->out_rate / h->in_rate + 1.0 + 0.5;
    return (int)v;
}

static void convert_channels(sox_resample* h, void* out, const void* src, int frames)
{
    int t = h->out_type;
    if (h->in_channels == 2 && h->out_channels == 1) {
        if (t == 0)
            float_stereo_to_mono(src, out, frames);
        else if (t == 1)
            double_stereo_to_mono(src, out, frames);
        else if (t == 2)
            int32_stereo_to_mono(src, out, frames);
        else
            int16_stereo_to_mono(src, out, frames);
    } else if (h->in_channels == 1 && h->out_channels == 2) {
        if (t == 0)
            float_mono_to_stereo(src, out, frames);
        else if (t == 1)
            double_mono_to_stereo(src, out, frames);
        else if (t == 2)
            int32_mono_to_stereo(src, out, frames);
        else
            int16_mono_to_stereo(src, out, frames);
    }
}

static int run(sox_resample* h, void* out, int out_capacity, const void* in, int in_frames, int end)
{
    if (!h || !out || out_capacity <= 0)
        return 0;
    void* dst = out;
    int cap = out_capacity;
    if (h->in_channels != h->out_channels) {
        if (out_capacity > h->conv_frames) {
            void* grown = realloc(h->conv, (size_t)out_capacity * h->in_channels * sox_sample_size(h->out_type));
            if (!grown) {
                AE_LOG(AE_LOG_ERROR, "audio data calloc error!");
                free(h->conv);
                h->conv = NULL;
                h->conv_frames = 0;
                return 0;
            }
            h->conv = grown;
            h->conv_frames = out_capacity;
        }
        dst = h->conv;
        cap = out_capacity; /* never more than the caller can take after conversion */
    }
    size_t idone = 0, odone = 0;
    soxr_error_t err = end ? soxr_process(h->soxr, NULL, 0, NULL, dst, (size_t)cap, &odone)
                           : soxr_process(h->soxr, in, (size_t)in_frames, &idone, dst, (size_t)cap, &odone);
    if (err) {
        AE_LOG(AE_LOG_ERROR, "soxr_process error: %s", err);
        return 0;
    }
    if (dst != out)
        convert_channels(h, out, dst, (int)odone);
    return (int)odone;
}

int sox_resample_convert(sox_resample* h, void* out, int out_capacity, const void* in, int in_frames)
{
    if (!h || !in || in_frames < 0)
        return 0;
    if (h->draining) {
        soxr_clear(h->soxr);
        h->draining = 0;
    }
    return run(h, out, out_capacity, in, in_frames, 0);
}

int sox_resample_drain(sox_resample* h, void* out, int out_capacity)
{
    if (!h)
        return 0;
    h->draining = 1;
    int n = run(h, out, out_capacity, NULL, 0, 1);
    if (n == 0) {
        soxr_clear(h->soxr);
        h->draining = 0;
    }
    return n;
}

int sox_samples_alloc(void** buffer, int channels, int frames, int type)
{
    if (!buffer) {
        AE_LOG(AE_LOG_ERROR, "audio data is NULL!");
        return 0;
    }
    free(*buffer);
    *buffer = NULL;
    int size = sox_sample_size(type);
    if (channels <= 0 || frames <= 0 || !size)
        return 0;
    *buffer = calloc((size_t)frames * channels, (size_t)size);
    if (!*buffer) {
        AE_LOG(AE_LOG_ERROR, "audio data calloc error!");
        return 0;
    }
    return (uint8_t)(channels * size);
}
