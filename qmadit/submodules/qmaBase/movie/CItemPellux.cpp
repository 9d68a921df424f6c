#include "movie/CItemPellux.h"

#include <cJSON.h>

#include "gl/GlStateGuard.h"
#include "log/qmaLog.h"

using pellux::PelluxComponentManipulateCmd;
using pellux::PelluxEffectInfo;
using pellux::PelluxRenderNode;

namespace {
constexpr int64_t kUnbounded = PELLUX_DURATION_UNBOUNDED;
}

CItemPellux::~CItemPellux()
{
    if (sdk && effectInfo && effectInfo->id > 0)
        sdk->UnRegisterEffect(sdk->engine, static_cast<uint32_t>(effectInfo->id));
    effectInfo.reset();
}

int CItemPellux::effectTypeOf(int itemType)
{
    switch (itemType) {
    case QMA_ITEM_IMAGE: return PELLUX_EFFECT_IMAGE;
    case QMA_ITEM_CAPTION: return PELLUX_EFFECT_SUBTITLE;
    case QMA_ITEM_EFFECT: return PELLUX_EFFECT_EFFECT;
    case QMA_ITEM_TRANSITION: return PELLUX_EFFECT_TRANSITION;
    case QMA_ITEM_COLOR: return PELLUX_EFFECT_COLOR;
    default: return -1;
    }
}

int CItemPellux::registerPelluxEffect(std::string& path, void* props, int itemType)
{
    const int type = effectTypeOf(itemType);
    if (type < 0 || !sdk)
        return -1;
    effectInfo = std::make_shared<PelluxEffectInfo>(sdk->RegisterEffect(sdk->engine, path.c_str(), type));
    if (effectInfo->id > 0) {
        obtainProps(props);
        return 0;
    }
    QMA_LOGI("CItemPellux", "Register Effect Failed: %s", path.c_str());
    return -1;
}

int CItemPellux::rend(qmaVideoData* frame, void* props, long long time, long long duration)
{
    if (!frame)
        return -1;
    return rendNodes({frame}, props, time, duration);
}

int CItemPellux::rend(const std::vector<qmaVideoData*>& frames, void* props, long long time, long long duration)
{
    if (frames.empty() || !frames.front())
        return -1;
    std::vector<qmaVideoData*> all = frames;
    // The first frame's render target is the further input of a transition.
    return rendNodes(all, props, time, duration);
}

int CItemPellux::rendNodes(const std::vector<qmaVideoData*>& frames, void* props, long long time, long long duration)
{
    if (!sdk || !effectInfo || effectInfo->id <= 0)
        return -1;
    const qmaVideoData* first = frames.front();
    // The nodes carry the size of the frame's textures.
    const uint32_t width = static_cast<uint32_t>(first->nWidth), height = static_cast<uint32_t>(first->nHeight);
    if (width == 0 || height == 0 || first->nCanvasTex == 0)
        return -1;

    // One input per frame; a transition also reads the first frame's render target.
    std::vector<PelluxRenderNode> inputs(frames.size() + (frames.size() > 1 ? 1 : 0));
    std::vector<const PelluxRenderNode*> inputPointers;
    for (size_t i = 0; i < inputs.size(); ++i) {
        PelluxRenderNode& n = inputs[i];
        n.type = PELLUX_NODE_INPUT;
        if (i < frames.size())
            n.textureId = frames[i]->nTexture ? frames[i]->nTexture : frames[i]->nCanvasTex;
        else
            n.textureId = first->nCanvasTex;
        n.width = width;
        n.height = height;
        n.flag = 1;
        inputPointers.push_back(&n);
    }
    PelluxRenderNode effect{};
    effect.type = PELLUX_NODE_EFFECT;
    effect.effectId = effectInfo->id;
    effect.timestamp = time * 1000;
    effect.inputs = inputPointers.data();
    effect.inputCount = static_cast<uint32_t>(inputPointers.size());
    const PelluxRenderNode* effectPointer = &effect;
    PelluxRenderNode target{};
    target.type = PELLUX_NODE_OUTPUT;
    target.textureId = first->nCanvasTex;
    target.width = width;
    target.height = height;
    target.inputs = &effectPointer;
    target.inputCount = 1;
    target.flag = 1;

    bool drawn = false;
    {
        GlStateGuard state;
        if (effectInfo->duration == kUnbounded)
            sdk->SetEffectDuration(sdk->engine, static_cast<uint32_t>(effectInfo->id), duration * 1000);
        injectProps(props);
        sdk->SetRenderSize(sdk->engine, width, height);
        drawn = sdk->Render(sdk->engine, &target);
        obtainProps(props);
    }
    // The item draws on into the frame's frame buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, first->nCanvasFbo);
    return drawn ? 0 : -1;
}

int CItemPellux::getRegisterID() { return effectInfo ? effectInfo->id : -1; }

int CItemPellux::getEntityID()
{
    if (!effectInfo)
        return -1;
    const std::string name = GetComponentName();
    for (uint32_t i = 0; i < effectInfo->entityCount; ++i) {
        const pellux::PelluxEffectEntityInfo& e = effectInfo->entities[i];
        for (uint32_t k = 0; k < e.componentTypeCount; ++k)
            if (e.componentTypes[k] && name == e.componentTypes[k])
                return e.effectEntityId;
    }
    return -1;
}

int CItemPellux::updateParams(const std::string& json)
{
    if (!sdk || !effectInfo)
        return -1;
    PelluxComponentManipulateCmd cmd{effectInfo->id, getEntityID(), json.c_str()};
    return sdk->UpdateParams(sdk->engine, &cmd) ? 0 : -1;
}

int CItemPellux::getParams(std::string& json)
{
    if (!sdk || !effectInfo)
        return -1;
    cJSON* request = cJSON_CreateObject();
    cJSON_AddItemToObject(request, "component", cJSON_CreateNull());
    cJSON_AddItemToObject(request, "componentType", cJSON_CreateString(GetComponentName().c_str()));
    char* text = cJSON_PrintUnformatted(request);
    cJSON_Delete(request);
    const std::string requestText = text ? text : "";
    cJSON_free(text);
    PelluxComponentManipulateCmd cmd{effectInfo->id, getEntityID(), requestText.c_str()};
    if (!sdk->GetParams(sdk->engine, &cmd) || !cmd.json)
        return -1;
    json = cmd.json;
    return 0;
}
