// Media utilities of the editor: media information, codec names, the first
// picture of a video, audio waveforms, AAC extraction, and frames at given
// times through the engine library's media tool.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "qmaCoreApi.h"

class dylib;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwrContext;

namespace qma {

enum QmCodec : int32_t {
    CodecUnknown = 0,
    CodecH261,
    CodecH263,
    CodecH264,
    CodecH265,
    CodecVP8,
    CodecVP9,
    CodecAV1,
    CodecWMV,
    CodecMPEG1,
    CodecMPEG2,
    CodecMPEG4,
    CodecMJPEG,
    CodecJPEG,
    CodecPNG,
    CodecGIF,
    CodecPCM,
    CodecAAC,
    CodecAC3,
    CodecMP1,
    CodecMP2,
    CodecMP3,
    CodecDTS,
    CodecAPE,
    CodecAPTX,
    CodecFLAC,
    CodecALAC,
    CodecOPUS,
    CodecVorbis,
    CodecSpeex,
    CodecWMA,
    CodecEAC3,
    CodecAMR,
    CodecASS,
    CodecSRT
};

// Display rotation in quarter turns; rotate clockwise by value x 90 degrees
// to show the picture upright.
enum QmVideoRatation : int32_t { Rotation0 = 0, Rotation90 = 1, Rotation180 = 2, Rotation270 = 3 };

struct QmAudioInfo {
    int64_t llDuration = 0;  // ms
    int32_t nSampleRate = 0;
    int32_t nChannels = 0;
    QmCodec eCodec = CodecUnknown;
};

struct QmMediaInfo {
    uint32_t nType = 0;      // 0 nothing, 1 has video, 2 audio only
    int64_t llDuration = 0;  // ms, longest of video and audio streams
    int64_t llBitrate = 0;   // bits per second (container)
    int32_t nVideoStreams = 0;
    int64_t llVideoDuration = 0;      // ms
    int32_t nWidth = 0, nHeight = 0;  // as stored, not swapped for rotation
    QmCodec eVideoCodec = CodecUnknown;
    int32_t nFrameRateNum = 0, nFrameRateDen = 0;
    QmVideoRatation eRotation = Rotation0;
    int32_t nAudioStreams = 0;  // 0..8
    QmAudioInfo audios[8];
};

// Packed RGB24 rows of linesize bytes, owned by the QmMediaUtil that made it
// and valid until its next GetFirstFrame. Null rgbData: no frame.
struct QmRgbFrame {
    uint8_t* rgbData = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t linesize = 0;
    QmVideoRatation rotation = Rotation0;
};

// Result codes beyond the engine's.
constexpr int32_t kMediaErrFailed = static_cast<int32_t>(0x80100001);
constexpr int32_t kMediaErrArgument = static_cast<int32_t>(0x80000007);

class QmMediaUtil {
public:
    using FrameCallback = std::function<bool(qmaVideoData*)>;

    // Loads libqmaCore from the application library folder; throws
    // dylib::load_error when it is missing. A library without the media tool
    // leaves the frame operations failing softly.
    QmMediaUtil();
    ~QmMediaUtil();
    QmMediaUtil(const QmMediaUtil&) = delete;
    QmMediaUtil& operator=(const QmMediaUtil&) = delete;

    // 0, or kMediaErrFailed when the file cannot be opened or probed (info
    // untouched then). Any thread.
    int32_t GetMediaInfo(const std::string& path, QmMediaInfo* info);
    static std::string GetCodecName(QmCodec codec);
    // The first video picture at the stream's own size (width/height unused).
    QmRgbFrame GetFirstFrame(const std::string& path, int width = 0, int height = 0);

    // Loudness per millisecond of the first `count` ms: `count` values on
    // success, each the sum of sample magnitudes of all channels over that
    // millisecond. The cancel flag is read before every decode step.
    int32_t GetAudioWaveData(const char* path, std::atomic<bool>& cancel, int count, std::list<float>& values);
    // Writes the audio between start and end (ms; negative start = 0,
    // negative end = to the end) as AAC at min(rate, source rate).
    int32_t ConvertMediaIntoAAC(const char* input, const char* output, int64_t startMs, int64_t endMs, int channels,
                                int sampleRate);

    // Media tool: frames arrive on the tool's thread through the callback.
    bool OpenFile(const FrameCallback& callback, const std::string& path);
    bool QueryFrameData(int64_t timeMs);
    int ReceiveFrame(qmaVideoData* frame);
    void Close();
    bool HasMediaTool() const { return m_table != nullptr; }

    // Conversions shared by the operations.
    static QmCodec getCodec(int avCodecId);
    static QmVideoRatation getRotation(const AVStream* stream);
    static int64_t getBaseTime(int64_t value, int num, int den);
    // Container time in microseconds to milliseconds, rounded.
    static int64_t getFmpgTime(int64_t microseconds);

private:
    static int frameReceiver(const qmaVideoData* frame, void* user);
    QmRgbFrame AvFrame2RGB(AVCodecContext* dec, AVFrame* src, QmVideoRatation rotation);

    std::unique_ptr<dylib> m_lib;
    void* m_table = nullptr;  // the engine's media-tool table
    void* m_media = nullptr;  // the open media, or null
    std::unique_ptr<uint8_t[]> m_frameBuffer;
    FrameCallback m_callback;
    std::mutex m_callbackMutex;
};

}  // namespace qma
