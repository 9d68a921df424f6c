// Export wall time of a clip with chroma keying (radius 1) and with a
// feathered mask, each next to the plain export of the same clip on the same
// machine, through the engine's host program (bin/qmaHost). Runs are paired
// (plain, keyed, feathered, in turn) and the medians of the per-pair ratios
// are printed with the load average.
//
//   qma_mask_bench [clip.mp4 | -] [pairs]
// Without a clip (or with "-"), a 10 s 1080p30 H.264 clip is made with
// ffmpeg first. Run
// it where an OpenGL 3.3 context can be made (under xvfb-run on a server).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string run(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// The host's own timing of the export ("make ... ms=N"), in milliseconds; -1
// when the export did not finish.
double exportMs(const std::string& tmp, const std::string& name, const std::string& clip, const std::string& extra)
{
    const std::string script = tmp + "/" + name + ".txt";
    std::ofstream(script) << "set 12 1920 1080\nset 3 30 1000000\ntrack 0\nadd 0 1 0 " << clip << "\n"
                          << extra << "make " << tmp << "/" << name << ".mp4\n";
    const std::string out = run("'" QMA_HOST_PATH "' --script '" + script + "' 2>/dev/null");
    const size_t at = out.find("make rc=");
    if (at == std::string::npos || out.find("finished=1", at) == std::string::npos)
        return -1;
    const size_t ms = out.find("ms=", at);
    return ms == std::string::npos ? -1 : std::atof(out.c_str() + ms + 3);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string load()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* base = getenv("TMPDIR");
    const std::string tmp = std::string(base && *base ? base : "/tmp");
    const bool own = argc <= 1 || std::string(argv[1]) == "-";
    const std::string clip = own ? tmp + "/qma-bench-1080p30-10s.mp4" : argv[1];
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (own && access(clip.c_str(), R_OK) != 0) {
        printf("making %s ...\n", clip.c_str());
        const std::string cmd = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 "
                                "-c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p '" +
                                clip + "'";
        if (system(cmd.c_str()) != 0) {
            fprintf(stderr, "ffmpeg could not make the clip\n");
            return 1;
        }
    }
    const std::string keyed = "set item 0 0x10700 1\nset item 0 0x10701 0 0x00FF00\nset item 0 0x10702 0 0 f=0.5\n"
                              "set item 0 0x10703 0 0 f=0.5\nset item 0 0x10704 0 0 f=1\n";
    const std::string feathered = "set item 0 0x10075 3\nset item 0 0x10038 100 f=0.7,0.7\nset item 0 0x10076 50\n";
    printf("load before: %s\n", load().c_str());
    std::vector<double> plainMs, keyMs, maskMs, keyRatio, maskRatio;
    for (int i = 0; i < pairs; ++i) {
        const double p = exportMs(tmp, "bench-plain", clip, "");
        const double k = exportMs(tmp, "bench-keyed", clip, keyed);
        const double m = exportMs(tmp, "bench-feathered", clip, feathered);
        if (p <= 0 || k <= 0 || m <= 0) {
            fprintf(stderr, "an export failed (plain %.0f, keyed %.0f, feathered %.0f ms)\n", p, k, m);
            return 1;
        }
        plainMs.push_back(p), keyMs.push_back(k), maskMs.push_back(m);
        keyRatio.push_back(k / p), maskRatio.push_back(m / p);
        printf("pair %d: plain %.0f ms, keyed %.0f ms (%.2fx), feathered %.0f ms (%.2fx)\n", i + 1, p, k, k / p, m,
               m / p);
    }
    printf("median of %d pairs: plain %.0f ms; chroma key (radius 1) %.2fx; feathered mask %.2fx\n", pairs,
           median(plainMs), median(keyRatio), median(maskRatio));
    printf("load after: %s\n", load().c_str());
    return 0;
}
