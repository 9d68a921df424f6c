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

AVRational qmaFrameRateOf(int d) {
    if (d <= 1000) return AVRational{25, 1};
    // Whole rates: the duration is 1000000 / k microseconds, truncated.
    const long long n = llround(1000000.0 / d);
    if (n > 0 && 1000000 / n == d) return AVRational{(int)n, 1};
    // 1001-based rates: the duration is 1001000 / k microseconds, truncated.
    const long long k = llround(1001000.0 / d);
    if (k > 0 && std::llabs(1001000 / k - d) <= 1) return AVRational{(int)(k * 1000), 1001};
    return AVRational{1000000, d};
}

qmaSoftRates qmaSoftEncRates(int width, int height, AVRational fps, int level, bool exportState) {
    const long long p = (long long)width * height;
    const float f = (float)av_q2d(fps) / 25.0f;
    const int64_t baseMax = (int64_t)((float)p * f);
    const int64_t baseMin = (int64_t)((float)(p / 4) * f);
    const int64_t base = (int64_t)((float)(p * level / 100 + p / 4) * f);
    const int r = (int)lround(av_q2d(fps));
    if (exportState) return qmaSoftRates{base, baseMax, baseMin, 5 * r, 2};
    return qmaSoftRates{3 * base, 4 * baseMax, 2 * baseMin, 15, 0};
}

CFFMpegVideoEncSoft::CFFMpegVideoEncSoft(CBaseInst* inst, CPacketReciver* receiver) : CBaseVideoEnc(inst, receiver) {
    SetObjectName("CFFMpegVideoEncSoft");
}

CFFMpegVideoEncSoft::~CFFMpegVideoEncSoft() { Uninit(); }

int CFFMpegVideoEncSoft::Init(int codec, int width, int height) {
    CBaseVideoEnc::Init(codec, width, height);
    CBaseInst* inst = GetBaseInst();
    m_fps = m_forcedFps.num > 0 ? m_forcedFps : qmaFrameRateOf(inst ? inst->m_nFrameDuration : 0);
    m_bStarted = false;
    startThread();
    return m_pCodecCtx ? 0 : QMA_ERR_FAILED;
}

void CFFMpegVideoEncSoft::wake() {
    { std::lock_guard<std::mutex> g(m_waitMutex); }
    m_waitCond.notify_all();
}

int CFFMpegVideoEncSoft::EncodeVideo(qmaVideoData* data) {
    if (!data) return PushFrame(nullptr);
    if (!m_pCodecCtx) return QMA_ERR_STATUS;
    if (!data->nCanvasFbo || data->nWidth <= 0 || data->nHeight <= 0) return QMA_ERR_POINTER;
    AVFrame* dst;
    {
        CAutoLock guard(&m_lock);
        dst = m_free.RemoveHead();
    }
    if (!dst) return QMA_ERR_RETRY;
    const int w = data->nWidth, h = data->nHeight;
    // On a hardware GPU the canvas is converted to YUV 4:2:0 there and a
    // third of the bytes come back. A software rasteriser runs that shader
    // slower than the CPU converts, so there the RGBA picture is read back
    // (a plain copy) and converted on the encoder's worker, overlapping the
    // rendering of the next frame.
    if (m_nGpuConvert < 0) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const bool software = !renderer || strstr(renderer, "llvmpipe") || strstr(renderer, "softpipe") ||
                              strstr(renderer, "Software") || strstr(renderer, "SWR");
        m_nGpuConvert = software ? 0 : 1;
        qmaCodecInfo(GetObjectName(), __LINE__, "Export colour conversion on the %s (%s)", software ? "CPU" : "GPU",
                     renderer ? renderer : "unknown renderer");
    }
    dst->opaque = nullptr;
    bool converted = false;
    if (m_nGpuConvert == 1 && data->nCanvasTex) {
        if (!m_pYuvRead) m_pYuvRead = new GlYuvReadback();
        converted = m_pYuvRead->Read(data->nCanvasTex, w, h, dst) == 0;
    }
    if (!converted) {
        if ((w & 1) || (h & 1) || w != dst->width || h != dst->height) {
            CAutoLock guard(&m_lock);
            m_free.AddHead(dst);
            return QMA_ERR_POINTER;
        }
        std::vector<uint8_t>& rgba = m_rgba[dst];
        rgba.resize((size_t)w * h * 4);
        GLint prev = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, data->nCanvasFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // The movie canvas keeps the picture's top row first.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)prev);
        dst->opaque = &rgba;
    }
    dst->pts = av_rescale_q(data->llTime, AVRational{1, 1000}, m_pCodecCtx->time_base);
    {
        CAutoLock guard(&m_lock);
        m_ready.AddTail(dst);
    }
    wake();
    return 0;
}

void qmaRgbaToYuv420Bt709(const uint8_t* rgba, int stride, int w, int h, AVFrame* dst) {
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

int CFFMpegVideoEncSoft::Uninit() {
    // The worker is stopped whatever the engine state is now.
    if (m_pThread) {
        m_pThread->Stop();
        delete m_pThread;
        m_pThread = nullptr;
    } else {
        OnStopFunc();
    }
    CBaseVideoEnc::Uninit();
    freeFrmVideo(true);
    // Uninit runs on the thread that renders the export (its GL context
    // current), as EncodeVideo does.
    delete m_pYuvRead;
    m_pYuvRead = nullptr;
    m_rgba.clear();
    sws_freeContext(m_pSws);
    m_pSws = nullptr;
    return 0;
}

int CFFMpegVideoEncSoft::setupSoftEnc() {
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
    const int level = inst ? inst->m_nBitrateLevel : 60;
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

int CFFMpegVideoEncSoft::OnStartFunc() {
    m_nSetup = setupSoftEnc();
    if (m_nSetup == 0) {
        freeFrmVideo(true);
        CAutoLock guard(&m_lock);
        for (int i = 0; i < 3; ++i) m_free.AddTail(qmaNewFrame(m_nWidth, m_nHeight, AV_PIX_FMT_YUV420P, 32));
    }
    m_bStarted = true;
    return m_nSetup;
}

int CFFMpegVideoEncSoft::OnStopFunc() {
    freeFrmVideo(true);
    return 0;
}

int CFFMpegVideoEncSoft::PushFrame(AVFrame* frame) {
    if (!m_pCodecCtx) return QMA_ERR_STATUS;
    if (!frame) {
        {
            std::lock_guard<std::mutex> g(m_waitMutex);
            m_bFlush = true;
        }
        m_waitCond.notify_all();
        return 0;
    }
    AVFrame* dst;
    {
        CAutoLock guard(&m_lock);
        dst = m_free.RemoveHead();
    }
    if (!dst) return QMA_ERR_RETRY;
    int r = 0;
    if (frame->format == dst->format && frame->width == dst->width && frame->height == dst->height) {
        r = av_frame_copy(dst, frame);
    } else {
        if (!m_pConvert) m_pConvert = new CFFMpegResizeCC(GetBaseInst());
        r = m_pConvert->ResizeCC(frame, dst);
    }
    if (r < 0) {
        CAutoLock guard(&m_lock);
        m_free.AddHead(dst);
        return QMA_ERR_FAILED;
    }
    dst->pts = av_rescale_q(frame->pts, AVRational{1, 1000}, m_pCodecCtx->time_base);
    {
        CAutoLock guard(&m_lock);
        m_ready.AddTail(dst);
    }
    wake();
    return 0;
}

bool CFFMpegVideoEncSoft::WaitFree(int ms) {
    std::unique_lock<std::mutex> g(m_waitMutex);
    return m_waitCond.wait_for(g, std::chrono::milliseconds(ms), [&] {
        CAutoLock guard(&m_lock);
        return m_free.GetCount() > 0;
    });
}

bool CFFMpegVideoEncSoft::WaitFlushed(int ms) {
    std::unique_lock<std::mutex> g(m_waitMutex);
    return m_waitCond.wait_for(g, std::chrono::milliseconds(ms), [&] { return !m_bFlush.load(); });
}

void CFFMpegVideoEncSoft::drainPackets() {
    for (;;) {
        av_packet_unref(m_pPacket);
        if (avcodec_receive_packet(m_pCodecCtx, m_pPacket) != 0) break;
        av_packet_rescale_ts(m_pPacket, m_pCodecCtx->time_base, AVRational{1, 1000});
        if (m_pReceiver) {
            av_packet_ref(m_pPacket2, m_pPacket);
            m_pReceiver->SendPktVideo(m_pPacket2);
            av_packet_unref(m_pPacket2);
        }
    }
}

int CFFMpegVideoEncSoft::OnWorkItem() {
    AVFrame* f;
    {
        CAutoLock guard(&m_lock);
        f = m_ready.RemoveHead();
    }
    if (f) {
        if (f->opaque) {
            const auto* rgba = static_cast<const std::vector<uint8_t>*>(f->opaque);
            qmaRgbaToYuv420Bt709(rgba->data(), f->width * 4, f->width, f->height, f);
            f->opaque = nullptr;
        }
        int r = avcodec_send_frame(m_pCodecCtx, f);
        if (r == 0)
            drainPackets();
        else
            qmaCodecInfo(GetObjectName(), __LINE__, "avcodec_send_frame error:    % 8d", r);
        {
            CAutoLock guard(&m_lock);
            m_free.AddTail(f);
        }
        wake();
        return 0;
    }
    if (m_bFlush && m_pCodecCtx) {
        if (avcodec_send_frame(m_pCodecCtx, nullptr) == 0) drainPackets();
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
        CAutoLock guard(&m_lock);
        return m_ready.GetCount() > 0 || m_bFlush.load();
    });
    return QMA_ERR_RETRY;
}

int CFFMpegVideoEncSoft::EncodeFrame(AVFrame* frame) {
    if (!m_pCodecCtx) return QMA_ERR_STATUS;
    int r;
    if (frame) {
        const int64_t ms = frame->pts;
        frame->pts = av_rescale_q(ms, AVRational{1, 1000}, m_pCodecCtx->time_base);
        if (frame->format == m_pCodecCtx->pix_fmt && frame->width == m_nWidth && frame->height == m_nHeight) {
            r = avcodec_send_frame(m_pCodecCtx, frame);
        } else {
            if (!m_pReadFrame) m_pReadFrame = qmaNewFrame(m_nWidth, m_nHeight, AV_PIX_FMT_YUV420P, 32);
            if (!m_pConvert) m_pConvert = new CFFMpegResizeCC(GetBaseInst());
            r = m_pConvert->ResizeCC(frame, m_pReadFrame) != 0 ? QMA_ERR_FAILED : 0;
            m_pReadFrame->pts = frame->pts;
            if (r == 0) r = avcodec_send_frame(m_pCodecCtx, m_pReadFrame);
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

int CFFMpegVideoEnc::EncodeVideo(AVFrame* frame, AVCodecID codecId, AVPacket** pkt) {
    if (!frame || !pkt) return QMA_ERR_POINTER;
    *pkt = nullptr;
    if (m_pCodecCtx && (m_pCodecCtx->width != frame->width || m_pCodecCtx->height != frame->height))
        avcodec_free_context(&m_pCodecCtx);
    if (!m_pCodecCtx) {
        const AVCodec* codec = avcodec_find_encoder(codecId);
        if (!codec) return QMA_ERR_FAILED;
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) return QMA_ERR_FAILED;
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
    if (avcodec_receive_packet(m_pCodecCtx, *pkt) < 0) return QMA_ERR_FAILED;
    return 0;
}
