#include "movie/CItemMask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "base/CBaseInst.h"
#include "gl/CShaderImp.h"
#include "gl/GlObjects.h"
#include "gl/GlPassState.h"
#include "movie/CItemMaskImage.h"
#include "movie/CItemMaskVideo.h"
#include "movie/ItemHost.h"
#include "movie/ItemMatrix.h"
#include "movie/QmaShaders.h"

namespace {
// Attribute locations fixed by the mask and blur programs.
constexpr GLuint kPosAttrib = 0;
constexpr GLuint kTexAttrib = 1;

void setupTexture(GLuint texture, int width, int height, bool rgba)
{
    qmaTextureStorage(texture, width, height, rgba ? GL_RGBA8 : GL_R8, GL_LINEAR);
}
}  // namespace

CItemMask::CItemMask(CMovieTrack* track, CItemBase* owner, CBaseInst* inst, int type) : CItemOpgl(track, inst)
{
    SetObjectName("CItemMask");
    itemType = 100;
    std::snprintf(itemName, sizeof(itemName), "%s", "itemMask");
    parentItem = owner;
    maskType = type;
    qmaMat::identity(m_handles);
}

CItemMask::~CItemMask()
{
    // Destroyed on the thread that holds the GL context.
    runGlWork();
    delete maskShape;
    maskShape = nullptr;
    delete[] maskFile;
    deleteTextures();
    if (m_fbo)
        glDeleteFramebuffers(1, &m_fbo);
}

void CItemMask::replaceShape(CItemMaskBase* shape)
{
    CItemMaskBase* old = maskShape;
    maskShape = shape;
    m_coverage = false;
    if (!old)
        return;
    // A video mask owns GL objects: it goes on the GL thread at the next draw.
    if (old->IsVideoMask())
        postGlWork([old] { delete old; });
    else
        delete old;
}

void CItemMask::deleteTextures()
{
    if (maskTextures[0])
        glDeleteTextures(4, maskTextures);
    std::memset(maskTextures, 0, sizeof(maskTextures));
    textureWidth = textureHeight = 0;
    m_coverage = false;
}

void CItemMask::createTextures(bool rgba)
{
    glGenTextures(4, maskTextures);
    textureWidth = maskWidth;
    textureHeight = maskHeight;
    for (int i = 1; i < 4; ++i)
        setupTexture(maskTextures[i], maskWidth, maskHeight, rgba);
}

bool CItemMask::HasShape() const
{
    return maskType != 0 && maskShape && (maskShape->IsVideoMask() || maskShape->Raster());
}

// ---- shape and placement ----

int CItemMask::SetMaskType(int type, bool update, void* data, int length)
{
    if (type == maskType && maskShape && type < 100)
        return 0;
    if ((maskWidth == 0 || maskHeight == 0) && parentItem) {
        maskWidth = parentItem->GetVideoWidth();
        maskHeight = parentItem->GetVideoHeigh();
        itemVideoData.nWidth = maskWidth;
        itemVideoData.nHeight = maskHeight;
    }
    replaceShape(nullptr);
    maskType = type;
    dirty = true;
    if (type <= 0) {
        resetMask();
        return 0;
    }
    if (type == 100 && data) {
        delete[] maskFile;
        const char* path = static_cast<const char*>(data);
        maskFile = new char[std::strlen(path) + 1];
        std::strcpy(maskFile, path);
    }
    CItemMaskBase* shape = type > 999 ? static_cast<CItemMaskBase*>(new CItemMaskVideo(GetBaseInst()))
                                      : static_cast<CItemMaskBase*>(new CItemMaskImage(GetBaseInst()));
    replaceShape(shape);
    shape->SetVideoSize(maskWidth, maskHeight);
    const int r = shape->SetMaskType(type, update, data, length);
    if (r != 0)
        return r;
    if (update)
        resetMask();
    AVFrame* raster = shape->Raster();
    if (!raster)
        return QMA_ERR_STATUS;
    videoWidth = raster->width;
    videoHeight = raster->height;
    if (!placeMask(raster->width, raster->height))
        return QMA_ERR_UPEND;
    if (type == 3) {
        const float m = static_cast<float>(std::min(maskWidth, maskHeight));
        aspectX = maskWidth / m;
        aspectY = maskHeight / m;
    }
    m_rasterChanged = true;
    dirty = true;
    return 0;
}

bool CItemMask::placeMask(int w, int h)
{
    // Fits a w x h raster into W x H like a picture into the frame.
    auto fit = [&](int64_t W, int64_t H) {
        rectMovie = RECTF{0, 0, 1, 1};
        if (W <= 0 || H <= 0)
            return;
        if (int64_t(w) * H > int64_t(h) * W) {
            const float q = float(int64_t(h) * W / w) / float(H);
            rectMovie.top = (1 - q) / 2;
            rectMovie.bottom = rectMovie.top + q;
            fitScale = {1, q};
        } else {
            const float q = float(int64_t(w) * H / h) / float(W);
            rectMovie.left = (1 - q) / 2;
            rectMovie.right = rectMovie.left + q;
            fitScale = {q, 1};
        }
    };
    switch (maskType) {
    case 3:
    case 4:
    case 5:
    case 6:
        fit(maskWidth, maskHeight);
        if (scale.x >= 1.0f && maskWidth > 0) {
            const float s = float(w) / float(maskWidth);
            scale = {s, s};
        }
        return true;
    case 100:
    case 102: {
        CBaseInst* inst = GetBaseInst();
        const int mw = inst && inst->m_nMovieWidth > 0 ? inst->m_nMovieWidth : maskWidth;
        const int mh = inst && inst->m_nMovieHeight > 0 ? inst->m_nMovieHeight : maskHeight;
        fit(mw, mh);
        return true;
    }
    case 110:
        rectMovie = RECTF{0, 0, 1, 1};
        fitScale = {1, 1};
        return true;
    case 1:
        position = {0, 0};
        scale = {10, 1};
        return true;
    case 2:
        fitScale = {1, 1};
        position = {0, 0};
        scale = {10, 1};
        return true;
    default: return false;
    }
}

void CItemMask::resetMask()
{
    resetVertexParam();
    maskBlur = 0;
    maskAngle = 0;
    maskReverse = false;
    aspectX = aspectY = 1.0f;
}

int CItemMask::ResetMask()
{
    std::lock_guard<std::recursive_mutex> lock(propLock);
    if (parentItem) {
        maskWidth = parentItem->GetVideoWidth();
        maskHeight = parentItem->GetVideoHeigh();
    }
    itemVideoData.nWidth = maskWidth;
    itemVideoData.nHeight = maskHeight;
    if (maskShape) {
        maskShape->maskReverse = maskReverse;
        maskShape->maskAngle = maskAngle;
        maskShape->SetVideoSize(maskWidth, maskHeight);
        maskShape->UpdateDataBuff(true);
        if (AVFrame* raster = maskShape->Raster()) {
            videoWidth = raster->width;
            videoHeight = raster->height;
        }
        m_rasterChanged = true;
    }
    dirty = true;
    return 0;
}

int CItemMask::GetMaskData(unsigned char** out) { return maskShape ? maskShape->GetMaskData(out) : QMA_ERR_STATUS; }

unsigned CItemMask::GetMaskTexture()
{
    if (!m_coverage)
        return 0;
    return maskBlur > 0 ? maskTextures[2] : maskTextures[1];
}

int CItemMask::CloneData(CItemProp* other)
{
    CItemOpgl::CloneData(other);
    if (auto* o = dynamic_cast<CItemMask*>(other)) {
        maskBlur = o->maskBlur;
        maskAngle = o->maskAngle;
        maskReverse = o->maskReverse;
        aspectX = o->aspectX;
        aspectY = o->aspectY;
        blurShader = o->blurShader;
    }
    m_rasterChanged = true;
    dirty = true;
    return 0;
}

CItemMask* CItemMask::MakeCopy(CMovieTrack* track, CItemBase* owner, CBaseInst* inst, CItemMask* from)
{
    if (!from)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(from->propLock);
    auto* copy = new CItemMask(track, owner, inst, from->maskType);
    // The shape's own data goes with it: the picture bytes and the points.
    void* data = nullptr;
    int length = 0;
    std::vector<qmaPoint> points;
    unsigned char* bytes = nullptr;
    switch (from->maskType) {
    case 100: data = from->maskFile; break;
    case 102:
        length = from->GetMaskData(&bytes);
        if (length > 0 && bytes)
            data = bytes;
        else
            length = 0;
        break;
    case 110:
        if (from->maskShape)
            from->maskShape->GetParam(QMA_IPARAM_MASK_POLYLINE, nullptr, nullptr, &points);
        data = &points;
        break;
    default: break;
    }
    copy->SetMaskType(from->maskType, true, data, length);
    if (from->maskShape && copy->maskShape && from->maskShape->IsVideoMask()) {
        for (int id : {0x10079, 0x1007A, 0x1007B}) {
            int v = 0;
            from->maskShape->GetParam(id, &v, nullptr, nullptr);
            copy->maskShape->SetParam(id, v, 0, nullptr);
        }
    }
    copy->CloneData(from);
    return copy;
}

// ---- parameters ----

int CItemMask::SetParamLocked(int id, int value, int64_t time, void* data)
{
    dirty = true;
    switch (id) {
    case QMA_IPARAM_POSITION: {
        if (!data)
            return QMA_ERR_POINTER;
        if (maskType == 0)
            return QMA_ERR_STATUS;
        const float* p = static_cast<const float*>(data);
        position = {p[0], p[1]};
        return 0;
    }
    case QMA_IPARAM_SCALE: {
        if (maskType == 0 || maskType == 1)
            return QMA_ERR_STATUS;
        if (!data)
            return QMA_ERR_POINTER;
        const float* p = static_cast<const float*>(data);
        if (maskType == 2) {
            scale.y = p[1];
            return QMA_ERR_STATUS;
        }
        if (maskShape)
            maskShape->SetParam(id, value, time, data);
        return CItemOpgl::SetParamLocked(id, value, time, data);
    }
    case QMA_IPARAM_MASK_FEATHER:
        if (value < 0 || value > 100)
            return QMA_ERR_POINTER;
        if (maskType == 0)
            return QMA_ERR_STATUS;
        maskBlur = value;
        return 0;
    case QMA_IPARAM_MASK_REVERSE: {
        if (maskType == 0)
            return QMA_ERR_STATUS;
        const bool on = value > 0;
        if (on == maskReverse)
            return 0;
        maskReverse = on;
        if (maskShape) {
            maskShape->SetParam(id, value, time, data);
            m_rasterChanged = maskShape->Raster() != nullptr;
        }
        return 0;
    }
    case QMA_IPARAM_MASK_ROUND:
        if (maskType != 3)
            return QMA_ERR_STATUS;
        if (value < 0 || value > 100)
            return QMA_ERR_POINTER;
        maskAngle = value;
        if (maskShape) {
            maskShape->SetParam(id, value, time, data);
            m_rasterChanged = maskShape->Raster() != nullptr;
        }
        return 0;
    case QMA_IPARAM_CUTOUT_COLOR:
        if (maskType < 1000)
            SetMaskType(1000, true, nullptr, 0);
        if (maskShape)
            maskShape->SetParam(id, value, time, data);
        return 0;
    default:
        if (maskShape)
            maskShape->SetParam(id, value, time, data);
        return CItemOpgl::SetParamLocked(id, value, time, data);
    }
}

int CItemMask::GetParamLocked(int id, int* value, int64_t* time, void* data)
{
    switch (id) {
    case QMA_IPARAM_MASK_FEATHER:
        if (value)
            *value = maskBlur;
        return 0;
    case QMA_IPARAM_MASK_REVERSE:
        if (value)
            *value = maskReverse ? 1 : 0;
        return 0;
    case QMA_IPARAM_MASK_ROUND:
        if (value)
            *value = maskAngle;
        return 0;
    default:
        if (maskShape)
            maskShape->GetParam(id, value, time, data);
        return CItemOpgl::GetParamLocked(id, value, time, data);
    }
}

// ---- drawing ----

int CItemMask::createShader()
{
    shader = qmaBuildProgram(VS_MASK_STRING, FS_MASK_STRING, GetObjectName());
    if (shader == nullptr)
        return QMA_ERR_FAILED;
    if (vertexBuffer == 0)
        glGenBuffers(1, &vertexBuffer);
    return 0;
}

int CItemMask::setupVertex(const RECTF*, const RECTF*, const tagRECT*)
{
    if (vertexBuffer == 0)
        glGenBuffers(1, &vertexBuffer);
    if (vertexArray == 0)
        glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    glVertexAttribPointer(kPosAttrib, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(kPosAttrib);
    glVertexAttribPointer(kTexAttrib, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(kTexAttrib);
    return 0;
}

void CItemMask::bindTexture(const uint8_t* data, int width, int height, int linesize, int channels, unsigned texture)
{
    uploadPixels(data, width, height, linesize, channels, texture, false, GL_NEAREST);
}

void CItemMask::uploadRaster()
{
    m_rasterChanged = false;
    AVFrame* raster = maskShape ? maskShape->Raster() : nullptr;
    if (!raster || maskTextures[0] == 0)
        return;
    bindTexture(raster->data[0], raster->width, raster->height, raster->linesize[0], 4, maskTextures[0]);
    dirty = true;
}

void CItemMask::bindMaskTexture()
{
    for (int i = 1; i < 4; ++i)
        setupTexture(maskTextures[i], maskWidth, maskHeight, false);
    if (maskShape) {
        maskShape->maskReverse = maskReverse;
        maskShape->maskAngle = maskAngle;
        maskShape->SetVideoSize(maskWidth, maskHeight);
        maskShape->UpdateDataBuff(true);
    }
    m_rasterChanged = true;
    uploadRaster();
    dirty = true;
}

int CItemMask::setupVtxCfg(qmaVideoData* frame)
{
    const int64_t t = frame ? frame->llTime : m_time;
    FillVtxPos(t);
    FillVtxScl(t);
    const float theta = GetAngle(t);
    const float a = maskWidth > 0 ? float(maskHeight) / float(maskWidth) : 1.0f;
    const float pad = (float(maskBlur) / 100.0f) * 0.2f;
    float base[16];
    qmaMat::identity(base);
    base[5] = 1.0f / a;  // y from -a to a
    base[10] = 20;       // z -> 20 z + 1
    base[14] = 1;
    qmaMat::translate(base, position.x, -position.y * a);
    qmaMat::rotateZ(base, theta);
    qmaMat::scaleBy(base, aspectX * fitScale.x, aspectY * fitScale.y * a);
    float m[16];
    std::memcpy(m, base, sizeof(m));
    qmaMat::scaleBy(m, scale.x + pad, scale.y + pad);
    std::memcpy(transformMatrix, m, sizeof(m));
    std::memcpy(m_handles, base, sizeof(m_handles));
    qmaMat::scaleBy(m_handles, scale.x, scale.y);
    if (maskType == 2) {
        for (int i = 4; i < 8; ++i)
            m_handles[i] *= 0.5f;
    } else if (maskType == 1) {
        for (int i = 0; i < 4; ++i)
            m_handles[12 + i] -= m_handles[4 + i];
    }
    setupVtxPos();
    return 0;
}

void CItemMask::setupVtxPos()
{
    IItemHost* h = host();
    if (h != nullptr && !h->VertexUpdate())
        return;
    float pts[14][2] = {{-1, -1},   {1, -1},    {1, 1},    {-1, 1},    {0, 1.2f}, {0, -1.2f}, {-0.1f, -1},
                        {0.1f, -1}, {1, -0.1f}, {1, 0.1f}, {-0.1f, 1}, {0.1f, 1}, {-1, 0.1f}, {-1, -0.1f}};
    if (maskType == 2) {
        pts[5][1] = -1.2f - maskBlur / 250.0f;
        pts[6][0] = pts[10][0] = -0.005f;
        pts[7][0] = pts[11][0] = 0.005f;
    } else if (maskType == 1) {
        pts[0][0] = -1, pts[0][1] = 1;
        pts[1][0] = 1, pts[1][1] = 1;
        const float sy = scale.y != 0 ? scale.y : 1.0f;
        pts[4][1] = 1 + 0.15f / sy;
        pts[5][1] = (1 - 0.15f / sy) - maskBlur / 1500.0f;
    } else {
        pts[5][1] = -1.2f - maskBlur / 250.0f;
    }
    const float* m = m_handles;
    for (int i = 0; i < 14; ++i) {
        const float x = pts[i][0], y = pts[i][1];
        const float w = m[3] * x + m[7] * y + m[15];
        const float iw = w != 0 ? 1.0f / w : 1.0f;
        framePoints[i][0] = (m[0] * x + m[4] * y + m[12]) * iw;
        framePoints[i][1] = (m[1] * x + m[5] * y + m[13]) * iw;
    }
}

int CItemMask::fillItemCanvas(qmaVideoData* frame)
{
    if (maskType == 0 || !maskShape) {
        m_coverage = false;
        return 0;
    }
    if (!shader && createShader() != 0)
        return 0;
    if (maskTextures[0] == 0) {
        createTextures(false);
        bindMaskTexture();
    } else if (textureWidth != maskWidth || textureHeight != maskHeight) {
        bindMaskTexture();
    }
    textureWidth = maskWidth;
    textureHeight = maskHeight;
    if (m_rasterChanged)
        uploadRaster();
    AVFrame* raster = maskShape->Raster();
    if (!raster) {
        m_coverage = false;
        return 0;
    }
    if (!dirty && m_coverage) {
        setupVtxCfg(frame);
        return 0;
    }
    if (m_fbo == 0)
        glGenFramebuffers(1, &m_fbo);
    shader->Bind();
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTextures[1], 0);
    glViewport(0, 0, maskWidth, maskHeight);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, maskTextures[0]);
    shader->SetUniform1i("sampleM", 0);
    shader->SetUniform1i("u_maskType", -1);
    itemVideoData.llTime = frame->llTime;
    itemVideoData.nWidth = raster->width;
    itemVideoData.nHeight = raster->height;
    itemVideoData.fDrwLeft = rectMovie.left, itemVideoData.fDrwTop = rectMovie.top;
    itemVideoData.fDrwRight = rectMovie.right, itemVideoData.fDrwBottom = rectMovie.bottom;
    setupVertex(nullptr, nullptr, nullptr);
    setupVtxCfg(frame);
    shader->SetMat4("matTransvs", transformMatrix);
    if (maskReverse)
        glClearColor(1, 1, 1, 1);
    else
        glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    shader->UnBind();
    m_coverage = true;
    return 0;
}

void CItemMask::genGaussianKernel(float weights[9], int r)
{
    const float sigma = static_cast<float>((2.0 * r + 1) * 0.2);
    const double step = r >= 9 ? r * 0.125 : 1.0;
    const double norm = 1.0 / (sigma * 2.5066282746310002);
    const float d = 2 * sigma * sigma;
    float w[9];
    float sum = 0;
    for (int i = 0; i < 9; ++i) {
        w[i] = static_cast<float>(std::exp(-(i * step) * (i * step) / d) * norm);
        sum += w[i];
    }
    for (int i = 0; i < 9; ++i)
        weights[i] = w[i] * 0.5f / sum;
}

void CItemMask::renderShaderBlur(GLuint source, GLuint target, CShaderImp* program, int width, int height, int mode,
                                 int radius)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    program->Bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    program->SetUniform1i("inputImageTexture", 0);
    program->SetUniform1i("u_imageWidth", width);
    program->SetUniform1i("u_imageHeight", height);
    program->SetUniform1i("u_mode", mode);
    program->SetUniform1f("u_radius", static_cast<float>(radius));
    program->SetFloats("u_filter", gaussKernel, 9);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    program->UnBind();
}

int CItemMask::blurPasses()
{
    if (!blurShader) {
        auto program = std::make_shared<CShaderImp>(VS_GAUSSIANBLUR_STRING, FS_GAUSSIANBLUR_STRING, "", "");
        if (program->Init() != 0)
            return QMA_ERR_FAILED;
        blurShader = program;
    }
    const int r = maskBlur * maskHeight / (maskType == 1 || maskType == 2 ? 400 : 800);
    genGaussianKernel(gaussKernel, r);
    if (m_fbo == 0)
        glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, maskWidth, maskHeight);
    setupVertex(nullptr, nullptr, nullptr);
    glDisable(GL_BLEND);
    renderShaderBlur(maskTextures[1], maskTextures[3], blurShader.get(), maskWidth, maskHeight, 0, r);
    renderShaderBlur(maskTextures[3], maskTextures[2], blurShader.get(), maskWidth, maskHeight, 1, r);
    glEnable(GL_BLEND);
    return 0;
}

int CItemMask::FillItemCanvas(qmaVideoData* frame)
{
    runGlWork();
    if (!frame)
        return QMA_ERR_POINTER;
    std::lock_guard<std::recursive_mutex> lock(propLock);
    m_time = frame->llTime;
    if (frame->nWidth != maskWidth || frame->nHeight != maskHeight) {
        deleteTextures();
        maskWidth = frame->nWidth;
        maskHeight = frame->nHeight;
        itemVideoData.nWidth = maskWidth;
        itemVideoData.nHeight = maskHeight;
        dirty = true;
    }
    if (maskWidth <= 0 || maskHeight <= 0)
        return 0;
    GlPassState keep;
    const bool video = maskType >= 1000 && maskShape && maskShape->IsVideoMask();
    // Video masks draw RGBA coverage, shapes a single channel.
    if (maskTextures[0] != 0 && m_rgbaTextures != video)
        deleteTextures();
    m_rgbaTextures = video;
    if (video) {
        if (maskTextures[0] == 0)
            createTextures(true);
        m_coverage = maskShape->UpdateMaskData(frame, maskTextures[1]) == 0;
        setupVtxCfg(frame);
    } else {
        fillItemCanvas(frame);
    }
    // A video mask's coverage is new every frame, and so is its feather.
    if (maskBlur > 0 && m_coverage && (dirty || video)) {
        const int r = blurPasses();
        if (r != 0)
            return r;
    }
    dirty = false;
    updateVertex();
    return 0;
}

void CItemMask::RefreshHandles(qmaVideoData* frame)
{
    std::lock_guard<std::recursive_mutex> lock(propLock);
    setupVtxCfg(frame);
    updateVertex();
}
