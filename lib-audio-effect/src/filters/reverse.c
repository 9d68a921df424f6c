/* "reverse": plays each block backwards. Whatever whole frames are pending
 * when output is asked for form one block, whose frame order is reversed; a
 * caller that wants a clip backwards sends its blocks in reverse order. With
 * "effect_on" 0 the samples pass unchanged. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"

typedef struct reverse_priv {
    ae_filter_base base;
    int effect_on;
    uint64_t channels;
    uint64_t frames;
} reverse_priv;

/* First word read with %d; exactly one word is success. */
static int reverse_parse(reverse_priv* p, int argc, char** argv)
{
    if (argc < 2)
        return 0;
    sscanf(argv[1], "%d", &p->effect_on);
    return argc == 2 ? 0 : AE_ERR_PARAM;
}

static int reverse_close(ae_filter* f)
{
    AE_TRACE();
    ae_base_close(&((reverse_priv*)f->priv)->base);
    return 0;
}

static int reverse_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    reverse_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->channels = f->format.channels > 0 ? f->format.channels : 1;
    p->effect_on = 1;
    if (argc >= 2 && argv && (r = reverse_parse(p, argc, argv)) < 0)
        reverse_close(f);
    return r;
}

static int reverse_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    AE_TRACE();
    reverse_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, "effect_on") == 0) {
        p->effect_on = atoi(value);
    } else if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, 50);
        if (r == 0)
            r = reverse_parse(p, a.argc, a.argv);
        ae_args_free(&a);
    }
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static int reverse_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    reverse_priv* p = f->priv;
    double v;
    if (json_read_number(params, "effect_on", 1.0, &v) < 0)
        return AE_ERR_PARAM;
    p->effect_on = ae_trunc32(v);
    return 1;
}

static cJSON* reverse_get_json_parameters(ae_filter* f)
{
    reverse_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (o)
        cJSON_AddNumberToObject(o, "effect_on", p->effect_on);
    return o;
}

static int reverse_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((reverse_priv*)f->priv)->base, s, n);
}

/* Moves the pending whole frames to the output as one block. */
static int reverse_process(reverse_priv* p)
{
    const size_t ch = (size_t)p->channels;
    p->frames = fifo_occupancy(p->base.in) / ch;
    if (p->frames == 0)
        return 0;
    const size_t n = (size_t)p->frames * ch;
    int32_t* dst = fifo_reserve(p->base.out, n);
    if (!dst)
        return AE_ERR_NOMEM;
    const int32_t* src = fifo_read_ptr(p->base.in);
    if (p->effect_on) {
        for (size_t j = 0; j < p->frames; ++j)
            memcpy(dst + j * ch, src + (p->frames - 1 - j) * ch, ch * sizeof(int32_t));
    } else {
        memcpy(dst, src, n * sizeof(int32_t));
    }
    fifo_read(p->base.in, NULL, n);
    return 0;
}

static int reverse_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    reverse_priv* p = f->priv;
    sdl_mutex_lock(p->base.lock);
    int r = reverse_process(p);
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : ae_base_read(&p->base, buffer, capacity);
}

/* Reverses what is pending; a partial last frame is completed with zeros so
 * that the next pass takes it. */
static int reverse_flush(ae_filter* f)
{
    AE_TRACE();
    reverse_priv* p = f->priv;
    static const int32_t zeros[8];
    sdl_mutex_lock(p->base.lock);
    int r = reverse_process(p);
    size_t partial = fifo_occupancy(p->base.in);
    if (r == 0 && partial > 0 && partial < p->channels) {
        size_t missing = (size_t)p->channels - partial;
        while (missing > 0 && r >= 0) {
            size_t step = missing < 8 ? missing : 8;
            r = fifo_write(p->base.in, zeros, step);
            missing -= step;
        }
    }
    sdl_mutex_unlock(p->base.lock);
    return r < 0 ? r : 0;
}

static const ae_filter_class reverse_class = {"reverse",
                                              "effect_on",
                                              sizeof(reverse_priv),
                                              reverse_init,
                                              reverse_set_key_value,
                                              NULL,
                                              reverse_set_json_parameters,
                                              reverse_get_json_parameters,
                                              reverse_send,
                                              reverse_receive,
                                              reverse_flush,
                                              reverse_close};

const ae_filter_class* filter_reverse_fn(void) { return &reverse_class; }
