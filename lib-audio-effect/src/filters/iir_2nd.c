#include "iir_2nd.h"

#include <math.h>
#include <stdlib.h>
#include <strings.h>

#include "../ae_filter_base.h"

_Static_assert(sizeof(iir_2nd_band) == 56, "band record layout");

static const char* const type_names[IIR_TYPE_COUNT] = {"low_pass", "high_pass", "band_pass",  "band_stop",
                                                       "all_pass", "low_shelf", "high_shelf", "peak"};

static const int accepted_rates[] = {8000,  11025, 16000, 22050,  32000,  44100, 48000,
                                     64000, 88200, 96000, 128000, 176400, 192000};

int iir_2nd_get_type_from_name(const char* name)
{
    for (int t = 0; name && t < IIR_TYPE_COUNT; ++t)
        if (strcasecmp(name, type_names[t]) == 0)
            return t;
    return -1;
}

const char* iir_2nd_get_name_from_type(int type)
{
    return type >= 0 && type < IIR_TYPE_COUNT ? type_names[type] : NULL;
}

static bool rate_accepted(int rate)
{
    for (size_t i = 0; i < sizeof(accepted_rates) / sizeof(*accepted_rates); ++i)
        if (accepted_rates[i] == rate)
            return true;
    return false;
}

int iir_2nd_set_band(iir_2nd_band* band)
{
    if (!band || band->type < 0 || band->type >= IIR_TYPE_COUNT || !rate_accepted(band->sample_rate) ||
        !(band->frequency > 0.0f) || band->frequency > (float)band->sample_rate * 0.5f)
        return -1;
    const float K = tanf(3.1415927f * band->frequency / (float)band->sample_rate);
    const float q = band->q, V = band->gain, K2 = K * K;
    const float Kq = K / q;
    const float S = sqrtf(V) * K / q;
    const bool boost = V >= 1.0f;
    float b0, b1, b2, a1, a2, d;
    switch (band->type) {
    case IIR_LOW_PASS:
        b0 = K2;
        b1 = 2 * K2;
        b2 = K2;
        a1 = 2 * (K2 - 1);
        a2 = 1 - Kq + K2;
        d = 1 + Kq + K2;
        break;
    case IIR_HIGH_PASS:
        b0 = 1;
        b1 = -2;
        b2 = 1;
        a1 = 2 * (K2 - 1);
        a2 = 1 - Kq + K2;
        d = 1 + Kq + K2;
        break;
    case IIR_BAND_PASS:
        b0 = Kq;
        b1 = 0;
        b2 = -Kq;
        a1 = 2 * (K2 - 1);
        a2 = 1 - Kq + K2;
        d = 1 + Kq + K2;
        break;
    case IIR_BAND_STOP:
        b0 = 1 + K2;
        b1 = 2 * (K2 - 1);
        b2 = 1 + K2;
        a1 = 2 * (K2 - 1);
        a2 = 1 - Kq + K2;
        d = 1 + Kq + K2;
        break;
    case IIR_ALL_PASS:
        b0 = 1 - Kq + K2;
        b1 = 2 * (K2 - 1);
        b2 = 1 + Kq + K2;
        a1 = 2 * (K2 - 1);
        a2 = 1 - Kq + K2;
        d = 1 + Kq + K2;
        break;
    case IIR_LOW_SHELF:
        if (boost) {
            b0 = 1 + S + V * K2;
            b1 = 2 * (V * K2 - 1);
            b2 = 1 - S + V * K2;
            a1 = 2 * (K2 - 1);
            a2 = 1 - Kq + K2;
            d = 1 + Kq + K2;
        } else {
            b0 = V * (1 + Kq + K2);
            b1 = 2 * V * (K2 - 1);
            b2 = V * (1 - Kq + K2);
            a1 = 2 * (K2 - V);
            a2 = V - S + K2;
            d = V + S + K2;
        }
        break;
    case IIR_HIGH_SHELF:
        if (boost) {
            b0 = V + S + K2;
            b1 = 2 * (K2 - V);
            b2 = V - S + K2;
            a1 = 2 * (K2 - 1);
            a2 = 1 - Kq + K2;
            d = 1 + Kq + K2;
        } else {
            b0 = V * (1 + Kq + K2);
            b1 = 2 * V * (K2 - 1);
            b2 = V * (1 - Kq + K2);
            a1 = 2 * (V * K2 - 1);
            a2 = 1 - S + V * K2;
            d = 1 + S + V * K2;
        }
        break;
    default: /* peak */
        if (boost) {
            b0 = 1 + V * Kq + K2;
            b1 = 2 * (K2 - 1);
            b2 = 1 - V * Kq + K2;
            a1 = 2 * (K2 - 1);
            a2 = 1 - Kq + K2;
            d = 1 + Kq + K2;
        } else {
            b0 = 1 + Kq + K2;
            b1 = 2 * (K2 - 1);
            b2 = 1 - Kq + K2;
            a1 = 2 * (K2 - 1);
            a2 = 1 - K / (V * q) + K2;
            d = 1 + K / (V * q) + K2;
        }
        break;
    }
    const float c[5] = {b0 / d, b1 / d, b2 / d, a1 / d, a2 / d};
    for (int i = 0; i < 5; ++i)
        if (!isfinite(c[i]))
            return -1;
    band->b0 = c[0];
    band->b1 = c[1];
    band->b2 = c[2];
    band->a1 = c[3];
    band->a2 = c[4];
    return 0;
}

iir_2nd_band* iir_2nd_create_band_with_gain(int type, int sample_rate, float frequency, float q, float gain)
{
    iir_2nd_band* band = calloc(1, sizeof(*band));
    if (!band)
        return NULL;
    band->type = type;
    band->sample_rate = sample_rate;
    band->frequency = frequency;
    band->q = q;
    band->gain = gain;
    if (iir_2nd_set_band(band) < 0)
        iir_2nd_delete_band(&band);
    return band;
}

iir_2nd_band* iir_2nd_create_band(int type, int sample_rate, float frequency, float q)
{
    return iir_2nd_create_band_with_gain(type, sample_rate, frequency, q, 1.0f);
}

int iir_2nd_band_set_frequency(iir_2nd_band* band, float frequency)
{
    if (!band)
        return -1;
    band->frequency = frequency;
    return iir_2nd_set_band(band);
}

int iir_2nd_band_set_q(iir_2nd_band* band, float q)
{
    if (!band)
        return -1;
    band->q = q;
    return iir_2nd_set_band(band);
}

int iir_2nd_band_set_gain(iir_2nd_band* band, float gain)
{
    if (!band)
        return -1;
    band->gain = gain;
    return iir_2nd_set_band(band);
}

int iir_2nd_band_get_type(const iir_2nd_band* band) { return band ? band->type : -1; }
float iir_2nd_band_get_frequency(const iir_2nd_band* band) { return band ? band->frequency : 0.0f; }
float iir_2nd_band_get_q(const iir_2nd_band* band) { return band ? band->q : 0.0f; }
float iir_2nd_band_get_gain(const iir_2nd_band* band) { return band ? band->gain : 0.0f; }

void iir_2nd_band_process(iir_2nd_band* band, int32_t* samples, int count)
{
    const float b0 = band->b0, b1 = band->b1, b2 = band->b2, a1 = band->a1, a2 = band->a2;
    int32_t x1 = band->x1, x2 = band->x2, y1 = band->y1, y2 = band->y2;
    for (int i = 0; i < count; ++i) {
        const int32_t x = samples[i];
        const float y = (float)x * b0 + (float)x1 * b1 + (float)x2 * b2 - (float)y1 * a1 - (float)y2 * a2;
        const int32_t yi = ae_trunc32(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = yi;
        samples[i] = yi;
    }
    band->x1 = x1;
    band->x2 = x2;
    band->y1 = y1;
    band->y2 = y2;
}

void iir_2nd_delete_band(iir_2nd_band** band)
{
    if (!band)
        return;
    free(*band);
    *band = NULL;
}
