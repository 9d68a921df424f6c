#include "movie/CItemVideoCutout.h"

#include "gl/GlPassState.h"
#include "movie/QmaShaders.h"

CItemVideoCutout::CItemVideoCutout(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CItemVideoCutout"); }

CItemVideoCutout::~CItemVideoCutout() { deleteTextures(); }

void CItemVideoCutout::deleteTextures()
{
    for (GLuint& t : cutoutTextures)
        if (t)
            glDeleteTextures(1, &t);
    cutoutTextures[0] = cutoutTextures[1] = resultTexture = 0;
}

int CItemVideoCutout::SetParam(int id, int value, int64_t, void*) { return key.SetParam(id, value); }

int CItemVideoCutout::GetParam(int id, int* value, int64_t*, void*) { return key.GetParam(id, value); }

void CItemVideoCutout::CloneSettings(const CItemVideoCutout& other)
{
    key.SetParam(QMA_IPARAM_CUTOUT_COLOR, other.key.cutoutColor);
    key.SetParam(QMA_IPARAM_CUTOUT_DIFF, other.key.cutoutDiff);
    key.SetParam(QMA_IPARAM_CUTOUT_EDGE, other.key.cutoutEdge);
}

uint32_t CItemVideoCutout::GetTexture() { return key.cutoutDiff > 0 ? resultTexture : 0; }

int CItemVideoCutout::FillItemCanvas(qmaVideoData* frame)
{
    if (!frame || frame->nTexture == 0)
        return QMA_ERR_POINTER;
    // Without a tolerance nothing is cut out and no one reads the result.
    if (key.cutoutDiff <= 0)
        return 0;
    if (!key.program && key.createShader(VS_VIDEOCUTOUT_STRING, FS_VIDEOCUTOUT_STRING, GetObjectName()) != 0)
        return QMA_ERR_FAILED;
    const int w = frame->nWidth, h = frame->nHeight;
    if (w != textureWidth || h != textureHeight) {
        deleteTextures();
        textureWidth = w;
        textureHeight = h;
    }
    if (cutoutTextures[0] == 0) {
        cutoutTextures[0] = qmaCreateCutoutTexture(w, h);
        cutoutTextures[1] = qmaCreateCutoutTexture(w, h);
    }
    GlPassState keep;
    key.begin(w, h);
    if (!key.attach(cutoutTextures[0]))
        return QMA_ERR_FAILED;
    key.draw(frame->nTexture, 0, w, h);
    key.attach(cutoutTextures[1]);
    key.draw(cutoutTextures[0], 1, w, h);
    resultTexture = cutoutTextures[1];
    for (int i = 0; i < SmoothingPasses(key.cutoutEdge); ++i) {
        const GLuint other = resultTexture == cutoutTextures[0] ? cutoutTextures[1] : cutoutTextures[0];
        key.attach(other);
        key.draw(resultTexture, 2, w, h);
        resultTexture = other;
    }
    return 0;
}
