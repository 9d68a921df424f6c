/* Fuzz target for the JSON configuration entry of the effect engine.
 *
 * Built as a plain program it runs every file named on the command line (or
 * standard input) through the entry once; built with clang and
 * -fsanitize=fuzzer,address -DAE_LIBFUZZER it is a libFuzzer target:
 *   clang -fsanitize=fuzzer,address -DAE_LIBFUZZER ae_fuzz_config.c ... */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio_effect.h"

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int quiet;
  if (!quiet) {
    ae_log_set_mode(0);
    quiet = 1;
  }
  char *text = malloc(size + 1);
  if (!text) return 0;
  memcpy(text, data, size);
  text[size] = '\0';
  ae_audio_format fmt = {44100, 2, AE_SAMPLE_FLT};
  ae_engine *e = engine_create(fmt, fmt);
  if (e) {
    const char *id = engine_append_audio_effect_with_parameters(e, text);
    float in[2048] = {0}, out[2048];
    for (int i = 0; i < 2048; ++i) in[i] = (float)((i * 37) % 200 - 100) / 100.0f;
    engine_send_samples(e, in, sizeof(in), AE_SAMPLE_FLT);
    engine_receive_samples(e, out, sizeof(out), AE_SAMPLE_FLT);
    for (int kind = 0; kind <= 12; ++kind) engine_get_json_parameters(e, kind);
    if (id) engine_remove_audio_effect(e, id);
    engine_delete(&e);
  }
  free(text);
  return 0;
}

#ifndef AE_LIBFUZZER
static void run_file(FILE *fp) {
  size_t cap = 1 << 16, len = 0;
  uint8_t *buf = malloc(cap);
  size_t n;
  while (buf && (n = fread(buf + len, 1, cap - len, fp)) > 0) {
    len += n;
    if (len == cap) {
      uint8_t *grown = realloc(buf, cap *= 2);
      if (!grown) break;
      buf = grown;
    }
  }
  if (buf) LLVMFuzzerTestOneInput(buf, len);
  free(buf);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    run_file(stdin);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    FILE *fp = fopen(argv[i], "rb");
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
