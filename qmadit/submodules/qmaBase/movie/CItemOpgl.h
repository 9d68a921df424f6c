// Base of every timeline item that draws itself with OpenGL: the item
// program, a textured quad, the transform that places it in the movie frame
// (position, scale, rotation, crop, aspect fitting), the outline points the
// editor draws and hit-tests, mipmaps for pictures drawn much smaller than
// their size, and the mask hook. GL calls happen only on the canvas thread;
// GL work that a parameter asks for from another thread is queued with
// postGlWork and carried out at the item's next draw.
#pragma once

#include <GL/glew.h>

#include <functional>
#include <mutex>
#include <vector>

#include "movie/CItemBase.h"

class CShaderImp;
struct AVFrame;

class CItemOpgl : public CItemBase {
public:
    CItemOpgl(CMovieTrack* track, CBaseInst* inst);
    ~CItemOpgl() override;

    int FillItemCanvas(qmaVideoData* frame) override;
    // Uploads the quad and sets the viewport to the request's view.
    int fillItemCanvas(qmaVideoData* vd) override;

    virtual int rendVideo(qmaVideoData* vd, AVFrame* frame);
    virtual int createShader();
    virtual int setupOpengl(qmaVideoData* vd);
    virtual int setupVertex(const RECTF* crop, const RECTF* dst, const tagRECT* view);
    virtual int setupVtxCfg(qmaVideoData* vd);
    virtual void setupVtxPos();
    virtual void bindTexture(const uint8_t* data, int width, int height, int linesize, int channels, unsigned texture);
    virtual void bindSubTexture(const uint8_t* data, int width, int height, int linesize, int channels,
                                unsigned texture);
    virtual void genMipMap(unsigned texture, qmaVideoData* vd);
    virtual bool haveMask();

    // Queues GL work for the next draw on the canvas thread.
    void postGlWork(std::function<void()> work);
    // Runs queued GL work (the canvas thread, at the start of a draw).
    void runGlWork();

    qmaVideoData itemVideoData{};
    GLuint vertexBuffer = 0;
    GLuint vertexArray = 0;
    float vertices[20] = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
    CShaderImp* shader = nullptr;
    unsigned planeTextures[3] = {0, 0, 0};

protected:
    // The draw sequence of a GL item: program, placement, transform, the
    // request's texture drawn into the bound framebuffer.
    int drawItem(qmaVideoData* vd);
    void releaseSubItem(CBaseObject* item) override;
    void uploadQuad();
    // Uploads pixels (1 channel red, else RGBA; linesize in bytes) into the
    // texture, whole or (sub) into its existing storage, with the filter both
    // ways and clamped edges.
    static void uploadPixels(const uint8_t* data, int width, int height, int linesize, int channels, unsigned texture,
                             bool sub, int filter);

private:
    std::mutex m_glWorkLock;
    std::vector<std::function<void()>> m_glWork;
};

// Model-view-projection of a GL item (column-major), as setupVtxCfg builds it.
void qmaItemMatrix(float px, float py, float sx, float sy, float bx, float by, const RECTF& crop, float angleDeg,
                   float aspect, float out[16]);
