// Speed of each filter: CPU time per second of 44.1 kHz stereo through the
// effect engine (pieces of 1024 frames, float in and out), as a real-time
// factor, and beside its ffmpeg peer where one exists (equalizer,
// acompressor, aecho, atempo, areverse) as a ratio. Each filter runs in
// paired rounds (ours, then ffmpeg on the same material); the figures are
// medians over the rounds. ffmpeg's own cost of reading the input and
// running an empty graph (anull) is measured alongside and taken off its
// figure ("net").
//
//   ae_filter_bench [seconds=60] [rounds=5] [filter]
//
// Needs the ffmpeg program on PATH. Not run by the test suite.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

const int kRate = 44100;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A voice-like stereo signal: a gliding harmonic tone with a little noise.
std::vector<float> Material(size_t frames)
{
    std::vector<float> out(frames * 2);
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0, 0.01f);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        double f = 120 + 80 * std::sin(2 * M_PI * 0.3 * double(i) / kRate);
        double v = 0;
        for (int h = 1; h <= 10; ++h)
            v += std::sin(h * phase) / h;
        phase += 2 * M_PI * f / kRate;
        out[2 * i] = float(0.25 * v) + noise(rng);
        out[2 * i + 1] = 0.8f * out[2 * i] + noise(rng);
    }
    return out;
}

struct Case {
    const char* name;
    const char* effect;
    const char* id;
    const char* params;
    const char* peer;  // ffmpeg filter, or null
    bool voice;
};

const Case kCases[] = {
    {"compressor", "compressor", "c", R"({"threshold_dB":-30,"ratio":2})",
     "acompressor=threshold=-30dB:ratio=2:attack=20:release=200:knee=1:detection=rms", false},
    {"echo", "echo", "c",
     R"({"delay_decay_pairs":[{"delay_ms":100,"decay_voltage":0.5},{"delay_ms":250,"decay_voltage":0.3}]})",
     "aecho=1:1:100|250:0.5|0.3", false},
    {"echos", "echos", "c",
     R"({"delay_decay_pairs":[{"delay_ms":100,"decay_voltage":0.5},{"delay_ms":250,"decay_voltage":0.3}]})", nullptr,
     false},
    {"equalizer", "equalizer", "c", R"([{"iir_filter":"peak","frequency":1000,"q":0.7071,"gain_dB":6}])",
     "equalizer=f=1000:t=q:w=0.7071:g=6", false},
    {"gaincontroller", "gaincontroller", "c", R"({"gain_dB":-3})", nullptr, false},
    {"limiter", "limiter", "c", "{}", nullptr, false},
    {"reverb", "reverb", "c", "{}", nullptr, false},
    {"soundtouch", "soundtouch", "c", R"({"pitch":1.5})", nullptr, false},
    {"tempo", "tempo", "c", R"({"factor":1.5})", "atempo=1.5", false},
    {"panner", "panner", "c", R"({"angle":60})", nullptr, false},
    {"resample", "resample", "configurable_resample", R"({"rate":1.5,"align":0})", nullptr, false},
    {"denoise", "denoise", "configurable_denoise", R"({"mode":1})", nullptr, false},
    {"tempoHD", "tempoHD", "configurable_tempoHD", R"({"stretch_ratio":1.5,"fft_size":512,"block_size":128})", nullptr,
     false},
    {"reverse", "reverse", "configurable_reverse", "{}", "areverse", false},
    {"psola", "psola", "c", R"({"ratio":1.5,"mode":0})", nullptr, true},
    {"pitchshift", "pitchshift", "configurable_pitchshift", R"({"pitch":130.8})", nullptr, true},
    {"voicechange-rt", "voicechange", "configurable_voicechange", R"({"shift":1.5,"ratio":1.1,"realtime":1})", nullptr,
     true},
    {"voicechange-off", "voicechange", "configurable_voicechange", R"({"shift":1.5,"ratio":1.1,"realtime":0})", nullptr,
     true},
};

// CPU seconds of one pass of the material through a fresh engine.
double RunOurs(const Case& c, const std::vector<float>& in)
{
    ae_audio_format fmt{kRate, 2, AE_SAMPLE_FLT};
    ae_engine* e = engine_create(fmt, fmt);
    std::string cfg = std::string("{\"version\":\"0.0.0\",\"id\":\"") + c.id +
                      "\",\"configurable\":true,\"filters\":[{\"effect\":\"" + c.effect +
                      "\",\"parameter\":" + c.params + "}]}";
    if (!e || !engine_append_audio_effect_with_parameters(e, cfg.c_str())) {
        std::fprintf(stderr, "%s: configuration refused\n", c.name);
        std::exit(1);
    }
    std::vector<float> buf(1 << 16);
    const double start = CpuSeconds();
    for (size_t pos = 0; pos < in.size(); pos += 2048) {
        engine_send_samples(e, in.data() + pos, int(std::min<size_t>(2048, in.size() - pos) * 4), AE_SAMPLE_FLT);
        while (engine_receive_samples(e, buf.data(), int(buf.size() * 4), AE_SAMPLE_FLT) > 0) {
        }
    }
    engine_flush(e);
    while (engine_receive_samples(e, buf.data(), int(buf.size() * 4), AE_SAMPLE_FLT) > 0) {
    }
    const double used = CpuSeconds() - start;
    engine_delete(&e);
    return used;
}

// CPU seconds of ffmpeg running filter over the raw material file.
double RunFfmpeg(const std::string& file, const std::string& filter)
{
    const std::string cmd = "ffmpeg -nostdin -v error -threads 1 -filter_threads 1 -f f32le -ar 44100 -ac 2 -i " +
                            file + " -af '" + filter + "' -f null -";
    const double before = ChildCpuSeconds();
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", cmd.c_str());
        std::exit(1);
    }
    return ChildCpuSeconds() - before;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const char* only = argc > 3 ? argv[3] : nullptr;
    if (seconds <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: ae_filter_bench [seconds] [rounds] [filter]\n");
        return 2;
    }
    ae_log_set_mode(0);
    const auto in = Material(size_t(seconds * kRate));

    const char* tmp = std::getenv("TMPDIR");
    std::string file = std::string(tmp && *tmp ? tmp : "/tmp") + "/ae_filter_bench-XXXXXX";
    const int fd = mkstemp(&file[0]);
    if (fd < 0 || write(fd, in.data(), in.size() * 4) != ssize_t(in.size() * 4)) {
        std::perror("material file");
        return 1;
    }
    close(fd);

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%.0f s of 44.1 kHz stereo, %d paired rounds, medians; load average %.2f %.2f %.2f\n", seconds, rounds,
                load[0], load[1], load[2]);
    std::printf("%-16s %12s %10s %12s %12s %10s %s\n", "filter", "CPU s per s", "x realtime", "ffmpeg", "ffmpeg net",
                "ratio", "target");
    bool all_met = true;
    for (const Case& c : kCases) {
        if (only && std::string(only) != c.name)
            continue;
        std::vector<double> ours, theirs, net, ratios;
        for (int r = 0; r < rounds; ++r) {
            ours.push_back(RunOurs(c, in) / seconds);
            if (c.peer) {
                const double base = RunFfmpeg(file, "anull") / seconds;
                const double peer = RunFfmpeg(file, c.peer) / seconds;
                theirs.push_back(peer);
                net.push_back(peer - base);
                if (peer - base > 0)
                    ratios.push_back(ours.back() / (peer - base));
            }
        }
        const double per_second = Median(ours), factor = per_second > 0 ? 1.0 / per_second : 0.0;
        const double target = c.voice ? 2.0 : 10.0;
        all_met = all_met && factor >= target;
        std::printf("%-16s %12.5f %10.1f", c.name, per_second, factor);
        if (c.peer)
            std::printf(" %12.5f %12.5f %10.2f", Median(theirs), Median(net), Median(ratios));
        else
            std::printf(" %12s %12s %10s", "-", "-", "-");
        std::printf(" >= %.0fx %s\n", target, factor >= target ? "met" : "MISSED");
    }
    unlink(file.c_str());
    getloadavg(load, 3);
    std::printf("ratio = our CPU time / ffmpeg's net CPU time for the same work; load average after %.2f %.2f %.2f\n",
                load[0], load[1], load[2]);
    return all_met ? 0 : 3;
}
