// Media fixtures for the codec tests, made with the ffmpeg program in a
// per-process temporary folder.
#pragma once

#include <cerrno>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mediatest {

inline const std::string& TempDir()
{
    static std::string dir = [] {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kivo-media-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        const char* made = mkdtemp(buf.data());
        std::string d = made ? made : "/tmp";
        static struct Cleanup {
            std::string d;
            ~Cleanup()
            {
                if (!d.empty())
                    system(("rm -rf '" + d + "'").c_str());
            }
        } cleanup;
        cleanup.d = d;
        return d;
    }();
    return dir;
}

// Folder shared by the test processes for fixtures: each fixture is named
// after a hash of its ffmpeg arguments and written under a temporary name
// first, so parallel processes never see a half-written file.
inline const std::string& SharedDir()
{
    static std::string dir = [] {
        const char* base = getenv("TMPDIR");
        std::string d = std::string(base && *base ? base : "/tmp") + "/kivo-media-fixtures-" + std::to_string(getuid());
        mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

// Runs "ffmpeg -y -v error <args> <out>" and returns the output path; made
// once and shared between test processes. Empty when ffmpeg failed.
inline std::string Make(const std::string& name, const std::string& args)
{
    unsigned long long h = 1469598103934665603ULL;
    for (char c : args)
        h = (h ^ (unsigned char)c) * 1099511628211ULL;
    char tag[32];
    snprintf(tag, sizeof(tag), "%016llx-", h);
    std::string out = SharedDir() + "/" + tag + name;
    if (access(out.c_str(), R_OK) == 0)
        return out;
    std::string tmp = TempDir() + "/part-" + tag + name;
    std::string cmd = "ffmpeg -nostdin -y -v error " + args + " '" + tmp + "' 2>/dev/null";
    if (system(cmd.c_str()) != 0)
        return std::string();
    // link() never replaces a fixture another process placed first: a test
    // may already be reading it, or keying names on its time stamps.
    const bool placed = link(tmp.c_str(), out.c_str()) == 0 || errno == EEXIST;
    unlink(tmp.c_str());
    return placed ? out : std::string();
}

// 1920x1080 25 fps, 2 s, H.264 with a key frame every 25 frames.
inline std::string H264Clip()
{
    return Make(
        "a.mp4",
        "-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=2 -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p");
}
// The same picture stream with a display matrix that asks for a 90 degree
// clockwise turn (FFmpeg 5.1's command line takes the "rotate" value as the
// matrix's counter-clockwise angle, so 270 gives a matrix of -90).
inline std::string RotatedClip()
{
    std::string src = H264Clip();
    return Make("rot.mp4", "-i '" + src + "' -c copy -metadata:s:v:0 rotate=270");
}
// A small clip with audio: 320x240 H.264 plus 48 kHz stereo AAC, 2 s.
inline std::string SmallAvClip()
{
    return Make("av.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -f lavfi -i "
                          "sine=frequency=1000:sample_rate=48000:duration=2 -ac 2 -c:v libx264 -preset ultrafast -g 25 "
                          "-c:a aac -shortest");
}
inline std::string Mp3Clip()
{
    return Make("a.mp3", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -c:a libmp3lame -b:a 128k");
}
inline std::string AacSine()
{
    return Make("sine.m4a", "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2 -ac 2 -c:a aac -b:a 192k");
}

// Raw bytes of a file.
inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> data;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return data;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        data.insert(data.end(), buf, buf + n);
    fclose(f);
    return data;
}

inline bool WriteAll(const std::string& path, const std::vector<uint8_t>& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

// Standard output of a shell command (ffprobe, ffmpeg), whatever its exit.
inline std::string CommandOutput(const std::string& cmd)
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

// Output of "ffmpeg <args> -f rawvideo -" (the args name the input and
// options; the output format and pixel format are given by the caller).
inline std::vector<uint8_t> FfmpegRaw(const std::string& args)
{
    std::vector<uint8_t> data;
    std::string cmd = "ffmpeg -nostdin -v error " + args + " - 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return data;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        data.insert(data.end(), buf, buf + n);
    pclose(p);
    return data;
}

// PSNR of two 8-bit pictures given as rows (stride a / b), in dB; 99 for
// equal pictures. With skipAlpha every fourth byte of 4-byte pixels is left out.
inline double Psnr(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int width, int height,
                   int bytesPerPixel = 1, bool skipAlpha = false)
{
    unsigned long long se = 0, n = 0;
    const int rowBytes = width * bytesPerPixel;
    const bool skip = skipAlpha && bytesPerPixel == 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* pa = a + size_t(y) * strideA;
        const uint8_t* pb = b + size_t(y) * strideB;
        for (int x = 0; x < rowBytes; ++x) {
            if (skip && (x & 3) == 3)
                continue;
            int d = int(pa[x]) - int(pb[x]);
            se += unsigned(d * d);
        }
        n += skip ? rowBytes / 4 * 3 : rowBytes;
    }
    if (se == 0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (double(se) / double(n)));
}

}  // namespace mediatest
