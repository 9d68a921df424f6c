#include "ae_filter.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

static const ae_filter_fn all_filter_fns[] = {
    filter_compressor_fn, filter_echo_fn,           filter_echos_fn,
    filter_equalizer_fn,  filter_gaincontroller_fn, filter_limiter_fn,
    filter_reverb_fn,     filter_soundtouch_fn,     filter_tempo_fn,
    filter_panner_fn,     filter_resample_fn,       filter_psola_fn,
    filter_denoise_fn,    filter_tempoHD_fn,        filter_pitchshift_fn,
    filter_reverse_fn,    filter_voicechange_fn,    NULL,
};

const ae_filter_fn* get_all_filter_fns(void) { return all_filter_fns; }

const ae_filter_class* find_filter(const char* name)
{
    if (!name)
        return NULL;
    for (const ae_filter_fn* fn = all_filter_fns; *fn; ++fn) {
        const ae_filter_class* cls = (*fn)();
        if (strcasecmp(cls->name, name) == 0)
            return cls;
    }
    return NULL;
}

const char* show_filter_usage(const ae_filter_class* cls) { return cls ? cls->usage : NULL; }
const char* get_filter_name(const ae_filter* f) { return f ? f->cls.name : NULL; }

ae_filter* filter_create(const ae_filter_class* cls, ae_audio_format format)
{
    if (!cls)
        return NULL;
    ae_filter* f = calloc(1, sizeof(*f));
    if (!f)
        return NULL;
    f->cls = *cls;
    f->format = format;
    f->priv = cls->priv_size > 0 ? calloc(1, (size_t)cls->priv_size) : NULL;
    return f;
}

int filter_init(ae_filter* f, int argc, char** argv)
{
    if (!f)
        return AE_ERR_PARAM;
    if (!f->priv)
        return AE_ERR_NO_PRIV;
    return f->cls.init(f, argc, argv);
}

const char* filter_dict_value(const ae_filter* f, const char* key)
{
    AVDictionaryEntry* e = av_dict_get(f->dict, key, NULL, 0); /* case-insensitive */
    return e ? e->value : NULL;
}

int filter_set_key_value(ae_filter* f, const char* key, const char* value, int flags)
{
    if (!f || !key || !value)
        return AE_ERR_PARAM;
    if (av_dict_set(&f->dict, key, value, flags) < 0)
        return AE_ERR_NOMEM;
    if (!f->priv)
        return AE_ERR_NO_PRIV;
    return f->cls.set_key_value(f, key, flags);
}

const char* filter_get_key_value(ae_filter* f, const char* key, int flags)
{
    if (!f || !key)
        return NULL;
    if (f->cls.get_key_value && f->priv)
        f->cls.get_key_value(f, key, flags);
    return filter_dict_value(f, key);
}

int filter_set_json_parameters(ae_filter* f, const cJSON* params)
{
    if (!f || !f->priv)
        return AE_ERR_NO_PRIV;
    return f->cls.set_json_parameters(f, params);
}

cJSON* filter_get_json_parameters(ae_filter* f) { return (f && f->priv) ? f->cls.get_json_parameters(f) : NULL; }

int filter_send_samples(ae_filter* f, const int32_t* samples, int count)
{
    if (!f || !f->priv)
        return AE_ERR_NO_PRIV;
    return f->cls.send(f, samples, count);
}

int filter_receive_samples(ae_filter* f, int32_t* buffer, int capacity)
{
    if (!f || !f->priv)
        return AE_ERR_NO_PRIV;
    return f->cls.receive(f, buffer, capacity);
}

int filter_flush(ae_filter* f)
{
    if (!f || !f->priv || !f->cls.flush)
        return 0;
    return f->cls.flush(f);
}

void filter_delete(ae_filter** fp)
{
    if (!fp || !*fp)
        return;
    ae_filter* f = *fp;
    if (f->priv)
        f->cls.close(f);
    av_dict_free(&f->dict);
    free(f->priv);
    free(f);
    *fp = NULL;
}
