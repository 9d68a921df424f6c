// Frame requests at editing speed, through the engine as a host drives it
// (CEngnEditor, the track decoder, the readiness worker, the playback
// controller), each beside a warm libavcodec loop in this process that does
// the same decoding work with the same number of decoding threads:
//   steps  the engine is asked for frames 1 to 299 in order, each request
//          once the previous one was ready; the peer decodes them in order.
//   scrub  100 random positions, each asked once the previous was ready; the
//          peer seeks to the key frame before the position and decodes up
//          to the frame that holds it.
//   play   10 s of playback on a 640x360 movie, rendered whenever the play
//          clock gives a position; frame k counts as on time when a render
//          at a clock position inside its interval shows it (every frame
//          carries its number as a bar code). The peer decodes the 300
//          frames in order.
// The clips are 10 s of 1920x1080 at 30 fps with a key frame every 1 s and
// every 8 s. Steps also check exactness: 20 sampled frames against the
// ffmpeg program's frame k (PSNR). Medians of paired runs (engine and peer
// one after the other in each run) as ratios of medians, with the load
// average; peak picture memory of the track decoder against its budget and
// the process's peak resident memory.
//
//   qma_frame_bench [runs]     (3 when not given)
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "QmaGLContext.h"
#include "base/CBaseInst.h"
#include "codec/CFFMpegVideoDec.h"
#include "engine/CEngnEditor.h"
#include "engine/qmaParam.h"
#include "movie/CItemBase.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "movie/CMovieTrackMedia.h"
#include "os/qmaOS.h"
#include "qmaCoreApi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 300;
constexpr int kBits = 9;  // the frame number's bar code: 9 boxes of 120 x 60 at the top left
constexpr int kCanvasW = 640;
constexpr int kCanvasH = 360;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

long long peakResidentKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return 0;
}

// The first millisecond inside frame k.
long long frameTime(int k) { return (k * 1000LL + 29) / 30; }

bool makeClip(const std::string& path, int gop)
{
    std::string bars = "drawbox=x=0:y=0:w=" + std::to_string(120 * kBits) + ":h=60:c=black:t=fill";
    for (int b = 0; b < kBits; ++b)
        bars += ",drawbox=x=" + std::to_string(120 * b) + ":y=0:w=120:h=60:c=white:t=fill:enable='bitand(n," +
                std::to_string(1 << b) + ")'";
    std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 -vf \"" +
                      bars + "\" -c:v libx264 -preset veryfast -g " + std::to_string(gop) + " -keyint_min " +
                      std::to_string(gop) + " -sc_threshold 0 -pix_fmt yuv420p '" + path + "'";
    return system(cmd.c_str()) == 0;
}

// ---- The peer: libavcodec on its own --------------------------------------

struct Peer {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* ctx = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool draining = false;

    bool Open(const std::string& path, int threads)
    {
        if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(fmt, nullptr) < 0)
            return false;
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream < 0)
            return false;
        const AVCodec* codec = avcodec_find_decoder(fmt->streams[stream]->codecpar->codec_id);
        ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar);
        ctx->thread_count = threads;
        ctx->thread_type = FF_THREAD_FRAME;
        pkt = av_packet_alloc();
        frame = av_frame_alloc();
        return avcodec_open2(ctx, codec, nullptr) == 0;
    }
    ~Peer()
    {
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
    }
    long long usOf(const AVFrame* f) const
    {
        const AVStream* st = fmt->streams[stream];
        long long ts = f->best_effort_timestamp;
        if (st->start_time != AV_NOPTS_VALUE)
            ts -= st->start_time;
        return av_rescale_q(ts, st->time_base, AVRational{1, 1000000});
    }
    void Seek(long long ms)
    {
        const AVStream* st = fmt->streams[stream];
        long long ts = av_rescale_q(ms * 1000, AVRational{1, 1000000}, st->time_base);
        if (st->start_time != AV_NOPTS_VALUE)
            ts += st->start_time;
        av_seek_frame(fmt, stream, ts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(ctx);
        draining = false;
    }
    // The next picture in presentation order, or null at the end.
    AVFrame* Next()
    {
        for (;;) {
            int r = avcodec_receive_frame(ctx, frame);
            if (r == 0)
                return frame;
            if (r == AVERROR_EOF || draining)
                return nullptr;
            if (av_read_frame(fmt, pkt) < 0) {
                avcodec_send_packet(ctx, nullptr);
                draining = true;
                continue;
            }
            if (pkt->stream_index == stream)
                avcodec_send_packet(ctx, pkt);
            av_packet_unref(pkt);
        }
    }
    // Seek and decode to the picture whose interval holds the position.
    bool DecodeTo(long long ms)
    {
        Seek(ms);
        while (AVFrame* f = Next())
            if (usOf(f) + 33333 > ms * 1000)
                return true;
        return false;
    }
};

// ---- The engine, as a host drives it ----------------------------------------

struct Engine {
    CEngnEditor* engn = nullptr;
    CMovieTrack* track = nullptr;
    CItemBase* item = nullptr;
    std::mutex lock;
    std::condition_variable cond;
    int ready = 0;

    static int OnEvent(void* user, qmaEventItem* e, bool)
    {
        auto* self = static_cast<Engine*>(user);
        if (e->nEventID == QMA_EVENT_ITEM_CHANGED) {
            std::lock_guard<std::mutex> g(self->lock);
            ++self->ready;
            self->cond.notify_all();
        }
        return 0;
    }
    bool Open(const std::string& path)
    {
        engn = new CEngnEditor();
        if (engn->CheckOpenglVer() != 0)
            return false;
        CBaseInst* inst = engn->GetInst();
        inst->m_pUserData = this;
        inst->m_fNotify = &Engine::OnEvent;
        qmaSetMovieParam(engn, QMA_MPARAM_MOVIE_SIZE, kCanvasW, kCanvasH, nullptr);
        qmaSetMovieParam(engn, QMA_MPARAM_FRAME_DUR, 30, 1000000, nullptr);
        CAutoLock movie(engn->GetMovieMng()->GetLock());
        track = engn->CreateMovieTrack(0);
        item = track ? engn->AddMovieItem(track, path.c_str(), QMA_ITEM_VIDEO, 0) : nullptr;
        return item != nullptr;
    }
    ~Engine()
    {
        if (engn) {
            engn->GetInst()->m_fNotify = nullptr;
            delete engn;
        }
    }
    // A host's frame request: ask, then wait for the ready event.
    bool Request(long long pos)
    {
        std::unique_lock<std::mutex> g(lock);
        const int before = ready;
        g.unlock();
        engn->GetInst()->m_llCurPos = pos;
        engn->GetMovieMng()->RendVideoData(pos, 0, 0, QMA_VIDEO_MODE_TEXTURE);
        g.lock();
        return cond.wait_for(g, std::chrono::seconds(10), [&] { return ready > before; });
    }
    CTrackMediaStats Stats() { return track->GetTrackMedia()->Stats(); }
};

// PSNR of two yuv420p 1920x1080 pictures (all planes).
double psnr(const AVFrame* f, const uint8_t* ref)
{
    const int w = 1920, h = 1080;
    double se = 0;
    long long n = 0;
    const uint8_t* r = ref;
    for (int p = 0; p < 3; ++p) {
        const int pw = p ? w / 2 : w, ph = p ? h / 2 : h;
        for (int y = 0; y < ph; ++y) {
            const uint8_t* a = f->data[p] + static_cast<ptrdiff_t>(y) * f->linesize[p];
            for (int x = 0; x < pw; ++x) {
                const double d = double(a[x]) - double(r[x]);
                se += d * d;
            }
            r += pw;
        }
        n += static_cast<long long>(pw) * ph;
    }
    return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * n / se);
}

// The ffmpeg program's frames 0, 15, 30, ... 285 as yuv420p.
std::vector<std::vector<uint8_t>> referenceFrames(const std::string& path)
{
    std::vector<std::vector<uint8_t>> out;
    std::string cmd = "ffmpeg -nostdin -v error -i '" + path +
                      "' -vf \"select='not(mod(n,15))'\" -vsync 0 -pix_fmt yuv420p -f rawvideo - 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    const size_t size = 1920 * 1080 * 3 / 2;
    std::vector<uint8_t> buf(size);
    while (fread(buf.data(), 1, size, p) == size)
        out.push_back(buf);
    pclose(p);
    return out;
}

void print(const char* what, const std::vector<double>& engine, const std::vector<double>& peer, const char* unit)
{
    const double e = median(engine), f = median(peer);
    std::printf("  %-6s engine %7.2f %s  peer %7.2f %s  ratio %.2f   (load %s)\n", what, e, unit, f, unit,
                f > 0 ? e / f : 0, loadAverage().c_str());
}

// The frame number a picture carries in its bar code: from the decoded
// picture's luma, or from the composed canvas (RGBA, top row first).
int barCodeOfPicture(const AVFrame* f)
{
    int number = 0;
    for (int b = 0; b < kBits; ++b)
        number |= (f->data[0][30 * f->linesize[0] + b * 120 + 60] > 128) << b;
    return number;
}

int barCodeOfCanvas(const std::vector<uint8_t>& rgba)
{
    const uint8_t* row = &rgba[static_cast<size_t>(10) * kCanvasW * 4];
    int number = 0;
    for (int b = 0; b < kBits; ++b)
        number |= (row[(b * 40 + 20) * 4 + 1] > 128) << b;
    return number;
}

// Plays the movie from 0 to its end, showing a frame whenever the play clock
// gives a position. Frame k is on time when a frame shown at a clock
// position inside k's interval is k and was there before the interval
// ended. Returns how many frames were; counts the shows that were late or
// showed another frame, the render times (composing only) and the decoder's
// restarts after the first frame (continuous play has none).
double playOnce(Engine& eng, bool compose, GLuint fbo, std::vector<uint8_t>& pixels, int* wrong,
                std::vector<double>* renders, long long* passSeeks)
{
    eng.engn->SetMoviePos(0);
    eng.Request(0);
    long long seeksAtFirst = -1;  // once the first frame was shown
    if (eng.engn->Play() != 0) {
        std::fprintf(stderr, "playback does not start\n");
        return 0;
    }
    CBaseInst* inst = eng.engn->GetInst();
    std::vector<bool> onTime(kFrames, false);
    auto t0 = Clock::now();
    for (;;) {
        long long clock = -1;
        qmaGetMovieParam(eng.engn, QMA_MPARAM_PLAY_TIME, nullptr, &clock, nullptr);
        if (clock >= kFrames * 1000LL / 30 || msSince(t0) > 20000)
            break;
        if (clock < 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
        }
        const int k = static_cast<int>(clock * 30 / 1000);
        auto r0 = Clock::now();
        int number = -1;
        if (compose) {
            qmaVideoData vd{};
            vd.nMode = QMA_VIDEO_MODE_TEXTURE;
            vd.llTime = clock;
            vd.nWidth = vd.nPosW = kCanvasW;
            vd.nHeight = vd.nPosH = kCanvasH;
            if (eng.engn->FillVideoData(&vd) == 0 && vd.nTexture != 0) {
                glBindFramebuffer(GL_FRAMEBUFFER, fbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, vd.nTexture, 0);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, kCanvasW, kCanvasH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                number = barCodeOfCanvas(pixels);
            }
            renders->push_back(msSince(r0));
        } else {
            CMediaFrame* f = eng.track->GetVideoFrame(eng.item, clock, QMA_VIDEO_MODE_TEXTURE);
            if (f && f->frame)
                number = barCodeOfPicture(f->frame);
            ++inst->m_nRenderedFrames;  // what a host's render counts
        }
        if (seeksAtFirst < 0)
            seeksAtFirst = eng.Stats().passSeeks;
        const bool inTime = clock + msSince(r0) < (k + 1) * 1000.0 / 30;
        if (number == k && inTime)
            onTime[k] = true;
        else
            ++*wrong;
    }
    eng.engn->Stop();
    if (seeksAtFirst >= 0)
        *passSeeks += eng.Stats().passSeeks - seeksAtFirst;
    return static_cast<double>(std::count(onTime.begin(), onTime.end(), true));
}

int benchClip(const std::string& path, int gop, int runs, int threads)
{
    std::printf("clip: 1920x1080 30 fps 10 s, key frame every %d frames, %d runs, %d decoding threads each side\n", gop,
                runs, threads);
    Engine eng;
    Peer peer;
    if (!eng.Open(path) || !peer.Open(path, threads)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    const auto refs = referenceFrames(path);

    // Steps.
    std::vector<double> stepEngine, stepPeer;
    double worstPsnr = 99;
    int checked = 0;
    // Exactness: the picture handed out for frame k against the ffmpeg
    // program's frame k (every 15th frame, in the first run).
    auto check = [&](int k) {
        const size_t i = static_cast<size_t>(k / 15);
        if (k % 15 != 0 || i >= refs.size())
            return;
        CMediaFrame* f = eng.track->GetVideoFrame(eng.item, frameTime(k), QMA_VIDEO_MODE_TEXTURE);
        if (f && f->frame && f->frame->width == 1920 && f->frame->format == AV_PIX_FMT_YUV420P) {
            worstPsnr = std::min(worstPsnr, psnr(f->frame, refs[i].data()));
            ++checked;
        }
    };
    for (int r = 0; r < runs; ++r) {
        if (!eng.Request(frameTime(0)))
            std::fprintf(stderr, "no frame at 0\n");
        if (r == 0)
            check(0);
        auto t0 = Clock::now();
        double checking = 0;  // left out of the figure
        for (int k = 1; k < kFrames; ++k) {
            if (!eng.Request(frameTime(k)))
                std::fprintf(stderr, "no frame %d\n", k);
            if (r == 0) {
                auto c0 = Clock::now();
                check(k);
                checking += msSince(c0);
            }
        }
        stepEngine.push_back((msSince(t0) - checking) / (kFrames - 1));
        peer.Seek(0);
        peer.Next();
        t0 = Clock::now();
        for (int k = 1; k < kFrames; ++k)
            peer.Next();
        stepPeer.push_back(msSince(t0) / (kFrames - 1));
    }
    print("steps", stepEngine, stepPeer, "ms/frame");
    std::printf("         exactness: %d sampled frames, worst PSNR %.1f dB against the ffmpeg program (%s)\n", checked,
                worstPsnr, checked == 20 && worstPsnr >= 40 ? "ok" : "FAILED");

    // Scrub.
    std::vector<double> scrubEngine, scrubPeer;
    std::mt19937 rng(11);
    std::vector<long long> positions;
    for (int i = 0; i < 100; ++i)
        positions.push_back(std::uniform_int_distribution<long long>(0, 10000 - 34)(rng));
    for (int r = 0; r < runs; ++r) {
        for (long long t : positions) {
            auto t0 = Clock::now();
            if (!eng.Request(t))
                std::fprintf(stderr, "no frame at %lld\n", t);
            scrubEngine.push_back(msSince(t0));
            t0 = Clock::now();
            peer.DecodeTo(t);
            scrubPeer.push_back(msSince(t0));
        }
    }
    print("scrub", scrubEngine, scrubPeer, "ms/pos  ");
    const CTrackMediaStats edit = eng.Stats();

    // Playback, twice per run: the host takes every frame the clock asks for
    // straight from the track decoder (the decoding's own figure), then
    // renders the movie at 640x360 as a monitor does (the whole path, GL
    // composition included).
    std::vector<double> delivered, composed, renderMs, peerPlay;
    long long passSeeks = 0;
    int wrongDecoded = 0, wrongComposed = 0;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    std::vector<uint8_t> pixels(static_cast<size_t>(kCanvasW) * kCanvasH * 4);
    for (int r = 0; r < runs; ++r) {
        for (bool compose : {false, true}) {
            int wrong = 0;
            std::vector<double> renders;
            const double n = playOnce(eng, compose, fbo, pixels, &wrong, &renders, &passSeeks);
            (compose ? composed : delivered).push_back(n);
            (compose ? wrongComposed : wrongDecoded) += wrong;
            if (compose)
                renderMs.push_back(median(renders));
        }
        peer.Seek(0);
        auto p0 = Clock::now();
        for (int k = 0; k < kFrames; ++k)
            peer.Next();
        peerPlay.push_back(msSince(p0));
    }
    glDeleteFramebuffers(1, &fbo);
    std::printf("  play   decoder delivers %.0f of %d frames on time (median; %d late or wrong hand-outs in all runs), "
                "%lld decoder restarts after the first frame; peer decodes the 300 frames in %.0f ms   (load %s)\n",
                median(delivered), kFrames, wrongDecoded, passSeeks, median(peerPlay), loadAverage().c_str());
    std::printf("         rendered at 640x360: %.0f of %d frames on time, a render of a new frame takes %.1f ms "
                "(median; %d renders late or wrong)\n",
                median(composed), kFrames, median(renderMs), wrongComposed);
    const CTrackMediaStats all = eng.Stats();
    std::printf("  edit   %lld requests, %lld served, %lld seeks, %lld pictures decoded, %lld cache hits\n",
                edit.requests, edit.served, edit.seeks, edit.decoded, edit.cacheHits);
    std::printf("  memory peak pictures held by the track decoder %.1f MB (budget %.1f MB = 8 frames of 1080p)\n",
                all.peakHeldBytes / 1048576.0, CMovieTrackMedia::kFrameBudget / 1048576.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char dir[] = "/tmp/qma-framebench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    const std::string tmp = dir;
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error)) {
        std::fprintf(stderr, "no OpenGL 3.3 context: %s\n", error.c_str());
        return 2;
    }
    glewExperimental = GL_TRUE;
    glewInit();
    const int threads = CFFMpegVideoDec::ThreadCount(qmaGetCPUNum(), QMA_STATE_EDIT, true);
    std::printf("load average at start: %s\n", loadAverage().c_str());
    int status = 0;
    for (int gop : {30, 240}) {
        const std::string path = tmp + "/g" + std::to_string(gop) + ".mp4";
        if (!makeClip(path, gop)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", path.c_str());
            status = 1;
            break;
        }
        status |= benchClip(path, gop, runs, threads);
    }
    std::printf("process peak resident memory %.0f MB; load average at the end: %s\n", peakResidentKb() / 1024.0,
                loadAverage().c_str());
    system(("rm -rf '" + tmp + "'").c_str());
    return status;
}
