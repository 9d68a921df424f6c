/*
 * The segment engine of the tempo and sound-touch filters: waveform-similarity
 * overlap-add over interleaved internal samples. It copies segments of S
 * frames to its output, advances through the input by factor x (S - V)
 * frames per segment, and at each joint searches R frames for the input
 * position whose start best matches the tail of the previous segment, then
 * cross-fades V frames. Used under its filter's lock.
 */
#ifndef AE_WSOLA_H
#define AE_WSOLA_H

#include <stdbool.h>
#include <stdint.h>

#include "../ae_sample.h"

/* Receives each finished piece of output (frames x channels samples). */
typedef int (*wsola_emit_fn)(void* ctx, const int32_t* samples, int frames);

typedef struct wsola {
    int channels;
    double factor; /* input frames consumed per output frame */
    bool quick;
    int R, S, V; /* search, segment, overlap lengths in frames */
    int64_t process_size;
    bool active; /* |factor - 1| >= 1e-5 when the stream started */
    bool joined; /* a segment has been made since the stream started */
    int lead;    /* zero frames in front of the input before the first segment */
    uint64_t segments_total, skip_total;
    int32_t* overlap_buf; /* V x channels */
    int overlap_samples;
} wsola;

/* Lengths in frames from milliseconds at rate (the tempo filter's rules). */
void wsola_lengths(int rate, double segment_ms, double search_ms, double overlap_ms, int* R, int* S, int* V);

/* Applies new settings. Refuses (AE_ERR_PARAM, logged, nothing changed) a
 * factor outside [0.01, 100] (0 and below included), S < 2V, a negative search and a segment that
 * needs more than 2^22 input frames. Before the first segment the zero lead
 * in front of in is re-made for the new search length; after it the stream
 * goes on from where it is with the segment counters started again, so the
 * input neither jumps nor is dropped. AE_ERR_NOMEM when a buffer cannot be
 * made. */
int wsola_configure(wsola* w, ae_fifo* in, int channels, double factor, int R, int S, int V, bool quick);

/* Starts a new stream: counters, tail and lead as after the first configure.
 * The caller has emptied in. */
int wsola_restart(wsola* w, ae_fifo* in);

/* Makes segments while in holds process_size frames; a negative emit result
 * stops and is returned. With an inactive engine everything passes through. */
int wsola_process(wsola* w, ae_fifo* in, wsola_emit_fn emit, void* ctx);

/* Ends a stream: pads the input with silence and processes until out holds
 * `frames` frames (at least 0), cuts out to exactly that many, then empties
 * in and starts a new stream. */
int wsola_finish(wsola* w, ae_fifo* in, ae_fifo* out, int64_t frames, wsola_emit_fn emit, void* ctx);

void wsola_free(wsola* w);

#endif
