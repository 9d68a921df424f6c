#include "ae_utils.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

/* ---- Log ---------------------------------------------------------------- */

static int self_log_level = 3;
static int self_log_mode = 3;
static pthread_mutex_t self_log_lock = PTHREAD_MUTEX_INITIALIZER;
static char self_log_buffer[400];
static FILE* self_log_file;
static ae_log_callback self_log_callback_function;
static void* self_log_callback_opaque;

static char level_letter(int level)
{
    static const char letters[] = "TDVIWEFPQ";
    return (level >= 0 && level <= 8) ? letters[level] : 'E';
}

static const char* base_name(const char* path)
{
    const char* slash = path ? strrchr(path, '/') : NULL;
    return slash ? slash + 1 : (path ? path : "");
}

static size_t clamp_written(int n, size_t room)
{
    if (n < 0)
        return 0;
    return (size_t)n >= room ? room - 1 : (size_t)n;
}

void ae_log_print(int level, const char* file, int line, const char* fmt, ...)
{
    if (level < self_log_level || self_log_mode == 0)
        return;
    pthread_mutex_lock(&self_log_lock);
    size_t size = sizeof(self_log_buffer), used = 0;
    if (self_log_mode == 2) {
        used = clamp_written(snprintf(self_log_buffer, size, "/%s:%d:", base_name(file), line), size);
    } else {
        struct timeval tv;
        gettimeofday(&tv, NULL);
        struct tm tmv;
        localtime_r(&tv.tv_sec, &tmv);
        used = strftime(self_log_buffer, size, "%Y/%m/%d %T", &tmv);
        used += clamp_written(snprintf(self_log_buffer + used, size - used, ".%06ld %d/%c/%s:%d:", (long)tv.tv_usec,
                                       (int)getpid(), level_letter(level), base_name(file), line),
                              size - used);
    }
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(self_log_buffer + used, size - used, fmt, ap);
    va_end(ap);

    switch (self_log_mode) {
    case 1:
        if (self_log_file)
            fputs(self_log_buffer, self_log_file);
        break;
    case 3: {
        const char* colour = level == 3                   ? "[1;32m"
                             : level == 4                 ? "[1;33m"
                             : (level == 5 || level == 6) ? "[1;31m"
                                                          : "[1;34m";
        fprintf(stdout, "\033%s%s\033[0m", colour, self_log_buffer);
        fflush(stdout);
        break;
    }
    case 4:
        if (self_log_callback_function)
            self_log_callback_function(self_log_callback_opaque, self_log_buffer);
        break;
    default: break;
    }
    pthread_mutex_unlock(&self_log_lock);
    if (level >= 6)
        abort();
}

int ae_log_set_path(const char* path)
{
    int ret = 0;
    pthread_mutex_lock(&self_log_lock);
    if (self_log_file && self_log_file != stderr)
        fclose(self_log_file);
    self_log_file = path ? fopen(path, "w") : NULL;
    if (!self_log_file) {
        self_log_file = stderr;
        ret = AE_ERR_LOG;
    }
    if (setvbuf(self_log_file, NULL, _IONBF, 0) != 0)
        ret = AE_ERR_LOG;
    pthread_mutex_unlock(&self_log_lock);
    return ret;
}

void ae_log_set_mode(int mode)
{
    pthread_mutex_lock(&self_log_lock);
    self_log_mode = mode;
    pthread_mutex_unlock(&self_log_lock);
    AE_LOG(AE_LOG_INFO, "Compilation time: %s %s.", __DATE__, __TIME__);
}

void ae_log_set_level(int level)
{
    pthread_mutex_lock(&self_log_lock);
    self_log_level = level;
    pthread_mutex_unlock(&self_log_lock);
}

void ae_log_set_callback(ae_log_callback fn, void* opaque)
{
    pthread_mutex_lock(&self_log_lock);
    self_log_callback_function = fn;
    self_log_callback_opaque = opaque;
    pthread_mutex_unlock(&self_log_lock);
}

/* ---- Option parser ------------------------------------------------------ */

ae_getopt_state* ae_getopt_init(int argc, char** argv, const char* optstring, const ae_option* long_options, int flags,
                                int first, ae_getopt_state* state)
{
    if (!state)
        return NULL;
    memset(state, 0, sizeof(*state));
    if (argc < 0 || !argv || !optstring || first < 0 || first > argc)
        return state;
    state->argc = argc;
    state->argv = argv;
    state->optstring = (optstring[0] == '+' || optstring[0] == '-') ? optstring + 1 : optstring;
    state->long_options = long_options;
    state->flags = flags;
    state->curpos = NULL;
    state->ind = first;
    state->opt = '?';
    state->lngind = -1;
    return state;
}

#define GETOPT_MSG(st, ...)                                                                                            \
    do {                                                                                                               \
        if ((st)->flags & 1)                                                                                           \
            AE_LOG(AE_LOG_WARN, __VA_ARGS__);                                                                          \
    } while (0)

static int getopt_long_option(ae_getopt_state* st, const char* arg, const char* name, int dashes)
{
    const char* eq = strchr(name, '=');
    size_t len = eq ? (size_t)(eq - name) : strlen(name);
    const ae_option *lo = st->long_options, *match = NULL;
    int nmatch = 0;
    for (const ae_option* o = lo; o->name; ++o) {
        if (strncmp(o->name, name, len) != 0)
            continue;
        if (strlen(o->name) == len) {
            match = o;
            nmatch = 1;
            break;
        }
        if (!match)
            match = o;
        ++nmatch;
    }
    if (nmatch != 1) {
        if (nmatch == 0) {
            if (dashes == 2) {
                GETOPT_MSG(st, "parameter not recognized from `%s'", arg);
                st->ind++;
                st->curpos = NULL;
                return '?';
            }
            return 0; /* single dash: fall back to short options */
        }
        GETOPT_MSG(st, "parameter `%s' is ambiguous:", arg);
        for (const ae_option* o = lo; o->name; ++o)
            if (strncmp(o->name, name, len) == 0)
                GETOPT_MSG(st, "parameter `%s' could be `--%s'", arg, o->name);
        st->ind++;
        st->curpos = NULL;
        return '?';
    }
    st->ind++;
    st->curpos = NULL;
    if (eq) {
        if (match->has_arg == 0) {
            GETOPT_MSG(st, "`%s' did not expect an argument from `%s'", match->name, arg);
            return '?';
        }
        st->arg = (char*)eq + 1;
    } else if (match->has_arg == 1) {
        if (st->ind >= st->argc) {
            GETOPT_MSG(st, "`%s' requires an argument from `%s'", match->name, arg);
            return st->optstring[0] == ':' ? ':' : '?';
        }
        st->arg = st->argv[st->ind++];
    }
    st->lngind = (int)(match - lo);
    if (match->flag) {
        *match->flag = match->val;
        st->opt = 0;
        return 0;
    }
    st->opt = match->val;
    return match->val;
}

int ae_getopt(ae_getopt_state* st)
{
    if (!st) {
        AE_LOG(AE_LOG_FATAL, "getopt called with state=NULL");
        return -1;
    }
    if (st->argc < 0 || !st->argv || !st->optstring || st->ind < 0) {
        AE_LOG(AE_LOG_FATAL, "getopt called with invalid information");
        return -1;
    }
    st->opt = 0;
    st->arg = NULL;
    st->lngind = -1;
    if (!st->curpos || !*st->curpos) {
        st->curpos = NULL;
        if (st->ind >= st->argc)
            return -1;
        const char* a = st->argv[st->ind];
        if (!a || a[0] != '-' || a[1] == '\0')
            return -1;
        if (strcmp(a, "--") == 0) {
            st->ind++;
            return -1;
        }
        st->curpos = a + 1;
        if (st->long_options) {
            int dashes = 0;
            const char* name = NULL;
            if (a[1] == '-') {
                dashes = 2;
                name = a + 2;
            } else if ((st->flags & 2) && strlen(a + 1) > 1) {
                dashes = 1;
                name = a + 1;
            }
            if (name) {
                int r = getopt_long_option(st, a, name, dashes);
                if (r != 0 || st->lngind >= 0)
                    return r;
            }
        }
    }
    const char* arg = st->argv[st->ind];
    int c = (unsigned char)*st->curpos++;
    const char* spec = c != ':' ? strchr(st->optstring, c) : NULL;
    st->opt = c;
    if (!spec || c == 0) {
        GETOPT_MSG(st, "option `%c' not recognized", c);
        if (!*st->curpos) {
            st->ind++;
            st->curpos = NULL;
        }
        return '?';
    }
    if (spec[1] == ':') {
        if (*st->curpos) {
            st->arg = (char*)st->curpos;
        } else if (spec[2] != ':') {
            if (st->ind + 1 >= st->argc) {
                GETOPT_MSG(st, "option `%c' requires an argument", c);
                st->ind++;
                st->curpos = NULL;
                return st->optstring[0] == ':' ? ':' : '?';
            }
            st->arg = st->argv[++st->ind];
        }
        st->ind++;
        st->curpos = NULL;
        (void)arg;
        return c;
    }
    if (!*st->curpos) {
        st->ind++;
        st->curpos = NULL;
    }
    return c;
}

int ae_split_args(const char* name, char* text, char** argv, int max)
{
    int argc = 0;
    argv[argc++] = (char*)name;
    char* save = NULL;
    for (char* tok = text ? strtok_r(text, " ", &save) : NULL; tok && argc < max; tok = strtok_r(NULL, " ", &save))
        argv[argc++] = tok;
    return argc;
}

/* ---- JSON --------------------------------------------------------------- */

cJSON* json_get_array(const cJSON* object, const char* name)
{
    cJSON* arr = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!arr || !cJSON_IsArray(arr)) {
        const char* err = cJSON_GetErrorPtr();
        AE_LOG(AE_LOG_ERROR, "aeJSON get array error: %s", err ? err : "");
        return NULL;
    }
    if (cJSON_GetArraySize(arr) <= 0) {
        AE_LOG(AE_LOG_ERROR, "aeJSON array size <= 0");
        return NULL;
    }
    return arr;
}

double json_get_item_valuedouble(const cJSON* object, const char* name, double def)
{
    const cJSON* it = cJSON_GetObjectItemCaseSensitive(object, name);
    return it ? (cJSON_IsNumber(it) ? it->valuedouble : 0.0) : def;
}

int json_get_item_valueint(const cJSON* object, const char* name, int def)
{
    const cJSON* it = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!it)
        return def;
    if (cJSON_IsTrue(it))
        return 1;
    if (!cJSON_IsNumber(it))
        return 0;
    double v = it->valuedouble;
    if (isnan(v))
        return 0;
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    return (int)v;
}

const char* json_get_item_valuestring(const cJSON* object, const char* name, const char* def)
{
    const cJSON* it = cJSON_GetObjectItemCaseSensitive(object, name);
    return (it && cJSON_IsString(it)) ? it->valuestring : def;
}

bool json_get_item_valuebool(const cJSON* object, const char* name, bool def)
{
    const cJSON* it = cJSON_GetObjectItemCaseSensitive(object, name);
    return it ? cJSON_IsTrue(it) : def;
}

void json_get_item_valuefloat(const cJSON* object, float* out, const char* name, float def)
{
    const cJSON* it = cJSON_GetObjectItem(object, name);
    *out = it ? (cJSON_IsNumber(it) ? (float)it->valuedouble : 0.0f) : def;
}

int json_read_number(const cJSON* object, const char* name, double def, double* out)
{
    const cJSON* it = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!it) {
        *out = def;
        return 0;
    }
    if (!cJSON_IsNumber(it) || !isfinite(it->valuedouble)) {
        AE_LOG(AE_LOG_ERROR, "parameter '%s' must be a number", name);
        return AE_ERR_PARAM;
    }
    *out = it->valuedouble;
    return 1;
}

/* ---- Locks -------------------------------------------------------------- */

ae_mutex* sdl_mutex_create(void)
{
    ae_mutex* m = calloc(1, sizeof(*m));
    if (!m)
        return NULL;
    if (pthread_mutex_init(&m->mutex, NULL) != 0) {
        free(m);
        return NULL;
    }
    if (pthread_cond_init(&m->cond, NULL) != 0) {
        pthread_mutex_destroy(&m->mutex);
        free(m);
        return NULL;
    }
    return m;
}

void sdl_mutex_free(ae_mutex** m)
{
    if (!m || !*m)
        return;
    pthread_cond_destroy(&(*m)->cond);
    pthread_mutex_destroy(&(*m)->mutex);
    free(*m);
    *m = NULL;
}

int sdl_mutex_lock(ae_mutex* m) { return m ? pthread_mutex_lock(&m->mutex) : -1; }
int sdl_mutex_unlock(ae_mutex* m) { return m ? pthread_mutex_unlock(&m->mutex) : -1; }
void sdl_mutex_cond_signal(ae_mutex* m)
{
    if (m)
        pthread_cond_signal(&m->cond);
}
void sdl_mutex_broadcast(ae_mutex* m)
{
    if (m)
        pthread_cond_broadcast(&m->cond);
}
void sdl_mutex_wait(ae_mutex* m)
{
    if (m)
        pthread_cond_wait(&m->cond, &m->mutex);
}

int sdl_mutex_wait_timeout(ae_mutex* m, unsigned ms)
{
    if (!m)
        return -1;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    int r;
    do {
        r = pthread_cond_timedwait(&m->cond, &m->mutex, &ts);
    } while (r == EINTR);
    return r == 0 ? 0 : r == ETIMEDOUT ? 1 : -1;
}

/* ---- Files -------------------------------------------------------------- */

int open_file(FILE** fp, const char* path, int write)
{
    if (!fp)
        return -1;
    if (*fp) {
        fclose(*fp);
        *fp = NULL;
    }
    *fp = path ? fopen(path, write ? "wb" : "rb") : NULL;
    if (!*fp) {
        fprintf(stderr, "Can not open file %s\n", path ? path : "(null)");
        return -1;
    }
    return 0;
}

long get_file_size(FILE* fp)
{
    if (fseek(fp, 0, SEEK_END) != 0)
        return -1;
    long size = ftell(fp);
    fseek(fp, 0, SEEK_SET);
    return size;
}

long get_file_size_with_path(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return 0;
    return (long)st.st_size;
}
