/*
 * Second-order IIR sections ("bands") designed by the bilinear transform,
 * working in place on internal samples (signed 32-bit at 16-bit scale) with
 * integer state, direct form I in single precision. A band is owned by its
 * creator and used by one thread at a time.
 */
#ifndef AE_IIR_2ND_H
#define AE_IIR_2ND_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    IIR_LOW_PASS,
    IIR_HIGH_PASS,
    IIR_BAND_PASS,
    IIR_BAND_STOP,
    IIR_ALL_PASS,
    IIR_LOW_SHELF,
    IIR_HIGH_SHELF,
    IIR_PEAK,
    IIR_TYPE_COUNT
};

typedef struct iir_2nd_band {
    float a1, a2;     /* feedback (a0 is 1) */
    float b0, b1, b2; /* feed-forward */
    int32_t x1, x2, y1, y2;
    int32_t sample_rate;
    int32_t type;
    float frequency; /* Hz */
    float q;
    float gain; /* linear amplitude, 1 = 0 dB (shelves and peak) */
} iir_2nd_band;

/* Type code for a name ("peak", any case), or -1. */
int iir_2nd_get_type_from_name(const char* name);
/* Name of a type code, or null above 7. */
const char* iir_2nd_get_name_from_type(int type);

/* A band with gain 1 (or the given linear gain); null when the type, rate or
 * frequency is not accepted or the coefficients cannot be computed. Accepted
 * rates: 8000, 11025, 16000, 22050, 32000, 44100, 48000, 64000, 88200, 96000,
 * 128000, 176400, 192000 Hz; frequency in (0, rate / 2]. */
iir_2nd_band* iir_2nd_create_band(int type, int sample_rate, float frequency, float q);
iir_2nd_band* iir_2nd_create_band_with_gain(int type, int sample_rate, float frequency, float q, float gain);
/* Recomputes the coefficients from the band's fields: 0, or -1 (the old
 * coefficients stay). The setters store the value, then do the same; the
 * sample history is kept. */
int iir_2nd_set_band(iir_2nd_band* band);
int iir_2nd_band_set_frequency(iir_2nd_band* band, float frequency);
int iir_2nd_band_set_q(iir_2nd_band* band, float q);
int iir_2nd_band_set_gain(iir_2nd_band* band, float gain);
int iir_2nd_band_get_type(const iir_2nd_band* band);
float iir_2nd_band_get_frequency(const iir_2nd_band* band);
float iir_2nd_band_get_q(const iir_2nd_band* band);
float iir_2nd_band_get_gain(const iir_2nd_band* band);
/* Filters count samples of one channel in place (not clipped). */
void iir_2nd_band_process(iir_2nd_band* band, int32_t* samples, int count);
void iir_2nd_delete_band(iir_2nd_band** band);

#ifdef __cplusplus
}
#endif
#endif
