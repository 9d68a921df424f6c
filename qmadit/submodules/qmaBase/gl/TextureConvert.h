// Turns one decoded frame whose planes are uploaded through a TextureBinder
// into RGBA in the bound framebuffer: YUV to RGB by the frame's matrix and
// range, cropped to its source rectangle and turned by its orientation tag.
// One per engine instance; used only on the thread that holds its GL context.
#pragma once

#include <GL/glew.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "qmaCoreApi.h"

class CShaderImp;
class TextureBinder;
struct AVFrame;

// Orientation tags: 0 none; 1 transpose; 2 transverse; 3 quarter turn
// counter-clockwise; 4 quarter turn clockwise; 5 half turn; 6 upside down
// (vertical mirror); 7 left-right mirror. Tags 1 to 4 swap width and height,
// so the caller gives an output canvas of the swapped size for them.
class TextureConvert {
public:
    TextureConvert();
    virtual ~TextureConvert();
    TextureConvert(const TextureConvert&) = delete;
    TextureConvert& operator=(const TextureConvert&) = delete;

    // Draws the frame into the bound framebuffer at the output canvas size
    // (nPosW x nPosH). 0 after drawing; -1 for a null record or texture array
    // or a first texture of 0; QMA_ERR_FAILED when the program cannot be built.
    virtual int rend(qmaVideoData* vd, unsigned* textures);
    // Builds the program: 0, or QMA_ERR_FAILED.
    virtual int init();
    // The same conversion done on the CPU (libyuv): the picture scaled to
    // outW x outH and uploaded as RGBA into the texture, which has that size,
    // top row first. For upright 8-bit 4:2:0 pictures (planar, or NV12 at
    // their own size) in the BT.601, BT.709 (also for untagged pictures) or
    // BT.2020 matrix; QMA_ERR_NOTIMPL for anything else. A software rasteriser
    // runs this several times faster than the conversion program.
    int uploadOnCpu(const AVFrame* picture, int outW, int outH, unsigned texture);
    // True when OpenGL runs on a software rasteriser (llvmpipe, softpipe, ...).
    // Needs the context current; decided once per process.
    static bool softwareRenderer();

    // 0 when frames of this FFmpeg pixel format are drawn directly, else QMA_ERR_UPEND.
    static int querryPixfmt(int ffPixelFormat);
    static bool checkSizeSwapped(QMA_POS_TAG tag);
    // The 2x2 orientation matrix (column-major) applied to the quad.
    static void orientationMatrix(QMA_POS_TAG tag, float out[4]);

    int64_t CallCount() const { return m_callCount.load(std::memory_order_acquire); }
    const TextureBinder* Binder() const { return m_binder.get(); }

private:
    void setupVertex(const qmaVideoData* vd, int width, int height);

    std::shared_ptr<TextureBinder> m_binder;
    int m_key[5] = {0, 0, 0, 0, 0};
    int m_prevKey[5] = {0, 0, 0, 0, 0};
    std::atomic<int64_t> m_callCount{0};
    CShaderImp* m_program = nullptr;
    GLuint m_vertexBuffer = 0;
    GLuint m_vertexArray = 0;
    float m_vertices[20] = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
    std::vector<uint8_t> m_rgba, m_scaled;  // scratch of uploadOnCpu
};

extern const char* const qma_cvt_VS_COLOR_SPC_STRING;
extern const char* const qma_cvt_FS_COLOR_SPC_STRING;
