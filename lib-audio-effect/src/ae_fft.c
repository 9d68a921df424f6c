#include "ae_fft.h"

#include <math.h>
#include <stdlib.h>

/* The real transform of size n runs as a complex transform of size m = n/2 on
 * z[j] = x[2j] + i x[2j+1], followed (forward) or preceded (inverse) by the
 * split step that separates the even and odd halves. */
struct ae_rdft {
    int n, m;
    int* bitrev;    /* m entries */
    double* tw_cos; /* m/2 twiddles of the complex transform */
    double* tw_sin;
    double* sp_cos; /* n/2 twiddles of the split step: e^{-2 pi i k / n} */
    double* sp_sin;
    double* buf; /* 2m doubles: the complex work array */
};

ae_rdft* ae_rdft_create(int n)
{
    if (n < 4 || (n & (n - 1)) != 0)
        return NULL;
    ae_rdft* c = calloc(1, sizeof(*c));
    if (!c)
        return NULL;
    c->n = n;
    c->m = n / 2;
    int m = c->m;
    c->bitrev = malloc(sizeof(int) * m);
    c->tw_cos = malloc(sizeof(double) * (m / 2 + 1));
    c->tw_sin = malloc(sizeof(double) * (m / 2 + 1));
    c->sp_cos = malloc(sizeof(double) * (n / 2 + 1));
    c->sp_sin = malloc(sizeof(double) * (n / 2 + 1));
    c->buf = malloc(sizeof(double) * 2 * m);
    if (!c->bitrev || !c->tw_cos || !c->tw_sin || !c->sp_cos || !c->sp_sin || !c->buf) {
        ae_rdft_delete(&c);
        return NULL;
    }
    int bits = 0;
    while ((1 << bits) < m)
        ++bits;
    for (int i = 0; i < m; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b))
                r |= 1 << (bits - 1 - b);
        c->bitrev[i] = r;
    }
    for (int i = 0; i <= m / 2; ++i) {
        c->tw_cos[i] = cos(2.0 * M_PI * i / m);
        c->tw_sin[i] = sin(2.0 * M_PI * i / m);
    }
    for (int k = 0; k <= n / 2; ++k) {
        c->sp_cos[k] = cos(2.0 * M_PI * k / n);
        c->sp_sin[k] = sin(2.0 * M_PI * k / n);
    }
    return c;
}

void ae_rdft_delete(ae_rdft** ctx)
{
    if (!ctx || !*ctx)
        return;
    ae_rdft* c = *ctx;
    free(c->bitrev);
    free(c->tw_cos);
    free(c->tw_sin);
    free(c->sp_cos);
    free(c->sp_sin);
    free(c->buf);
    free(c);
    *ctx = NULL;
}

int ae_rdft_size(const ae_rdft* ctx) { return ctx ? ctx->n : 0; }

/* In-place radix-2 complex FFT of c->m points on interleaved re/im data.
 * sign -1: sum z e^{-i...} (forward); +1: unnormalised inverse. */
static void cfft(const ae_rdft* c, double* z, int sign)
{
    int m = c->m;
    for (int i = 0; i < m; ++i) {
        int j = c->bitrev[i];
        if (j > i) {
            double tr = z[2 * i], ti = z[2 * i + 1];
            z[2 * i] = z[2 * j];
            z[2 * i + 1] = z[2 * j + 1];
            z[2 * j] = tr;
            z[2 * j + 1] = ti;
        }
    }
    for (int len = 2; len <= m; len <<= 1) {
        int half = len >> 1, step = m / len;
        for (int s = 0; s < m; s += len) {
            for (int k = 0; k < half; ++k) {
                double wr = c->tw_cos[k * step], wi = sign * c->tw_sin[k * step];
                double *a = z + 2 * (s + k), *b = z + 2 * (s + k + half);
                double br = b[0] * wr - b[1] * wi, bi = b[0] * wi + b[1] * wr;
                b[0] = a[0] - br;
                b[1] = a[1] - bi;
                a[0] += br;
                a[1] += bi;
            }
        }
    }
}

void ae_rdft_run(ae_rdft* c, int dir, double* a)
{
    int n = c->n, m = c->m;
    double* z = c->buf;
    if (dir >= 0) {
        for (int j = 0; j < 2 * m; ++j)
            z[j] = a[j];
        cfft(c, z, -1);
        /* X[k] = E[k] + W^k O[k], E = (Z[k] + conj Z[m-k]) / 2, O = (Z[k] - conj Z[m-k]) / 2i */
        a[0] = z[0] + z[1];
        a[1] = z[0] - z[1];
        for (int k = 1; k < m; ++k) {
            double zr = z[2 * k], zi = z[2 * k + 1];
            double cr = z[2 * (m - k)], ci = -z[2 * (m - k) + 1];
            double er = 0.5 * (zr + cr), ei = 0.5 * (zi + ci);
            double dr = 0.5 * (zr - cr), di = 0.5 * (zi - ci);
            double or_ = di, oi = -dr; /* (d) / i */
            double wr = c->sp_cos[k], wi = -c->sp_sin[k];
            double xr = er + wr * or_ - wi * oi;
            double xi = ei + wr * oi + wi * or_;
            a[2 * k] = xr;
            a[2 * k + 1] = -xi;
        }
    } else {
        /* Unpack X (R - iI), rebuild Z[k] = E[k] + i O[k] and invert without scale. */
        for (int k = 0; k < m; ++k) {
            double xr, xi, yr, yi; /* X[k] and conj X[m-k] */
            if (k == 0) {
                xr = a[0];
                xi = 0.0;
                yr = a[1];
                yi = 0.0;
            } else {
                xr = a[2 * k];
                xi = -a[2 * k + 1];
                yr = a[2 * (m - k)];
                yi = a[2 * (m - k) + 1];
            }
            double er = 0.5 * (xr + yr), ei = 0.5 * (xi + yi);
            double dr = 0.5 * (xr - yr), di = 0.5 * (xi - yi);
            double wr = c->sp_cos[k], wi = c->sp_sin[k]; /* 1 / W^k */
            double or_ = dr * wr - di * wi, oi = dr * wi + di * wr;
            z[2 * k] = er - oi;
            z[2 * k + 1] = ei + or_;
        }
        cfft(c, z, 1);
        for (int j = 0; j < 2 * m; ++j)
            a[j] = z[j];
    }
    (void)n;
}

void ae_clipped_autocorrelation(ae_rdft* ctx, double* a, int len, double clip, int drop_dc)
{
    const int n = ctx->n;
    if (len > n)
        len = n;
    double peak = 0.0;
    for (int i = 0; i < len; ++i)
        if (fabs(a[i]) > peak)
            peak = fabs(a[i]);
    const double level = clip * peak;
    for (int i = 0; i < len; ++i)
        a[i] = a[i] > level ? a[i] - level : a[i] < -level ? a[i] + level : 0.0;
    for (int i = len; i < n; ++i)
        a[i] = 0.0;
    ae_rdft_run(ctx, 1, a);
    a[0] = drop_dc ? 0.0 : a[0] * a[0];
    a[1] *= a[1];
    for (int k = 1; k < n / 2; ++k) {
        a[2 * k] = a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1];
        a[2 * k + 1] = 0.0;
    }
    ae_rdft_run(ctx, -1, a);
}
