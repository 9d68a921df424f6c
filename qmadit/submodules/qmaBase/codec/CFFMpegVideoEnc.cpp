#include "codec/CFFMpegVideoEnc.h"

#include <cmath>
#include <cstring>

#include <GL/glew.h>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "codec/CFFMpegResizeCC.h"
#include "codec/GlYuvReadback.h"
#include "codec/qmaCodecLog.h"
#include "draw/qmaFrameDraw.h"
#include "gl/TextureConvert.h"

AVRational qmaFrameRateOf(int d)
{
    if (d <= 1000)
        return AVRational{25, 1};
    // Whole rates: the duration is 1000000 / k microseconds, truncated.
    const long long n = llround(1000000.0 / d);
    if (n > 0 && 1000000 / n == d)
        return AVRational{(int)n, 1};
    // 1001-based rates: the duration is 1001000 / k microseconds, truncated.
    const long long k = llround(1001000.0 / d);
    if (k > 0 && std::llabs(1001000 / k - d) <= 1)
        return AVRational{(int)(k * 1000), 1001};
    return AVRational{1000000, d};
}

qmaSoftRates qmaSoftEncRates(int width, int height, AVRational fps, int level, bool exportState)
{
    const long long p = (long long)width * height;
    const float f = (float)av_q2d(fps) / 25.0f;
    const int64_t baseMax = (int64_t)((float)p * f);
    const int64_t baseMin = (int64_t)((float)(p / 4) * f);
    const int64_t base = (int64_t)((float)(p * level / 100 + p / 4) * f);
    const int r = (int)lround(av_q2d(fps));
    if (exportState)
        return qmaSoftRates{base, baseMax, baseMin, 5 * r, 2};
    return qmaSoftRates{3 * base, 4 * baseMax, 2 * baseMin, 15, 0};
}

CFFMpegVideoEncSoft::CFFMpegVideoEncSoft(CBaseInst* inst, CPacketReciver* receiver) : CBaseVideoEnc(inst, receiver)
{
    SetObjectName("CFFMpegVideoEncSoft");
}

CFFMpegVideoEncSoft::~CFFMpegVideoEncSoft() { Uninit(); }

namespace {
const int kIntakeSlots = 3;

// A picture that libx264/libx265 can take as it is: planar 4:2:0 at the
// codec's size, limited range, BT.709 or untagged (read as BT.709, as the
// GL path reads it).
bool codecReady(const AVFrame* f, int w, int h)
{
    return f->format == AV_PIX_FMT_YUV420P && f->width == w && f->height == h && f->color_range != AVCOL_RANGE_JPEG &&
           (f->colorspace == AVCOL_SPC_BT709 || f->colorspace == AVCOL_SPC_UNSPECIFIED ||
            f->colorspace == AVCOL_SPC_RESERVED);
}

bool fullRange(const AVFrame* f)
{
    switch (f->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P: return true;
    default: return f->color_range == AVCOL_RANGE_JPEG;
    }
}
}  // namespace

int CFFMpegVideoEncSoft::Init(int codec, int width, int height)
{
    CBaseVideoEnc::Init(codec, width, height);
    CBaseInst* inst = GetBaseInst();
    m_fps = m_forcedFps.num > 0 ? m_forcedFps : qmaFrameRateOf(inst ? inst->m_nFrameDuration : 0);
    m_bStarted = false;
    startThread();
    return m_pCodecCtx ? 0 : QMA_ERR_FAILED;
}

void CFFMpegVideoEncSoft::wake()
{
    {
        std::lock_guard<std::mutex> g(m_waitMutex);
    }
    m_waitCond.notify_all();
}

CFFMpegVideoEncSoft::Slot* CFFMpegVideoEncSoft::takeSlot()
{
    Slot* s;
    {
        std::lock_guard<std::mutex> g(m_slotLock);
        if (m_freeSlots.empty())
            return nullptr;
        s = m_freeSlots.front();
        m_freeSlots.pop_front();
    }
    if (s->mapped) {
        // The worker is done with the read-back: the buffer goes back to GL
        // on the thread that owns the context.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, s->pbo);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        s->mapped = false;
        s->rgba = nullptr;
    }
    return s;
}

void CFFMpegVideoEncSoft::queueSlot(Slot* s)
{
    {
        std::lock_guard<std::mutex> g(m_slotLock);
        m_readySlots.push_back(s);
    }
    wake();
}

void CFFMpegVideoEncSoft::finishPending()
{
    Slot* s = m_pPending;
    if (!s)
        return;
    m_pPending = nullptr;
    GLsync fence = static_cast<GLsync>(s->fence);
    s->fence = nullptr;
    if (fence) {
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 10000000000ull);
        glDeleteSync(fence);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s->pbo);
    s->rgba = static_cast<const uint8_t*>(
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, (GLsizeiptr)s->pboBytes, GL_MAP_READ_BIT));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    s->mapped = s->rgba != nullptr;
    if (!s->rgba) {
        qmaCodecWarn(GetObjectName(), __LINE__, "Read-back of the frame at %lld could not be mapped",
                     (long long)s->pts);
        std::lock_guard<std::mutex> g(m_slotLock);
        m_freeSlots.push_front(s);
        return;
    }
    queueSlot(s);
}

int CFFMpegVideoEncSoft::EncodeVideo(qmaVideoData* data)
{
    if (!data)
        return PushFrame(nullptr);
    if (!m_pCodecCtx)
        return QMA_ERR_STATUS;
    if (!data->nCanvasFbo || data->nWidth <= 0 || data->nHeight <= 0)
        return QMA_ERR_POINTER;
    const int w = data->nWidth, h = data->nHeight;
    if ((w & 1) || (h & 1) || w != m_nWidth || h != m_nHeight)
        return QMA_ERR_POINTER;
    Slot* s = takeSlot();
    if (!s) {
        // Everything in flight: what waits here goes to the worker now.
        finishPending();
        return QMA_ERR_RETRY;
    }
    // On a hardware GPU the canvas is converted to YUV 4:2:0 there and a
    // third of the bytes come back. A software rasteriser runs that shader
    // slower than the CPU converts, so there the RGBA picture is read back
    // (a plain copy) and converted on the encoder's worker, overlapping the
    // rendering of the next frame.
    if (m_nGpuConvert < 0) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const bool software = TextureConvert::softwareRenderer();
        m_nGpuConvert = software ? 0 : 1;
        qmaCodecInfo(GetObjectName(), __LINE__, "Export colour conversion on the %s (%s)", software ? "CPU" : "GPU",
                     renderer ? renderer : "unknown renderer");
    }
    s->pts = av_rescale_q(data->llTime, AVRational{1, 1000}, m_pCodecCtx->time_base);
    s->width = w;
    s->height = h;
    if (m_nGpuConvert == 1 && data->nCanvasTex) {
        if (!s->yuv)
            s->yuv = qmaNewFrame(m_nWidth, m_nHeight, AV_PIX_FMT_YUV420P, 32);
        if (!m_pYuvRead)
            m_pYuvRead = new GlYuvReadback();
        if (s->yuv && m_pYuvRead->Read(data->nCanvasTex, w, h, s->yuv) == 0) {
            finishPending();
            queueSlot(s);
            return 0;
        }
    }
    const size_t bytes = (size_t)w * h * 4;
    if (!s->pbo)
        glGenBuffers(1, &s->pbo);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s->pbo);
    if (s->pboBytes != bytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, (GLsizeiptr)bytes, nullptr, GL_STREAM_READ);
        s->pboBytes = bytes;
    }
    GLint prev = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, data->nCanvasFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The movie canvas keeps the picture's top row first.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)prev);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    s->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    // The frame before this one has had the time of this one's drawing to
    // arrive.
    finishPending();
    m_pPending = s;
    return 0;
}

void qmaRgbaToYuv420Bt709(const uint8_t* rgba, int stride, int w, int h, AVFrame* dst)
{
    // BT.709 with the limited-range scale folded in, 16-bit fixed point.
    const int yr = 11966, yg = 40254, yb = 4064;
    const int ur = -6596, ug = -22188, ub = 28784;
    const int vr = 28784, vg = -26144, vb = -2640;
    for (int y = 0; y < h; y += 2) {
        const uint8_t* s0 = rgba + (size_t)y * stride;
        const uint8_t* s1 = s0 + stride;
        uint8_t* y0 = dst->data[0] + (size_t)y * dst->linesize[0];
        uint8_t* y1 = y0 + dst->linesize[0];
        uint8_t* u = dst->data[1] + (size_t)(y / 2) * dst->linesize[1];
        uint8_t* v = dst->data[2] + (size_t)(y / 2) * dst->linesize[2];
        for (int x = 0; x < w; ++x) {
            const uint8_t* a = s0 + 4 * x;
            const uint8_t* b = s1 + 4 * x;
            y0[x] = (uint8_t)(((yr * a[0] + yg * a[1] + yb * a[2] + 32768) >> 16) + 16);
            y1[x] = (uint8_t)(((yr * b[0] + yg * b[1] + yb * b[2] + 32768) >> 16) + 16);
        }
        for (int x = 0; x < w / 2; ++x) {
            const uint8_t* a = s0 + 8 * x;
            const uint8_t* b = s1 + 8 * x;
            const int r = a[0] + a[4] + b[0] + b[4], g = a[1] + a[5] + b[1] + b[5], bl = a[2] + a[6] + b[2] + b[6];
            // Sums of four pixels: the mean is folded into the final shift.
            u[x] = (uint8_t)(((ur * r + ug * g + ub * bl + (1 << 17)) >> 18) + 128);
            v[x] = (uint8_t)(((vr * r + vg * g + vb * bl + (1 << 17)) >> 18) + 128);
        }
    }
}

void CFFMpegVideoEncSoft::releaseSlots()
{
    m_pPending = nullptr;
    for (Slot* s : m_slots) {
        if (s->pbo) {
            // Runs on the thread that fed the intake, as EncodeVideo does.
            if (s->mapped) {
                glBindBuffer(GL_PIXEL_PACK_BUFFER, s->pbo);
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            }
            if (s->fence)
                glDeleteSync(static_cast<GLsync>(s->fence));
            glDeleteBuffers(1, &s->pbo);
        }
        av_frame_free(&s->yuv);
        av_frame_free(&s->picture);
        delete s;
    }
    m_slots.clear();
    std::lock_guard<std::mutex> g(m_slotLock);
    m_freeSlots.clear();
    m_readySlots.clear();
}

int CFFMpegVideoEncSoft::Uninit()
{
    // The worker is stopped whatever the engine state is now.
    if (m_pThread) {
        m_pThread->Stop();
        delete m_pThread;
        m_pThread = nullptr;
    } else {
        OnStopFunc();
    }
    CBaseVideoEnc::Uninit();
    releaseSlots();
    delete m_pYuvRead;
    m_pYuvRead = nullptr;
    sws_freeContext(m_pSws);
    m_pSws = nullptr;
    return 0;
}

int CFFMpegVideoEncSoft::setupSoftEnc()
{
    const bool hevc = m_nCodec == AV_CODEC_ID_HEVC;
    const char* name = hevc ? "libx265" : "libx264";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        qmaCodecWarn(GetObjectName(), __LINE__, "No %s encoder (codec %d)", name, m_nCodec);
        return QMA_ERR_FAILED;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) {
        qmaCodecWarn(GetObjectName(), __LINE__, "avcodec_alloc_context3 failed (codec %d)", m_nCodec);
        return QMA_ERR_FAILED;
    }
    CBaseInst* inst = GetBaseInst();
    const int level = m_nForcedLevel >= 0 ? m_nForcedLevel : inst ? inst->m_nBitrateLevel : 60;
    const qmaSoftRates r = qmaSoftEncRates(m_nWidth, m_nHeight, m_fps, level, exportState());
    ctx->time_base = av_inv_q(m_fps);
    ctx->framerate = m_fps;
    av_opt_set(ctx->priv_data, "preset", "fast", 0);
    if (hevc)
        av_opt_set(ctx->priv_data, "x265-params", "log-level=error", 0);
    else
        av_opt_set(ctx->priv_data, "threads", "auto", 0);
    ctx->max_b_frames = r.maxBFrames;
    ctx->gop_size = ctx->keyint_min = r.gop;
    ctx->bit_rate = r.bitRate;
    ctx->rc_max_rate = r.maxRate;
    ctx->rc_min_rate = r.minRate;
    ctx->rc_buffer_size = (int)r.maxRate;
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ctx->width = m_nWidth;
    ctx->height = m_nHeight;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->color_range = AVCOL_RANGE_MPEG;
    ctx->color_primaries = AVCOL_PRI_BT709;
    ctx->color_trc = AVCOL_TRC_BT709;
    ctx->colorspace = AVCOL_SPC_BT709;
    int ret = avcodec_open2(ctx, codec, nullptr);
    if (ret < 0) {
        avcodec_free_context(&ctx);
        qmaCodecWarn(GetObjectName(), __LINE__, "avcodec_open2 x264/265 return %d", ret);
        return QMA_ERR_FAILED;
    }
    m_pCodecCtx = ctx;
    qmaCodecInfo(GetObjectName(), __LINE__, "It use %s video encoder! 100114", name);
    return 0;
}

int CFFMpegVideoEncSoft::OnStartFunc()
{
    m_nSetup = setupSoftEnc();
    if (m_nSetup == 0 && m_slots.empty()) {
        std::lock_guard<std::mutex> g(m_slotLock);
        for (int i = 0; i < kIntakeSlots; ++i) {
            m_slots.push_back(new Slot);
            m_freeSlots.push_back(m_slots.back());
        }
    }
    m_bStarted = true;
    return m_nSetup;
}

int CFFMpegVideoEncSoft::OnStopFunc() { return 0; }

int CFFMpegVideoEncSoft::PushFrame(AVFrame* frame)
{
    if (!m_pCodecCtx)
        return QMA_ERR_STATUS;
    // A read-back waiting for collection comes first.
    finishPending();
    if (!frame) {
        {
            std::lock_guard<std::mutex> g(m_waitMutex);
            m_bFlush = true;
        }
        m_waitCond.notify_all();
        return 0;
    }
    Slot* s = takeSlot();
    if (!s)
        return QMA_ERR_RETRY;
    if (!s->picture)
        s->picture = av_frame_alloc();
    if (!s->picture || av_frame_ref(s->picture, frame) < 0) {
        std::lock_guard<std::mutex> g(m_slotLock);
        m_freeSlots.push_front(s);
        return QMA_ERR_FAILED;
    }
    s->pts = av_rescale_q(frame->pts, AVRational{1, 1000}, m_pCodecCtx->time_base);
    queueSlot(s);
    return 0;
}

bool CFFMpegVideoEncSoft::WaitFree(int ms)
{
    std::unique_lock<std::mutex> g(m_waitMutex);
    return m_waitCond.wait_for(g, std::chrono::milliseconds(ms), [&] {
        std::lock_guard<std::mutex> s(m_slotLock);
        return !m_freeSlots.empty();
    });
}

bool CFFMpegVideoEncSoft::WaitFlushed(int ms)
{
    std::unique_lock<std::mutex> g(m_waitMutex);
    return m_waitCond.wait_for(g, std::chrono::milliseconds(ms), [&] { return !m_bFlush.load(); });
}

void CFFMpegVideoEncSoft::drainPackets()
{
    for (;;) {
        av_packet_unref(m_pPacket);
        if (avcodec_receive_packet(m_pCodecCtx, m_pPacket) != 0)
            break;
        av_packet_rescale_ts(m_pPacket, m_pCodecCtx->time_base, AVRational{1, 1000});
        if (m_pReceiver) {
            av_packet_ref(m_pPacket2, m_pPacket);
            m_pReceiver->SendPktVideo(m_pPacket2);
            av_packet_unref(m_pPacket2);
        }
    }
}

AVFrame* CFFMpegVideoEncSoft::codecFrame(Slot* s)
{
    if (s->rgba) {
        // A read-back of the movie canvas.
        if (!s->yuv)
            s->yuv = qmaNewFrame(m_nWidth, m_nHeight, AV_PIX_FMT_YUV420P, 32);
        if (!s->yuv)
            return nullptr;
        qmaRgbaToYuv420Bt709(s->rgba, s->width * 4, s->width, s->height, s->yuv);
        return s->yuv;
    }
    AVFrame* p = s->picture;
    if (!p || !p->data[0])
        return s->yuv;  // converted on the GPU
    if (codecReady(p, m_nWidth, m_nHeight))
        return p;
    if (!s->yuv)
        s->yuv = qmaNewFrame(m_nWidth, m_nHeight, AV_PIX_FMT_YUV420P, 32);
    if (!s->yuv)
        return nullptr;
    const bool same = p->width == m_nWidth && p->height == m_nHeight;
    m_pSws = sws_getCachedContext(m_pSws, p->width, p->height, (AVPixelFormat)p->format, m_nWidth, m_nHeight,
                                  AV_PIX_FMT_YUV420P, same ? SWS_POINT : SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_pSws)
        return nullptr;
    // Only the range changes: the matrix stays BT.709 on both sides.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(m_pSws, bt709, fullRange(p) ? 1 : 0, bt709, 0, 0, 1 << 16, 1 << 16);
    if (sws_scale(m_pSws, p->data, p->linesize, 0, p->height, s->yuv->data, s->yuv->linesize) <= 0)
        return nullptr;
    return s->yuv;
}

int CFFMpegVideoEncSoft::OnWorkItem()
{
    Slot* s = nullptr;
    {
        std::lock_guard<std::mutex> g(m_slotLock);
        if (!m_readySlots.empty()) {
            s = m_readySlots.front();
            m_readySlots.pop_front();
        }
    }
    if (s) {
        AVFrame* f = codecFrame(s);
        if (f) {
            f->pts = s->pts;
            f->color_range = AVCOL_RANGE_MPEG;
            f->color_primaries = AVCOL_PRI_BT709;
            f->color_trc = AVCOL_TRC_BT709;
            f->colorspace = AVCOL_SPC_BT709;
            f->pict_type = AV_PICTURE_TYPE_NONE;
            int r = avcodec_send_frame(m_pCodecCtx, f);
            if (r == 0)
                drainPackets();
            else
                qmaCodecInfo(GetObjectName(), __LINE__, "avcodec_send_frame error:    % 8d", r);
        } else {
            qmaCodecWarn(GetObjectName(), __LINE__, "Frame at %lld could not be converted", (long long)s->pts);
        }
        // The decoder's picture goes back to its pool now; the read-back
        // stays mapped until the intake thread takes the slot again.
        if (s->picture)
            av_frame_unref(s->picture);
        {
            std::lock_guard<std::mutex> g(m_slotLock);
            m_freeSlots.push_back(s);
        }
        wake();
        return 0;
    }
    if (m_bFlush && m_pCodecCtx) {
        if (avcodec_send_frame(m_pCodecCtx, nullptr) == 0)
            drainPackets();
        {
            std::lock_guard<std::mutex> g(m_waitMutex);
            m_bFlush = false;
        }
        m_waitCond.notify_all();
        return 0;
    }
    // Nothing to do: wait for a frame or an end-of-stream request rather
    // than spinning (bounded so a stop request is seen quickly).
    std::unique_lock<std::mutex> g(m_waitMutex);
    m_waitCond.wait_for(g, std::chrono::milliseconds(5), [&] {
        std::lock_guard<std::mutex> l(m_slotLock);
        return !m_readySlots.empty() || m_bFlush.load();
    });
    return QMA_ERR_RETRY;
}

int CFFMpegVideoEncSoft::EncodeFrame(AVFrame* frame)
{
    if (!m_pCodecCtx)
        return QMA_ERR_STATUS;
    int r;
    if (frame) {
        const int64_t ms = frame->pts;
        frame->pts = av_rescale_q(ms, AVRational{1, 1000}, m_pCodecCtx->time_base);
        if (frame->format == m_pCodecCtx->pix_fmt && frame->width == m_nWidth && frame->height == m_nHeight) {
            r = avcodec_send_frame(m_pCodecCtx, frame);
        } else {
            if (!m_pReadFrame)
                m_pReadFrame = qmaNewFrame(m_nWidth, m_nHeight, AV_PIX_FMT_YUV420P, 32);
            if (!m_pConvert)
                m_pConvert = new CFFMpegResizeCC(GetBaseInst());
            r = m_pConvert->ResizeCC(frame, m_pReadFrame) != 0 ? QMA_ERR_FAILED : 0;
            m_pReadFrame->pts = frame->pts;
            if (r == 0)
                r = avcodec_send_frame(m_pCodecCtx, m_pReadFrame);
        }
        frame->pts = ms;
    } else {
        r = avcodec_send_frame(m_pCodecCtx, nullptr);
    }
    if (r < 0 && r != AVERROR_EOF) {
        qmaCodecWarn(GetObjectName(), __LINE__, "avcodec_send_frame return %d", r);
        return r;
    }
    drainPackets();
    return 0;
}

CFFMpegVideoEnc::CFFMpegVideoEnc(CBaseInst* inst) : CBaseVideoEnc(inst, nullptr) { SetObjectName("CFFMpegVideoEnc"); }

CFFMpegVideoEnc::~CFFMpegVideoEnc() {}

int CFFMpegVideoEnc::EncodeVideo(AVFrame* frame, AVCodecID codecId, AVPacket** pkt)
{
    if (!frame || !pkt)
        return QMA_ERR_POINTER;
    *pkt = nullptr;
    if (m_pCodecCtx && (m_pCodecCtx->width != frame->width || m_pCodecCtx->height != frame->height))
        avcodec_free_context(&m_pCodecCtx);
    if (!m_pCodecCtx) {
        const AVCodec* codec = avcodec_find_encoder(codecId);
        if (!codec)
            return QMA_ERR_FAILED;
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx)
            return QMA_ERR_FAILED;
        const int bits = frame->width * frame->height * 8;
        ctx->bit_rate = ctx->rc_min_rate = bits;
        ctx->width = frame->width;
        ctx->height = frame->height;
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ctx->time_base = AVRational{1, 25};
        if (codecId == AV_CODEC_ID_MJPEG || codecId == AV_CODEC_ID_JPEG2000) {
            ctx->gop_size = 1;
            ctx->global_quality = 10000;
            ctx->me_subpel_quality = 1;
            ctx->bit_rate_tolerance = bits;
        } else {
            ctx->gop_size = 5;
        }
        ctx->max_b_frames = 0;
        ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
        ctx->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
        if (avcodec_open2(ctx, codec, nullptr) < 0) {
            avcodec_free_context(&ctx);
            return QMA_ERR_FAILED;
        }
        m_pCodecCtx = ctx;
    }
    if (frame->pts == -1) {
        frame->pts = m_llPts;
        m_llPts += 40;
    }
    int r;
    if (frame->format == AV_PIX_FMT_YUVJ420P) {
        r = avcodec_send_frame(m_pCodecCtx, frame);
    } else {
        AVFrame* tmp = qmaNewFrame(frame->width, frame->height, AV_PIX_FMT_YUVJ420P, 32);
        CFFMpegResizeCC conv(nullptr);
        r = tmp && conv.ResizeCC(frame, tmp) == 0 ? 0 : QMA_ERR_FAILED;
        if (r == 0) {
            tmp->pts = frame->pts;
            r = avcodec_send_frame(m_pCodecCtx, tmp);
        }
        av_frame_free(&tmp);
    }
    if (r < 0) {
        avcodec_free_context(&m_pCodecCtx);
        return QMA_ERR_FAILED;
    }
    *pkt = av_packet_alloc();
    if (avcodec_receive_packet(m_pCodecCtx, *pkt) < 0)
        return QMA_ERR_FAILED;
    return 0;
}
