// Exact seeks through the track decoder: for random positions in a file,
// the time until the right frame is handed out, next to the time of
// "ffmpeg -ss T -i file -frames:v 1 -f null -" for the same position.
//
//   qma_seek_bench [file] [seeks]
//
// Without a file a 1080p 25 fps clip with a key frame every 250 frames is
// made with the ffmpeg program in a temporary folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/CBaseInst.h"
#include "movie/CItemVideo.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "movie/CMovieTrackMedia.h"

namespace {
double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double pct(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}
}  // namespace

int main(int argc, char** argv)
{
    std::string path = argc > 1 ? argv[1] : "";
    const int seeks = argc > 2 ? std::atoi(argv[2]) : 50;
    std::string tmp;
    if (path.empty()) {
        char dir[] = "/tmp/qma-seekbench-XXXXXX";
        if (!mkdtemp(dir))
            return 1;
        tmp = dir;
        path = tmp + "/g250.mp4";
        std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=20 "
                          "-c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p '" +
                          path + "'";
        if (system(cmd.c_str()) != 0)
            return 1;
    }
    CBaseInst inst;
    inst.m_nFrameDuration = 40000;
    auto* movie = new CMovieMng(&inst);
    auto* track = new CMovieTrack(&inst, 0);
    movie->AddTrack(track);
    auto* clip = new CItemVideo(track, &inst);
    if (clip->OpenFile(path.c_str(), 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    track->AddItemBarely(clip, 0);
    const long long dur = clip->GetMediaEnd();

    std::mt19937 rng(1);
    std::vector<double> ours, theirs, ratio;
    for (int i = 0; i < seeks; ++i) {
        long long t = std::uniform_int_distribution<long long>(0, dur - 41)(rng);
        double t0 = nowMs();
        movie->RendVideoData(t, 0, 0, 3);
        while (!movie->IsAllReady() && nowMs() - t0 < 10000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        CMediaFrame* f = track->GetVideoFrame(clip, t, 3);
        double ms = nowMs() - t0;
        if (!f)
            std::fprintf(stderr, "no frame at %lld\n", t);
        char cmd[1200];
        std::snprintf(cmd, sizeof(cmd), "ffmpeg -nostdin -v error -ss %.3f -i '%s' -frames:v 1 -f null -", t / 1000.0,
                      path.c_str());
        double f0 = nowMs();
        if (system(cmd) != 0)
            std::fprintf(stderr, "ffmpeg failed at %lld\n", t);
        double fm = nowMs() - f0;
        ours.push_back(ms);
        theirs.push_back(fm);
        ratio.push_back(ms / std::max(fm, 0.001));
        std::printf("seek %5lld ms: engine %8.1f ms  ffmpeg %8.1f ms  ratio %.2f\n", t, ms, fm, ms / fm);
    }
    std::printf("median: engine %.1f ms, ffmpeg %.1f ms, ratio %.2f\n", pct(ours, 0.5), pct(theirs, 0.5),
                pct(ratio, 0.5));
    std::printf("p95:    engine %.1f ms, ffmpeg %.1f ms, ratio %.2f\n", pct(ours, 0.95), pct(theirs, 0.95),
                pct(ratio, 0.95));
    delete movie;
    if (!tmp.empty())
        system(("rm -rf '" + tmp + "'").c_str());
    return 0;
}
