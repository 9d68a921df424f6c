/* "resample": changes the playing speed by resampling (pitch follows), so that
 * N input frames become N / rate output frames at the same sample rate. With
 * "align" every processing pass turns exactly the input of that pass into
 * frames / rate output frames, without the resampler's delay. */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"
#include "../sox-resample/sox_resample.h"

/* Rates outside this range would ask soxr for absurd output rates. */
#define RESAMPLE_RATE_MIN 0.05
#define RESAMPLE_RATE_MAX 100.0

typedef struct resample_priv {
    ae_filter_base base;
    sox_resample* resampler;
    int32_t* block_buf;
    int active;
    unsigned channels;
    uint64_t block_frames;
    uint64_t block_frames_needed;
    uint64_t out_frames_wanted;
    uint64_t block_buf_frames;
    float rate;
    int align;
    uint64_t frames_fed;
    uint64_t frames_produced;
    uint64_t block_counter;
    uint64_t consumed;
} resample_priv;

static void resample_reconfigure(ae_filter* f)
{
    resample_priv* p = f->priv;
    p->active = fabsf(p->rate - 1.0f) >= 0.00001f;
    p->channels = f->format.channels;
    p->block_frames = (uint64_t)(f->format.sample_rate * 5 / 1000.0 + 0.5);
    if (p->block_frames == 0)
        p->block_frames = 1;
    p->block_frames_needed = p->block_frames;
    sox_resample_destroy(&p->resampler);
    p->frames_fed = p->frames_produced = 0;
    p->block_counter = p->consumed = 0;
    if (!p->active)
        return;
    int out_rate = (int)(f->format.sample_rate / p->rate);
    p->resampler = sox_resample_create((int)p->channels, 2, out_rate, (int)p->channels, 2, f->format.sample_rate);
}

static int check_rate(double rate)
{
    if (!(rate >= RESAMPLE_RATE_MIN && rate <= RESAMPLE_RATE_MAX)) {
        AE_LOG(AE_LOG_ERROR, "resample rate %g must be between %g and %g", rate, RESAMPLE_RATE_MIN, RESAMPLE_RATE_MAX);
        return AE_ERR_PARAM;
    }
    return 0;
}

/* Words after the name: none keeps the rate; one is an error; two or more
 * give rate and align. */
static int resample_parse(resample_priv* p, int argc, char** argv)
{
    if (argc < 2)
        return 0;
    if (argc == 2) {
        AE_LOG(AE_LOG_ERROR, "resample filter parameter error.");
        return AE_ERR_PARAM;
    }
    double rate = atof(argv[1]);
    if (check_rate(rate) < 0)
        return AE_ERR_PARAM;
    p->rate = (float)rate;
    p->align = atoi(argv[2]);
    return 0;
}

static int resample_close(ae_filter* f)
{
    AE_TRACE();
    resample_priv* p = f->priv;
    ae_base_close(&p->base);
    sox_resample_destroy(&p->resampler);
    free(p->block_buf);
    p->block_buf = NULL;
    return 0;
}

static int resample_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    resample_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->rate = 1.0f;
    p->align = 0;
    if (argc >= 2 && argv && (r = resample_parse(p, argc, argv)) < 0) {
        resample_close(f);
        return r;
    }
    resample_reconfigure(f);
    return 0;
}

static int resample_set_key_value(ae_filter* f, const char* key, int flags)
{
    AE_TRACE();
    resample_priv* p = f->priv;
    const char* value = filter_dict_value(f, key);
    if (!value)
        return 0;
    AE_LOG(AE_LOG_INFO, "%s key = %s val = %s", __func__, key, value);
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, "rate") == 0) {
        double rate = atof(value);
        if (check_rate(rate) == 0) {
            p->rate = (float)rate;
            resample_reconfigure(f);
        }
    } else if (strcasecmp(key, "align") == 0) {
        p->align = atoi(value);
        resample_reconfigure(f);
    } else if (strcasecmp(key, f->cls.name) == 0) {
        char* copy = strdup(value);
        char* argv[50];
        if (!copy) {
            ret = AE_ERR_NOMEM;
        } else {
            ret = resample_parse(p, ae_split_args(f->cls.name, copy, argv, 50), argv);
            free(copy);
            if (ret == 0)
                resample_reconfigure(f);
        }
    }
    sdl_mutex_unlock(p->base.lock);
    return ret;
}

static int resample_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    resample_priv* p = f->priv;
    double rate, align;
    if (json_read_number(params, "rate", 1.0, &rate) < 0 || json_read_number(params, "align", 0.0, &align) < 0)
        return AE_ERR_PARAM;
    if (check_rate(rate) < 0)
        return AE_ERR_PARAM;
    p->rate = (float)rate;
    p->align = align != 0.0;
    resample_reconfigure(f);
    return 0;
}

static cJSON* resample_get_json_parameters(ae_filter* f)
{
    resample_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (!o)
        return NULL;
    cJSON_AddNumberToObject(o, "rate", p->rate);
    cJSON_AddNumberToObject(o, "align", p->align);
    return o;
}

static int resample_send(ae_filter* f, const int32_t* s, int n)
{
    AE_TRACE();
    resample_priv* p = f->priv;
    int w = ae_base_send(&p->base, s, n);
    if (w > 0 && p->channels)
        p->frames_fed += (uint64_t)w / p->channels;
    return w;
}

/* Resamples frames from src and queues the result; frames produced, or <0. */
static int resample_block(ae_filter* f, const int32_t* src, int frames)
{
    resample_priv* p = f->priv;
    if (!p->resampler)
        return 0;
    uint64_t cap = (uint64_t)sox_resample_get_out_samples(p->resampler, frames);
    p->out_frames_wanted = cap;
    if (cap > p->block_buf_frames) {
        if (!sox_samples_alloc((void**)&p->block_buf, p->channels == 2 ? 2 : 1, (int)cap, 2)) {
            AE_LOG(AE_LOG_ERROR, "Allocate dst resample buffer error.");
            p->block_buf_frames = 0;
            return 0;
        }
        p->block_buf_frames = cap;
    }
    int got = sox_resample_convert(p->resampler, p->block_buf, (int)cap, src, frames);
    if (got <= 0)
        return 0;
    int w = fifo_write(p->base.out, p->block_buf, (size_t)got * p->channels);
    return w < 0 ? w : got;
}

static int resample_block_loop(ae_filter* f)
{
    resample_priv* p = f->priv;
    size_t need = (size_t)(p->block_frames_needed * p->channels);
    while (need > 0 && fifo_occupancy(p->base.in) >= need) {
        int got = resample_block(f, fifo_read_ptr(p->base.in), (int)p->block_frames);
        if (got < 0)
            return got;
        p->frames_produced += (uint64_t)got;
        p->block_counter++;
        uint64_t previous = p->consumed;
        p->consumed = p->block_counter * p->block_frames;
        fifo_read(p->base.in, NULL, (size_t)((p->consumed - previous) * p->channels));
    }
    return 0;
}

static int fill_block(int32_t** buf, size_t samples, int32_t value)
{
    *buf = malloc(samples * sizeof(int32_t));
    if (!*buf)
        return AE_ERR_NOMEM;
    for (size_t i = 0; i < samples; ++i)
        (*buf)[i] = value;
    return 0;
}

static int resample_process(ae_filter* f)
{
    resample_priv* p = f->priv;
    if (!p->resampler || !p->channels)
        return 0;
    if (!p->align)
        return resample_block_loop(f);

    /* An aligned pass: only the input sent since the previous pass. */
    size_t pending = fifo_occupancy(p->base.in);
    if (pending == 0)
        return 0;
    size_t base = fifo_occupancy(p->base.out); /* output earlier passes left */
    int32_t* samples = fifo_read_ptr(p->base.in);
    int32_t first = samples[0], last = samples[pending - 1];
    uint64_t fed = p->frames_fed;
    int32_t* block = NULL;
    if (fill_block(&block, (size_t)(p->block_frames * p->channels), first) < 0)
        return AE_ERR_NOMEM;
    int r = resample_block(f, block, (int)p->block_frames);
    free(block);
    if (r < 0)
        return r;
    uint64_t preroll = p->block_frames;
    r = resample_block_loop(f);
    if (r < 0)
        return r;
    uint64_t expected = (uint64_t)((float)(preroll + fed) / p->rate + 0.5f);
    uint64_t tail_frames = 128;
    if (fill_block(&block, (size_t)(tail_frames * p->channels), last) < 0)
        return AE_ERR_NOMEM;
    while (fifo_occupancy(p->base.out) - base < expected * p->channels) {
        size_t before = fifo_occupancy(p->base.out);
        fifo_write(p->base.in, block, (size_t)(tail_frames * p->channels));
        r = resample_block_loop(f);
        if (r < 0)
            break;
        if (fifo_occupancy(p->base.out) == before && fifo_occupancy(p->base.in) > 1000000)
            break;
    }
    free(block);
    fifo_clear(p->base.in);
    /* Keep exactly fed / rate frames of this pass: cut the end, then drop the
     * pre-roll from the front of this pass's output. */
    uint64_t keep_frames = (uint64_t)((double)fed / p->rate);
    uint64_t drop = expected > keep_frames ? expected - keep_frames : 0;
    size_t total = base + (size_t)(expected * p->channels);
    fifo_trim_to(p->base.out, total);
    if (drop > 0) {
        int32_t* out = fifo_read_ptr(p->base.out);
        size_t pass = total - base;
        size_t d = (size_t)(drop * p->channels);
        if (d > pass)
            d = pass;
        memmove(out + base, out + base + d, (pass - d) * sizeof(int32_t));
        fifo_trim_to(p->base.out, total - d);
    }
    resample_reconfigure(f);
    return r < 0 ? r : 0;
}

static int resample_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    AE_TRACE();
    resample_priv* p = f->priv;
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    if (p->active) {
        ret = resample_process(f);
    } else {
        size_t before = fifo_occupancy(p->base.in);
        ret = ae_base_pass_through(&p->base, buffer, capacity);
        if (p->channels)
            p->frames_produced += (before - fifo_occupancy(p->base.in)) / p->channels;
    }
    sdl_mutex_unlock(p->base.lock);
    return ret < 0 ? ret : ae_base_read(&p->base, buffer, capacity);
}

static int resample_filter_flush(ae_filter* f)
{
    AE_TRACE();
    resample_priv* p = f->priv;
    if (!p->channels)
        return 0;
    sdl_mutex_lock(p->base.lock);
    if (p->active && p->resampler && !p->align) {
        uint64_t expected = (uint64_t)((double)p->frames_fed / p->rate + 0.5);
        if (p->frames_produced < expected) {
            uint64_t missing = expected - p->frames_produced;
            size_t base = fifo_occupancy(p->base.out);
            int32_t silence[128 * 2] = {0};
            int guard = 0;
            while (fifo_occupancy(p->base.out) - base < missing * p->channels && guard++ < 1000000) {
                fifo_write(p->base.in, silence, 128 * p->channels);
                if (resample_block_loop(f) < 0)
                    break;
            }
            fifo_trim_to(p->base.out, base + (size_t)(missing * p->channels));
            fifo_clear(p->base.in);
            /* The next stream starts fresh, without this one's tail in the filter. */
            resample_reconfigure(f);
        }
    }
    sdl_mutex_unlock(p->base.lock);
    return 0;
}

static const ae_filter_class resample_class = {"resample",
                                               "rate align",
                                               sizeof(resample_priv),
                                               resample_init,
                                               resample_set_key_value,
                                               NULL,
                                               resample_set_json_parameters,
                                               resample_get_json_parameters,
                                               resample_send,
                                               resample_receive,
                                               resample_filter_flush,
                                               resample_close};

const ae_filter_class* filter_resample_fn(void) { return &resample_class; }
