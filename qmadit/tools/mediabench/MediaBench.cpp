// Decode throughput of a video file through the engine's media source and
// software decoder, next to "ffmpeg -threads N -i f.mp4 -f null -" on the
// same machine.
//
//   qma_media_bench [file.mp4] [threads]
// Without a file, a 60 s 1080p H.264 clip is made with ffmpeg first.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"

namespace {

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int engineDecode(const std::string& path)
{
    CFFMpegSource src(nullptr);
    if (src.OpenSource(path.c_str(), 0, QMA_SOURCE_VIDEO, false) != 0)
        return -1;
    CFFMpegVideoDec dec(nullptr);
    if (dec.Init(src.GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0)) != 0)
        return -1;
    int frames = 0;
    for (;;) {
        AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_VIDEO);
        AVFrame* f = dec.GetFrame(pkt);
        if (dec.GetEOFStatus())
            break;
        if (f)
            ++frames;
        if (!pkt && !f)
            break;
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_ERROR);
    std::string path;
    if (argc > 1) {
        path = argv[1];
    } else {
        const char* base = getenv("TMPDIR");
        path = std::string(base && *base ? base : "/tmp") + "/qma-bench-1080p60s.mp4";
        if (access(path.c_str(), R_OK) != 0) {
            printf("making %s ...\n", path.c_str());
            std::string cmd = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 "
                              "-c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p '" +
                              path + "'";
            if (system(cmd.c_str()) != 0) {
                fprintf(stderr, "ffmpeg could not make the clip\n");
                return 1;
            }
        }
    }
    int threads = argc > 2 ? atoi(argv[2]) : 0;
    if (threads <= 0) {
        long n = sysconf(_SC_NPROCESSORS_ONLN) - 1;
        threads = n < 1 ? 1 : (n > 8 ? 8 : int(n));  // what the engine's decoder uses
    }

    auto t0 = std::chrono::steady_clock::now();
    int frames = engineDecode(path);
    double engine = seconds(t0);
    if (frames <= 0) {
        fprintf(stderr, "the engine could not decode %s\n", path.c_str());
        return 1;
    }

    t0 = std::chrono::steady_clock::now();
    std::string cmd = "ffmpeg -nostdin -v error -threads " + std::to_string(threads) + " -i '" + path + "' -f null -";
    if (system(cmd.c_str()) != 0) {
        fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    double ffmpeg = seconds(t0);

    printf("frames %d, threads %d\n", frames, threads);
    printf("engine: %.2f s, %.1f fps\n", engine, frames / engine);
    printf("ffmpeg: %.2f s, %.1f fps\n", ffmpeg, frames / ffmpeg);
    printf("ratio engine/ffmpeg throughput: %.2f\n", ffmpeg / engine);
    return 0;
}
