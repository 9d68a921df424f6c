/* "equalizer": a cascade of second-order bands per channel, given as JSON or
 * as groups of four words (type, frequency, q, gain in dB); the gain of one
 * selected band can be changed while it runs. Mono or stereo. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "../ae_filter_base.h"
#include "iir_2nd.h"

#define EQ_MAX_BANDS 255

typedef struct eq_list {
    iir_2nd_band** bands;
    uint8_t count;
} eq_list;

typedef struct equalizer_priv {
    ae_filter_base base;
    eq_list list[2]; /* first channel, second channel */
    int32_t left[1024], right[1024];
    int32_t interleaved[2048];
    uint8_t selected;
} equalizer_priv;

static float db_to_linear(double db) { return (float)exp(db * 2.302585092994046 * 0.05); }

static void list_release(eq_list* l)
{
    for (int i = 0; i < l->count; ++i)
        iir_2nd_delete_band(&l->bands[i]);
    free(l->bands);
    l->bands = NULL;
    l->count = 0;
}

/* A band description collected from words or JSON. */
typedef struct eq_spec {
    const char* type;
    double frequency, q, gain_db;
} eq_spec;

/* Replaces both lists by bands built from specs; bands that cannot be made
 * are left out with a warning. */
static int equalizer_build(ae_filter* f, const eq_spec* specs, int count)
{
    equalizer_priv* p = f->priv;
    const int lists = f->format.channels >= 2 ? 2 : 1;
    if (count > EQ_MAX_BANDS)
        count = EQ_MAX_BANDS;
    eq_list fresh[2] = {{NULL, 0}, {NULL, 0}};
    for (int l = 0; l < lists; ++l) {
        fresh[l].bands = calloc(count > 0 ? (size_t)count : 1, sizeof(iir_2nd_band*));
        if (!fresh[l].bands) {
            AE_LOG(AE_LOG_ERROR, "Band context create error.");
            list_release(&fresh[0]);
            list_release(&fresh[1]);
            list_release(&p->list[0]);
            list_release(&p->list[1]);
            return AE_ERR_NOMEM;
        }
    }
    for (int i = 0; i < count; ++i) {
        const eq_spec* s = &specs[i];
        const int type = iir_2nd_get_type_from_name(s->type);
        const float gain = db_to_linear(s->gain_db);
        bool made = true;
        for (int l = 0; l < lists && made; ++l) {
            iir_2nd_band* b =
                iir_2nd_create_band_with_gain(type, f->format.sample_rate, (float)s->frequency, (float)s->q, gain);
            if (b)
                fresh[l].bands[fresh[l].count++] = b;
            else
                made = false;
        }
        if (!made) {
            AE_LOG(AE_LOG_WARN, "Equalizer add %s failed.", s->type ? s->type : "(null)");
            if (lists == 2 && fresh[1].count < fresh[0].count)
                iir_2nd_delete_band(&fresh[0].bands[--fresh[0].count]);
        }
    }
    list_release(&p->list[0]);
    list_release(&p->list[1]);
    p->list[0] = fresh[0];
    p->list[1] = fresh[1];
    return 0;
}

/* Words after the name in groups of four; none leaves the lists alone. */
static int equalizer_parse(ae_filter* f, int argc, char** argv)
{
    const int words = argc - 1;
    if (words <= 0)
        return 0;
    if (words % 4 != 0) {
        AE_LOG(AE_LOG_ERROR, "equalizer filter parameter error.");
        return AE_ERR_PARAM;
    }
    eq_spec specs[AE_MAX_ARGS / 4 + 1];
    int n = 0;
    for (int w = 1; w + 3 < argc; w += 4) {
        specs[n].type = argv[w];
        specs[n].frequency = atof(argv[w + 1]);
        specs[n].q = atof(argv[w + 2]);
        specs[n].gain_db = atof(argv[w + 3]);
        ++n;
    }
    return equalizer_build(f, specs, n);
}

static int equalizer_close(ae_filter* f)
{
    AE_TRACE();
    equalizer_priv* p = f->priv;
    ae_base_close(&p->base);
    list_release(&p->list[0]);
    list_release(&p->list[1]);
    return 0;
}

static int equalizer_init(ae_filter* f, int argc, char** argv)
{
    AE_TRACE();
    equalizer_priv* p = f->priv;
    if (!p)
        return AE_ERR_NO_PRIV;
    if (f->format.channels < 1 || f->format.channels > 2) {
        AE_LOG(AE_LOG_ERROR, "equalizer: %d channels, only mono and stereo are supported", f->format.channels);
        return AE_ERR_PARAM;
    }
    int r = ae_base_open(&p->base);
    if (r < 0)
        return r;
    if (argc >= 2 && argv && (r = equalizer_parse(f, argc, argv)) < 0)
        equalizer_close(f);
    return r < 0 ? r : 0;
}

static int set_selected_gain(equalizer_priv* p, int lists, float gain)
{
    int r = 0;
    for (int l = 0; l < lists; ++l)
        if (p->selected < p->list[l].count)
            r = iir_2nd_band_set_gain(p->list[l].bands[p->selected], gain);
    return r;
}

static int equalizer_set_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    AE_TRACE();
    equalizer_priv* p = f->priv;
    const char* value = ae_key_lookup(f, key, __func__);
    if (!value)
        return 0;
    int r = 0;
    sdl_mutex_lock(p->base.lock);
    if (strcasecmp(key, f->cls.name) == 0) {
        ae_args a;
        r = ae_args_split(&a, f->cls.name, value, 50);
        if (r == 0)
            r = equalizer_parse(f, a.argc, a.argv);
        ae_args_free(&a);
    } else if (strcasecmp(key, "EnableBand") == 0) {
        p->selected = (uint8_t)atoi(value);
    } else if (strcasecmp(key, "BandGainIndB") == 0) {
        r = set_selected_gain(p, f->format.channels >= 2 ? 2 : 1, db_to_linear(atof(value)));
    }
    sdl_mutex_unlock(p->base.lock);
    return r;
}

static void equalizer_get_key_value(ae_filter* f, const char* key, int flags)
{
    (void)flags;
    equalizer_priv* p = f->priv;
    if (strcasecmp(key, "BandGainIndB") != 0)
        return;
    char text[64] = "";
    sdl_mutex_lock(p->base.lock);
    if (p->selected < p->list[0].count)
        snprintf(text, sizeof(text), "%f", 20.0 * log10(p->list[0].bands[p->selected]->gain));
    sdl_mutex_unlock(p->base.lock);
    if (text[0])
        av_dict_set(&f->dict, key, text, 0);
}

static int equalizer_set_json_parameters(ae_filter* f, const cJSON* params)
{
    AE_TRACE();
    if (params && !cJSON_IsArray(params)) {
        AE_LOG(AE_LOG_ERROR, "equalizer parameter must be an array");
        return AE_ERR_PARAM;
    }
    int count = cJSON_GetArraySize(params);
    eq_spec* specs = calloc(count > 0 ? (size_t)count : 1, sizeof(eq_spec));
    if (!specs)
        return AE_ERR_NOMEM;
    int n = 0;
    const cJSON* e;
    cJSON_ArrayForEach(e, params)
    {
        const cJSON* type = cJSON_GetObjectItemCaseSensitive(e, "iir_filter");
        const cJSON* freq = cJSON_GetObjectItemCaseSensitive(e, "frequency");
        const cJSON* q = cJSON_GetObjectItemCaseSensitive(e, "q");
        const cJSON* gain = cJSON_GetObjectItemCaseSensitive(e, "gain_dB");
        if (!cJSON_IsString(type) || !cJSON_IsNumber(freq) || !cJSON_IsNumber(q) || !cJSON_IsNumber(gain))
            continue;
        specs[n++] = (eq_spec){type->valuestring, freq->valuedouble, q->valuedouble, gain->valuedouble};
    }
    int r = equalizer_build(f, specs, n);
    free(specs);
    return r;
}

static cJSON* equalizer_get_json_parameters(ae_filter* f)
{
    equalizer_priv* p = f->priv;
    cJSON* arr = cJSON_CreateArray();
    for (int i = 0; arr && i < p->list[0].count; ++i) {
        const iir_2nd_band* b = p->list[0].bands[i];
        cJSON* o = cJSON_CreateObject();
        if (!o)
            break;
        cJSON_AddStringToObject(o, "iir_filter", iir_2nd_get_name_from_type(b->type));
        cJSON_AddNumberToObject(o, "frequency", b->frequency);
        cJSON_AddNumberToObject(o, "q", b->q);
        cJSON_AddNumberToObject(o, "gain_dB", 20.0 * log10(b->gain));
        cJSON_AddItemToArray(arr, o);
    }
    return arr;
}

static int equalizer_send(ae_filter* f, const int32_t* s, int n)
{
    return ae_base_send(&((equalizer_priv*)f->priv)->base, s, n);
}

static void run_list(const eq_list* l, int32_t* samples, int count)
{
    for (int i = 0; i < l->count; ++i)
        iir_2nd_band_process(l->bands[i], samples, count);
}

static int equalizer_receive(ae_filter* f, int32_t* buffer, int capacity)
{
    equalizer_priv* p = f->priv;
    int ret = 0;
    sdl_mutex_lock(p->base.lock);
    if (f->format.channels == 1) {
        int n = capacity > 0 ? fifo_read(p->base.in, buffer, (size_t)capacity) : 0;
        if (n > 0) {
            run_list(&p->list[0], buffer, n);
            ret = fifo_write(p->base.out, buffer, (size_t)n);
        }
    } else {
        for (;;) {
            int n = ae_base_take(&p->base, p->interleaved, 2048, 2);
            if (n <= 0)
                break;
            separate_stereo_to_mono_int32((size_t)n / 2, p->interleaved, p->left, p->right);
            run_list(&p->list[0], p->left, n / 2);
            run_list(&p->list[1], p->right, n / 2);
            combine_mono_to_stereo_int32((size_t)n / 2, p->left, p->right, p->interleaved);
            if ((ret = fifo_write(p->base.out, p->interleaved, (size_t)n)) < 0)
                break;
        }
    }
    sdl_mutex_unlock(p->base.lock);
    return ret < 0 ? ret : ae_base_read(&p->base, buffer, capacity);
}

static const ae_filter_class equalizer_class = {"equalizer",
                                                "iir_filter frequency q gain_dB [ iir_filter frequency q gain_dB ... ]",
                                                sizeof(equalizer_priv),
                                                equalizer_init,
                                                equalizer_set_key_value,
                                                equalizer_get_key_value,
                                                equalizer_set_json_parameters,
                                                equalizer_get_json_parameters,
                                                equalizer_send,
                                                equalizer_receive,
                                                NULL,
                                                equalizer_close};

const ae_filter_class* filter_equalizer_fn(void) { return &equalizer_class; }
