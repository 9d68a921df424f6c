// Export speed of the engine against the ffmpeg program on the same
// timeline and encoder settings (libx264 "fast" at the engine's bit rates,
// GOP and B-frames, AAC at 44.1 kHz).
//
//   qma_export_bench [--pairs N] [--only concat|pip] [--long] [--keep]
//
// Made with ffmpeg in a work folder ($TMPDIR or /tmp): three 10 s 1080p30
// H.264 clips with sound and a fourth clip for a picture-in-picture.
// Scenarios:
//   concat  the three clips one after another; the peer is
//           "ffmpeg -f concat" re-encoding them;
//   pip     the same, with the fourth clip at half size and 50 % opacity in
//           the top right quarter over the whole middle clip; the peer is an
//           ffmpeg overlay filtergraph.
// The engine side is bin/qmaHost exporting through the engine's C table.
// Every pair runs both programs one after the other (the order alternates
// from pair to pair); the wall time, the CPU time (user + system, children
// included) and the peak resident memory of each process give three ratios
// engine / ffmpeg per pair. Medians come first, then every pair, with the
// load average before and after.
//
// --long adds the flat-memory check: the peak memory of a 10-minute
// timeline (the three clips repeated) against the 30 s one, engine only,
// as the process's peak and as what the export added to the loaded timeline.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "codec/CFFMpegVideoEnc.h"
#include "os/qmaOS.h"

namespace {

struct Usage {
    double wall = 0, cpu = 0, peakMb = 0;
    bool ok = false;
};

// Runs the program with its output thrown away (or written to the file
// out); wall time, CPU time and peak memory of the process (and its
// children).
Usage run(const std::vector<std::string>& args, const std::string& out = "/dev/null")
{
    Usage u;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return u;
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) != pid)
        return u;
    u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    u.cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    u.peakMb = ru.ru_maxrss / 1024.0;
    u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return u;
}

bool exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

bool makeClip(const std::string& path, const std::string& pattern, int hz)
{
    if (exists(path))
        return true;
    std::printf("making %s ...\n", path.c_str());
    std::fflush(stdout);
    return run({"ffmpeg",
                "-nostdin",
                "-y",
                "-v",
                "error",
                "-f",
                "lavfi",
                "-i",
                pattern + "=size=1920x1080:rate=30:duration=10",
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=" + std::to_string(hz) + ":sample_rate=44100:duration=10",
                "-c:v",
                "libx264",
                "-preset",
                "veryfast",
                "-g",
                "60",
                "-pix_fmt",
                "yuv420p",
                "-c:a",
                "aac",
                "-b:a",
                "128k",
                "-shortest",
                path})
        .ok;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string load()
{
    double l[3] = {0, 0, 0};
    if (getloadavg(l, 3) != 3)
        return "?";
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.2f %.2f %.2f", l[0], l[1], l[2]);
    return buf;
}

// The ffmpeg options that match the engine's export of a 1080p30 movie at
// its default bit-rate level.
std::vector<std::string> encoderArgs()
{
    const qmaSoftRates r = qmaSoftEncRates(1920, 1080, AVRational{30, 1}, 60, true);
    return {"-c:v",
            "libx264",
            "-preset",
            "fast",
            "-b:v",
            std::to_string(r.bitRate),
            "-maxrate",
            std::to_string(r.maxRate),
            "-minrate",
            std::to_string(r.minRate),
            "-bufsize",
            std::to_string(r.maxRate),
            "-g",
            std::to_string(r.gop),
            "-keyint_min",
            std::to_string(r.gop),
            "-bf",
            std::to_string(r.maxBFrames),
            "-pix_fmt",
            "yuv420p",
            "-color_primaries",
            "bt709",
            "-color_trc",
            "bt709",
            "-colorspace",
            "bt709",
            "-color_range",
            "tv",
            "-c:a",
            "aac",
            "-b:a",
            "400k",
            "-ar",
            "44100",
            "-ac",
            "2"};
}

struct Scenario {
    std::string name;
    std::string script;               // qmaHost script; OUT stands for the output path
    std::vector<std::string> ffmpeg;  // the peer's command line
};

std::string withOut(std::string script, const std::string& out)
{
    const size_t at = script.find("OUT");
    if (at != std::string::npos)
        script.replace(at, 3, out);
    return script;
}

std::string timeline(const std::vector<std::string>& clips, int repeats)
{
    std::string s = "set 12 1920 1080\nset 3 30 1000000\nset 4 60\ntrack 0\n";
    long long pos = 0;
    for (int r = 0; r < repeats; ++r)
        for (const std::string& c : clips) {
            s += "add 0 1 " + std::to_string(pos) + " " + c + "\n";
            pos += 10000;
        }
    return s;
}

// The engine's export through the host; *before, when given, receives the
// resident memory (MB) of the host when the export started.
Usage engine(const std::string& host, const std::string& dir, const std::string& script, const std::string& out,
             double* before = nullptr)
{
    const std::string file = dir + "/bench-script.txt", log = dir + "/bench-host.txt";
    std::ofstream(file) << withOut(script, out);
    const Usage u = run({host, "--script", file}, log);
    if (before) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find("rss0=");
        *before = at == std::string::npos ? 0 : std::atof(text.c_str() + at + 5) / 1024.0;
    }
    return u;
}

}  // namespace

int main(int argc, char** argv)
{
    int pairs = 3;
    bool longCheck = false, keep = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pairs" && i + 1 < argc)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--long")
            longCheck = true;
        else if (a == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--pairs N] [--only concat|pip] [--long] [--keep]\n", argv[0]);
            return 2;
        }
    }
    char app[QMA_MAX_PATH];
    const std::string host = qmaGetAppPath(nullptr, app, sizeof(app)) == 0 ? std::string(app) + "bin/qmaHost" : "";
    if (access(host.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no engine host at %s\n", host.c_str());
        return 1;
    }
    const char* tmp = getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qma-export-bench";
    mkdir(dir.c_str(), 0755);
    const std::vector<std::string> clips = {dir + "/clip1.mp4", dir + "/clip2.mp4", dir + "/clip3.mp4"};
    const std::string pip = dir + "/pip.mp4";
    for (int i = 0; i < 3; ++i)
        if (!makeClip(clips[i], "testsrc2", 300 * (i + 1)))
            return 1;
    if (!makeClip(pip, "testsrc", 1000))
        return 1;
    {
        std::ofstream list(dir + "/list.txt");
        for (const std::string& c : clips)
            list << "file '" << c << "'\n";
    }
    const std::string engineOut = dir + "/engine.mp4", ffmpegOut = dir + "/ffmpeg.mp4";

    std::vector<Scenario> scenarios;
    {
        Scenario s{"concat", timeline(clips, 1) + "make OUT\n", {}};
        s.ffmpeg = {"ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "concat", "-safe", "0", "-i", dir + "/list.txt"};
        for (const std::string& a : encoderArgs())
            s.ffmpeg.push_back(a);
        s.ffmpeg.push_back(ffmpegOut);
        scenarios.push_back(s);
    }
    {
        // Item 3: the picture-in-picture on track 0 (on top) over the middle
        // clip: half size, centre at (0.5, 0.5) of the half-extents, which
        // is the top right quarter, half opaque.
        std::string script = timeline(clips, 1);
        script.replace(script.find("track 0\n"), 8, "track 0\ntrack 1\n");
        for (size_t at = script.find("add 0 "); at != std::string::npos; at = script.find("add 0 ", at + 1))
            script.replace(at, 6, "add 1 ");
        script +=
            "add 0 1 10000 " + pip + "\niset 3 0x10043 50\nisetf 3 0x10038 0 0.5 0.5\nisetf 3 0x10037 0 0.5 0.5\n";
        script += "make OUT\n";
        Scenario s{"pip", script, {}};
        s.ffmpeg = {"ffmpeg",
                    "-nostdin",
                    "-y",
                    "-v",
                    "error",
                    "-f",
                    "concat",
                    "-safe",
                    "0",
                    "-i",
                    dir + "/list.txt",
                    "-i",
                    pip,
                    "-filter_complex",
                    "[1:v]setpts=PTS+10/TB,scale=960:540,format=yuva420p,colorchannelmixer=aa=0.5[p];"
                    "[0:v][p]overlay=x=960:y=0:eof_action=pass:format=yuv420[v]",
                    "-map",
                    "[v]",
                    "-map",
                    "0:a"};
        for (const std::string& a : encoderArgs())
            s.ffmpeg.push_back(a);
        s.ffmpeg.push_back(ffmpegOut);
        scenarios.push_back(s);
    }

    std::printf("ratios engine / ffmpeg, medians of %d paired runs\n", pairs);
    for (const Scenario& sc : scenarios) {
        if (!only.empty() && sc.name != only)
            continue;
        std::vector<double> wall, cpu, mem;
        std::vector<std::string> lines;
        const std::string before = load();
        for (int p = 0; p < pairs; ++p) {
            Usage e, f;
            if (p % 2 == 0) {
                e = engine(host, dir, sc.script, engineOut);
                f = run(sc.ffmpeg);
            } else {
                f = run(sc.ffmpeg);
                e = engine(host, dir, sc.script, engineOut);
            }
            if (!e.ok || !f.ok) {
                std::fprintf(stderr, "%s: pair %d failed (engine %d, ffmpeg %d)\n", sc.name.c_str(), p + 1, e.ok, f.ok);
                return 1;
            }
            wall.push_back(e.wall / f.wall);
            cpu.push_back(e.cpu / f.cpu);
            mem.push_back(e.peakMb / f.peakMb);
            char buf[256];
            std::snprintf(
                buf, sizeof(buf),
                "  pair %d: engine %.2f s wall %.2f s cpu %.0f MB | ffmpeg %.2f s wall %.2f s cpu %.0f MB | load %s\n",
                p + 1, e.wall, e.cpu, e.peakMb, f.wall, f.cpu, f.peakMb, load().c_str());
            lines.push_back(buf);
        }
        std::printf("%s: wall %.2fx  cpu %.2fx  peak memory %.2fx  (load before %s, after %s)\n", sc.name.c_str(),
                    median(wall), median(cpu), median(mem), before.c_str(), load().c_str());
        for (const std::string& l : lines)
            std::fputs(l.c_str(), stdout);
        std::fflush(stdout);
    }

    if (longCheck) {
        // The process peak, and what the export added to the memory the
        // loaded timeline already held.
        double shortBefore = 0, longBefore = 0;
        const Usage shortRun = engine(host, dir, timeline(clips, 1) + "make OUT\n", engineOut, &shortBefore);
        const Usage longRun = engine(host, dir, timeline(clips, 20) + "make OUT\n", engineOut, &longBefore);
        if (!shortRun.ok || !longRun.ok) {
            std::fprintf(stderr, "flat-memory check failed to run\n");
            return 1;
        }
        std::printf("memory: 10 min timeline peak %.0f MB, 30 s timeline %.0f MB: %.2fx (%.1f s for 10 min, load %s)\n",
                    longRun.peakMb, shortRun.peakMb, longRun.peakMb / shortRun.peakMb, longRun.wall, load().c_str());
        std::printf("memory: the export added %.0f MB to the loaded 10 min timeline (%.0f MB), %.0f MB to the 30 s one "
                    "(%.0f MB): %.2fx\n",
                    longRun.peakMb - longBefore, longBefore, shortRun.peakMb - shortBefore, shortBefore,
                    (longRun.peakMb - longBefore) / (shortRun.peakMb - shortBefore));
    }
    if (!keep) {
        unlink(engineOut.c_str());
        unlink(ffmpegOut.c_str());
    }
    return 0;
}
