#include "wsola.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "../ae_filter_base.h"

#define WSOLA_MAX_PROCESS (1 << 22)
/* A hundred times slower or faster at most: beyond that a second of input
 * would become minutes of output held in memory. */
#define WSOLA_MIN_FACTOR 0.01
#define WSOLA_MAX_FACTOR 100.0

void wsola_lengths(int rate, double segment_ms, double search_ms, double overlap_ms, int* R, int* S, int* V)
{
    const double r = rate, s = floor(r * segment_ms / 1000.0 + 0.5), q = floor(r * search_ms / 1000.0 + 0.5);
    const double x = r * overlap_ms / 1000.0 + 4.5;
    *R = fabs(q) < 1e9 ? (int)q : -1;
    *S = fabs(s) < 1e9 ? (int)s : -1;
    int v = x >= 16.0 ? (x < 1e9 ? ((int)floor(x) & ~7) : 1 << 30) : 16;
    if (*S >= 0 && 2 * (int64_t)v > *S)
        v -= 8;
    *V = v;
}

/* Replaces the zero lead in front of the input by `lead` zero frames. */
static int set_lead(wsola* w, ae_fifo* in, int lead)
{
    const size_t c = (size_t)w->channels;
    fifo_read(in, NULL, (size_t)w->lead * c);
    size_t keep = fifo_occupancy(in);
    int32_t* saved = NULL;
    if (keep) {
        saved = malloc(keep * sizeof(int32_t));
        if (!saved)
            return AE_ERR_NOMEM;
        fifo_read(in, saved, keep);
    }
    fifo_clear(in);
    int32_t* zeros = fifo_reserve(in, (size_t)lead * c);
    int r = 0;
    if (lead > 0 && !zeros)
        r = AE_ERR_NOMEM;
    else if (lead > 0)
        memset(zeros, 0, (size_t)lead * c * sizeof(int32_t));
    if (keep && fifo_write(in, saved, keep) < 0)
        r = AE_ERR_NOMEM;
    free(saved);
    w->lead = r == 0 ? lead : 0;
    return r;
}

int wsola_configure(wsola* w, ae_fifo* in, int channels, double factor, int R, int S, int V, bool quick)
{
    if (!(factor >= WSOLA_MIN_FACTOR && factor <= WSOLA_MAX_FACTOR)) {
        AE_LOG(AE_LOG_ERROR, "tempo factor %g must be between %g and %g", factor, WSOLA_MIN_FACTOR, WSOLA_MAX_FACTOR);
        return AE_ERR_PARAM;
    }
    if (R < 0 || S < 0 || V <= 0 || S < 2 * V) {
        AE_LOG(AE_LOG_ERROR, "tempo segment of %d frames cannot hold two overlaps of %d (search %d)", S, V, R);
        return AE_ERR_PARAM;
    }
    const double need = fmax(V + ceil(factor * (S - V)), S) + R;
    if (!(need <= WSOLA_MAX_PROCESS) || channels < 1) {
        AE_LOG(AE_LOG_ERROR, "tempo segment needs %g input frames, more than %d", need, WSOLA_MAX_PROCESS);
        return AE_ERR_PARAM;
    }
    const int samples = V * channels;
    if (samples != w->overlap_samples || channels != w->channels) {
        int32_t* buf = calloc((size_t)samples, sizeof(int32_t));
        if (!buf)
            return AE_ERR_NOMEM;
        free(w->overlap_buf);
        w->overlap_buf = buf;
        w->overlap_samples = samples;
    }
    const bool first = w->channels == 0;
    w->channels = channels;
    w->factor = factor;
    w->quick = quick;
    w->R = R;
    w->S = S;
    w->V = V;
    w->process_size = (int64_t)need;
    w->segments_total = w->skip_total = 0;
    if (first)
        w->lead = 0;
    if (w->joined)
        return 0;
    w->active = fabs(factor - 1.0) >= 1e-5;
    return set_lead(w, in, w->active ? R / 2 : 0);
}

int wsola_restart(wsola* w, ae_fifo* in)
{
    w->segments_total = w->skip_total = 0;
    w->joined = false;
    w->lead = 0;
    if (w->overlap_buf)
        memset(w->overlap_buf, 0, sizeof(int32_t) * (size_t)w->overlap_samples);
    w->active = fabs(w->factor - 1.0) >= 1e-5;
    return set_lead(w, in, w->active ? w->R / 2 : 0);
}

void wsola_free(wsola* w)
{
    free(w->overlap_buf);
    memset(w, 0, sizeof(*w));
}

/* Squared difference between the window at `cand` and the overlap buffer. */
static double difference(const wsola* w, const int32_t* in, int cand)
{
    const int n = w->overlap_samples;
    const int32_t *a = in + (size_t)cand * w->channels, *b = w->overlap_buf;
    double sum = 0.0;
    for (int i = 0; i < n; i += 8) {
        double part = 0.0;
        for (int k = 0; k < 8 && i + k < n; ++k) {
            const double d = (double)a[i + k] - (double)b[i + k];
            part += d * d;
        }
        sum += part;
    }
    return sum;
}

static int best_position(const wsola* w, const int32_t* in)
{
    const int R = w->R;
    if (R <= 1)
        return 0;
    if (!w->quick) {
        int best = 0;
        double best_diff = difference(w, in, 0);
        for (int i = 1; i < R; ++i) {
            double d = difference(w, in, i);
            if (d < best_diff) {
                best_diff = d;
                best = i;
            }
        }
        return best;
    }
    int prev = (R + 1) / 2;
    if (prev >= R)
        prev = R - 1;
    int best = prev;
    double best_diff = difference(w, in, prev);
    static const int steps[4] = {64, 16, 4, 1};
    for (int s = 0; s < 4; ++s) {
        for (int dir = -1; dir <= 1; dir += 2) {
            for (int j = 1; steps[s] == 64 || j <= 3; ++j) {
                const int cand = prev + dir * j * steps[s];
                if (cand < 0 || cand >= R)
                    break;
                double d = difference(w, in, cand);
                if (d < best_diff) {
                    best_diff = d;
                    best = cand;
                }
            }
        }
        prev = best;
    }
    return best;
}

int wsola_process(wsola* w, ae_fifo* in, wsola_emit_fn emit, void* ctx)
{
    const int c = w->channels;
    if (c < 1)
        return 0;
    if (!w->active && !w->joined) {
        for (;;) {
            size_t frames = fifo_occupancy(in) / (size_t)c;
            if (frames == 0)
                return 0;
            if (frames > 4096)
                frames = 4096;
            int r = emit(ctx, fifo_read_ptr(in), (int)frames);
            fifo_read(in, NULL, frames * (size_t)c);
            if (r < 0)
                return r;
        }
    }
    const int S = w->S, V = w->V;
    while ((int64_t)(fifo_occupancy(in) / (size_t)c) >= w->process_size) {
        const int32_t* src = fifo_read_ptr(in);
        int r;
        int o;
        if (!w->joined) {
            o = w->R / 2;
            r = emit(ctx, src + (size_t)o * c, V);
        } else {
            o = best_position(w, src);
            const float step = 1.0f / (float)V;
            const int32_t* head = src + (size_t)o * c;
            int32_t* ob = w->overlap_buf;
            for (int i = 0; i < V; ++i) {
                const float fade_in = step * (float)i, fade_out = 1.0f - fade_in;
                for (int k = 0; k < c; ++k) {
                    const size_t at = (size_t)i * c + k;
                    ob[at] = ae_trunc32((float)head[at] * fade_in + (float)ob[at] * fade_out);
                }
            }
            r = emit(ctx, ob, V);
        }
        if (r >= 0 && S - 2 * V > 0)
            r = emit(ctx, src + (size_t)(o + V) * c, S - 2 * V);
        memcpy(w->overlap_buf, src + (size_t)(o + S - V) * c, sizeof(int32_t) * (size_t)V * c);
        w->joined = true;
        w->lead = 0;
        w->segments_total += 1;
        const uint64_t skip = (uint64_t)floor(w->factor * (double)(w->segments_total * (uint64_t)(S - V)) + 0.5);
        const uint64_t drop = skip > w->skip_total ? skip - w->skip_total : 0;
        fifo_read(in, NULL, (size_t)drop * c);
        w->skip_total = skip;
        if (r < 0)
            return r;
    }
    return 0;
}

int wsola_finish(wsola* w, ae_fifo* in, ae_fifo* out, int64_t frames, wsola_emit_fn emit, void* ctx)
{
    static const int32_t zeros[128 * 8];
    const size_t c = (size_t)(w->channels > 0 ? w->channels : 1);
    if (frames < 0)
        frames = 0;
    /* Every segment makes output, so this much silence always suffices. */
    int64_t budget = 2 * frames + 4 * w->process_size + 4096;
    int r = 0;
    while (r >= 0 && (int64_t)(fifo_occupancy(out) / c) < frames && budget > 0) {
        for (size_t left = 128 * c; left > 0 && r >= 0;) {
            const size_t step = left < 128 * 8 ? left : 128 * 8;
            r = fifo_write(in, zeros, step);
            left -= step;
        }
        budget -= 128;
        if (r >= 0)
            r = wsola_process(w, in, emit, ctx);
    }
    if ((int64_t)(fifo_occupancy(out) / c) > frames)
        fifo_trim_to(out, (size_t)frames * c);
    fifo_clear(in);
    const int rr = wsola_restart(w, in);
    return r < 0 ? r : rr;
}
