/*
 * Audio effect library: chains of audio filters configured by JSON.
 *
 * One engine (ae_engine) per audio stream. The caller creates it with an input
 * and an output format, adds effect nodes from JSON texts or files, sends
 * interleaved samples and receives processed ones. Sending, receiving,
 * flushing and abandoning on one engine come from one thread at a time;
 * effect key values may be set from another thread (the chain's lock guards
 * them). Every result below that is an int is 0/positive on success and one
 * of the negative AE_ERR_* codes (ae_utils.h) on failure. Byte counts are in
 * the caller's sample format.
 */
#ifndef AUDIO_EFFECT_H
#define AUDIO_EFFECT_H

#include <stdint.h>

#include "ae_sample.h"
#include "ae_utils.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ae_engine ae_engine;

/* Effect key indices of engine_set_effect_key_value: 0 is the node's name,
 * the others name one key of one filter. */
enum {
    AE_KEY_NAME = 0,
    AE_KEY_EQUALIZER_ENABLE_BAND = 1,
    AE_KEY_EQUALIZER_BAND_GAIN_DB = 2,
    AE_KEY_REVERB_REVERBERANCE = 3,
    AE_KEY_REVERB_ROOM_SIZE = 4,
    AE_KEY_REVERB_WET_GAIN_DB = 5,
    AE_KEY_SOUNDTOUCH_PITCH = 6,
    AE_KEY_TEMPO_FACTOR = 7,
    AE_KEY_PANNER_ANGLE = 8,
    AE_KEY_RESAMPLE_RATE = 9,
    AE_KEY_RESAMPLE_ALIGN = 10,
    AE_KEY_PSOLA_RATIO = 11,
    AE_KEY_PSOLA_MODE = 12,
    AE_KEY_DENOISE_MODE = 13,
    AE_KEY_TEMPOHD_STRETCH_RATIO = 14,
    AE_KEY_TEMPOHD_FFT_SIZE = 15,
    AE_KEY_TEMPOHD_BLOCK_SIZE = 16,
    AE_KEY_PITCHSHIFT_PITCH = 17,
    AE_KEY_REVERSE_EFFECT_ON = 18,
    AE_KEY_GAINCONTROLLER_GAIN_DB = 19,
    AE_KEY_VOICECHANGE_SHIFT = 20,
    AE_KEY_VOICECHANGE_RATIO = 21,
    AE_KEY_VOICECHANGE_REALTIME = 22,
    AE_KEY_COUNT = 23
};

/* Configurable types ("configurable_type" texts). */
enum {
    AE_TYPE_NONE = -1,
    AE_TYPE_EQUALIZER = 0,
    AE_TYPE_REVERB,
    AE_TYPE_PITCH,
    AE_TYPE_TEMPO,
    AE_TYPE_PANNER,
    AE_TYPE_RESAMPLE,
    AE_TYPE_PSOLA,
    AE_TYPE_DENOISE,
    AE_TYPE_TEMPOHD,
    AE_TYPE_PITCHSHIFT,
    AE_TYPE_REVERSE,
    AE_TYPE_GAINCONTROLLER,
    AE_TYPE_VOICECHANGE
};

/* Creates an engine; a resampler converts when the formats differ. Null on
 * failure (logged). */
ae_engine* engine_create(ae_audio_format in, ae_audio_format out);
/* Releases everything; null ignored; clears the caller's pointer. */
void engine_delete(ae_engine** engine);

int engine_get_version_major(void);
int engine_get_version_minor(void);
int engine_get_version_patch(void);

/* Adds a node from a JSON text or a file at position (low 8 bits; clamped to
 * the node count). Returns the node's id (owned by the node, valid while it
 * lives) or null when the configuration is refused (logged). */
const char* engine_insert_audio_effect_with_parameters(ae_engine* e, const char* json, int position);
const char* engine_insert_audio_effect_with_file(ae_engine* e, const char* path, int position);
const char* engine_append_audio_effect_with_parameters(ae_engine* e, const char* json);
const char* engine_append_audio_effect_with_file(ae_engine* e, const char* path);

/* Sets or reads one effect key of a node (ids compare without regard to
 * case). Setting returns 0; the text read is owned by the node or filter. */
int engine_set_effect_key_value(ae_engine* e, const char* id, int index, const char* value);
const char* engine_get_effect_key_value(ae_engine* e, const char* id, int index);
int engine_get_effect_configurable_type(ae_engine* e, const char* id);

/* Key 0: "full_read" (receives return 0 until the whole request is ready). */
void engine_set_key_value(ae_engine* e, int key, const char* value);
const char* engine_get_key_value(ae_engine* e, int key);

/* Removes a node (its held samples are flushed into the rest of the chain).
 * 0 also when no node has the id. */
int engine_remove_audio_effect(ae_engine* e, const char* id);
int engine_remove_all_audio_effects(ae_engine* e);

/* JSON text of the first configurable node holding a filter of kind (0..12),
 * owned by the engine until the next query; null when there is none. */
const char* engine_get_json_parameters(ae_engine* e, int kind);

/* Queues samples: bytes accepted (in the output format's sample size), or a
 * negative code (AE_ERR_FORMAT when format is not the input format). */
int engine_send_samples(ae_engine* e, const void* data, int bytes, int format);
/* Processes what is queued; bytes ready to receive, or a negative code. */
int engine_get_number_of_available_samples(ae_engine* e);
/* Processes and copies up to bytes into buffer: bytes written, 0, or a
 * negative code (AE_ERR_FORMAT when format is not the output format). */
int engine_receive_samples(ae_engine* e, void* buffer, int bytes, int format);
/* Makes every filter release what it holds back; it becomes available. */
int engine_flush(ae_engine* e);
/* Flushes and throws away everything the engine holds. */
void engine_abandon_samples(ae_engine* e);

#ifdef __cplusplus
}
#endif
#endif
