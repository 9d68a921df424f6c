/* The part of the private state that every filter begins with, and helpers
 * for the steps all filters share. */
#ifndef AE_FILTER_BASE_H
#define AE_FILTER_BASE_H

#include <stdlib.h>
#include <string.h>

#include "ae_filter.h"

typedef struct ae_filter_base {
    ae_fifo* in;
    ae_fifo* out;
    ae_mutex* lock;
} ae_filter_base;

/* Creates the two queues and the lock: 0, or AE_ERR_NOMEM after releasing. */
static inline int ae_base_open(ae_filter_base* b)
{
    b->in = fifo_create(4);
    b->out = fifo_create(4);
    b->lock = sdl_mutex_create();
    if (!b->in || !b->out || !b->lock) {
        fifo_delete(&b->in);
        fifo_delete(&b->out);
        sdl_mutex_free(&b->lock);
        return AE_ERR_NOMEM;
    }
    return 0;
}

static inline void ae_base_close(ae_filter_base* b)
{
    fifo_delete(&b->in);
    fifo_delete(&b->out);
    sdl_mutex_free(&b->lock);
}

static inline int ae_base_send(ae_filter_base* b, const int32_t* samples, int count)
{
    if (!samples)
        return -1;
    if (count <= 0)
        return 0;
    return fifo_write(b->in, samples, (size_t)count);
}

static inline int ae_base_read(ae_filter_base* b, int32_t* buffer, int capacity)
{
    if (capacity <= 0)
        return 0;
    return fifo_read(b->out, buffer, (size_t)capacity);
}

/* Moves everything queued to the output unchanged, through buf. */
static inline int ae_base_pass_through(ae_filter_base* b, int32_t* buf, int capacity)
{
    if (capacity <= 0)
        return 0;
    for (;;) {
        int n = fifo_read(b->in, buf, (size_t)capacity);
        if (n <= 0)
            return 0;
        int w = fifo_write(b->out, buf, (size_t)n);
        if (w < 0)
            return w;
    }
}

/* The dictionary's text for key, logged as set_key_value implementations
 * do ("<func> key = ... val = ..."); null when the key holds nothing. */
static inline const char* ae_key_lookup(const ae_filter* f, const char* key, const char* func)
{
    const char* value = filter_dict_value(f, key);
    if (value)
        AE_LOG(AE_LOG_INFO, "%s key = %s val = %s", func, key, value);
    return value;
}

/* 0 when the filter runs on mono or stereo at min_rate Hz or more, else
 * AE_ERR_PARAM (logged). */
static inline int ae_need_mono_or_stereo(const ae_filter* f, int min_rate)
{
    if (f->format.channels >= 1 && f->format.channels <= 2 && f->format.sample_rate >= min_rate)
        return 0;
    AE_LOG(AE_LOG_ERROR, "%s takes mono or stereo from %d Hz, not %d channels at %d Hz", f->cls.name, min_rate,
           f->format.channels, f->format.sample_rate);
    return AE_ERR_PARAM;
}

/* Truncates toward zero into the 32-bit range (saturating; NaN gives 0). */
static inline int32_t ae_trunc32(double v)
{
    if (v != v)
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)v;
}

/* Rounds to nearest, halves away from zero, saturating like ae_trunc32. */
static inline int32_t ae_round32(double v) { return ae_trunc32(v < 0 ? v - 0.5 : v + 0.5); }

/* Brings v into [lo, hi] with the range warning; NaN becomes lo. */
static inline double ae_clamp_param(const char* name, double v, double lo, double hi)
{
    if (v < lo || v > hi || v != v) {
        AE_LOG(AE_LOG_WARN, "parameter '%s(%g)' must be between %g and %g", name, v, lo, hi);
        return v != v ? lo : v < lo ? lo : hi;
    }
    return v;
}

/* Reads one number from a word: 1 stored, 0 not a number, AE_ERR_PARAM when
 * text follows the number (logged with the parameter's name). */
static inline int ae_parse_number(const char* word, const char* name, double* out)
{
    char* end = NULL;
    double v = strtod(word, &end);
    if (end == word)
        return 0;
    if (*end != '\0') {
        AE_LOG(AE_LOG_ERROR, "parameter '%s' error!", name);
        return AE_ERR_PARAM;
    }
    *out = v;
    return 1;
}

/* Reads up to count numbers from argv[first..] into vals in order: a word
 * that is not a number is offered to the next value. 0, or AE_ERR_PARAM for a
 * number with trailing text (logged) or words left over; values read before
 * the error stay stored. */
static inline int ae_parse_values(int argc, char** argv, int first, const char* const* names, double* vals, int count)
{
    int w = first;
    for (int k = 0; k < count && w < argc; ++k) {
        int r = ae_parse_number(argv[w], names[k], &vals[k]);
        if (r < 0)
            return r;
        if (r == 1)
            ++w;
    }
    return w < argc ? AE_ERR_PARAM : 0;
}

/* An argument string split into argv (argv[0] the class name, at most
 * AE_MAX_ARGS - 1 words after it). */
#define AE_MAX_ARGS 120
typedef struct ae_args {
    char* copy;
    int argc;
    char* argv[AE_MAX_ARGS];
} ae_args;

/* Splits value into a->argv with at most max entries: 0, or AE_ERR_NOMEM. */
static inline int ae_args_split(ae_args* a, const char* name, const char* value, int max)
{
    a->copy = strdup(value ? value : "");
    if (!a->copy) {
        a->argc = 0;
        return AE_ERR_NOMEM;
    }
    a->argc = ae_split_args(name, a->copy, a->argv, max < AE_MAX_ARGS ? max : AE_MAX_ARGS);
    return 0;
}

static inline void ae_args_free(ae_args* a)
{
    free(a->copy);
    a->copy = NULL;
}

/* Takes min(cap, queued) samples, made even for stereo, into buf: count. */
static inline int ae_base_take(ae_filter_base* b, int32_t* buf, size_t cap, int channels)
{
    size_t have = fifo_occupancy(b->in);
    size_t n = cap < have ? cap : have;
    if (channels == 2)
        n &= ~(size_t)1;
    return n ? fifo_read(b->in, buf, n) : 0;
}

#endif
