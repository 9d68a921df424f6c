// The two frame buffers between which the composition of one movie frame
// ping-pongs, holding the canvas colour at the start of each frame (cleared
// then, or, with BeginFrame, only where no opaque item covers them). Items
// that paint directly blend (premultiplied: ONE, ONE_MINUS_SRC_ALPHA) into the
// current target; an item that processes the picture below it switches the
// target and reads the other buffer. Canvas thread only.
#pragma once

#include <GL/glew.h>

#include <string>

#include "base/CBaseObject.h"
#include "gl/CBaseOpengl.h"
#include "qmaCoreApi.h"

struct AVFrame;

class CMovieRnd : public CBaseOpengl, public CBaseObject {
public:
    explicit CMovieRnd(CBaseInst* inst);
    ~CMovieRnd() override;

    int SetRndSize(int width, int height, float sx, float sy) override;
    int setVectPos() override;
    // Builds the movie program and the frame buffers: 0, or QMA_ERR_FAILED.
    virtual int Init(int, int64_t, void*);
    // Background pictures behind the movie are not drawn by this renderer.
    virtual int RendMovieData(qmaVideoData* frame, AVFrame* picture);
    // With a positive size that differs from the current one the frame textures
    // are remade; with clear both buffers take the canvas colour and buffer 0
    // becomes the target, otherwise the target moves to the other buffer.
    // QMA_ERR_FAILED when the renderer could not be set up (Init is tried again
    // on every call, and nothing is bound) or the frame buffer is incomplete.
    virtual int SwitchFbo(int width, int height, bool clear);
    // As SwitchFbo(width, height, true), starting in the buffer the last frame
    // did not start in, except that a buffer takes the canvas
    // colour only when it is needed: before an item that does not cover the
    // whole canvas draws into it (PrepareTarget), when it is switched to or
    // away from, or at FinishFrame. The target stays bound.
    int BeginFrame(int width, int height);
    // Before an item draws into the target: clears it when it still waits for
    // its clear and the item does not cover every pixel opaquely. True when a
    // pending clear was skipped for a covering item (ClearTarget then undoes
    // the skip should the item draw nothing after all).
    bool PrepareTarget(bool covered);
    void ClearTarget();
    // The target takes the canvas colour if nothing drew into it this frame.
    void FinishFrame();
    virtual GLuint GetTexData() const { return frameTex[(fboIndex + 1) % 2]; }
    virtual GLuint GetTexRend() const { return frameTex[fboIndex % 2]; }
    virtual GLuint GetFboRend() const { return frameFbo[fboIndex % 2]; }

    bool IsReady() const { return m_ready; }

    GLuint frameTex[2] = {0, 0};
    GLuint frameFbo[2] = {0, 0};
    int32_t fboIndex = 0;
    GLuint yuvTex[3] = {0, 0, 0};
    GLuint bgTex = 0;

protected:
    // Sources of the movie program (tests replace them).
    virtual std::string vertexSource() const;
    virtual std::string fragmentSource() const;

private:
    void deleteFrameTextures();
    int switchFbo(int width, int height, bool clear, bool lazy);
    void clearBuffer(int i);
    bool m_ready = false;
    bool m_clearPending[2] = {false, false};
    int64_t m_nFrames = 0;
};
