// Uploads the planes of one decoded frame (a qmaVideoData with plane
// pointers) into GL textures and sets the sampler and layout uniforms of the
// bound conversion program: "sampleY"/"sampleU"/"sampleV", "nColorSpace"
// (0 YUV planes, 1 RGB(A), 2 BGR(A)), "useNV12", "nColorRange" and
// "nBitDepth". Runs on the thread that holds the engine's GL context.
#pragma once

#include <cstdint>

#include "qmaCoreApi.h"

class CShaderImp;

class TextureBinder {
public:
    TextureBinder() = default;
    virtual ~TextureBinder() = default;

    // textures: three names (Y or packed, U or UV, V). 0 when every plane was
    // uploaded, -1 for an unsupported format, else the OR of the plane results.
    virtual int bind(qmaVideoData* vd, unsigned* textures, CShaderImp* program);
    // One plane; -1 when channels is 0.
    virtual int bindPlane(const uint8_t* data, int width, int height, int linesize, int channels, int bitDepth,
                          unsigned texture, int plane);
    // Two-plane upload of hardware surfaces; not available here.
    virtual int bindPlane(const uint8_t* data0, const uint8_t* data1, int width, int height, int linesize, int bitDepth,
                          unsigned texture0, unsigned texture1);

    // Plane layout of an engine pixel format. For an unknown format only the
    // bit depth (8) is written.
    static void getPixFmtDesc(int format, int width, int height, int& chromaWidth, int& chromaHeight, int& planes,
                              int& bitDepth, int channels[3]);
    static unsigned getGLPixType(int channels, int bitDepth, int& internalFormat, int& format);
    // Software format (engine code) behind a hardware frame record; 0 when unknown.
    static int softwareFormatOf(const qmaVideoData* vd);

    int64_t BindCount() const { return m_bindCount; }

protected:
    int64_t m_bindCount = 0;
    qmaVideoData m_videoData{};
};

// The binder the texture converter makes: uploads from system memory.
class TextureBinderCPU : public TextureBinder {};
