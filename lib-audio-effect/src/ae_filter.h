/*
 * Filter interface and registry. A filter is a small stream processor over
 * internal samples (signed 32-bit on the 16-bit scale, interleaved), reached
 * through a static class record. Each instance carries a key/value dictionary,
 * the chain's audio format and its class's zero-filled private state.
 *
 * Calling order for one instance: filter_create, filter_init, optionally
 * filter_set_json_parameters once, then any interleaving of send, receive,
 * key/value calls, JSON queries and flush, finally filter_delete. send and
 * receive come from one thread at a time; key/value calls may come from
 * another (receive and set_key_value hold the instance's lock).
 */
#ifndef AE_FILTER_H
#define AE_FILTER_H

#include <libavutil/dict.h>
#include <stdint.h>

#include "ae_sample.h"
#include "ae_utils.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ae_filter ae_filter;

typedef struct ae_filter_class {
    const char* name;  /* matched without regard to case */
    const char* usage; /* argument string of the class-name key */
    int priv_size;
    int (*init)(ae_filter* f, int argc, char** argv);
    int (*set_key_value)(ae_filter* f, const char* key, int flags);
    void (*get_key_value)(ae_filter* f, const char* key, int flags); /* optional */
    int (*set_json_parameters)(ae_filter* f, const cJSON* params);
    cJSON* (*get_json_parameters)(ae_filter* f); /* new object owned by the caller */
    int (*send)(ae_filter* f, const int32_t* samples, int count);
    int (*receive)(ae_filter* f, int32_t* buffer, int capacity); /* buffer is scratch too */
    int (*flush)(ae_filter* f);                                  /* optional */
    int (*close)(ae_filter* f);
} ae_filter_class;

struct ae_filter {
    ae_filter_class cls;
    AVDictionary* dict;
    ae_audio_format format;
    void* priv;
};

typedef const ae_filter_class* (*ae_filter_fn)(void);

const ae_filter_fn* get_all_filter_fns(void); /* null-terminated, search order */
const ae_filter_class* find_filter(const char* name);
const char* show_filter_usage(const ae_filter_class* cls);
const char* get_filter_name(const ae_filter* f);

ae_filter* filter_create(const ae_filter_class* cls, ae_audio_format format);
int filter_init(ae_filter* f, int argc, char** argv);
/* Stores the pair (the last value wins), then lets the class apply it. */
int filter_set_key_value(ae_filter* f, const char* key, const char* value, int flags);
/* The dictionary's text for key (owned by the filter), or null. */
const char* filter_get_key_value(ae_filter* f, const char* key, int flags);
int filter_set_json_parameters(ae_filter* f, const cJSON* params);
cJSON* filter_get_json_parameters(ae_filter* f);
int filter_send_samples(ae_filter* f, const int32_t* samples, int count);
int filter_receive_samples(ae_filter* f, int32_t* buffer, int capacity);
int filter_flush(ae_filter* f); /* 0 when the class has no flush */
void filter_delete(ae_filter** f);

/* For set_key_value implementations: the dictionary's current text for key. */
const char* filter_dict_value(const ae_filter* f, const char* key);

/* Class functions of the filters this library carries. */
const ae_filter_class* filter_compressor_fn(void);
const ae_filter_class* filter_echo_fn(void);
const ae_filter_class* filter_echos_fn(void);
const ae_filter_class* filter_equalizer_fn(void);
const ae_filter_class* filter_gaincontroller_fn(void);
const ae_filter_class* filter_limiter_fn(void);
const ae_filter_class* filter_reverb_fn(void);
const ae_filter_class* filter_soundtouch_fn(void);
const ae_filter_class* filter_tempo_fn(void);
const ae_filter_class* filter_panner_fn(void);
const ae_filter_class* filter_resample_fn(void);
const ae_filter_class* filter_psola_fn(void);
const ae_filter_class* filter_denoise_fn(void);
const ae_filter_class* filter_tempoHD_fn(void);
const ae_filter_class* filter_pitchshift_fn(void);
const ae_filter_class* filter_reverse_fn(void);
const ae_filter_class* filter_voicechange_fn(void);

#ifdef __cplusplus
}
#endif
#endif
