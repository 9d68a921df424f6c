#include "codec/CBaseVideoEnc.h"

#include <GL/glew.h>

#include "codec/CFFMpegResizeCC.h"
#include "codec/qmaCodecLog.h"

CBaseVideoEnc::CBaseVideoEnc(CBaseInst* inst, CPacketReciver* receiver)
    : CBaseObject(inst), m_pReceiver(receiver), m_lock(inst), m_ready(10), m_free(10)
{
    SetObjectName("CBaseVideoEnc");
    if (inst && inst->m_nFrameOption.load() != 0) {
        const int option = inst->m_nFrameOption.load();
        m_nFrmTime = inst->m_nFrameDuration / option;
        m_nFrmNum = inst->m_nFrameDuration;
        m_nFrmDen = option;
    }
    m_pPacket = av_packet_alloc();
    m_pPacket2 = av_packet_alloc();
}

CBaseVideoEnc::~CBaseVideoEnc()
{
    if (exportState() && m_pThread) {
        m_pThread->Stop();
        delete m_pThread;
        m_pThread = nullptr;
    }
    CBaseVideoEnc::Uninit();
    freeFrmVideo(true);
    av_packet_free(&m_pPacket);
    av_packet_free(&m_pPacket2);
}

bool CBaseVideoEnc::exportState() const
{
    CBaseInst* inst = GetBaseInst();
    return inst && inst->m_nEngnState.load() == QMA_STATE_MAKING;
}

int CBaseVideoEnc::Init(int codec, int width, int height)
{
    m_nCodec = codec;
    m_nWidth = width & ~3;
    m_nHeight = height & ~1;
    m_llPktCount = INT64_MAX;
    m_bFlush = false;
    qmaCodecInfo("CFFMpegVideoEnc", __LINE__, "Encode Size:(%d,%d) Codec:%d", m_nWidth, m_nHeight, codec);
    return 0;
}

int CBaseVideoEnc::Uninit()
{
    avcodec_free_context(&m_pCodecCtx);
    delete m_pConvert;
    m_pConvert = nullptr;
    av_frame_free(&m_pReadFrame);
    return 0;
}

int CBaseVideoEnc::encodeFrame(AVFrame* frame)
{
    if (!m_pCodecCtx)
        return QMA_ERR_STATUS;
    if (!frame) {
        m_bFlush = true;
        return avcodec_send_frame(m_pCodecCtx, nullptr);
    }
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    frame->colorspace = AVCOL_SPC_BT709;
    if (m_pReadFrame && frame->format == m_pReadFrame->format && frame->width == m_pReadFrame->width &&
        m_pReadFrame->height != 0 && m_pReadFrame->height <= frame->height) {
        frame->height = m_pReadFrame->height;
        return avcodec_send_frame(m_pCodecCtx, frame);
    }
    if (!m_pReadFrame)
        return QMA_ERR_STATUS;
    if (!m_pConvert)
        m_pConvert = new CFFMpegResizeCC(GetBaseInst());
    if (m_pConvert->ResizeCC(frame, m_pReadFrame) != 0)
        return QMA_ERR_FAILED;
    m_pReadFrame->pts = frame->pts;
    return avcodec_send_frame(m_pCodecCtx, m_pReadFrame);
}

int CBaseVideoEnc::EncodeFrame(AVFrame* frame)
{
    int r = encodeFrame(frame);
    AVPacket* pkt = nullptr;
    if (r == 0 && GetPacket(&pkt) == 0 && pkt && m_pReceiver)
        m_pReceiver->SendPktVideo(pkt);
    if (m_bFlush && m_pReceiver)
        while (GetPacket(&pkt) == 0 && pkt)
            m_pReceiver->SendPktVideo(pkt);
    if (r < 0)
        qmaCodecWarn(GetObjectName(), __LINE__, "avcodec_send_frame return %d", r);
    return r;
}

int CBaseVideoEnc::GetPacket(AVPacket** pkt)
{
    if (!pkt)
        return QMA_ERR_POINTER;
    *pkt = nullptr;
    if (!m_pCodecCtx || !m_pPacket)
        return QMA_ERR_STATUS;
    av_packet_unref(m_pPacket);
    int r = avcodec_receive_packet(m_pCodecCtx, m_pPacket);
    if (r != 0)
        return r;
    m_llPktCount = m_llPktCount == INT64_MAX ? 0 : m_llPktCount + 1;
    if (exportState() && m_nFrmDen != 0)
        m_pPacket->dts = m_llPktCount * m_nFrmNum / m_nFrmDen - 100;
    *pkt = m_pPacket;
    return 0;
}

void CBaseVideoEnc::Flush()
{
    if (m_pCodecCtx)
        avcodec_flush_buffers(m_pCodecCtx);
}

int CBaseVideoEnc::FlushRest()
{
    const int start = qmaGetSysTime();
    if (!m_bFlush)
        return start;
    while (m_bFlush) {
        qmaSleep(5000);
        if (qmaGetSysTime() - start > 10000)
            break;
    }
    return qmaGetSysTime() - start;
}

int CBaseVideoEnc::startThread()
{
    if (!exportState())
        return OnStartFunc();
    if (!m_pThread) {
        m_pThread = new CThreadWork(GetBaseInst());
        m_pThread->SetOwner(GetObjectName());
        m_pThread->SetStartStopFunc(&CThreadFunc::OnStart, &CThreadFunc::OnStop);
        m_pThread->SetWorkProc(this, &CThreadFunc::OnWork);
        m_pThread->Start();
    }
    while (!m_bStarted)
        qmaSleep(1000);
    return 0;
}

int CBaseVideoEnc::stopThread()
{
    if (!exportState())
        return OnStopFunc();
    if (m_pThread) {
        m_pThread->Stop();
        delete m_pThread;
        m_pThread = nullptr;
    }
    return 0;
}

int CBaseVideoEnc::freeFrmVideo(bool freeAll)
{
    CAutoLock guard(&m_lock);
    while (AVFrame* f = m_ready.RemoveHead())
        m_free.AddTail(f);
    if (freeAll) {
        while (AVFrame* f = m_free.RemoveHead()) {
            av_buffer_unref(&f->hw_frames_ctx);
            av_frame_free(&f);
        }
    }
    return 0;
}

int CBaseVideoEnc::OnWorkItem()
{
    qmaSleep(2000);
    return 0;
}

int CBaseVideoEnc::glReadNV12(AVFrame* frame)
{
    if (!frame || !frame->data[0] || !frame->data[1])
        return QMA_ERR_POINTER;
    glViewport(0, 0, frame->width, frame->height);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, frame->linesize[0]);
    glReadPixels(0, 0, frame->width, frame->height, GL_BLUE, GL_UNSIGNED_BYTE, frame->data[0]);
    glViewport(0, 0, frame->width / 2, frame->height / 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, frame->linesize[1] / 2);
    glReadPixels(0, 0, frame->width / 2, frame->height / 2, GL_RG, GL_UNSIGNED_BYTE, frame->data[1]);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return 0;
}
