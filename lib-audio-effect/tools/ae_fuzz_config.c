/* Fuzz target of the effect engine's configuration surface: every filter's
 * JSON members, argument strings and key values, the effect key values of
 * the engine, and streaming around them.
 *
 * The input is text, one item per line:
 *   line 0   "<filter> <rate> <channels>"   (channels 1 or 2)
 *   line 1   the filter's "parameter" JSON, or a whole effect configuration
 *            when it starts with '{"version"'
 *   line 2   an argument string for the filter's init
 *   then     "k <index> <value>"  effect key value on the engine's node
 *            "s <key> <value>"    key value on a filter instance (the class
 *                                 name as key takes an argument string)
 *            "n <frames>"         noise through both (at most 8192 frames)
 *            "f"                  flush both
 *            "j <kind>"           JSON queries
 * Anything else on a line is ignored.
 *
 * Built as a plain program it runs every file named on the command line (or
 * standard input) through the entry once; with clang the target
 * ae_fuzz_config_libfuzzer builds it with -fsanitize=fuzzer,address,undefined
 * and -DAE_LIBFUZZER (see the CMake file; tools/fuzz-seeds holds one seed per
 * filter). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ae_filter.h"
#include "audio_effect.h"

#define MAX_FRAMES_PER_SEND 8192
#define MAX_FRAMES_TOTAL 32768

typedef struct fuzz_run {
    ae_engine* engine;
    const char* node_id;
    ae_filter* filter;
    int channels;
    int frames_total;
    uint32_t seed;
    float fbuf[2 * MAX_FRAMES_PER_SEND];
    int32_t ibuf[2 * MAX_FRAMES_PER_SEND];
} fuzz_run;

static void drain(fuzz_run* r)
{
    if (r->engine)
        while (engine_receive_samples(r->engine, r->fbuf, (int)sizeof(r->fbuf), AE_SAMPLE_FLT) > 0) {
        }
    if (r->filter)
        while (filter_receive_samples(r->filter, r->ibuf, 2 * MAX_FRAMES_PER_SEND) > 0) {
        }
}

static void send_noise(fuzz_run* r, int frames)
{
    if (frames < 1)
        frames = 1;
    if (frames > MAX_FRAMES_PER_SEND)
        frames = MAX_FRAMES_PER_SEND;
    if (r->frames_total + frames > MAX_FRAMES_TOTAL)
        frames = MAX_FRAMES_TOTAL - r->frames_total;
    if (frames <= 0)
        return;
    r->frames_total += frames;
    const int n = frames * r->channels;
    for (int i = 0; i < n; ++i) {
        r->seed = r->seed * 1664525u + 1013904223u;
        float v = (float)((int32_t)(r->seed >> 8) % 20000) / 20000.0f;
        r->fbuf[i] = v;
        r->ibuf[i] = (int32_t)(v * 32767.0f);
    }
    if (r->engine)
        engine_send_samples(r->engine, r->fbuf, n * 4, AE_SAMPLE_FLT);
    if (r->filter)
        filter_send_samples(r->filter, r->ibuf, n);
    drain(r);
}

/* The configuration for line 1: a whole node, or the filter's parameters. */
static char* node_config(const char* filter, const char* line)
{
    if (strncmp(line, "{\"version\"", 10) == 0)
        return strdup(line);
    const char* head = "{\"version\":\"0.0.0\",\"id\":\"fuzz\",\"configurable\":true,\"filters\":[{\"effect\":\"";
    size_t len = strlen(head) + strlen(filter) + strlen(line) + 64;
    char* text = malloc(len);
    if (text)
        snprintf(text, len, "%s%s\"%s%s}]}", head, filter, *line ? ",\"parameter\":" : "", line);
    return text;
}

static ae_filter* make_filter(const char* name, ae_audio_format fmt, char* args, const char* params)
{
    ae_filter* f = filter_create(find_filter(name), fmt);
    if (!f)
        return NULL;
    char* argv[50];
    int argc = ae_split_args(name, args, argv, 50);
    if (filter_init(f, argc, argv) < 0) {
        filter_delete(&f);
        return NULL;
    }
    cJSON* json = cJSON_Parse(params);
    if (json && filter_set_json_parameters(f, json) < 0)
        filter_delete(&f);
    cJSON_Delete(json);
    return f;
}

static void run_ops(fuzz_run* r, char** lines, int count)
{
    for (int i = 3; i < count; ++i) {
        char *line = lines[i], *rest = line[0] && line[1] ? line + 2 : line + strlen(line);
        switch (line[0]) {
        case 'k': {
            char* end;
            long index = strtol(rest, &end, 10);
            if (r->engine && r->node_id)
                engine_set_effect_key_value(r->engine, r->node_id, (int)index, *end ? end + 1 : "");
            if (r->engine && r->node_id)
                engine_get_effect_key_value(r->engine, r->node_id, (int)index);
            break;
        }
        case 's': {
            char* value = strchr(rest, ' ');
            if (value)
                *value++ = '\0';
            if (r->filter) {
                filter_set_key_value(r->filter, rest, value ? value : "", 0);
                filter_get_key_value(r->filter, rest, 0);
            }
            break;
        }
        case 'n': send_noise(r, atoi(rest)); break;
        case 'f':
            if (r->engine)
                engine_flush(r->engine);
            if (r->filter)
                filter_flush(r->filter);
            drain(r);
            break;
        case 'j':
            if (r->engine)
                engine_get_json_parameters(r->engine, atoi(rest));
            if (r->filter)
                cJSON_Delete(filter_get_json_parameters(r->filter));
            break;
        default: break;
        }
    }
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int quiet;
    if (!quiet) {
        ae_log_set_mode(0);
        quiet = 1;
    }
    char* text = malloc(size + 1);
    char* lines[64];
    if (!text)
        return 0;
    memcpy(text, data, size);
    text[size] = '\0';
    int count = 0;
    for (char* p = text; p && count < 64;) {
        lines[count++] = p;
        p = strchr(p, '\n');
        if (p)
            *p++ = '\0';
    }
    while (count < 3)
        lines[count++] = "";

    char name[64] = "";
    int rate = 44100, channels = 2;
    sscanf(lines[0], "%63s %d %d", name, &rate, &channels);
    if (rate < 1000 || rate > 192000)
        rate = 44100;
    if (channels < 1 || channels > 2)
        channels = 2;
    ae_audio_format fmt = {rate, (uint8_t)channels, AE_SAMPLE_FLT};

    fuzz_run* r = calloc(1, sizeof(*r));
    char* config = node_config(name, lines[1]);
    if (r && config) {
        r->channels = channels;
        r->seed = (uint32_t)size;
        r->engine = engine_create(fmt, fmt);
        if (r->engine)
            r->node_id = engine_append_audio_effect_with_parameters(r->engine, config);
        r->filter = make_filter(name, fmt, lines[2], lines[1]);
        send_noise(r, 1500);
        run_ops(r, lines, count);
        send_noise(r, 3000);
        if (r->engine) {
            engine_flush(r->engine);
            drain(r);
            for (int kind = 0; kind <= 12; ++kind)
                engine_get_json_parameters(r->engine, kind);
            if (r->node_id)
                engine_remove_audio_effect(r->engine, r->node_id);
            engine_delete(&r->engine);
        }
        if (r->filter) {
            filter_flush(r->filter);
            drain(r);
            filter_delete(&r->filter);
        }
    }
    free(config);
    free(r);
    free(text);
    return 0;
}

#ifndef AE_LIBFUZZER
static void run_file(FILE* fp)
{
    size_t cap = 1 << 16, len = 0;
    uint8_t* buf = malloc(cap);
    size_t n;
    while (buf && (n = fread(buf + len, 1, cap - len, fp)) > 0) {
        len += n;
        if (len == cap) {
            uint8_t* grown = realloc(buf, cap *= 2);
            if (!grown)
                break;
            buf = grown;
        }
    }
    if (buf)
        LLVMFuzzerTestOneInput(buf, len);
    free(buf);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        run_file(stdin);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        FILE* fp = fopen(argv[i], "rb");
        if (!fp) {
            fprintf(stderr, "cannot open %s\n", argv[i]);
            return 1;
        }
        run_file(fp);
        fclose(fp);
    }
    return 0;
}
#endif
