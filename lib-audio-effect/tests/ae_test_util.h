// Helpers shared by the audio effect tests: signals, spectra and log capture.
#pragma once

#include <cmath>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "ae_fft.h"
#include "audio_effect.h"

namespace aetest {

inline std::vector<float> Sine(double freq, double rate, size_t frames, int channels, double amp = 0.5) {
  std::vector<float> out(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[i * channels + c] = float(amp * std::sin(2 * M_PI * freq * double(i) / rate));
  return out;
}

// First channel of interleaved samples.
inline std::vector<double> Channel(const std::vector<float>& s, int channels, int c = 0) {
  std::vector<double> out(s.size() / channels);
  for (size_t i = 0; i < out.size(); ++i) out[i] = s[i * channels + c];
  return out;
}

// Frequency of the largest spectral peak of x (Hann window, 16384 points from
// the middle of the signal, parabolic interpolation).
inline double PeakFrequency(const std::vector<double>& x, double rate) {
  const int n = 16384;
  std::vector<double> a(n, 0.0);
  size_t start = x.size() > size_t(n) ? (x.size() - n) / 2 : 0;
  for (int i = 0; i < n && start + i < x.size(); ++i)
    a[i] = x[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
  ae_rdft* fft = ae_rdft_create(n);
  ae_rdft_run(fft, 1, a.data());
  ae_rdft_delete(&fft);
  std::vector<double> mag(n / 2);
  for (int k = 1; k < n / 2; ++k) mag[k] = std::hypot(a[2 * k], a[2 * k + 1]);
  int best = 1;
  for (int k = 1; k < n / 2; ++k)
    if (mag[k] > mag[best]) best = k;
  double shift = 0;
  if (best > 1 && best < n / 2 - 1) {
    double l = mag[best - 1], c = mag[best], r = mag[best + 1];
    shift = 0.5 * (l - r) / (l - 2 * c + r);
  }
  return (best + shift) * rate / n;
}

inline double Rms(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  double s = 0;
  for (size_t i = from; i < to; ++i) s += x[i] * x[i];
  return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

// Sends everything in pieces and receives what becomes available, then
// flushes and receives the rest. Float in and out.
inline std::vector<float> RunEngine(ae_engine* e, const std::vector<float>& in, size_t piece = 4096) {
  std::vector<float> out, buf(1 << 16);
  auto drain = [&] {
    for (;;) {
      int avail = engine_get_number_of_available_samples(e);
      if (avail <= 0) break;
      int got = engine_receive_samples(e, buf.data(), int(std::min<size_t>(avail, buf.size() * 4)), AE_SAMPLE_FLT);
      if (got <= 0) break;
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

// Collects log lines while alive (mode 4), restores the console mode after.
class LogCapture {
 public:
  LogCapture() {
    ae_log_set_callback(&LogCapture::Add, this);
    ae_log_set_mode(4);
  }
  ~LogCapture() {
    ae_log_set_mode(2);
    ae_log_set_callback(nullptr, nullptr);
  }
  bool Contains(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  static void Add(void* self, const char* line) {
    auto* me = static_cast<LogCapture*>(self);
    std::lock_guard<std::mutex> lock(me->mutex_);
    me->lines_.emplace_back(line);
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

inline ae_audio_format Format(int rate, int channels, int format = AE_SAMPLE_FLT) {
  ae_audio_format f;
  f.sample_rate = rate;
  f.channels = uint8_t(channels);
  f.format = format;
  return f;
}

inline std::string Config(const std::string& id, const std::string& effect, const std::string& params,
                          bool configurable = true, const std::string& type = "") {
  return std::string("{\"version\":\"0.0.0\",\"id\":\"") + id + "\",\"configurable\":" +
         (configurable ? "true" : "false") + ",\"configurable_type\":\"" + type +
         "\",\"filters\":[{\"effect\":\"" + effect + "\",\"parameter\":" + params + "}]}";
}

}  // namespace aetest
