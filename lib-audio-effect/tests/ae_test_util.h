// Helpers shared by the audio effect tests: signals, spectra and log capture.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "ae_fft.h"
#include "audio_effect.h"

namespace aetest {

inline ae_audio_format Format(int rate, int channels, int format = AE_SAMPLE_FLT)
{
    ae_audio_format f;
    f.sample_rate = rate;
    f.channels = uint8_t(channels);
    f.format = format;
    return f;
}

inline std::vector<float> Sine(double freq, double rate, size_t frames, int channels, double amp = 0.5)
{
    std::vector<float> out(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = float(amp * std::sin(2 * M_PI * freq * double(i) / rate));
    return out;
}

// First channel of interleaved samples.
inline std::vector<double> Channel(const std::vector<float>& s, int channels, int c = 0)
{
    std::vector<double> out(s.size() / channels);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = s[i * channels + c];
    return out;
}

// Frequency of the largest spectral peak of x (Hann window, 16384 points from
// the middle of the signal, parabolic interpolation).
inline double PeakFrequency(const std::vector<double>& x, double rate)
{
    const int n = 16384;
    std::vector<double> a(n, 0.0);
    size_t start = x.size() > size_t(n) ? (x.size() - n) / 2 : 0;
    for (int i = 0; i < n && start + i < x.size(); ++i)
        a[i] = x[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
    ae_rdft* fft = ae_rdft_create(n);
    ae_rdft_run(fft, 1, a.data());
    ae_rdft_delete(&fft);
    std::vector<double> mag(n / 2);
    for (int k = 1; k < n / 2; ++k)
        mag[k] = std::hypot(a[2 * k], a[2 * k + 1]);
    int best = 1;
    for (int k = 1; k < n / 2; ++k)
        if (mag[k] > mag[best])
            best = k;
    double shift = 0;
    if (best > 1 && best < n / 2 - 1) {
        double l = mag[best - 1], c = mag[best], r = mag[best + 1];
        shift = 0.5 * (l - r) / (l - 2 * c + r);
    }
    return (best + shift) * rate / n;
}

inline double Rms(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, x.size());
    double s = 0;
    for (size_t i = from; i < to; ++i)
        s += x[i] * x[i];
    return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

// Sends everything in pieces and receives what becomes available, then
// flushes and receives the rest. Float in and out.
inline std::vector<float> RunEngine(ae_engine* e, const std::vector<float>& in, size_t piece = 4096)
{
    std::vector<float> out, buf(1 << 16);
    auto drain = [&] {
        for (;;) {
            int avail = engine_get_number_of_available_samples(e);
            if (avail <= 0)
                break;
            int got =
                engine_receive_samples(e, buf.data(), int(std::min<size_t>(avail, buf.size() * 4)), AE_SAMPLE_FLT);
            if (got <= 0)
                break;
            out.insert(out.end(), buf.begin(), buf.begin() + got / 4);
        }
    };
    for (size_t pos = 0; pos < in.size(); pos += piece) {
        size_t n = std::min(piece, in.size() - pos);
        engine_send_samples(e, in.data() + pos, int(n * 4), AE_SAMPLE_FLT);
        drain();
    }
    engine_flush(e);
    drain();
    return out;
}

// Sends random blocks of 1 to 4096 frames, receiving what is available after
// each, then flushes and receives the rest. Float in and out.
inline std::vector<float> RunEngineRandomBlocks(ae_engine* e, const std::vector<float>& in, int channels, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> frames(1, 4096);
    std::vector<float> out, buf(1 << 16);
    auto drain = [&] {
        for (int got; (got = engine_receive_samples(e, buf.data(), int(buf.size() * 4), AE_SAMPLE_FLT)) > 0;)
            out.insert(out.end(), buf.begin(), buf.begin() + got / 4);
    };
    for (size_t pos = 0; pos < in.size();) {
        size_t n = std::min(size_t(frames(rng)) * channels, in.size() - pos);
        engine_send_samples(e, in.data() + pos, int(n * 4), AE_SAMPLE_FLT);
        pos += n;
        drain();
    }
    engine_flush(e);
    drain();
    return out;
}

// Sends everything at once, then receives and flushes.
inline std::vector<float> RunEngineOneBlock(ae_engine* e, const std::vector<float>& in)
{
    std::vector<float> out(in.size() * 4 + 65536);
    size_t have = 0;
    engine_send_samples(e, in.data(), int(in.size() * 4), AE_SAMPLE_FLT);
    auto drain = [&] {
        for (int got;
             (got = engine_receive_samples(e, out.data() + have, int((out.size() - have) * 4), AE_SAMPLE_FLT)) > 0;)
            have += size_t(got) / 4;
    };
    drain();
    engine_flush(e);
    drain();
    out.resize(have);
    return out;
}

// A fresh engine at rate/channels (float both sides) with one node; null when
// the configuration is refused.
inline ae_engine* EngineWith(const std::string& cfg, int rate = 44100, int channels = 2)
{
    ae_engine* e = engine_create(Format(rate, channels), Format(rate, channels));
    if (e && !engine_append_audio_effect_with_parameters(e, cfg.c_str()))
        engine_delete(&e);
    return e;
}

// Pitch by normalised autocorrelation over the middle half of x: the lag of
// the strongest peak between rate/fmax and rate/fmin (parabolic refinement).
inline double AutocorrPitch(const std::vector<double>& x, double rate, double fmin, double fmax)
{
    size_t from = x.size() / 4, len = x.size() / 2;
    int lo = int(rate / fmax), hi = int(rate / fmin) + 1;
    if (from + len + hi >= x.size())
        len = x.size() - from - hi - 1;
    std::vector<double> r(hi + 2, 0.0);
    for (int lag = lo - 1; lag <= hi + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < len; ++i) {
            xy += x[from + i] * x[from + i + lag];
            xx += x[from + i] * x[from + i];
            yy += x[from + i + lag] * x[from + i + lag];
        }
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    }
    int best = lo;
    for (int lag = lo; lag <= hi; ++lag)
        if (r[lag] > r[best])
            best = lag;
    double den = r[best - 1] - 2 * r[best] + r[best + 1];
    double shift = den != 0 ? 0.5 * (r[best - 1] - r[best + 1]) / den : 0;
    return rate / (best + shift);
}

// A harmonic tone (harmonics 1..count with amplitudes 1/h, scaled to amp)
// whose fundamental glides linearly from f0 to f1.
inline std::vector<float> Harmonic(double f0, double f1, double rate, size_t frames, int channels, int count = 8,
                                   double amp = 0.3)
{
    std::vector<float> out(frames * channels);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        double f = f0 + (f1 - f0) * double(i) / double(frames);
        double v = 0;
        for (int h = 1; h <= count && h * f < rate / 2; ++h)
            v += std::sin(h * phase) / h;
        phase += 2 * M_PI * f / rate;
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = float(amp * v / 1.5);
    }
    return out;
}

// Temporary folder removed with the object.
class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/aetest-XXXXXX";
        path_ = mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs ffmpeg's audio filter graph over raw interleaved samples of type T
// (float: f32le, int16_t: s16le) and returns its output; empty on failure.
template <typename T>
std::vector<T> FfmpegFilter(const std::vector<T>& in, int rate, int channels, const std::string& filter)
{
    TempDir dir;
    const char* fmt = sizeof(T) == 2 ? "s16le" : "f32le";
    std::string src = dir.File("in.raw"), dst = dir.File("out.raw");
    {
        std::ofstream f(src, std::ios::binary);
        f.write(reinterpret_cast<const char*>(in.data()), std::streamsize(in.size() * sizeof(T)));
    }
    std::string cmd = std::string("ffmpeg -nostdin -v error -y -f ") + fmt + " -ar " + std::to_string(rate) + " -ac " +
                      std::to_string(channels) + " -i " + src + " -af '" + filter + "' -f " + fmt + " -ac " +
                      std::to_string(channels) + " -ar " + std::to_string(rate) + " " + dst;
    if (std::system(cmd.c_str()) != 0)
        return {};
    std::ifstream f(dst, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// Collects log lines while alive (mode 4), restores the console mode after.
class LogCapture {
public:
    LogCapture()
    {
        ae_log_set_callback(&LogCapture::Add, this);
        ae_log_set_mode(4);
    }
    ~LogCapture()
    {
        ae_log_set_mode(2);
        ae_log_set_callback(nullptr, nullptr);
    }
    bool Contains(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& l : lines_)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    static void Add(void* self, const char* line)
    {
        auto* me = static_cast<LogCapture*>(self);
        std::lock_guard<std::mutex> lock(me->mutex_);
        me->lines_.emplace_back(line);
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

inline std::string Config(const std::string& id, const std::string& effect, const std::string& params,
                          bool configurable = true, const std::string& type = "")
{
    return std::string("{\"version\":\"0.0.0\",\"id\":\"") + id +
           "\",\"configurable\":" + (configurable ? "true" : "false") + ",\"configurable_type\":\"" + type +
           "\",\"filters\":[{\"effect\":\"" + effect + "\",\"parameter\":" + params + "}]}";
}

}  // namespace aetest
