// qmaHost: a small host of the engine library. It loads libqmaCore.so by
// path, creates an engine through qmaCreateEngineDeferredGL (making its
// off-screen OpenGL context when the engine first draws) and runs an edit
// script against the engine table, one command per line (from a file with
// --script, or as arguments where ";" separates commands). Each command
// prints one result line.
//
//   track N                      create (or find) track number N
//   removetrack N
//   add N KIND POS PATH          place an item of kind KIND on track N; the
//                                item is named by its order of addition (0, 1, ...)
//   del I | cut I POS | move I N POS
//   set ID INT [LL] [DATA]       movie parameter
//   set item I ID INT [LL] [DATA]
//   iset I ID INT [LL] [DATA]    media parameter of item I; LL "len" is the
//                                byte length of a bytes= file
//   isetf I ID INT [F ...]       the same with the floats as its data (an array)
//   get ID                       movie parameter (prints int and ll)
//   get item I ID [INT [LL]] [DATA]
//                                media parameter of item I, INT and LL in
//                                (the mask selector 100, a time); prints int,
//                                ll and the data read back
//   DATA is one of: f=X,Y,...    floats (a float pair, a rectangle)
//                   i=N,...      32-bit ints (the mask selector for rotation)
//                   pts=X:Y,...  a point list (std::vector<qmaPoint>)
//                   str=TEXT     a text (a path)
//                   bytes=PATH   the contents of a file
//   setpos POS | pos | dur
//   tracks                       track list: index, number, item count
//   items N                      items of track N: in and out points
//   rend POS                     ask for a frame and wait for the ready event
//   frame POS FILE W H           render the frame at POS into a PNG
//   audio POS                    fill one audio block; prints its peak
//   make PATH                    export the movie into PATH (steps until the
//                                finished or failed event, then qma_Stop)
//   makestart PATH               start an export (qma_Make) without stepping
//   makestep N                   N export steps (fewer once it has ended)
//   makefinish                   step the export to its end, then qma_Stop;
//                                prints the line make prints
//   play MS                      start playback when it is not running and,
//                                for MS ms, render a 320x240 frame whenever
//                                the play clock asks for one; prints how many
//   stop                         qma_Stop
//
// The make line ends with rss0=, the resident memory (kB) when the export
// started. The effects SDK's resource folder is <exe>/../share/kivo/.
//
// Options: --lib PATH (default <exe>/../lib/kivo/libqmaCore.so),
//          --gl MAJOR.MINOR (context version asked for, default 3.3),
//          --eager-gl (make the context before the engine, as an editor
//          does; by default it is made when the engine first draws, so an
//          export whose frames all go straight to the encoder makes none).
// The line "gl VERSION" is printed when the context is made.
// Exit status: 0 when the script ran, 2 when the engine could not be made,
// 3 for a bad command line or script.
#include <GL/glew.h>
#include <dlfcn.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "QmaGLContext.h"
#include "qmaCoreApi.h"

namespace {

struct Events {
    std::mutex lock;
    std::condition_variable cond;
    int ready = 0;
    // Export events.
    int progress = 0;
    bool progressRising = true;
    long long lastProgressPos = -1;
    int finished = 0;
    int failed = 0;
    int failValue = 0;
};

int onNotify(void* pUser, qmaEventItem* pItem, bool)
{
    auto* ev = static_cast<Events*>(pUser);
    if (pItem->nEventID == QMA_EVENT_MAKE_PROGRESS || pItem->nEventID == QMA_EVENT_MAKE_FINISHED ||
        pItem->nEventID == QMA_EVENT_MAKE_FAILED) {
        std::lock_guard<std::mutex> g(ev->lock);
        if (pItem->nEventID == QMA_EVENT_MAKE_PROGRESS) {
            ev->progress++;
            if (pItem->llValue <= ev->lastProgressPos)
                ev->progressRising = false;
            ev->lastProgressPos = pItem->llValue;
        } else if (pItem->nEventID == QMA_EVENT_MAKE_FINISHED) {
            ev->finished++;
        } else {
            ev->failed++;
            ev->failValue = pItem->nValue;
        }
        return 0;
    }
    if (pItem->nEventID == QMA_EVENT_ITEM_CHANGED || pItem->nEventID == QMA_EVENT_PLAY_POS) {
        std::lock_guard<std::mutex> g(ev->lock);
        ev->ready++;
        ev->cond.notify_all();
    }
    return 0;
}

std::string exeFolder()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return ".";
    buf[n] = 0;
    std::string p(buf);
    return p.substr(0, p.rfind('/'));
}

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL rows run bottom-up.
    for (int y = h - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(&rgba[(size_t)y * w * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// One point of a point list, as the engine's point lists hold it.
struct HostPoint {
    float x;
    float y;
    uint8_t flag;
};

// The optional 64-bit argument and data pointer of a set or get: from word
// `at` on, an optional LL (a number, or "len" for the byte length of a
// bytes= file) and an optional DATA word.
struct Data {
    long long ll = 0;
    std::vector<float> floats;
    std::vector<int> ints;
    std::vector<HostPoint> points;
    std::string str;
    std::vector<char> bytes;
    char kind = 0;  // 'f', 'i', 'p', 's', 'b' or 0 for none

    bool parse(const std::vector<std::string>& a, size_t at)
    {
        bool lengthOfBytes = false;
        if (at < a.size() && a[at].find('=') == std::string::npos) {
            if (a[at] == "len")
                lengthOfBytes = true;
            else
                ll = std::strtoll(a[at].c_str(), nullptr, 0);
            ++at;
        }
        if (at < a.size()) {
            const std::string& w = a[at];
            const size_t eq = w.find('=');
            if (eq == std::string::npos)
                return false;
            const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
            std::vector<std::string> parts;
            std::istringstream in(value);
            for (std::string p; std::getline(in, p, ',');)
                parts.push_back(p);
            if (key == "f") {
                kind = 'f';
                for (const auto& p : parts)
                    floats.push_back(std::strtof(p.c_str(), nullptr));
            } else if (key == "i") {
                kind = 'i';
                for (const auto& p : parts)
                    ints.push_back((int)std::strtol(p.c_str(), nullptr, 0));
            } else if (key == "pts") {
                kind = 'p';
                for (const auto& p : parts) {
                    const size_t colon = p.find(':');
                    if (colon == std::string::npos)
                        return false;
                    points.push_back({std::strtof(p.c_str(), nullptr), std::strtof(p.c_str() + colon + 1, nullptr), 0});
                }
            } else if (key == "str") {
                kind = 's';
                str = value;
            } else if (key == "bytes") {
                kind = 'b';
                std::ifstream f(value, std::ios::binary);
                if (!f)
                    return false;
                bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            } else {
                return false;
            }
        }
        if (lengthOfBytes)
            ll = (long long)bytes.size();
        return true;
    }

    void* pointer()
    {
        switch (kind) {
        case 'f': return floats.data();
        case 'i': return ints.data();
        case 'p': return &points;
        case 's': return &str[0];
        case 'b': return bytes.data();
        default: return nullptr;
        }
    }

    // What a get left in the data, for the result line.
    std::string text() const
    {
        std::string out;
        char buf[64];
        if (kind == 'f') {
            out = " f=";
            for (size_t i = 0; i < floats.size(); ++i) {
                std::snprintf(buf, sizeof(buf), "%s%.4f", i ? "," : "", floats[i]);
                out += buf;
            }
        } else if (kind == 'p') {
            out = " pts=";
            for (size_t i = 0; i < points.size(); ++i) {
                std::snprintf(buf, sizeof(buf), "%s%.4f:%.4f", i ? "," : "", points[i].x, points[i].y);
                out += buf;
            }
        }
        return out;
    }
};

class Host {
public:
    Host(qmaEngineTable* t) : m_t(*t) {}

    // Runs one command; false for a malformed command.
    bool run(const std::vector<std::string>& a)
    {
        const std::string& c = a[0];
        auto need = [&](size_t n) { return a.size() >= n + 1; };
        void* h = m_t.hEngine;
        if (c == "track" && need(1)) {
            int n = std::atoi(a[1].c_str());
            void* tr = m_t.qma_CreateTrack(h, n);
            std::printf("track %d %s\n", n, tr ? "ok" : "failed");
        } else if (c == "removetrack" && need(1)) {
            int n = std::atoi(a[1].c_str());
            std::printf("removetrack %d rc=0x%x\n", n, (unsigned)m_t.qma_RemoveTrack(h, findTrack(n)));
        } else if (c == "add" && need(4)) {
            void* tr = findTrack(std::atoi(a[1].c_str()));
            void* it = m_t.qma_AddMedia(h, tr, a[4].c_str(), std::atoi(a[2].c_str()), std::atoll(a[3].c_str()));
            m_items.push_back(it);
            if (it)
                std::printf("add item %zu ok\n", m_items.size() - 1);
            else
                std::printf("add item %zu failed\n", m_items.size() - 1);
        } else if (c == "del" && need(1)) {
            std::printf("del rc=0x%x\n", (unsigned)m_t.qma_DelMovieItem(h, item(a[1])));
        } else if (c == "cut" && need(2)) {
            void* right = nullptr;
            int rc = m_t.qma_CutMovieItem(h, item(a[1]), std::atoll(a[2].c_str()), 0, &right);
            if (rc == 0)
                m_items.push_back(right);
            std::printf("cut rc=0x%x%s\n", (unsigned)rc,
                        rc == 0 ? (" item " + std::to_string(m_items.size() - 1)).c_str() : "");
        } else if (c == "move" && need(3)) {
            int rc = m_t.qma_MovMovieItem(h, item(a[1]), findTrack(std::atoi(a[2].c_str())), std::atoll(a[3].c_str()));
            std::printf("move rc=0x%x\n", (unsigned)rc);
        } else if (c == "set" && need(4) && a[1] == "item") {
            void* it = item(a[2]);
            int id = (int)std::strtol(a[3].c_str(), nullptr, 0);
            Data d;
            if (!d.parse(a, 5))
                return false;
            std::printf(
                "set item %s 0x%x rc=0x%x\n", a[2].c_str(), (unsigned)id,
                (unsigned)m_t.qma_SetMediaParam(it, id, (int)std::strtol(a[4].c_str(), nullptr, 0), d.ll, d.pointer()));
        } else if (c == "get" && need(3) && a[1] == "item") {
            void* it = item(a[2]);
            int id = (int)std::strtol(a[3].c_str(), nullptr, 0);
            Data d;
            int v = need(4) && a[4].find('=') == std::string::npos ? (int)std::strtol(a[4].c_str(), nullptr, 0) : 0;
            if (!d.parse(a, need(4) && a[4].find('=') == std::string::npos ? 5 : 4))
                return false;
            int rc = m_t.qma_GetMediaParam(it, id, &v, &d.ll, d.pointer());
            std::printf("get item %s 0x%x rc=0x%x int=%d ll=%lld%s\n", a[2].c_str(), (unsigned)id, (unsigned)rc, v,
                        d.ll, d.text().c_str());
        } else if (c == "isetf" && need(3)) {
            int id = (int)std::strtol(a[2].c_str(), nullptr, 0);
            std::vector<float> data;
            for (size_t i = 4; i < a.size(); ++i)
                data.push_back(std::strtof(a[i].c_str(), nullptr));
            int rc =
                m_t.qma_SetMediaParam(item(a[1]), id, std::atoi(a[3].c_str()), 0, data.empty() ? nullptr : data.data());
            std::printf("isetf %s 0x%x rc=0x%x\n", a[1].c_str(), (unsigned)id, (unsigned)rc);
        } else if (c == "set" && need(2)) {
            int id = (int)std::strtol(a[1].c_str(), nullptr, 0);
            Data d;
            if (!d.parse(a, 3))
                return false;
            std::printf("set %d rc=0x%x\n", id,
                        (unsigned)m_t.qma_SetMovieParam(h, id, std::atoi(a[2].c_str()), d.ll, d.pointer()));
        } else if (c == "iset" && need(3)) {
            int id = (int)std::strtol(a[2].c_str(), nullptr, 0);
            Data d;
            if (!d.parse(a, 4))
                return false;
            std::printf("iset %s 0x%x rc=0x%x\n", a[1].c_str(), (unsigned)id,
                        (unsigned)m_t.qma_SetMediaParam(item(a[1]), id, (int)std::strtol(a[3].c_str(), nullptr, 0),
                                                        d.ll, d.pointer()));
        } else if (c == "get" && need(1)) {
            int id = (int)std::strtol(a[1].c_str(), nullptr, 0);
            int v = 0;
            long long ll = 0;
            int rc = m_t.qma_GetMovieParam(h, id, &v, &ll, nullptr);
            std::printf("get %d rc=0x%x int=%d ll=%lld\n", id, (unsigned)rc, v, ll);
        } else if (c == "setpos" && need(1)) {
            std::printf("setpos %lld\n", m_t.qma_SetMoviePos(h, std::atoll(a[1].c_str())));
        } else if (c == "pos") {
            std::printf("pos %lld\n", m_t.qma_GetMoviePos(h));
        } else if (c == "dur") {
            std::printf("dur %lld\n", m_t.qma_GetMovieDur(h));
        } else if (c == "tracks") {
            int n = m_t.qma_GetTrackNum(h);
            std::printf("tracks %d\n", n);
            for (int i = 0; i < n; ++i) {
                int number = 0;
                void* tr = m_t.qma_GetTrackObj(h, i, &number);
                std::printf("track[%d] number=%d items=%d\n", i, number, m_t.qma_GetTrackItemNum(h, tr));
            }
        } else if (c == "items" && need(1)) {
            void* tr = findTrack(std::atoi(a[1].c_str()));
            int n = m_t.qma_GetTrackItemNum(h, tr);
            for (int i = 0; i < n; ++i) {
                void* it = m_t.qma_GetTrackItemObj(h, tr, i);
                long long in = 0, out = 0, mpos = 0, mend = 0;
                int kind = 0;
                m_t.qma_GetMediaParam(it, QMA_IPARAM_KIND, &kind, nullptr, nullptr);
                m_t.qma_GetMediaParam(it, QMA_IPARAM_MOVIE_POS, nullptr, &in, nullptr);
                m_t.qma_GetMediaParam(it, QMA_IPARAM_MOVIE_END, nullptr, &out, nullptr);
                m_t.qma_GetMediaParam(it, QMA_IPARAM_MEDIA_POS, nullptr, &mpos, nullptr);
                m_t.qma_GetMediaParam(it, QMA_IPARAM_MEDIA_END, nullptr, &mend, nullptr);
                std::printf("item kind=%d movie=%lld-%lld media=%lld-%lld\n", kind, in, out, mpos, mend);
            }
        } else if (c == "make" && need(1)) {
            makeStart(a[1]);
            makeFinish();
        } else if (c == "makestart" && need(1)) {
            makeStart(a[1]);
            std::printf("makestart rc=0x%x\n", (unsigned)m_make.rc);
        } else if (c == "makestep" && need(1)) {
            const int n = std::atoi(a[1].c_str());
            for (int i = 0; i < n && makeStep(); ++i) {
            }
            std::printf("makestep steps=%lld step=0x%x\n", m_make.steps, (unsigned)m_make.steprc);
        } else if (c == "makefinish") {
            makeFinish();
        } else if (c == "play" && need(1)) {
            play(std::atoll(a[1].c_str()));
        } else if (c == "stop") {
            std::printf("stop rc=0x%x\n", (unsigned)m_t.qma_Stop(h));
        } else if (c == "rend" && need(1)) {
            std::printf("rend %s\n", rend(std::atoll(a[1].c_str())) ? "ready" : "failed");
        } else if (c == "frame" && need(4)) {
            frame(std::atoll(a[1].c_str()), a[2], std::atoi(a[3].c_str()), std::atoi(a[4].c_str()));
        } else if (c == "audio" && need(1)) {
            std::vector<float> buf(1024 * 2, 1.0f);
            qmaAudioData ad{};
            ad.pBuff = buf.data();
            ad.nSize = (int32_t)(buf.size() * sizeof(float));
            ad.llTime = std::atoll(a[1].c_str());
            int rc = m_t.qma_FillAudioData(h, &ad);
            float peak = 0;
            for (float s : buf)
                peak = std::fmax(peak, std::fabs(s));
            std::printf("audio rc=0x%x rate=%d channels=%d peak=%.4f\n", (unsigned)rc, ad.nSampleRate, ad.nChannels,
                        peak);
        } else {
            return false;
        }
        std::fflush(stdout);
        return true;
    }

    Events m_events;

private:
    // An export: qma_Make, then steps (movie parameter 257) until the
    // finished or failed event, then qma_Stop, which prints one line.
    struct Make {
        int rc = -1;
        int steprc = 0;
        long long steps = 0;
        long rssBefore = 0;  // resident memory (kB) when the export started
        std::chrono::steady_clock::time_point t0;
    } m_make;

    static long residentKb()
    {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 6, "VmRSS:") == 0)
                return std::atol(line.c_str() + 6);
        return 0;
    }

    void makeStart(const std::string& path)
    {
        Events* ev = &m_events;
        {
            std::lock_guard<std::mutex> g(ev->lock);
            ev->progress = ev->finished = ev->failed = ev->failValue = 0;
            ev->progressRising = true;
            ev->lastProgressPos = -1;
        }
        m_make = Make();
        m_make.rssBefore = residentKb();
        m_make.t0 = std::chrono::steady_clock::now();
        m_make.rc = m_t.qma_Make(m_t.hEngine, path.c_str());
    }

    // One step; false once the export has ended (or never started).
    bool makeStep()
    {
        Events* ev = &m_events;
        if (m_make.rc != 0 || m_make.steprc != 0)
            return false;
        {
            std::lock_guard<std::mutex> g(ev->lock);
            if (ev->finished || ev->failed)
                return false;
        }
        long long pos = 0;
        m_make.steprc = m_t.qma_SetMovieParam(m_t.hEngine, QMA_MPARAM_MAKE_STEP, 0, 0, &pos);
        ++m_make.steps;
        return m_make.steprc == 0;
    }

    void makeFinish()
    {
        while (makeStep()) {
        }
        m_t.qma_Stop(m_t.hEngine);
        Events* ev = &m_events;
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_make.t0).count();
        std::lock_guard<std::mutex> g(ev->lock);
        std::printf(
            "make rc=0x%x step=0x%x steps=%lld progress=%d rising=%d finished=%d failed=%d failvalue=0x%x ms=%.0f "
            "rss0=%ld\n",
            (unsigned)m_make.rc, (unsigned)m_make.steprc, m_make.steps, ev->progress, ev->progressRising ? 1 : 0,
            ev->finished, ev->failed, (unsigned)ev->failValue, ms, m_make.rssBefore);
    }

    // Plays for ms milliseconds as a host does: poll the play clock and render
    // the movie at every position it gives.
    void play(long long ms)
    {
        void* h = m_t.hEngine;
        int playing = 0;
        m_t.qma_GetMovieParam(h, QMA_MPARAM_PAUSE, &playing, nullptr, nullptr);
        int rc = playing ? 0 : m_t.qma_Play(h);
        int frames = 0;
        auto t0 = std::chrono::steady_clock::now();
        while (rc == 0 && std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(ms)) {
            long long clock = -1;
            m_t.qma_GetMovieParam(h, QMA_MPARAM_PLAY_TIME, nullptr, &clock, nullptr);
            if (clock < 0) {
                usleep(1000);
                continue;
            }
            qmaVideoData vd{};
            vd.nMode = QMA_VIDEO_MODE_TEXTURE;
            vd.llTime = clock;
            vd.nWidth = vd.nPosW = 320;
            vd.nHeight = vd.nPosH = 240;
            frames += m_t.qma_FillVideoData(h, &vd) == 0;
        }
        std::printf("play rc=0x%x frames=%d\n", (unsigned)rc, frames);
    }

    void* findTrack(int number)
    {
        int n = m_t.qma_GetTrackNum(m_t.hEngine);
        for (int i = 0; i < n; ++i) {
            int num = 0;
            void* tr = m_t.qma_GetTrackObj(m_t.hEngine, i, &num);
            if (tr && num == number)
                return tr;
        }
        return nullptr;
    }

    void* item(const std::string& s)
    {
        size_t i = (size_t)std::atoi(s.c_str());
        return i < m_items.size() ? m_items[i] : nullptr;
    }

    bool rend(long long pos)
    {
        int before;
        {
            std::lock_guard<std::mutex> g(m_events.lock);
            before = m_events.ready;
        }
        if (m_t.qma_RendVideoData(m_t.hEngine, pos, 0, 0, QMA_VIDEO_MODE_TEXTURE) != 0)
            return false;
        std::unique_lock<std::mutex> g(m_events.lock);
        return m_events.cond.wait_for(g, std::chrono::seconds(5), [&] { return m_events.ready > before; });
    }

    void frame(long long pos, const std::string& path, int w, int h)
    {
        if (!rend(pos)) {
            std::printf("frame %lld failed: no ready event\n", pos);
            return;
        }
        qmaVideoData vd{};
        vd.nMode = QMA_VIDEO_MODE_TEXTURE;
        vd.llTime = pos;
        vd.nWidth = w;
        vd.nHeight = h;
        vd.nPosW = w;
        vd.nPosH = h;
        int rc = m_t.qma_FillVideoData(m_t.hEngine, &vd);
        if (rc != 0 || vd.nTexture == 0) {
            std::printf("frame %lld failed rc=0x%x\n", pos, (unsigned)rc);
            return;
        }
        std::vector<unsigned char> px((size_t)w * h * 4);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, vd.nTexture, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        std::printf("frame %lld %s\n", pos, writePng(path, w, h, px) ? "written" : "write failed");
    }

    qmaEngineTable& m_t;
    std::vector<void*> m_items;
};

struct GLMaker {
    QmaGLContext context;
    int major = 3, minor = 3;
    bool tried = false;
};

// Makes the host's context current on the calling thread, once.
int makeGL(void* user)
{
    auto* gl = static_cast<GLMaker*>(user);
    if (gl->tried)
        return gl->context.IsValid() ? 0 : 1;
    gl->tried = true;
    std::string error;
    if (!gl->context.Create(gl->major, gl->minor, &error)) {
        std::fprintf(stderr, "no OpenGL %d.%d context: %s\n", gl->major, gl->minor, error.c_str());
        return 1;
    }
    std::printf("gl %s\n", QmaGLContext::GLVersion().c_str());
    glewExperimental = GL_TRUE;
    glewInit();
    return 0;
}

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and the export reports
    // it, instead of the signal ending this program over a partial file.
    signal(SIGXFSZ, SIG_IGN);
    std::string lib = exeFolder() + "/../lib/kivo/libqmaCore.so";
    std::string script;
    GLMaker gl;
    bool eagerGL = false;
    std::vector<std::vector<std::string>> commands;
    std::string inline_;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--lib" && i + 1 < argc) {
            lib = argv[++i];
        } else if (a == "--script" && i + 1 < argc) {
            script = argv[++i];
        } else if (a == "--gl" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d.%d", &gl.major, &gl.minor) != 2) {
                std::fprintf(stderr, "bad --gl version\n");
                return 3;
            }
        } else if (a == "--eager-gl") {
            eagerGL = true;
        } else {
            inline_ += a + " ";
        }
    }
    auto addLines = [&](std::istream& in, char sep) {
        std::string line;
        while (std::getline(in, line, sep)) {
            auto words = split(line.substr(0, line.find('#')));
            if (!words.empty())
                commands.push_back(words);
        }
    };
    if (!script.empty()) {
        std::ifstream f(script);
        if (!f) {
            std::fprintf(stderr, "cannot read script %s\n", script.c_str());
            return 3;
        }
        addLines(f, '\n');
    }
    std::istringstream argsIn(inline_);
    addLines(argsIn, ';');

    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "cannot load %s: %s\n", lib.c_str(), dlerror());
        return 2;
    }
    auto create = reinterpret_cast<qmaCreateEngine_t>(dlsym(handle, "qmaCreateEngine"));
    auto destroy = reinterpret_cast<qmaDestroyEngine_t>(dlsym(handle, "qmaDestroyEngine"));
    if (!create || !destroy) {
        std::fprintf(stderr, "entry points missing in %s\n", lib.c_str());
        return 2;
    }
    auto createDeferred = reinterpret_cast<qmaCreateEngineDeferredGL_t>(dlsym(handle, "qmaCreateEngineDeferredGL"));
    if (eagerGL && makeGL(&gl) != 0)
        return 2;

    qmaEngineTable table;
    std::memset(&table, 0x5a, sizeof(table));
    const int rc = eagerGL || !createDeferred ? create(&table) : createDeferred(&table, makeGL, &gl);
    const uintptr_t* words = reinterpret_cast<const uintptr_t*>(&table);
    int setWords = 0;
    for (int i = 0; i < QMA_ENGINE_TABLE_WORDS; ++i)
        setWords += words[i] != 0;
    std::printf("create rc=0x%x version=0x%lx words=%d\n", (unsigned)rc, (unsigned long)table.nVersion, setWords);
    if (rc != 0)
        return 2;

    Host host(&table);
    table.qma_SetNotify(table.hEngine, &host.m_events, onNotify, nullptr);
    const std::string sdkResources = exeFolder() + "/../share/kivo/";
    table.qma_SetMovieParam(table.hEngine, QMA_MPARAM_SDK_RES_FOLDER, 0, 0, (void*)sdkResources.c_str());
    int status = 0;
    for (const auto& cmd : commands) {
        if (!host.run(cmd)) {
            std::fprintf(stderr, "bad command: %s\n", cmd[0].c_str());
            status = 3;
            break;
        }
    }
    std::printf("destroy rc=0x%x\n", (unsigned)destroy(&table));
    return status;
}
