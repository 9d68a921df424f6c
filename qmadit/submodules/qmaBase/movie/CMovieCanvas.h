// Entry object of the engine's video fill requests: mirrors the request,
// takes the preview size from it while none is set, and has the movie
// compose the frame at the request's time.
#pragma once

#include "base/CBaseObject.h"
#include "qmaCoreApi.h"

struct AVFrame;

class CMovieCanvas : public CBaseObject {
public:
    explicit CMovieCanvas(CBaseInst* inst);
    ~CMovieCanvas() override;

    // Background pictures behind the movie are not drawn: QMA_ERR_NOTIMPL
    // (QMA_ERR_POINTER for a null path).
    virtual int SetImageFile(const char* path);
    // The movie's FillVideoData result; QMA_ERR_STATUS when no movie is attached.
    virtual int UpdateBuffer(qmaVideoData* frame);

    AVFrame* canvasFrame = nullptr;
    AVFrame* imageFrame = nullptr;
    char* imagePath = nullptr;
};
