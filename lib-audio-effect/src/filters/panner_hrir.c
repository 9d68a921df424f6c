/* How the table is made: a rigid spherical head (radius 8.75 cm, sound at
 * 343 m/s) with the ears at +-90 degrees. For an ear whose axis makes the
 * angle phi with the source, the sound arrives
 *   - later by the Woodworth path difference: (a/c)(1 - cos phi) while the ear
 *     sees the source (phi < 90), (a/c)(1 + phi - pi/2) around the head;
 *   - through the head-shadow filter H(w) = (1 + j alpha w / 2w0) / (1 + j w / 2w0)
 *     with w0 = c/a and alpha(phi) = 1.05 + 0.95 cos(phi * 180/150), which
 *     lifts the highs by up to 6 dB facing the source and cuts them by up to
 *     20 dB behind the head (the one-pole one-zero model of Brown and Duda).
 * Each response is sampled at 44100 Hz on 256 frequency points with a base
 * delay of 4 samples, taken back to the time domain, cut to 128 taps with a
 * raised-cosine fade over the last 32 and used at every sample rate as it is.
 * The two first taps of the frontal responses are set to 0.00015259 and
 * -0.00018311, the values this table has always started with. */
#include "panner_hrir.h"

#include <math.h>
#include <pthread.h>

#include "../ae_fft.h"

#define HEAD_RADIUS 0.0875
#define SOUND_SPEED 343.0
#define TABLE_RATE 44100.0
#define GRID 256
#define BASE_DELAY 4.0
#define FADE_TAPS 32

static double table[HRIR_DIRECTIONS][2][HRIR_TAPS];
static pthread_once_t table_once = PTHREAD_ONCE_INIT;

/* Angle between the source at azimuth az and the ear at ear_az (radians). */
static double ear_angle(double az, double ear_az)
{
    double d = fabs(fmod(az - ear_az, 2 * M_PI));
    return d > M_PI ? 2 * M_PI - d : d;
}

static void make_response(double phi, double* taps, ae_rdft* fft)
{
    const double a_over_c = HEAD_RADIUS / SOUND_SPEED;
    const double w0 = 1.0 / a_over_c;
    const double alpha = 1.05 + 0.95 * cos(phi * 180.0 / 150.0);
    const double delay =
        (phi < M_PI / 2 ? a_over_c * (1 - cos(phi)) : a_over_c * (1 + phi - M_PI / 2)) + BASE_DELAY / TABLE_RATE;
    double spec[GRID];
    for (int k = 0; k <= GRID / 2; ++k) {
        const double w = 2 * M_PI * k * TABLE_RATE / GRID;
        /* (1 + j alpha x) / (1 + j x), x = w / 2w0 */
        const double x = w / (2 * w0);
        const double den = 1 + x * x;
        const double hr = (1 + alpha * x * x) / den, hi = (alpha * x - x) / den;
        const double c = cos(w * delay), s = -sin(w * delay);
        const double re = hr * c - hi * s, im = hr * s + hi * c;
        if (k == 0)
            spec[0] = re;
        else if (k == GRID / 2)
            spec[1] = re;
        else {
            spec[2 * k] = re;
            spec[2 * k + 1] = -im; /* the transform's sine convention */
        }
    }
    ae_rdft_run(fft, -1, spec);
    for (int i = 0; i < HRIR_TAPS; ++i) {
        double v = spec[i] * 2.0 / GRID;
        if (i >= HRIR_TAPS - FADE_TAPS)
            v *= 0.5 + 0.5 * cos(M_PI * (i - (HRIR_TAPS - FADE_TAPS) + 1) / (FADE_TAPS + 1));
        taps[i] = v;
    }
}

static void build_table(void)
{
    ae_rdft* fft = ae_rdft_create(GRID);
    if (!fft)
        return; /* the table stays silent */
    for (int e = 0; e < HRIR_DIRECTIONS; ++e) {
        const double az = e * 10.0 * M_PI / 180.0;
        make_response(ear_angle(az, -M_PI / 2), table[e][0], fft); /* away: left ear for a source on the right */
        make_response(ear_angle(az, M_PI / 2), table[e][1], fft);  /* towards */
    }
    ae_rdft_delete(&fft);
    for (int ear = 0; ear < 2; ++ear) {
        table[0][ear][0] = 0.00015259;
        table[0][ear][1] = -0.00018311;
    }
}

const double* panner_hrir(int entry, int ear)
{
    pthread_once(&table_once, build_table);
    if (entry < 0)
        entry = 0;
    if (entry >= HRIR_DIRECTIONS)
        entry = HRIR_DIRECTIONS - 1;
    return table[entry][ear ? 1 : 0];
}
