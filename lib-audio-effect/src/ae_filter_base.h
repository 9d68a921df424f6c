/* The part of the private state that every filter begins with, and helpers
 * for the steps all filters share. */
#ifndef AE_FILTER_BASE_H
#define AE_FILTER_BASE_H

#include "ae_filter.h"

typedef struct ae_filter_base {
  ae_fifo *in;
  ae_fifo *out;
  ae_mutex *lock;
} ae_filter_base;

/* Creates the two queues and the lock: 0, or AE_ERR_NOMEM after releasing. */
static inline int ae_base_open(ae_filter_base *b) {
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

static inline void ae_base_close(ae_filter_base *b) {
  fifo_delete(&b->in);
  fifo_delete(&b->out);
  sdl_mutex_free(&b->lock);
}

static inline int ae_base_send(ae_filter_base *b, const int32_t *samples, int count) {
  if (!samples) return -1;
  if (count <= 0) return 0;
  return fifo_write(b->in, samples, (size_t)count);
}

static inline int ae_base_read(ae_filter_base *b, int32_t *buffer, int capacity) {
  if (capacity <= 0) return 0;
  return fifo_read(b->out, buffer, (size_t)capacity);
}

/* Moves everything queued to the output unchanged, through buf. */
static inline int ae_base_pass_through(ae_filter_base *b, int32_t *buf, int capacity) {
  if (capacity <= 0) return 0;
  for (;;) {
    int n = fifo_read(b->in, buf, (size_t)capacity);
    if (n <= 0) return 0;
    int w = fifo_write(b->out, buf, (size_t)n);
    if (w < 0) return w;
  }
}

#endif
