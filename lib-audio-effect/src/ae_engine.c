#include "audio_effect.h"

#include <stdlib.h>
#include <string.h>

#include "ae_chain.h"
#include "sox-resample/sox_resample.h"

#define AE_VERSION_TEXT "v2.1.0-26-g9de5acb-dev"

struct ae_engine {
    ae_audio_format in_format;
    ae_audio_format out_format;
    char* json_text;
    ae_chain* chain;
    int32_t* conv; /* internal samples */
    size_t conv_size;
    sox_resample* resampler;
    void* resample_buf;
    int resample_frames; /* capacity in frames */
    int resample_needed;
};

int engine_get_version_major(void) { return 0; }
int engine_get_version_minor(void) { return 0; }
int engine_get_version_patch(void) { return 0; }

static int bytes_per_sample(int format) { return format == AE_SAMPLE_S16 ? 2 : 4; }

/* soxr type for a caller format: int16, float32 or int32. */
static int soxr_type(int format) { return format == AE_SAMPLE_S16 ? 3 : format == AE_SAMPLE_FLT ? 0 : 2; }

static bool grow_conv(ae_engine* e, size_t samples)
{
    if (samples <= e->conv_size)
        return true;
    int32_t* grown = realloc(e->conv, samples * sizeof(int32_t));
    if (!grown) {
        AE_LOG(AE_LOG_ERROR, "Calloc sample error(nb_samples = %zu).", samples);
        return false;
    }
    e->conv = grown;
    e->conv_size = samples;
    return true;
}

ae_engine* engine_create(ae_audio_format in, ae_audio_format out)
{
    AE_LOG(AE_LOG_INFO, "%s", "engine_create");
    AE_LOG(AE_LOG_INFO, "Version: %s", AE_VERSION_TEXT);
    AE_LOG(AE_LOG_INFO, "Compilation time: %s %s", __DATE__, __TIME__);
    if (in.channels < 1 || in.channels > 2 || out.channels < 1 || out.channels > 2 || in.sample_rate <= 0 ||
        out.sample_rate <= 0) {
        AE_LOG(AE_LOG_ERROR, "unsupported audio format (%d Hz, %d channels -> %d Hz, %d channels)", in.sample_rate,
               in.channels, out.sample_rate, out.channels);
        return NULL;
    }
    ae_engine* e = calloc(1, sizeof(*e));
    if (!e)
        return NULL;
    e->in_format = in;
    e->out_format = out;
    e->chain = chain_create();
    if (!e->chain)
        goto fail;
    if (in.channels != out.channels || in.format != out.format || in.sample_rate != out.sample_rate) {
        e->resampler = sox_resample_create(out.channels == 2 ? 2 : 1, soxr_type(out.format), out.sample_rate,
                                           in.channels == 2 ? 2 : 1, soxr_type(in.format), in.sample_rate);
        if (!e->resampler) {
            AE_LOG(AE_LOG_ERROR, "sox_resample_create error.\n%s", "");
            goto fail;
        }
    }
    if (!grow_conv(e, 1024))
        goto fail;
    return e;
fail:
    engine_delete(&e);
    return NULL;
}

void engine_delete(ae_engine** ep)
{
    if (!ep || !*ep)
        return;
    ae_engine* e = *ep;
    AE_LOG(AE_LOG_INFO, "%s", "engine_delete");
    free(e->json_text);
    chain_delete(&e->chain);
    sox_resample_destroy(&e->resampler);
    free(e->resample_buf);
    free(e->conv);
    free(e);
    *ep = NULL;
}

static const char* insert_parsed(ae_engine* e, const char* text, int position)
{
    cJSON* json = cJSON_Parse(text);
    if (!json) {
        const char* err = cJSON_GetErrorPtr();
        AE_LOG(AE_LOG_ERROR, "Error before: [%.40s]", err ? err : "");
        return NULL;
    }
    int pos = chain_insert_node(e->chain, position & 0xff, json, e->out_format);
    cJSON_Delete(json);
    return pos < 0 ? NULL : chain_get_effect_id(e->chain, pos);
}

const char* engine_insert_audio_effect_with_parameters(ae_engine* e, const char* json, int position)
{
    if (!e || !json)
        return NULL;
    return insert_parsed(e, json, position);
}

const char* engine_insert_audio_effect_with_file(ae_engine* e, const char* path, int position)
{
    if (!e || !path)
        return NULL;
    FILE* fp = NULL;
    if (open_file(&fp, path, 0) != 0) {
        AE_LOG(AE_LOG_ERROR, "Open configuration file failed.");
        return NULL;
    }
    long size = get_file_size(fp);
    char* buf = size >= 0 ? malloc((size_t)size + 1) : NULL;
    if (!buf) {
        AE_LOG(AE_LOG_ERROR, "Malloc buffer failed.");
        fclose(fp);
        return NULL;
    }
    size_t got = fread(buf, 1, (size_t)size, fp);
    fclose(fp);
    if (got != (size_t)size) {
        AE_LOG(AE_LOG_ERROR, "Read configuration failed.");
        free(buf);
        return NULL;
    }
    buf[size] = '\0';
    const char* id = insert_parsed(e, buf, position);
    free(buf);
    return id;
}

const char* engine_append_audio_effect_with_parameters(ae_engine* e, const char* json)
{
    return e ? engine_insert_audio_effect_with_parameters(e, json, chain_get_nodes_number(e->chain)) : NULL;
}

const char* engine_append_audio_effect_with_file(ae_engine* e, const char* path)
{
    return e ? engine_insert_audio_effect_with_file(e, path, chain_get_nodes_number(e->chain)) : NULL;
}

int engine_set_effect_key_value(ae_engine* e, const char* id, int index, const char* value)
{
    return e ? chain_set_effect_key_value(e->chain, id, index, value) : 0;
}

const char* engine_get_effect_key_value(ae_engine* e, const char* id, int index)
{
    return e ? chain_get_effect_key_value(e->chain, id, index) : NULL;
}

int engine_get_effect_configurable_type(ae_engine* e, const char* id)
{
    return e ? chain_get_configurable_type(e->chain, id) : -1;
}

void engine_set_key_value(ae_engine* e, int key, const char* value)
{
    if (e)
        chain_set_key_value(e->chain, key, value);
}

const char* engine_get_key_value(ae_engine* e, int key) { return e ? chain_get_key_value(e->chain, key) : NULL; }

int engine_remove_audio_effect(ae_engine* e, const char* id) { return e ? chain_remove_node(e->chain, id) : 0; }

int engine_remove_all_audio_effects(ae_engine* e) { return e ? chain_remove_all_nodes(e->chain) : 0; }

const char* engine_get_json_parameters(ae_engine* e, int kind)
{
    if (!e)
        return NULL;
    cJSON* tree = chain_get_json_parameters(e->chain, kind);
    if (!tree)
        return NULL;
    char* text = cJSON_Print(tree);
    cJSON_Delete(tree);
    if (!text)
        return NULL;
    free(e->json_text);
    e->json_text = text;
    return text;
}

int engine_send_samples(ae_engine* e, const void* data, int bytes, int format)
{
    if (!e || !data || bytes < 0)
        return AE_ERR_PARAM;
    if (format != e->in_format.format)
        return AE_ERR_FORMAT;
    size_t samples = (size_t)bytes / bytes_per_sample(format);
    int conv_format = e->in_format.format;
    if (e->resampler) {
        int frames = (int)(samples / e->in_format.channels);
        int need = sox_resample_get_out_samples(e->resampler, frames);
        e->resample_needed = need;
        if (need > e->resample_frames) {
            if (!sox_samples_alloc(&e->resample_buf, e->out_format.channels, need, soxr_type(e->out_format.format))) {
                AE_LOG(AE_LOG_ERROR, "Allocate dst resample buffer error.");
                e->resample_frames = 0;
                return AE_ERR_NOMEM;
            }
            e->resample_frames = need;
        }
        int got = sox_resample_convert(e->resampler, e->resample_buf, e->resample_frames, data, frames);
        if (got <= 0)
            return got;
        data = e->resample_buf;
        samples = (size_t)got * e->out_format.channels;
        conv_format = e->out_format.format;
    }
    if (!grow_conv(e, samples))
        samples = e->conv_size;
    if (conv_format == AE_SAMPLE_FLT)
        float_to_int32(data, e->conv, samples);
    else if (conv_format == AE_SAMPLE_S16)
        int16_to_int32(data, e->conv, samples);
    else
        memcpy(e->conv, data, samples * sizeof(int32_t));
    int r = chain_send_samples(e->chain, e->conv, (int)samples);
    if (r < 0)
        return r;
    return r * bytes_per_sample(e->out_format.format);
}

int engine_get_number_of_available_samples(ae_engine* e)
{
    if (!e)
        return AE_ERR_PARAM;
    int r = chain_get_number_of_available_samples(e->chain);
    if (r < 0)
        return r;
    return r * bytes_per_sample(e->out_format.format);
}

int engine_receive_samples(ae_engine* e, void* buffer, int bytes, int format)
{
    if (!e || !buffer || bytes < 0)
        return AE_ERR_PARAM;
    if (format != e->out_format.format)
        return AE_ERR_FORMAT;
    size_t samples = (size_t)bytes / bytes_per_sample(format);
    if (!grow_conv(e, samples))
        samples = e->conv_size;
    int got = chain_receive_samples(e->chain, e->conv, (int)samples);
    if (got <= 0)
        return got;
    if (format == AE_SAMPLE_FLT)
        int32_to_float(e->conv, buffer, (size_t)got);
    else if (format == AE_SAMPLE_S16)
        int32_to_int16(e->conv, buffer, (size_t)got);
    else
        memcpy(buffer, e->conv, (size_t)got * sizeof(int32_t));
    return got * bytes_per_sample(format);
}

int engine_flush(ae_engine* e)
{
    if (!e)
        return 0;
    return chain_flush(e->chain);
}

void engine_abandon_samples(ae_engine* e)
{
    if (!e)
        return;
    AE_LOG(AE_LOG_INFO, "%s", "engine_abandon_samples");
    chain_flush(e->chain);
    uint8_t scratch[4096];
    while (engine_receive_samples(e, scratch, sizeof(scratch), e->out_format.format) > 0) {
    }
    /* With full_read on, a last piece smaller than the scratch stays behind. */
    fifo_clear(e->chain->out);
}
