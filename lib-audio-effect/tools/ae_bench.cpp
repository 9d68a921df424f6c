// Speed benchmark: CPU time per second of audio for N clips played at a speed
// through the effect engine (one engine with a tempoHD node per clip, the
// outputs mixed), next to ffmpeg doing the same with atempo and amix.
//
//   ae_bench [seconds=10] [clips=16] [speed=1.5]
//
// Needs the ffmpeg program on PATH. Not run by the test suite.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "audio_effect.h"
#include "bench_util.h"

namespace {

std::vector<float> MakeClip(int index, int rate, size_t frames)
{
    std::vector<float> out(frames * 2);
    std::mt19937 rng(index);
    std::normal_distribution<float> noise(0, 0.01f);
    double f = 220.0 * (1 + index * 0.25);
    for (size_t i = 0; i < frames; ++i) {
        float v = float(0.3 * std::sin(2 * M_PI * f * i / rate)) + noise(rng);
        out[2 * i] = v;
        out[2 * i + 1] = 0.8f * v;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    int clips = argc > 2 ? std::atoi(argv[2]) : 16;
    double speed = argc > 3 ? std::atof(argv[3]) : 1.5;
    const int rate = 44100;
    const size_t frames = size_t(seconds * rate);
    if (seconds <= 0 || clips <= 0 || speed <= 0) {
        std::fprintf(stderr, "usage: ae_bench [seconds] [clips] [speed]\n");
        return 2;
    }
    ae_log_set_mode(0);

    const char* tmpDir = getenv("TMPDIR");
    std::string dirTemplate = std::string(tmpDir && *tmpDir ? tmpDir : "/tmp") + "/ae_bench-XXXXXX";
    std::string dir = mkdtemp(&dirTemplate[0]) ? dirTemplate : "";
    if (dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }

    std::vector<std::vector<float>> inputs;
    std::string ffmpegInputs, graph, mixInputs;
    for (int c = 0; c < clips; ++c) {
        inputs.push_back(MakeClip(c, rate, frames));
        std::string path = dir + "/clip" + std::to_string(c) + ".f32";
        FILE* fp = std::fopen(path.c_str(), "wb");
        if (!fp || std::fwrite(inputs.back().data(), 4, inputs.back().size(), fp) != inputs.back().size()) {
            std::perror(path.c_str());
            return 1;
        }
        std::fclose(fp);
        ffmpegInputs += " -f f32le -ar 44100 -ac 2 -i " + path;
        graph += "[" + std::to_string(c) + ":a]atempo=" + std::to_string(speed) + "[t" + std::to_string(c) + "];";
        mixInputs += "[t" + std::to_string(c) + "]";
    }
    graph += mixInputs + "amix=inputs=" + std::to_string(clips);

    // The effect engine: one engine per clip, pieces of 1024 frames, mixed.
    ae_audio_format fmt{rate, 2, AE_SAMPLE_FLT};
    std::string cfg = "{\"version\":\"0.0.0\",\"id\":\"configurable_tempoHD\",\"configurable\":true,"
                      "\"configurable_type\":\"tempoHD\",\"filters\":[{\"effect\":\"tempoHD\",\"parameter\":"
                      "{\"stretch_ratio\":" +
                      std::to_string(speed) + ",\"fft_size\":512,\"block_size\":128}}]}";
    std::vector<ae_engine*> engines;
    for (int c = 0; c < clips; ++c) {
        ae_engine* e = engine_create(fmt, fmt);
        if (!e || !engine_append_audio_effect_with_parameters(e, cfg.c_str())) {
            std::fprintf(stderr, "engine set-up failed\n");
            return 1;
        }
        engines.push_back(e);
    }
    std::vector<float> mix(size_t(frames / speed + rate) * 2, 0.0f), buf(1 << 16);
    std::vector<size_t> written(clips, 0);
    double start = CpuSeconds();
    const size_t piece = 1024;
    for (size_t pos = 0; pos < frames; pos += piece) {
        size_t n = std::min(piece, frames - pos);
        for (int c = 0; c < clips; ++c) {
            engine_send_samples(engines[c], inputs[c].data() + pos * 2, int(n * 8), AE_SAMPLE_FLT);
            if (pos + n >= frames)
                engine_flush(engines[c]);
            int got;
            while ((got = engine_receive_samples(engines[c], buf.data(), int(buf.size() * 4), AE_SAMPLE_FLT)) > 0) {
                size_t samples = size_t(got) / 4;
                for (size_t i = 0; i < samples && written[c] + i < mix.size(); ++i)
                    mix[written[c] + i] += buf[i] * (1.0f / clips);
                written[c] += samples;
            }
        }
    }
    double ours = CpuSeconds() - start;
    for (auto* e : engines)
        engine_delete(&e);

    // ffmpeg: the same clips through atempo and amix, output discarded.
    std::string cmd = "ffmpeg -nostdin -v error -threads 1 -filter_threads 1" + ffmpegInputs + " -filter_complex \"" +
                      graph + "\" -f null -";
    double childBefore = ChildCpuSeconds();
    int status = std::system(cmd.c_str());
    double theirs = ChildCpuSeconds() - childBefore;
    std::system(("rm -rf '" + dir + "'").c_str());
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg failed (%d): %s\n", status, cmd.c_str());
        return 1;
    }

    std::printf("%d clips x %.1f s at speed %.2f (output %.2f s per clip)\n", clips, seconds, speed,
                double(written[0]) / 2 / rate);
    std::printf("effect engine : %.4f s CPU per second of audio\n", ours / seconds);
    std::printf("ffmpeg        : %.4f s CPU per second of audio\n", theirs / seconds);
    std::printf("ratio         : %.2f (engine / ffmpeg)\n", theirs > 0 ? ours / theirs : 0.0);
    return 0;
}
