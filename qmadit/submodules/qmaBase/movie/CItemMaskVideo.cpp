#include "movie/CItemMaskVideo.h"

#include "gl/GlPassState.h"
#include "movie/QmaShaders.h"

CItemMaskVideo::CItemMaskVideo(CBaseInst* inst) : CItemMaskBase(inst) { SetObjectName("CItemMaskVideo"); }

CItemMaskVideo::~CItemMaskVideo()
{
    if (workTexture)
        glDeleteTextures(1, &workTexture);
}

int CItemMaskVideo::SetVideoSize(int, int) { return 0; }

int CItemMaskVideo::SetParam(int id, int value, int64_t, void*) { return key.SetParam(id, value); }

int CItemMaskVideo::GetParam(int id, int* value, int64_t*, void*) { return key.GetParam(id, value); }

int CItemMaskVideo::UpdateMaskData(qmaVideoData* frame, uint32_t target)
{
    if (!frame || frame->nTexture == 0 || target == 0)
        return QMA_ERR_POINTER;
    if (!key.program && key.createShader(VS_MASKCUTOUT_STRING, FS_MASKCUTOUT_STRING, GetObjectName()) != 0)
        return QMA_ERR_FAILED;
    const int w = frame->nWidth, h = frame->nHeight;
    if (workTexture == 0 || w != videoWidth || h != videoHeight) {
        if (workTexture)
            glDeleteTextures(1, &workTexture);
        videoWidth = w;
        videoHeight = h;
        workTexture = qmaCreateCutoutTexture(w, h);
    }
    GlPassState keep;
    key.begin(w, h);
    if (!key.attach(workTexture))
        return QMA_ERR_FAILED;
    key.draw(frame->nTexture, 0, w, h);
    key.attach(target);
    key.draw(workTexture, 1, w, h);
    for (int i = 0; i < SmoothingPasses(key.cutoutEdge) / 2; ++i) {
        key.attach(workTexture);
        key.draw(target, 2, w, h);
        key.attach(target);
        key.draw(workTexture, 2, w, h);
    }
    return 0;
}
