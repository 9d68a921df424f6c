/* Times the upload media probe on a file: one read of the file for both
 * streams against one read per stream.
 *   tzkProbeBench <file> [rounds]                                        */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <libavutil/log.h>

#include "tzk_probe.h"

static double now_s(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static double run(const char* path, int rounds, int twoPass)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        tzk_probe_result* r = calloc(1, sizeof(*r));
        if (!r) {
            return -1;
        }
        double t0 = now_s();
        tzk_xcode_probe_ex(r, path, twoPass != 0);
        double t = now_s() - t0;
        if (t < best) {
            best = t;
        }
        free(r);
    }
    return best;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <file> [rounds]\n", argv[0]);
        return 2;
    }
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    if (rounds < 1) {
        rounds = 1;
    }
    av_log_set_level(AV_LOG_ERROR);
    double one = run(argv[1], rounds, 0);
    double two = run(argv[1], rounds, 1);
    printf("one read:  %.3f s\ntwo reads: %.3f s\ngain:      %.1f%%\n", one, two,
           two > 0 ? (two - one) / two * 100.0 : 0.0);
    return 0;
}
