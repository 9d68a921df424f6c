#include "movie/CMovieCanvas.h"

extern "C" {
#include <libavutil/frame.h>
}

#include "base/CBaseInst.h"
#include "movie/ItemHost.h"

CMovieCanvas::CMovieCanvas(CBaseInst* inst) : CBaseObject(inst)
{
    SetObjectName("CMovieCanvas");
    canvasFrame = av_frame_alloc();
}

CMovieCanvas::~CMovieCanvas()
{
    av_frame_free(&imageFrame);
    av_frame_free(&canvasFrame);
    delete[] imagePath;
}

int CMovieCanvas::SetImageFile(const char* path)
{
    if (path == nullptr)
        return QMA_ERR_POINTER;
    if (canvasFrame == nullptr)
        return QMA_ERR_STATUS;
    return QMA_ERR_NOTIMPL;
}

int CMovieCanvas::UpdateBuffer(qmaVideoData* frame)
{
    if (frame == nullptr)
        return QMA_ERR_POINTER;
    if (canvasFrame != nullptr) {
        for (int i = 0; i < 3; ++i) {
            canvasFrame->data[i] = frame->pData[i];
            canvasFrame->linesize[i] = frame->nStride[i];
        }
        canvasFrame->width = frame->nWidth;
        canvasFrame->height = frame->nHeight;
        canvasFrame->pts = frame->llTime;
        canvasFrame->color_range = static_cast<AVColorRange>(frame->nColorRange);
        canvasFrame->color_primaries = static_cast<AVColorPrimaries>(frame->nColorPrimaries);
        canvasFrame->color_trc = static_cast<AVColorTransferCharacteristic>(frame->nColorTrc);
        canvasFrame->colorspace = static_cast<AVColorSpace>(frame->nColorSpace);
    }
    CBaseInst* inst = GetBaseInst();
    if (inst != nullptr && (inst->m_nPrevwWidth == 0 || inst->m_nPrevwHeight == 0)) {
        inst->m_nPrevwWidth = frame->nPosW;
        inst->m_nPrevwHeight = frame->nPosH;
    }
    IItemHost* host = qmaItemHostOf(inst);
    if (host == nullptr)
        return QMA_ERR_STATUS;
    // Drawing is where the engine first needs OpenGL.
    if (inst->EnsureOpenGL() != 0)
        return QMA_ERR_OPENGL;
    return host->FillVideoData(frame, imageFrame);
}
