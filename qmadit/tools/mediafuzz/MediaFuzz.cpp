// libFuzzer entry: each input is written to a file and goes through the
// media source and the video and audio decoders, as the engine uses them.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja && cmake --build build-fuzz --target qma_media_fuzz
//   build-fuzz/tools/qma_media_fuzz -max_total_time=300 -max_len=262144 corpus/
// Seed the corpus with small files made by ffmpeg (mp4, mkv, mp3, h264).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "codec/CFFMpegAudio.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"

namespace {
std::string InputPath()
{
    static std::string path = [] {
        const char* base = getenv("TMPDIR");
        return std::string(base && *base ? base : "/tmp") + "/qma-media-fuzz-" + std::to_string(getpid());
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::string path = InputPath();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        fwrite(data, 1, size, f);
    fclose(f);

    CFFMpegSource src(nullptr);
    if (src.OpenSource(path.c_str(), 0, QMA_SOURCE_AV, true) == 0) {
        CFFMpegVideoDec vdec(nullptr);
        CFFMpegAudioDec adec(nullptr);
        bool v = src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0) && vdec.Init(src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0)) == 0;
        bool a = src.GetCodecFormat(AVMEDIA_TYPE_AUDIO, 0) && adec.Init(src.GetCodecFormat(AVMEDIA_TYPE_AUDIO, 0)) == 0;
        for (int i = 0; i < 300 && (v || a); ++i) {
            if (v) {
                AVPacket* p = src.ReadPacket(AVMEDIA_TYPE_VIDEO);
                vdec.GetFrame(p);
                if (!p && (vdec.GetEOFStatus() || !vdec.GetFrame(nullptr)))
                    v = false;
            }
            if (a) {
                AVPacket* p = src.ReadPacket(AVMEDIA_TYPE_AUDIO);
                for (AVFrame* fr = adec.GetFrame(p); fr; fr = adec.GetFrame(nullptr)) {
                }
                if (!p)
                    a = false;
            }
        }
        src.GetMaxGopNum();
        src.SetPos(src.GetDuration() / 2);
        src.ReadKeyPacket(0);
    }
    unlink(path.c_str());
    return 0;
}
