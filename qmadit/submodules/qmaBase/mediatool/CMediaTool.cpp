#include "mediatool/CMediaTool.h"

#include <cmath>
#include <cstdlib>

#include <libyuv.h>

#include "codec/CFFMpegResizeCC.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "codec/qmaCodecLog.h"
#include "draw/qmaFrameDraw.h"

namespace {

QMA_MEDIA_TOOL openMedia(const char* path, qmaMediaToolCallback cb, void* user)
{
    return CMediaTool::Open(path, cb, user);
}

int getFrameData(QMA_MEDIA_TOOL tool, long long time)
{
    if (!tool)
        return QMA_ERR_POINTER;
    return static_cast<CMediaTool*>(tool)->GetFrameData(time);
}

void closeMedia(QMA_MEDIA_TOOL tool)
{
    if (!tool)
        return;
    CMediaTool* t = static_cast<CMediaTool*>(tool);
    t->Close();
    delete t;
}

}  // namespace

int qmaMediaToolCreateTable(qmaMediaToolTable** ppTable)
{
    if (!ppTable)
        return QMA_ERR_POINTER;
    qmaMediaToolTable* t = new qmaMediaToolTable;
    t->qma_OpenMedia = openMedia;
    t->qma_GetFrameData = getFrameData;
    t->qma_CloseMedia = closeMedia;
    *ppTable = t;
    return 0;
}

int qmaMediaToolDestroyTable(qmaMediaToolTable* pTable)
{
    if (!pTable)
        return QMA_ERR_POINTER;
    delete pTable;
    return 0;
}

CMediaTool* CMediaTool::Open(const char* path, qmaMediaToolCallback cb, void* user, int* error)
{
    int dummy;
    int& err = error ? *error : dummy;
    err = QMA_ERR_FAILED;
    if (!path) {
        err = QMA_ERR_POINTER;
        return nullptr;
    }
    long long size = qmaGetFileSize(path);
    if (size <= 0)
        return nullptr;
    CMediaTool* t = new CMediaTool;
    t->m_fCallback = cb;
    t->m_pUser = user;
    t->m_pSource = new CFFMpegSource(nullptr);
    int r = t->m_pSource->OpenSource(path, size, QMA_SOURCE_VIDEO, true);
    if (r != 0) {
        err = r;
        delete t;
        return nullptr;
    }
    t->m_nRotate = t->m_pSource->GetRotateAng();
    t->m_llDuration = t->m_pSource->GetDuration();
    AVCodecContext* ctx = t->m_pSource->GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0);
    if (!ctx) {
        delete t;
        return nullptr;
    }
    t->m_pDecoder = new CFFMpegVideoDec(nullptr);
    r = t->m_pDecoder->Init(ctx);
    if (r != 0) {
        err = r;
        delete t;
        return nullptr;
    }
    t->m_pConvert = new CFFMpegResizeCC(nullptr);
    try {
        t->m_thread = std::thread(&CMediaTool::decodeTask, t);
    } catch (...) {
        err = QMA_ERR_THREAD;
        delete t;
        return nullptr;
    }
    err = 0;
    return t;
}

CMediaTool::~CMediaTool()
{
    Close();
    freeWindow();
    delete m_pConvert;
    delete m_pDecoder;
    delete m_pSource;
}

void CMediaTool::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nState = 2;
        m_requests.clear();
    }
    m_cond.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int CMediaTool::GetFrameData(long long time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nState.load() != 0)
        return QMA_ERR_STATUS;
    if (time < 0)
        return QMA_ERR_POINTER;
    if (time > m_llDuration)
        return QMA_ERR_END;
    m_requests.push_back(time);
    m_cond.notify_all();
    return 0;
}

void CMediaTool::freeWindow()
{
    for (AVFrame* f : m_window)
        av_frame_free(&f);
    m_window.clear();
}

bool CMediaTool::produceFrame()
{
    AVFrame* got = nullptr;
    while (!got) {
        if (stopping())
            return false;
        AVPacket* pkt = m_pSource->ReadPacket(AVMEDIA_TYPE_VIDEO);
        if (pkt) {
            got = m_pDecoder->GetFrame(pkt);
            continue;
        }
        // No more packets: what the decoder still holds, then the end.
        got = m_pDecoder->GetFrame(nullptr);
        if (!got || m_pDecoder->GetEOFStatus())
            return false;
    }
    AVFrame* copy = av_frame_clone(got);
    if (!copy)
        return false;
    m_window.push_back(copy);
    while (static_cast<int>(m_window.size()) > kWindowLimit) {
        av_frame_free(&m_window.front());
        m_window.pop_front();
    }
    return true;
}

void CMediaTool::decodeTask()
{
    freeWindow();
    m_pSource->SetPos(0);
    m_pDecoder->Flush();
    m_pDecoder->ClearEOFStatus();
    m_bEnd = false;
    if (!produceFrame() || m_window.back()->pts == AV_NOPTS_VALUE) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nState = 2;
        m_requests.clear();
        return;
    }
    m_llLastDelivered = 0;
    m_llFirstFrame = m_window.back()->pts;
    for (;;) {
        long long request = 0;
        bool haveRequest = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [&] {
                return m_nState.load() != 0 || !m_requests.empty() ||
                       (!m_bEnd && !m_window.empty() && m_window.front()->pts < m_llLastDelivered);
            });
            if (m_nState.load() != 0)
                return;
            if (!m_requests.empty()) {
                request = m_requests.front();
                m_requests.pop_front();
                haveRequest = true;
            }
        }
        if (haveRequest) {
            serve(request);
        } else if (!produceFrame()) {
            m_bEnd = true;  // read-ahead reached the end
        }
    }
}

void CMediaTool::serve(long long r)
{
    const long long t = std::max(r, m_llFirstFrame);
    const long long ahead = m_pSource->GetFrameTime() / 20;  // µs / 20, taken as ms: 50 frames
    if (m_window.empty() || t < m_window.front()->pts || t > m_window.back()->pts + ahead) {
        freeWindow();
        m_pSource->SetPos(t - m_pSource->GetStartPos() / 1000);
        m_pDecoder->Flush();
        m_pDecoder->ClearEOFStatus();
        m_bEnd = false;
        ++m_nSeeks;
    }
    while (m_window.empty() || m_window.back()->pts < t) {
        if (!produceFrame()) {
            m_bEnd = true;
            if (m_window.empty() || m_window.back()->pts < t)
                return;
        }
    }
    AVFrame* frame = nullptr;
    for (AVFrame* f : m_window)
        if (f->pts >= t) {
            frame = f;
            break;
        }
    if (!frame || stopping())
        return;
    m_llLastDelivered = frame->pts;

    AVFrame* rgba = qmaNewFrame(frame->width, frame->height, AV_PIX_FMT_RGBA, 32);
    if (!rgba || !rgba->data[0] || m_pConvert->ResizeCC(frame, rgba) != 0) {
        av_frame_free(&rgba);
        return;
    }
    // Quarter turns that make the picture upright.
    const int q = static_cast<int>(std::lround(m_nRotate / 90.0));
    const int turn = ((q % 4) + 4) % 4;
    AVFrame* shown = rgba;
    AVFrame* turned = nullptr;
    if (turn != 0) {
        const bool swap = turn == 1 || turn == 3;
        turned = qmaNewFrame(swap ? rgba->height : rgba->width, swap ? rgba->width : rgba->height, AV_PIX_FMT_RGBA, 32);
        if (!turned || !turned->data[0] ||
            libyuv::ARGBRotate(rgba->data[0], rgba->linesize[0], turned->data[0], turned->linesize[0], rgba->width,
                               rgba->height, static_cast<libyuv::RotationMode>(turn * 90)) != 0) {
            av_frame_free(&turned);
            av_frame_free(&rgba);
            return;
        }
        shown = turned;
    }
    qmaVideoData rec{};
    rec.pData[0] = shown->data[0];
    rec.nStride[0] = shown->linesize[0];
    rec.nWidth = shown->width;
    rec.nHeight = shown->height;
    rec.llTime = r;
    if (m_fCallback && !stopping())
        m_fCallback(&rec, m_pUser);
    av_frame_free(&turned);
    av_frame_free(&rgba);
}
