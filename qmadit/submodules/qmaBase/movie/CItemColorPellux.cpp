#include "movie/CItemColorPellux.h"

#include <cJSON.h>

#include <cstdio>
#include <cstring>

#include "base/CBaseInst.h"
#include "effect/CItemColorRnd.h"
#include "gl/COpenGLObject.h"
#include "gl/GlStateGuard.h"
#include "log/qmaLog.h"

namespace {
// The component keys of the nine colour values, in the record's order (values[1..9]).
const char* const kColorKeys[9] = {"nColorTemp", "nColorHue",   "nBrightness", "nContrast", "nHighlight",
                                   "nShadow",    "nSaturation", "nSharpness",  "nVignette"};
}  // namespace

CItemBase* CItemColorPellux::Make(CMovieTrack* track, CBaseInst* inst) { return new CItemColorPellux(track, inst); }

CItemColorPellux::CItemColorPellux(CMovieTrack* track, CBaseInst* inst)
    : CItemOpgl(track, inst), CItemPellux(inst ? inst->GetPellux() : nullptr)
{
    SetObjectName("CItemColorPellux");
    itemType = QMA_ITEM_COLOR;
    std::snprintf(kindLabel, sizeof(kindLabel), "%s", "\xe8\xb0\x83\xe8\x89\xb2");  // "调色"
    // The item works on the picture below it.
    drawDirect = false;
    m_colorRecord.values[0] = 1;
    colorProp = &m_colorRecord;
}

CItemColorPellux::~CItemColorPellux()
{
    // Items are destroyed on the GL thread.
    if (m_copyFbo[0])
        glDeleteFramebuffers(2, m_copyFbo);
    delete m_savedColorProp;
    colorProp = nullptr;
}

int CItemColorPellux::CloneData(CItemProp* source)
{
    CItemProp::CloneData(source);
    if (source && source->colorProp) {
        if (!m_savedColorProp)
            m_savedColorProp = new qmaColorProp{};
        m_colorRecord = *source->colorProp;
        *m_savedColorProp = *source->colorProp;
    }
    return 0;
}

int CItemColorPellux::SetParamLocked(int id, int value, int64_t time, void* data)
{
    const int r = CItemOpgl::SetParamLocked(id, value, time, data);
    if (id == QMA_IPARAM_POSITION) {
        fillMovieRectPos(time);
        return 0;
    }
    if (id == QMA_IPARAM_SCALE) {
        fillMovieRectScl(time);
        return 0;
    }
    return r;
}

int CItemColorPellux::LoadResource()
{
    std::string path = filePath ? filePath : "";
    // Registration reads the template's initial values into the record; the
    // item keeps its own (a clone's saved ones, else those set so far), so a
    // value set before the first frame is not lost.
    const qmaColorProp kept = m_savedColorProp ? *m_savedColorProp : m_colorRecord;
    const int r = registerPelluxEffect(path, &m_colorRecord, QMA_ITEM_COLOR);
    m_colorRecord = kept;
    return r;
}

int CItemColorPellux::fillItemCanvas(qmaVideoData* frame)
{
    if (!frame)
        return QMA_ERR_POINTER;
    fillMovieRectPos(frame->llTime);
    fillMovieRectScl(frame->llTime);
    glViewport(0, 0, frame->nPosW, frame->nPosH);
    FillPropColor(frame->llTime);
    itemVideoData = *frame;
    if (getRegisterID() < 1)
        LoadResource();
    auto temp = COpenGLObject::GetTempTextureItem(m_pBaseInst, frame->nWidth, frame->nHeight, 4, GL_LINEAR);
    if (!temp)
        return QMA_ERR_NODATA;
    m_colorRecord.values[QMA_COLOR_TEXTEMP] = static_cast<int32_t>(temp->Texture());
    const long long duration = frame->llTime > 33 ? frame->llTime : 33;
    if (rend(&itemVideoData, &m_colorRecord, 0, duration) != 0) {
        if (!m_failureLogged) {
            QMA_LOGW(GetObjectName(), "the effects SDK drew nothing for item %u (%s); its picture passes unchanged",
                     itemID, sdk ? "no effect" : "no SDK");
            m_failureLogged = true;
        }
        passThrough(frame);
    }
    fillVertexPos();
    updateVertex();
    return 0;
}

void CItemColorPellux::passThrough(const qmaVideoData* frame)
{
    if (frame->nTexture == 0 || frame->nCanvasTex == 0)
        return;
    GlStateGuard state;
    if (m_copyFbo[0] == 0)
        glGenFramebuffers(2, m_copyFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_copyFbo[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame->nTexture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copyFbo[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame->nCanvasTex, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, frame->nWidth, frame->nHeight, 0, 0, frame->nWidth, frame->nHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

void CItemColorPellux::injectProps(const void* props)
{
    const qmaColorProp* p = static_cast<const qmaColorProp*>(props);
    if (!p)
        return;
    // Keys in ascending order, as the component reads and writes them.
    static const int kSorted[9] = {2, 1, 0, 3, 4, 6, 5, 7, 8};
    cJSON* component = cJSON_CreateObject();
    for (int k : kSorted)
        cJSON_AddItemToObject(component, kColorKeys[k], cJSON_CreateNumber(p->values[k + 1]));
    cJSON* root = cJSON_CreateObject();
    cJSON_AddItemToObject(root, "component", component);
    cJSON_AddItemToObject(root, "componentType", cJSON_CreateString("QMAColorAsset"));
    char* text = cJSON_PrintUnformatted(root);
    cJSON_Delete(root);
    if (text)
        updateParams(text);
    cJSON_free(text);
}

void CItemColorPellux::obtainProps(void* props)
{
    qmaColorProp* p = static_cast<qmaColorProp*>(props);
    if (!p)
        return;
    std::string json;
    if (getParams(json) != 0) {
        QMA_LOGI(GetObjectName(), "[error info] get param error");
        return;
    }
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* component = root ? cJSON_GetObjectItemCaseSensitive(root, "component") : nullptr;
    if (cJSON_IsObject(component)) {
        for (int i = 0; i < 9; ++i) {
            const cJSON* v = cJSON_GetObjectItemCaseSensitive(component, kColorKeys[i]);
            if (cJSON_IsNumber(v))
                p->values[i + 1] = v->valueint;
        }
    }
    cJSON_Delete(root);
}
