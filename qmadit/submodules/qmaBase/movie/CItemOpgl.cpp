#include "movie/CItemOpgl.h"

#include <cmath>
#include <cstring>

#include "base/CBaseInst.h"
#include "gl/CShaderImp.h"
#include "gl/GlObjects.h"
#include "gl/GlQuad.h"
#include "movie/CItemVideoCutout.h"
#include "movie/ItemHost.h"
#include "movie/ItemMatrix.h"
#include "movie/QmaShaders.h"

using qmaMat::identity;
using qmaMat::mul;
using qmaMat::rotateZ;
using qmaMat::scaleBy;
using qmaMat::translate;

void qmaItemMatrix(float px, float py, float sx, float sy, float bx, float by, const RECTF& crop, float angleDeg,
                   float a, float out[16])
{
    const float ox = (crop.left + crop.right - 1) * bx;
    const float oy = (crop.top + crop.bottom - 1) * by * a;
    float m[16];
    identity(m);
    translate(m, px + ox, -py * a + oy);
    rotateZ(m, angleDeg);
    scaleBy(m, sx, sy);
    translate(m, -ox, -oy);
    scaleBy(m, bx, a * by);
    float p[16];
    identity(p);
    p[5] = 1.0f / a;
    p[10] = 20;
    p[14] = 1;
    mul(p, m, out);
}

CItemOpgl::CItemOpgl(CMovieTrack* track, CBaseInst* inst) : CItemBase(track, inst) { SetObjectName("CItemOpgl"); }

CItemOpgl::~CItemOpgl()
{
    runGlWork();
    delete shader;
    shader = nullptr;
    if (vertexBuffer != 0)
        glDeleteBuffers(1, &vertexBuffer);
    if (vertexArray != 0)
        glDeleteVertexArrays(1, &vertexArray);
}

void CItemOpgl::postGlWork(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_glWorkLock);
    m_glWork.push_back(std::move(work));
}

void CItemOpgl::runGlWork()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_glWorkLock);
        work.swap(m_glWork);
    }
    for (auto& w : work)
        w();
}

void CItemOpgl::releaseSubItem(CBaseObject* item)
{
    // Sub-items may own GL objects: they go at the next draw, on the canvas thread.
    postGlWork([item] { delete item; });
}

int CItemOpgl::FillItemCanvas(qmaVideoData* frame)
{
    runGlWork();
    std::lock_guard<std::recursive_mutex> lock(propLock);
    return CItemBase::FillItemCanvas(frame);
}

bool CItemOpgl::haveMask() { return maskItem != nullptr && maskItem->GetMaskType() != 0; }

int CItemOpgl::createShader()
{
    shader = qmaBuildProgram(VS_VIDEO_STRING, FS_VIDEO_STRING, GetObjectName());
    if (shader == nullptr)
        return QMA_ERR_FAILED;
    if (vertexBuffer == 0)
        glGenBuffers(1, &vertexBuffer);
    return 0;
}

void CItemOpgl::uploadQuad()
{
    qma::UploadQuad(vertexArray, vertexBuffer, vertices, shader ? shader->GetProgram() : 0);
}

int CItemOpgl::fillItemCanvas(qmaVideoData* vd)
{
    if (vd == nullptr)
        return QMA_ERR_POINTER;
    uploadQuad();
    glViewport(0, 0, vd->nPosW, vd->nPosH);
    return 0;
}

int CItemOpgl::setupOpengl(qmaVideoData* vd)
{
    RECTF crop{vd->fSrcLeft, vd->fSrcTop, vd->fSrcRight, vd->fSrcBottom};
    RECTF dst{vd->fDrwLeft, vd->fDrwTop, vd->fDrwRight, vd->fDrwBottom};
    tagRECT view{vd->nPosX, vd->nPosY, vd->nPosW, vd->nPosH};
    setupVertex(&crop, &dst, &view);
    shader->SetUniform1i("nVideoFlipX", flipX);
    shader->SetUniform1i("nVideoFlipY", flipY);
    shader->SetUniform1f("fVideoAlpha", float(GetAlpha(vd->llTime)) / 100.0f);
    return 0;
}

int CItemOpgl::setupVertex(const RECTF* crop, const RECTF*, const tagRECT* view)
{
    if (vertexBuffer == 0)
        glGenBuffers(1, &vertexBuffer);
    float* v = vertices;
    if (crop->right <= 0) {
        v[3] = 0, v[4] = 1, v[8] = 1, v[9] = 1, v[13] = 0, v[14] = 0, v[18] = 1, v[19] = 0;
    } else {
        v[3] = v[13] = crop->left;
        v[8] = v[18] = crop->right;
        v[4] = v[9] = crop->top;
        v[14] = v[19] = crop->bottom;
        const float cw = std::max(crop->right - crop->left, 0.0001f);
        const float ch = std::max(crop->bottom - crop->top, 0.0001f);
        const int pw = std::max(1, int(videoWidth * cw));
        const int ph = std::max(1, int(videoHeight * ch));
        CBaseInst* inst = GetBaseInst();
        const int movieW = inst ? inst->m_nMovieWidth : 0;
        const int movieH = inst ? inst->m_nMovieHeight : 0;
        // An item placed before the movie size is known must not divide by zero.
        const int mw = std::max(1, movieW), mh = std::max(1, movieH);
        if (uint32_t(ph) * uint32_t(mw) < uint32_t(mh) * uint32_t(pw))
            fitScale = {cw, float(mw) * ph / pw / mh * cw};
        else
            fitScale = {float(mh) * pw / ph / mw * ch, ch};
    }
    if (videoRatio[0] < videoRatio[1])
        fitScale.x *= float(videoRatio[0]) / float(videoRatio[1]);
    else
        fitScale.y *= float(videoRatio[1]) / float(videoRatio[0]);
    uploadQuad();
    glViewport(view->left, view->top, view->right - view->left, view->bottom - view->top);
    return 0;
}

int CItemOpgl::setupVtxCfg(qmaVideoData* vd)
{
    FillVtxPos(vd->llTime);
    FillVtxScl(vd->llTime);
    const float deg = GetAngle(vd->llTime);
    const float w = float(std::max(vd->nPosW, 1)), h = float(std::max(vd->nPosH, 1));
    const float a = h / w;
    qmaItemMatrix(position.x, position.y, scale.x, scale.y, fitScale.x, fitScale.y, cropRect, deg, a, transformMatrix);
    shader->SetMat4("matTransvs", transformMatrix);
    shader->SetVec2("cropX", cropRect.left, cropRect.right);
    shader->SetVec2("cropY", cropRect.top, cropRect.bottom);
    setupVtxPos();
    return 0;
}

void CItemOpgl::setupVtxPos()
{
    IItemHost* h = host();
    if (h != nullptr && !h->VertexUpdate())
        return;
    const float sb = scale.y * fitScale.y;
    const float handle = sb > 0 ? 1 + 0.1f / sb : 1.1f;
    const float pts[14][2] = {{-1, -1},   {1, -1},    {1, 1},    {-1, 1},    {0, handle}, {0, 1.1f},  {-0.1f, -1},
                              {0.1f, -1}, {1, -0.1f}, {1, 0.1f}, {-0.1f, 1}, {0.1f, 1},   {-1, 0.1f}, {-1, -0.1f}};
    const float* m = transformMatrix;
    for (int i = 0; i < 14; ++i) {
        const float x = pts[i][0], y = pts[i][1];
        framePoints[i][0] = m[0] * x + m[4] * y + m[12];
        framePoints[i][1] = m[1] * x + m[5] * y + m[13];
    }
}

void CItemOpgl::genMipMap(unsigned texture, qmaVideoData* vd)
{
    const float vw = float(vd->nPosW - vd->nPosX), vh = float(vd->nPosH - vd->nPosY);
    if (texture == 0 || vw <= 0 || vh <= 0)
        return;
    // The texture's own size: it may already be smaller than the picture.
    const float tw = float(vd->nWidth > 0 ? vd->nWidth : videoWidth);
    const float th = float(vd->nHeight > 0 ? vd->nHeight : videoHeight);
    const float rx = tw / (vw * scale.x * fitScale.x);
    const float ry = th / (vh * scale.y * fitScale.y);
    const float level = std::min(4.0f, std::log2(std::max(rx, ry)));
    if (!(level >= 1))
        return;
    const int n = int(std::lround(level));
    if (n == 0)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, n);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

int CItemOpgl::rendVideo(qmaVideoData* vd, AVFrame*)
{
    shader->SetUniform1i("nColorSpace", 1);
    genMipMap(vd->nTexture, vd);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, vd->nTexture);
    shader->SetUniform1i("sampleY", 0);
    // Coverage of the mask on unit 1 and of the colour cutout on unit 2; the
    // program takes the smallest of them and the picture's alpha.
    const unsigned mask = haveMask() ? maskItem->GetMaskTexture() : 0;
    const unsigned cutout = cutoutItem ? cutoutItem->GetTexture() : 0;
    shader->SetUniform1i("nVideoMask", mask != 0 ? 1 : 0);
    shader->SetUniform1i("nVideoCutout", cutout != 0 ? 1 : 0);
    if (mask != 0) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mask);
        shader->SetUniform1i("sampleM", 1);
    }
    if (cutout != 0) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, cutout);
        shader->SetUniform1i("sampleC", 2);
    }
    glActiveTexture(GL_TEXTURE0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE2}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    if (vd->nTexture != 0) {
        glBindTexture(GL_TEXTURE_2D, vd->nTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return 0;
}

int CItemOpgl::drawItem(qmaVideoData* vd)
{
    if (shader == nullptr && createShader() != 0)
        return QMA_ERR_FAILED;
    shader->Bind();
    setupOpengl(vd);
    setupVtxCfg(vd);
    rendVideo(vd, nullptr);
    glBindVertexArray(0);
    shader->UnBind();
    return 0;
}

void CItemOpgl::uploadPixels(const uint8_t* data, int width, int height, int linesize, int channels, unsigned texture,
                             bool sub, int filter)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, channels == 1 ? linesize : linesize / 4);
    const GLenum format = channels == 1 ? GL_RED : GL_RGBA;
    if (sub)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, data);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CItemOpgl::bindTexture(const uint8_t* data, int width, int height, int linesize, int channels, unsigned texture)
{
    uploadPixels(data, width, height, linesize, channels, texture, false, GL_LINEAR);
}

void CItemOpgl::bindSubTexture(const uint8_t* data, int width, int height, int linesize, int channels, unsigned texture)
{
    uploadPixels(data, width, height, linesize, channels, texture, true, GL_LINEAR);
}
