#include "gl/TextureConvert.h"

#include <libyuv.h>

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "gl/CShaderImp.h"
#include "gl/GlLog.h"
#include "gl/GlQuad.h"
#include "movie/TextureBinder.h"

#define QMA_CVT_GLSL(...) "#version 330 core\n" #__VA_ARGS__ "\n"

const char* const qma_cvt_VS_COLOR_SPC_STRING =
    QMA_CVT_GLSL(in vec3 aVertexPos; in vec2 aTexturPos; out vec2 aTexCoord; uniform mat2 positionMatrix; void main() {
        gl_Position = vec4(positionMatrix * aVertexPos.xy, aVertexPos.z, 1.0);
        aTexCoord = aTexturPos;
    });

// nColorSpace: 0 YUV planes (useNV12: interleaved chroma), 1 RGB(A), 2 BGR(A).
// nColorSpc / nColorRange: FFmpeg's matrix and range codes of the frame.
// nBitDepth: 8 for byte samples, 16 for samples in 16-bit words (MSB-aligned).
const char* const qma_cvt_FS_COLOR_SPC_STRING = QMA_CVT_GLSL(
    in vec2 aTexCoord; out vec4 rndColor; uniform sampler2D sampleY; uniform sampler2D sampleU;
    uniform sampler2D sampleV; uniform int nColorSpace; uniform int useNV12; uniform int nColorRange;
    uniform int nColorSpc; uniform int nColorPrimaries; uniform int nColorTrc; uniform int nBitDepth = 8; void main() {
        if (nColorSpace == 1) {
            rndColor = vec4(texture(sampleY, aTexCoord).rgb, 1.0);
            return;
        }
        if (nColorSpace == 2) {
            rndColor = vec4(texture(sampleY, aTexCoord).bgr, 1.0);
            return;
        }
        float y = texture(sampleY, aTexCoord).r;
        // Chroma of subsampled frames: each column takes its own chroma sample, as
        // the common software converters do; rows are blended halfway towards the
        // neighbouring chroma row, which keeps edges crisp without stair steps.
        vec2 csize = vec2(textureSize(sampleU, 0));
        vec2 ctc = vec2((floor(aTexCoord.x * csize.x) + 0.5) / csize.x,
                        mix(aTexCoord.y, (floor(aTexCoord.y * csize.y) + 0.5) / csize.y, 0.5));
        vec2 uv = useNV12 != 0 ? texture(sampleU, ctc).rg : vec2(texture(sampleU, ctc).r, texture(sampleV, ctc).r);
        float unit = nBitDepth > 8 ? 256.0 / 65535.0 : 1.0 / 255.0;
        float mid = 128.0 * unit;
        if (nColorRange == 2) {
            uv -= vec2(mid);
        } else {
            y = (y - 16.0 * unit) / (219.0 * unit);
            uv = (uv - vec2(mid)) / (224.0 * unit);
        }
        float kr = 0.2126;
        float kb = 0.0722;
        if (nColorSpc == 5 || nColorSpc == 6) {
            kr = 0.299;
            kb = 0.114;
        } else if (nColorSpc == 4) {
            kr = 0.30;
            kb = 0.11;
        } else if (nColorSpc == 7) {
            kr = 0.212;
            kb = 0.087;
        } else if (nColorSpc == 9 || nColorSpc == 10) {
            kr = 0.2627;
            kb = 0.0593;
        }
        float kg = 1.0 - kr - kb;
        float r = y + 2.0 * (1.0 - kr) * uv.y;
        float b = y + 2.0 * (1.0 - kb) * uv.x;
        float g = (y - kr * r - kb * b) / kg;
        rndColor = vec4(clamp(vec3(r, g, b), 0.0, 1.0), 1.0);
    });

namespace {
constexpr const char* kObject = "TextureConvert";

bool isYuv(int format)
{
    return format != QMA_PIXFMT_RGBA && format != QMA_PIXFMT_BGRA && format != QMA_PIXFMT_RGB24 &&
           format != QMA_PIXFMT_BGR24;
}

// The matrix a frame is converted with: its own, or for an unspecified one the
// usual choice by picture height (BT.709 from 720 lines up, else BT.601).
int effectiveMatrix(const qmaVideoData* vd)
{
    switch (vd->nColorSpace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return vd->nColorSpace;
    default: return vd->nHeight >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    }
}

int effectiveRange(const qmaVideoData* vd)
{
    if (vd->nColorRange == AVCOL_RANGE_JPEG)
        return AVCOL_RANGE_JPEG;
    if (vd->nPixFmt == QMA_PIXFMT_YUVJ420P || vd->nPixFmt == QMA_PIXFMT_YUVJ444P)
        return AVCOL_RANGE_JPEG;
    return AVCOL_RANGE_MPEG;
}
}  // namespace

TextureConvert::TextureConvert() = default;

TextureConvert::~TextureConvert()
{
    delete m_program;
    if (m_vertexBuffer != 0)
        glDeleteBuffers(1, &m_vertexBuffer);
    if (m_vertexArray != 0)
        glDeleteVertexArrays(1, &m_vertexArray);
}

int TextureConvert::querryPixfmt(int ffPixelFormat)
{
    switch (ffPixelFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR24:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_YUV420P16LE:
    case AV_PIX_FMT_YUV444P16LE:
    case AV_PIX_FMT_CUDA:
    case AV_PIX_FMT_P010LE:
    case AV_PIX_FMT_P016LE:
    case AV_PIX_FMT_D3D11: return 0;
    default: return QMA_ERR_UPEND;
    }
}

bool TextureConvert::checkSizeSwapped(QMA_POS_TAG tag) { return tag >= 1 && tag <= 4; }

void TextureConvert::orientationMatrix(QMA_POS_TAG tag, float out[4])
{
    // Column-major: out = {m00, m10, m01, m11}; a quad corner (x, y) goes to
    // (m00 x + m01 y, m10 x + m11 y). The quad's y runs along the picture's rows.
    static const float kTable[8][4] = {
        {1, 0, 0, 1},    // 0 as is
        {0, 1, 1, 0},    // 1 transpose: (x, y) -> (y, x)
        {0, -1, -1, 0},  // 2 transverse: (x, y) -> (-y, -x)
        {0, -1, 1, 0},   // 3 counter-clockwise: (x, y) -> (y, -x)
        {0, 1, -1, 0},   // 4 clockwise: (x, y) -> (-y, x)
        {-1, 0, 0, -1},  // 5 half turn
        {1, 0, 0, -1},   // 6 vertical mirror
        {-1, 0, 0, 1},   // 7 horizontal mirror
    };
    const int index = (tag >= 0 && tag <= 7) ? tag : 0;
    memcpy(out, kTable[index], sizeof(kTable[index]));
}

int TextureConvert::init()
{
    QMA_GL_LOG(qma::kGlLogInfo, kObject, "init...");
    delete m_program;
    m_program = new CShaderImp(qma_cvt_VS_COLOR_SPC_STRING, qma_cvt_FS_COLOR_SPC_STRING, "", "");
    if (m_program->Init() != 0) {
        delete m_program;
        m_program = nullptr;
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR)
            QMA_GL_LOG(qma::kGlLogInfo, kObject, "Create video render gl error. GL_ERR_CODE:%d, %s ", err,
                       reinterpret_cast<const char*>(glewGetErrorString(err)));
        return QMA_ERR_FAILED;
    }
    if (m_vertexBuffer == 0)
        glGenBuffers(1, &m_vertexBuffer);
    if (m_vertexArray == 0)
        glGenVertexArrays(1, &m_vertexArray);
    return 0;
}

void TextureConvert::setupVertex(const qmaVideoData* vd, int width, int height)
{
    float* v = m_vertices;
    if (vd->fSrcRight > 0) {
        // With a source rectangle the picture's top row lands on the first rows
        // of the target, as the engine's textures store pictures.
        v[3] = vd->fSrcLeft, v[4] = vd->fSrcTop;
        v[8] = vd->fSrcRight, v[9] = vd->fSrcTop;
        v[13] = vd->fSrcLeft, v[14] = vd->fSrcBottom;
        v[18] = vd->fSrcRight, v[19] = vd->fSrcBottom;
    } else {
        v[3] = 0, v[4] = 1, v[8] = 1, v[9] = 1, v[13] = 0, v[14] = 0, v[18] = 1, v[19] = 0;
    }
    qma::UploadQuad(m_vertexArray, m_vertexBuffer, m_vertices, m_program->GetProgram());
    glViewport(0, 0, width, height);
}

int TextureConvert::rend(qmaVideoData* vd, unsigned* textures)
{
    if (vd == nullptr || textures == nullptr || textures[0] == 0)
        return -1;
    if (m_program == nullptr) {
        const int r = init();
        if (r != 0)
            return r;
    }
    const int hwFormat =
        (vd->nPixFmt == QMA_PIXFMT_CUDA || vd->nPixFmt == QMA_PIXFMT_D3D11) ? TextureBinder::softwareFormatOf(vd) : 0;
    memcpy(m_prevKey, m_key, sizeof(m_key));
    m_key[0] = vd->nWidth, m_key[1] = vd->nHeight, m_key[2] = vd->nPixFmt, m_key[3] = vd->nPosTag, m_key[4] = hwFormat;
    const int64_t calls = m_callCount.fetch_add(1, std::memory_order_release);
    if (!m_binder || calls == 0 || memcmp(m_key, m_prevKey, sizeof(m_key)) != 0)
        m_binder = std::make_shared<TextureBinderCPU>();

    const int outW = vd->nPosW > 0 ? vd->nPosW : vd->nWidth;
    const int outH = vd->nPosH > 0 ? vd->nPosH : vd->nHeight;
    m_program->Bind();
    setupVertex(vd, outW, outH);
    m_program->SetUniform1i("nColorSpc", isYuv(vd->nPixFmt) ? effectiveMatrix(vd) : vd->nColorSpace);
    m_program->SetUniform1i("nColorPrimaries", vd->nColorPrimaries);
    m_program->SetUniform1i("nColorTrc", vd->nColorTrc);

    qmaVideoData record = *vd;
    record.nColorRange = effectiveRange(vd);
    const int bound = m_binder->bind(&record, textures, m_program);
    if (bound != 0)
        QMA_GL_LOG(qma::kGlLogInfo, kObject, "Bind Texture Fail : %d\n", bound);

    float matrix[4];
    orientationMatrix(vd->nPosTag, matrix);
    if (vd->fSrcRight <= 0) {
        // Without a source rectangle the quad's y runs up the picture; mirror the
        // matrix vertically so that every tag turns the picture the same way.
        matrix[1] = -matrix[1];
        matrix[2] = -matrix[2];
    }
    m_program->SetMat2("positionMatrix", matrix);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    m_program->UnBind();
    while (glGetError() != GL_NO_ERROR) {
    }
    return 0;
}

bool TextureConvert::softwareRenderer()
{
    static const bool software = [] {
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return !r || strstr(r, "llvmpipe") || strstr(r, "softpipe") || strstr(r, "Software") || strstr(r, "SWR");
    }();
    return software;
}

int TextureConvert::uploadOnCpu(const AVFrame* picture, int outW, int outH, unsigned texture)
{
    if (picture == nullptr || texture == 0 || outW <= 0 || outH <= 0)
        return QMA_ERR_POINTER;
    const AVFrame* f = picture;
    const bool nv12 = f->format == AV_PIX_FMT_NV12;
    const bool full = f->format == AV_PIX_FMT_YUVJ420P || f->color_range == AVCOL_RANGE_JPEG;
    if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P && !nv12)
        return QMA_ERR_NOTIMPL;
    if (nv12 && (outW != f->width || outH != f->height))
        return QMA_ERR_NOTIMPL;
    // Destination in R, G, B, A byte order: libyuv's ABGR, which it makes
    // with U and V swapped and the mirrored (YVU) constants.
    const libyuv::YuvConstants* k;
    switch (f->colorspace) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_RESERVED: k = full ? &libyuv::kYvuF709Constants : &libyuv::kYvuH709Constants; break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: k = full ? &libyuv::kYvuJPEGConstants : &libyuv::kYvuI601Constants; break;
    case AVCOL_SPC_BT2020_NCL: k = full ? &libyuv::kYvuV2020Constants : &libyuv::kYvu2020Constants; break;
    default: return QMA_ERR_NOTIMPL;
    }
    const uint8_t* y = f->data[0];
    const uint8_t* u = f->data[1];
    const uint8_t* v = f->data[2];
    int ys = f->linesize[0], us = f->linesize[1], vs = f->linesize[2];
    if (!nv12 && (outW != f->width || outH != f->height)) {
        const int cw = (outW + 1) / 2, ch = (outH + 1) / 2;
        m_scaled.resize((size_t)outW * outH + 2 * (size_t)cw * ch);
        uint8_t* sy = m_scaled.data();
        uint8_t* su = sy + (size_t)outW * outH;
        uint8_t* sv = su + (size_t)cw * ch;
        if (libyuv::I420Scale(y, ys, u, us, v, vs, f->width, f->height, sy, outW, su, cw, sv, cw, outW, outH,
                              libyuv::kFilterBox) != 0)
            return QMA_ERR_FAILED;
        y = sy, u = su, v = sv;
        ys = outW, us = vs = cw;
    }
    m_rgba.resize((size_t)outW * outH * 4);
    const int r = nv12 ? libyuv::NV21ToARGBMatrix(y, ys, u, us, m_rgba.data(), outW * 4, k, outW, outH)
                       : libyuv::I420ToARGBMatrix(y, ys, v, vs, u, us, m_rgba.data(), outW * 4, k, outW, outH);
    if (r != 0)
        return QMA_ERR_FAILED;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, outW, outH, GL_RGBA, GL_UNSIGNED_BYTE, m_rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    m_callCount.fetch_add(1, std::memory_order_release);
    return 0;
}
