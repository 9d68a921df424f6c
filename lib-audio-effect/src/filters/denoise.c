/* "denoise": stationary noise suppression with the WebRTC suppressor, one per
 * channel, on frames of 160 samples per channel (80 at 8 kHz). The suppressor
 * runs at 8, 16, 32 or 48 kHz only; other rates are resampled to 48 kHz
 * around it and back. Flush releases the last partial frame, so the output
 * has exactly as many frames as the input. */
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"
#include "../sox-resample/sox_resample.h"
#include "webrtc_ns.h"

#define NS_MAX_FRAME 160

typedef struct denoise_priv {
    ae_filter_base base;
    NsHandle** ns;
    int32_t* frame; /* channels x frame_len, interleaved */
    int32_t* ch_in[2];
    int32_t* ch_out[2];
    int enabled;
    int channels;
    int mode;
    int frame_len;
    int ns_rate;
    /* Resampling around the suppressor when the stream's rate is not one it takes. */
    sox_resample *to_ns, *from_ns;
    ae_fifo *mid_in, *mid_out;
    int32_t* rs_buf;
    int rs_buf_frames;
    uint64_t samples_in, samples_out; /* since the last flush */
} denoise_priv;

static int ns_supported(int rate) { return rate == 8000 || rate == 16000 || rate == 32000 || rate == 48000; }

static void free_suppressors(denoise_priv* p)
{
    if (!p->ns)
        return;
    for (int c = 0; c < p->channels; ++c)
        if (p->ns[c])
            WebRtcNs_Free(p->ns[c]);
    free(p->ns);
    p->ns = NULL;
}

static int denoise_start(denoise_priv* p)
{
    p->enabled = p->mode >= 0 && p->mode <= 3;
    free_suppressors(p);
    if (!p->enabled)
        return AE_ERR_PARAM;
    p->ns = calloc((size_t)p->channels, sizeof(NsHandle*));
    if (!p->ns) {
        AE_LOG(AE_LOG_TRACE, "malloc error.\n%s", "");
        return AE_ERR_NOMEM;
    }
    for (int c = 0; c < p->channels; ++c) {
        p->ns[c] = WebRtcNs_Create();
        int ok = p->ns[c] != NULL;
        if (ok && WebRtcNs_Init(p->ns[c], (uint32_t)p->ns_rate) != 0) {
            AE_LOG(AE_LOG_TRACE, "WebRtcNs_Init fail\n%s", "");
            ok = 0;
        }
        if (ok && WebRtcNs_set_policy(p->ns[c], p->mode) != 0) {
            AE_LOG(AE_LOG_TRACE, "WebRtcNs_set_policy fail\n%s", "");
            ok = 0;
        }
        if (!ok) {
            free_suppressors(p);
            return AE_ERR_NOMEM;
        }
    }
    return 0;
}

static int denoise_close(ae_filter* f)
{
    AE_TRACE();
    denoise_priv* p = f->priv;
    free_suppressors(p);
    free(p->frame);
    for (int c = 0; c < 2; ++c) {
        free(p->ch_in[c]);
        free(p->ch_out[c]);
        p->ch_in[c] = p->ch_out[c] = NULL;
    }
    p->frame = NULL;
    sox_resample_destroy(&p->to_ns);
    sox_resample_destroy(&p->from_ns);
    fifo_delete(&p->mid_in);
    fifo_delete(&p->mid_out);
    free(p->rs_buf);
    p->rs_buf = NULL;
    ae_base_close(&p->base);
    return 0;
}

static int denoise_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    denoise_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    p->mode = 1;
    p->channels = f->format.channels == 2 ? 2 : 1;
    if (argc >= 2 && argv) {
        if (argc != 2) {
            denoise_close(f);
            return AE_ERR_PARAM;
        }
        p->mode = atoi(argv[1]);
    }
    int rate = f->format.sample_rate;
    p->ns_rate = ns_supported(rate) ? rate : 48000;
    p->frame_len = p->ns_rate == 8000 ? 80 : NS_MAX_FRAME;
    p->frame = calloc((size_t)p->channels * NS_MAX_FRAME, sizeof(int32_t));
    for (int c = 0; c < p->channels; ++c) {
        p->ch_in[c] = calloc(NS_MAX_FRAME, sizeof(int32_t));
        p->ch_out[c] = calloc(NS_MAX_FRAME, sizeof(int32_t));
        if (!p->ch_in[c] || !p->ch_out[c])
            p->frame = (free(p->frame), NULL);
    }
    if (!p->frame) {
        denoise_close(f);
        return AE_ERR_NOMEM;
    }
    if (p->ns_rate != rate) {
        if (rate <= 0) {
            denoise_close(f);
            return AE_ERR_PARAM;
        }
        p->to_ns = sox_resample_create(p->channels, 2, p->ns_rate, p->channels, 2, rate);
        p->from_ns = sox_resample_create(p->channels, 2, rate, p->channels, 2, p->ns_rate);
        p->mid_in = fifo_create(4);
        p->mid_out = fifo_create(4);
        if (!p->to_ns || !p->from_ns || !p->mid_in || !p->mid_out) {
            denoise_close(f);
            return AE_ERR_NOMEM;
        }
    }
    r = denoise_start(p);
    if (r == AE_ERR_NOMEM) {
        denoise_close(f);
        return r;
    }
    return 0; /* an invalid mode from arguments leaves a pass-through filter */
}

static int denoise_set_key_value(ae_filter* f, const char* key, int flags)
{
    AE_TRACE();
    denoise_priv* p = f->priv;
    const char* value = filter_dict_value(f, key);
    if (!value)
        return 0;
    AE_LOG(AE_LOG_INFO, "%s key = %s val = %s", __func__, key, value);
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, "mode") == 0) {
        p->mode = atoi(value);
        denoise_start(p);
    } else if (strcasecmp(key, f->cls.name) == 0) {
        char* copy = strdup(value);
        char* argv[50];
        if (copy) {
            int argc = ae_split_args(f->cls.name, copy, argv, 50);
            if (argc >= 2)
                p->mode = atoi(argv[1]);
            ret = denoise_start(p);
            if (argc != 2)
                ret = AE_ERR_PARAM;
            free(copy);
        } else {
            ret = AE_ERR_NOMEM;
        }
    }
    sdl_mutex_unlock(p->base.lock);
    return ret;
}

static int denoise_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    denoise_priv* p = f->priv;
    double mode;
    if (json_read_number(params, "mode", 1.0, &mode) < 0)
        return AE_ERR_PARAM;
    if (mode < 0 || mode > 3) {
        AE_LOG(AE_LOG_ERROR, "denoise mode %g must be between 0 and 3", mode);
        p->mode = -1;
        denoise_start(p);
        return AE_ERR_PARAM;
    }
    p->mode = (int)mode;
    return denoise_start(p);
}

static cJSON* denoise_get_json_parameters(ae_filter* f)
{
    denoise_priv* p = f->priv;
    cJSON* o = cJSON_CreateObject();
    if (o)
        cJSON_AddNumberToObject(o, "mode", p->mode);
    return o;
}

static int denoise_send(ae_filter* f, const int32_t* s, int n)
{
    denoise_priv* p = f->priv;
    int w = ae_base_send(&p->base, s, n);
    if (w > 0)
        p->samples_in += (uint64_t)w;
    return w;
}

/* Suppresses one frame in p->frame. */
static void suppress_frame(denoise_priv* p)
{
    int len = p->frame_len;
    if (p->channels == 2)
        separate_stereo_to_mono_int32((size_t)len, p->frame, p->ch_in[0], p->ch_in[1]);
    else
        memcpy(p->ch_in[0], p->frame, (size_t)len * sizeof(int32_t));
    for (int c = 0; c < p->channels; ++c) {
        float buf[NS_MAX_FRAME], res[NS_MAX_FRAME];
        for (int i = 0; i < len; ++i) {
            int32_t v = p->ch_in[c][i];
            buf[i] = (float)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
        const float* in_bands[1] = {buf};
        float* out_bands[1] = {res};
        WebRtcNs_Analyze(p->ns[c], buf);
        WebRtcNs_Process(p->ns[c], in_bands, 1, out_bands);
        for (int i = 0; i < len; ++i) {
            float v = res[i];
            p->ch_out[c][i] = (int32_t)(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
        }
    }
    if (p->channels == 2)
        combine_mono_to_stereo_int32((size_t)len, p->ch_out[0], p->ch_out[1], p->frame);
    else
        memcpy(p->frame, p->ch_out[0], (size_t)len * sizeof(int32_t));
}

/* Runs whole frames from src to dst; with pad, a last partial frame is
 * completed with silence and only its real samples are queued. */
static int run_frames(denoise_priv* p, ae_fifo* src, ae_fifo* dst, int pad)
{
    size_t frame_samples = (size_t)p->channels * p->frame_len;
    for (;;) {
        size_t have = fifo_occupancy(src);
        if (have == 0 || (have < frame_samples && !pad))
            return 0;
        size_t n = have < frame_samples ? have : frame_samples;
        memset(p->frame, 0, frame_samples * sizeof(int32_t));
        fifo_read(src, p->frame, n);
        if (p->ns)
            suppress_frame(p);
        int w = fifo_write(dst, p->frame, n);
        if (w < 0)
            return w;
    }
}

/* Resamples everything src holds into dst (or drains the resampler). */
static int resample_into(denoise_priv* p, sox_resample* rs, ae_fifo* src, ae_fifo* dst, int drain)
{
    for (;;) {
        int frames = (int)(fifo_occupancy(src) / p->channels);
        if (frames == 0 && !drain)
            return 0;
        int cap = drain ? 4096 : sox_resample_get_out_samples(rs, frames);
        if (cap > p->rs_buf_frames) {
            if (!sox_samples_alloc((void**)&p->rs_buf, p->channels, cap, 2))
                return AE_ERR_NOMEM;
            p->rs_buf_frames = cap;
        }
        int got = drain ? sox_resample_drain(rs, p->rs_buf, cap)
                        : sox_resample_convert(rs, p->rs_buf, cap, fifo_read_ptr(src), frames);
        if (!drain)
            fifo_read(src, NULL, (size_t)frames * p->channels);
        if (got > 0) {
            int w = fifo_write(dst, p->rs_buf, (size_t)got * p->channels);
            if (w < 0)
                return w;
        }
        if (!drain || got <= 0)
            return 0;
    }
}

static int denoise_process(denoise_priv* p, int flush)
{
    if (!p->to_ns)
        return run_frames(p, p->base.in, p->base.out, flush);
    int r = resample_into(p, p->to_ns, p->base.in, p->mid_in, 0);
    if (r == 0 && flush)
        r = resample_into(p, p->to_ns, p->base.in, p->mid_in, 1);
    if (r == 0)
        r = run_frames(p, p->mid_in, p->mid_out, flush);
    if (r == 0)
        r = resample_into(p, p->from_ns, p->mid_out, p->base.out, 0);
    if (r == 0 && flush)
        r = resample_into(p, p->from_ns, p->mid_out, p->base.out, 1);
    return r;
}

static int denoise_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    denoise_priv* p = f->priv;
    int ret;
    sdl_mutex_lock(p->base.lock);
    /* Around the resamplers a disabled suppressor still runs the frames (as
     * copies), so nothing stays behind in the inner queues. */
    if (p->enabled || p->to_ns) {
        size_t before = fifo_occupancy(p->base.out);
        ret = denoise_process(p, 0);
        p->samples_out += fifo_occupancy(p->base.out) - before;
    } else {
        size_t before = fifo_occupancy(p->base.in);
        ret = ae_base_pass_through(&p->base, buffer, capacity);
        p->samples_out += before - fifo_occupancy(p->base.in);
    }
    sdl_mutex_unlock(p->base.lock);
    return ret < 0 ? ret : ae_base_read(&p->base, buffer, capacity);
}

static int denoise_flush(ae_filter* f)
{
    AE_TRACE();
    denoise_priv* p = f->priv;
    int32_t scratch[1024];
    sdl_mutex_lock(p->base.lock);
    size_t before = fifo_occupancy(p->base.out);
    int r = (p->enabled || p->to_ns) ? denoise_process(p, 1) : ae_base_pass_through(&p->base, scratch, 1024);
    p->samples_out += fifo_occupancy(p->base.out) - before;
    /* The two resamplers may round the length by a frame: the stream leaves
     * with exactly as many frames as it came in with. */
    if (p->samples_out > p->samples_in) {
        uint64_t extra = p->samples_out - p->samples_in;
        size_t held = fifo_occupancy(p->base.out);
        if (extra > held)
            extra = held;
        fifo_trim_to(p->base.out, held - (size_t)extra);
    } else if (p->samples_out < p->samples_in) {
        memset(scratch, 0, sizeof(scratch));
        uint64_t missing = p->samples_in - p->samples_out;
        while (missing > 0) {
            size_t n = missing > 1024 ? 1024 : (size_t)missing;
            if (fifo_write(p->base.out, scratch, n) < 0)
                break;
            missing -= n;
        }
    }
    p->samples_in = p->samples_out = 0;
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static const ae_filter_class denoise_class = {"denoise",
                                              "mode",
                                              sizeof(denoise_priv),
                                              denoise_init,
                                              denoise_set_key_value,
                                              NULL,
                                              denoise_set_json_parameters,
                                              denoise_get_json_parameters,
                                              denoise_send,
                                              denoise_receive,
                                              denoise_flush,
                                              denoise_close};

const ae_filter_class* filter_denoise_fn(void) { return &denoise_class; }
