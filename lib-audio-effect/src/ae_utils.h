/*
 * Small services shared by every part of the audio effect library: result
 * codes, the leveled log, a getopt-style option parser for filter argument
 * strings, typed accessors over cJSON objects, a mutex-plus-condition record
 * and configuration-file helpers. Plain C; every function may be called from
 * any thread unless said otherwise.
 */
#ifndef AE_UTILS_H
#define AE_UTILS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>
#include <pthread.h>
#include <cjson/cJSON.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes: 0 is success, every failure is negative. */
#define AE_OK 0
#define AE_ERR_LOG (-1000)     /* log file could not be opened */
#define AE_ERR_NO_PRIV (-1001) /* filter instance without private state */
#define AE_ERR_NOMEM (-1002)   /* allocation failed */
#define AE_ERR_NODE (-1020)    /* effect node refused */
#define AE_ERR_PARAM (-1030)   /* parameter or argument error */
#define AE_ERR_FORMAT (-1040)  /* sample format does not match the engine's */

/* ---- Log ----------------------------------------------------------------
 * Levels: 0 T, 1 D, 2 V, 3 I, 4 W, 5 E, 6 F (ends the process), 7 P, 8 Q;
 * anything higher prints E. Modes: 0 off, 1 file, 2 short header written
 * nowhere, 3 coloured console (standard output, the default), 4 callback. */
enum { AE_LOG_TRACE = 1, AE_LOG_INFO = 3, AE_LOG_WARN = 4, AE_LOG_ERROR = 5, AE_LOG_FATAL = 6 };

typedef void (*ae_log_callback)(void* opaque, const char* line);

/* Writes one line when level >= the current level. Callers end their formats
 * with "%s" and pass the newline for it (see AE_LOG). Thread-safe. */
void ae_log_print(int level, const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
/* Sends mode-1 lines to path (truncated). 0, or AE_ERR_LOG when the file cannot
 * be opened or made unbuffered; the log then falls back to standard error. */
int ae_log_set_path(const char* path);
void ae_log_set_mode(int mode);
void ae_log_set_level(int level);
/* Mode-4 receiver. It runs with the log lock held and must not log itself. */
void ae_log_set_callback(ae_log_callback fn, void* opaque);

#define AE_LOG(level, fmt, ...) ae_log_print((level), __FILE__, __LINE__, fmt "%s", ##__VA_ARGS__, "\n")
#define AE_TRACE() AE_LOG(AE_LOG_TRACE, "%s", __func__)

/* ---- Option parser (getopt with long options, state kept by the caller) -- */
typedef struct ae_option {
    const char* name; /* null name ends the table */
    int has_arg;      /* 0 none, 1 required, 2 optional */
    int* flag;        /* when set, value is stored here and 0 returned */
    int val;
} ae_option;

typedef struct ae_getopt_state {
    int argc;
    char** argv;
    const char* optstring;
    const ae_option* long_options;
    int flags; /* bit 0 prints messages, bit 1 single dash introduces long options */
    const char* curpos;
    int ind;    /* index of the next argument */
    int opt;    /* option character of the last result */
    char* arg;  /* argument of the last result */
    int lngind; /* index of the matched long option, -1 when none */
} ae_getopt_state;

ae_getopt_state* ae_getopt_init(int argc, char** argv, const char* optstring, const ae_option* long_options, int flags,
                                int first, ae_getopt_state* state);
/* Next option character, a long option's value (or 0 after storing it through
 * its flag), '?' on error (':' for a missing argument when optstring starts
 * with ':'), -1 when no options remain. */
int ae_getopt(ae_getopt_state* state);

/* Splits text at blanks into argv[1..] with argv[0] = name. The tokens point
 * into the caller's writable copy. Returns argc (at most max). */
int ae_split_args(const char* name, char* text, char** argv, int max);

/* ---- JSON accessors (exact member names unless said otherwise) ---------- */
cJSON* json_get_array(const cJSON* object, const char* name);
double json_get_item_valuedouble(const cJSON* object, const char* name, double def);
int json_get_item_valueint(const cJSON* object, const char* name, int def);
const char* json_get_item_valuestring(const cJSON* object, const char* name, const char* def);
bool json_get_item_valuebool(const cJSON* object, const char* name, bool def);
/* Finds the member without regard to case. */
void json_get_item_valuefloat(const cJSON* object, float* out, const char* name, float def);
/* Strict readers used where a wrong type is a configuration error: 1 when
 * present with the right type (value stored), 0 when absent (def stored),
 * AE_ERR_PARAM when present with another type (logged). */
int json_read_number(const cJSON* object, const char* name, double def, double* out);

/* ---- Locks -------------------------------------------------------------- */
typedef struct ae_mutex {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
} ae_mutex;

ae_mutex* sdl_mutex_create(void);
void sdl_mutex_free(ae_mutex** m);
int sdl_mutex_lock(ae_mutex* m);
int sdl_mutex_unlock(ae_mutex* m);
void sdl_mutex_cond_signal(ae_mutex* m);
void sdl_mutex_broadcast(ae_mutex* m);
void sdl_mutex_wait(ae_mutex* m);
/* 0 when woken, 1 when the time ran out, -1 on another error. */
int sdl_mutex_wait_timeout(ae_mutex* m, unsigned ms);

/* ---- Files -------------------------------------------------------------- */
int open_file(FILE** fp, const char* path, int write);
long get_file_size(FILE* fp);
long get_file_size_with_path(const char* path);

#ifdef __cplusplus
}
#endif
#endif
