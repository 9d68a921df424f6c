#include "movie/TextureBinder.h"

#include <GL/glew.h>

extern "C" {
#include <libavutil/hwcontext.h>
}

#include "gl/CShaderImp.h"

namespace {

int bitDepthOf(int format)
{
    switch (format) {
    case QMA_PIXFMT_YUV420P10:
    case QMA_PIXFMT_YUV444P10: return 10;
    case QMA_PIXFMT_YUV420P16:
    case QMA_PIXFMT_YUV444P16:
    case QMA_PIXFMT_P010:
    case QMA_PIXFMT_P016: return 16;
    default: return 8;
    }
}

void bindUnit(int unit, unsigned texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

void TextureBinder::getPixFmtDesc(int format, int width, int height, int& chromaWidth, int& chromaHeight, int& planes,
                                  int& bitDepth, int channels[3])
{
    bitDepth = bitDepthOf(format);
    switch (format) {
    case QMA_PIXFMT_YUV420P:
    case QMA_PIXFMT_YUVJ420P:
    case QMA_PIXFMT_YUV420P10:
    case QMA_PIXFMT_YUV420P16:
        chromaWidth = width / 2, chromaHeight = height / 2, planes = 3;
        channels[0] = channels[1] = channels[2] = 1;
        break;
    case QMA_PIXFMT_YUV444P:
    case QMA_PIXFMT_YUVJ444P:
    case QMA_PIXFMT_YUV444P10:
    case QMA_PIXFMT_YUV444P16:
        chromaWidth = width, chromaHeight = height, planes = 3;
        channels[0] = channels[1] = channels[2] = 1;
        break;
    case QMA_PIXFMT_NV12:
    case QMA_PIXFMT_P010:
    case QMA_PIXFMT_P016:
        chromaWidth = width / 2, chromaHeight = height / 2, planes = 2;
        channels[0] = 1, channels[1] = 2, channels[2] = 0;
        break;
    case QMA_PIXFMT_RGBA:
    case QMA_PIXFMT_BGRA:
        chromaWidth = 0, chromaHeight = 0, planes = 1;
        channels[0] = 4, channels[1] = channels[2] = 0;
        break;
    case QMA_PIXFMT_RGB24:
    case QMA_PIXFMT_BGR24:
        chromaWidth = 0, chromaHeight = 0, planes = 1;
        channels[0] = 3, channels[1] = channels[2] = 0;
        break;
    default: break;
    }
}

unsigned TextureBinder::getGLPixType(int channels, int bitDepth, int& internalFormat, int& format)
{
    const bool wide = bitDepth >= 9;
    switch (channels) {
    case 1: internalFormat = wide ? GL_R16 : GL_R8, format = GL_RED; break;
    case 2: internalFormat = wide ? GL_RG16 : GL_RG8, format = GL_RG; break;
    case 3: internalFormat = wide ? GL_RGB16 : GL_RGB8, format = GL_RGB; break;
    default: internalFormat = wide ? GL_RGBA16 : GL_RGBA8, format = GL_RGBA; break;
    }
    return wide ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
}

int TextureBinder::softwareFormatOf(const qmaVideoData* vd)
{
    if (vd == nullptr || vd->pHwFramesCtx == nullptr)
        return 0;
    const auto* ref = static_cast<const AVBufferRef*>(vd->pHwFramesCtx);
    const auto* frames = reinterpret_cast<const AVHWFramesContext*>(ref->data);
    if (frames == nullptr)
        return 0;
    switch (frames->sw_format) {
    case AV_PIX_FMT_NV12: return QMA_PIXFMT_NV12;
    case AV_PIX_FMT_P010LE: return QMA_PIXFMT_P010;
    case AV_PIX_FMT_P016LE: return QMA_PIXFMT_P016;
    case AV_PIX_FMT_YUV420P: return QMA_PIXFMT_YUV420P;
    default: return 0;
    }
}

int TextureBinder::bindPlane(const uint8_t* data, int width, int height, int linesize, int channels, int bitDepth,
                             unsigned texture, int /*plane*/)
{
    if (channels == 0)
        return -1;
    const int bytesPerSample = (bitDepth + 7) / 8;
    const int samplesPerRow = linesize / bytesPerSample;
    int internalFormat = 0, format = 0;
    const unsigned type = getGLPixType(channels, bitDepth, internalFormat, format);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, samplesPerRow / channels);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return 0;
}

int TextureBinder::bindPlane(const uint8_t*, const uint8_t*, int, int, int, int, unsigned, unsigned)
{
    return QMA_ERR_NOTIMPL;
}

int TextureBinder::bind(qmaVideoData* vd, unsigned* textures, CShaderImp* program)
{
    m_videoData = *vd;
    int format = vd->nPixFmt;
    if (format == QMA_PIXFMT_CUDA || format == QMA_PIXFMT_D3D11)
        format = softwareFormatOf(vd);
    const int w = vd->nWidth, h = vd->nHeight;
    int cw = 0, ch = 0, planes = 0, depth = 8;
    int channels[3] = {0, 0, 0};
    getPixFmtDesc(format, w, h, cw, ch, planes, depth, channels);

    int result = 0;
    int colorSpace = 0;
    int useNV12 = 0;
    if (vd->nPixFmt == QMA_PIXFMT_D3D11) {
        result |= bindPlane(vd->pData[0], vd->pData[1], w, h, vd->nStride[0], depth, textures[0], textures[1]);
        bindUnit(0, textures[0]);
        bindUnit(1, textures[1]);
        program->SetUniform1i("sampleY", 0);
        program->SetUniform1i("sampleU", 1);
        useNV12 = 1;
    }
    switch (format) {
    case QMA_PIXFMT_YUV420P:
    case QMA_PIXFMT_YUVJ420P:
    case QMA_PIXFMT_YUV444P:
    case QMA_PIXFMT_YUVJ444P:
    case QMA_PIXFMT_YUV420P16:
    case QMA_PIXFMT_YUV444P16:
        result |= bindPlane(vd->pData[0], w, h, vd->nStride[0], 1, depth, textures[0], 0);
        result |= bindPlane(vd->pData[1], cw, ch, vd->nStride[1], 1, depth, textures[1], 1);
        result |= bindPlane(vd->pData[2], cw, ch, vd->nStride[2], 1, depth, textures[2], 2);
        for (int i = 0; i < 3; ++i)
            bindUnit(i, textures[i]);
        program->SetUniform1i("sampleY", 0);
        program->SetUniform1i("sampleU", 1);
        program->SetUniform1i("sampleV", 2);
        colorSpace = 0;
        useNV12 = 0;
        break;
    case QMA_PIXFMT_RGBA:
    case QMA_PIXFMT_BGRA:
    case QMA_PIXFMT_RGB24:
    case QMA_PIXFMT_BGR24:
        result |= bindPlane(vd->pData[0], w, h, vd->nStride[0], channels[0], depth, textures[0], 0);
        bindUnit(0, textures[0]);
        program->SetUniform1i("sampleY", 0);
        colorSpace = (format == QMA_PIXFMT_RGBA || format == QMA_PIXFMT_RGB24) ? 1 : 2;
        useNV12 = 0;
        break;
    case QMA_PIXFMT_NV12:
    case QMA_PIXFMT_P010:
    case QMA_PIXFMT_P016:
        result |= bindPlane(vd->pData[0], w, h, vd->nStride[0], 1, depth, textures[0], 0);
        result |= bindPlane(vd->pData[1], cw, ch, vd->nStride[1], 2, depth, textures[1], 1);
        bindUnit(0, textures[0]);
        bindUnit(1, textures[1]);
        program->SetUniform1i("sampleY", 0);
        program->SetUniform1i("sampleU", 1);
        colorSpace = 0;
        useNV12 = 1;
        break;
    default:
        result = -1;
        colorSpace = 0;
        useNV12 = 0;
        break;
    }
    glActiveTexture(GL_TEXTURE0);
    program->SetUniform1i("nColorRange", vd->nColorRange);
    program->SetUniform1i("nColorSpace", colorSpace);
    program->SetUniform1i("useNV12", useNV12);
    program->SetUniform1i("nBitDepth", depth);
    ++m_bindCount;
    return result;
}
