#include "RenderEngine.h"

#include <cstdlib>

#include "Components.h"
#include "PelluxProcessorCache.h"
#include "PelluxRenderer.h"
#include "qmaRender/PelluxQMARenderer.h"
#include "utils/EntityUtils.h"
#include "utils/InputDataUtils.h"
#include "utils/RenderUtil.h"

namespace pellux {

using rendix::FrameBuffer;
using rendix::FrameBufferPool;

namespace {
std::shared_ptr<PelluxProcessorCache> lockCache(entityx::EntityManager& entities)
{
    auto info = GetPersistentInfo(entities);
    return info ? info->processorCache.lock() : nullptr;
}
}  // namespace

void RenderEngine::render(entityx::EntityManager& entities, const rendix::ParameterMap& params,
                          const std::shared_ptr<RenderSequence>& sequence, bool externalInput)
{
    if (!sequence || sequence->empty())
        return;
    std::shared_ptr<FrameBuffer> result =
        externalInput ? getExternalInputFrameBuffer(entities, 0) : renderInternal(params, entities, sequence);
    if (result) {
        auto info = GetPersistentInfo(entities);
        if (info && info->outputFrameBuffer)
            copyFrameBuffer(result, info->outputFrameBuffer, {}, 1);
    }
    // renderInternal kept one use of its result for the copy; give it back now.
    if (result && !externalInput && !result->IsRetained())
        result->DecreaseRef();
    clearRenderTargets(entities);
}

std::shared_ptr<FrameBuffer> RenderEngine::renderInternal(const rendix::ParameterMap& params,
                                                          entityx::EntityManager& entities,
                                                          const std::shared_ptr<RenderSequence>& sequence)
{
    FrameBufferListPtr inputs, outputs;
    for (const auto& node : *sequence) {
        if (!node)
            continue;
        if (node->GetType() == kRendererNode)
            handleRenderNode(node, inputs, outputs, params, entities);
        else
            handleNonRenderNode(node, inputs, outputs, entities);
    }
    if (!outputs || outputs->empty())
        return nullptr;
    std::shared_ptr<FrameBuffer> result = outputs->front();
    // The chain's buffers go back to the pool; the result stays in use until
    // it has been copied out (the caller gives that use back).
    if (result && !result->IsRetained())
        result->IncreaseRef(1);
    clearRenderTargetInputs(inputs);
    return result;
}

void RenderEngine::handleNonRenderNode(const std::shared_ptr<RenderTreeNode>& node, FrameBufferListPtr& inputs,
                                       FrameBufferListPtr& outputs, entityx::EntityManager& entities)
{
    if (!lockCache(entities))
        return;
    if (node->GetType() != kCameraNode || node->renderTargetKeys.empty())
        return;
    clearRenderTargetInputs(inputs);
    inputs = getRenderTargetInputs(entities, node->renderTargetKeys.front());
    outputs = inputs;
}

void RenderEngine::handleRenderNode(const std::shared_ptr<RenderTreeNode>& node, FrameBufferListPtr& inputs,
                                    FrameBufferListPtr& outputs, const rendix::ParameterMap& params,
                                    entityx::EntityManager& entities)
{
    if (!inputs || inputs->empty() || !inputs->front() || !node)
        return;
    auto cache = lockCache(entities);
    if (!cache)
        return;
    std::shared_ptr<rendix::Renderer> renderer = cache->acquireRenderer(node);
    if (!renderer)
        return;  // no renderer for this kind: the chain goes on unchanged
    renderer->Update(params);
    auto rendererNode = std::static_pointer_cast<RenderTree::RendererNode>(node);
    rendererNode->enabled = renderer->IsEnabled();
    if (!rendererNode->enabled) {
        outputs = inputs;
        return;
    }
    renderer->SetInput(*inputs);
    const auto& first = inputs->front();
    std::shared_ptr<FrameBuffer> target = getTargetOutput(renderer, int(first->width), int(first->height));
    renderer->SetOutput(target);
    renderer->Render();
    std::shared_ptr<FrameBuffer> produced = renderer->GetOutput();
    renderer->SetInput(rendix::FrameBufferList());
    renderer->SetOutput(nullptr);
    renderer->DecreaseRef();
    // The produced buffer stays in use as the new chain; the rest goes back.
    inputs->erase(std::remove(inputs->begin(), inputs->end(), produced), inputs->end());
    clearRenderTargetInputs(inputs);
    inputs.reset();
    if (target && produced != target)
        target->DecreaseRef();
    outputs = std::make_shared<rendix::FrameBufferList>(rendix::FrameBufferList{produced});
    inputs = outputs;
}

std::shared_ptr<FrameBuffer> RenderEngine::getTargetOutput(const std::shared_ptr<rendix::Renderer>& renderer, int width,
                                                           int height)
{
    const uint32_t sw = renderer->GetSpecifiedOutputWidth(), sh = renderer->GetSpecifiedOutputHeight();
    auto pool = FrameBufferPool::FromCurrentContext();
    if (sw != 0 && sh != 0)
        return pool->ObtainFrameBuffer(sw, sh, false);
    return pool->ObtainFrameBuffer(uint32_t(width), uint32_t(height), false);
}

FrameBufferListPtr RenderEngine::getRenderTargetInputs(entityx::EntityManager& entities, const std::string& key)
{
    auto cache = lockCache(entities);
    if (!cache)
        return nullptr;
    auto info = GetAssetInfo(entities);
    if (!info)
        return nullptr;
    auto found = info->renderTargets.find(key);
    if (found == info->renderTargets.end() || !found->second)
        return nullptr;
    auto persistent = GetPersistentInfo(entities);
    const int w = persistent->render_size_width_, h = persistent->render_size_height_;
    if (w != m_renderWidth || h != m_renderHeight) {
        // Free buffers of the old size go; buffers in use are not in the pool.
        FrameBufferPool::ReleaseCurrent();
        m_renderWidth = w;
        m_renderHeight = h;
    }
    auto list = std::make_shared<rendix::FrameBufferList>();
    for (const auto& input : found->second->inputMaps) {
        if (input.inputType == "ColorData") {
            const uint32_t cw = w > 0 && h > 0 ? uint32_t(w) : 720, ch = w > 0 && h > 0 ? uint32_t(h) : 1280;
            auto fb = FrameBufferPool::FromCurrentContext()->ObtainFrameBuffer(cw, ch, false);
            if (fb) {
                const std::vector<float> c = getColor(input.value, ',');
                fb->Clear(c[0], c[1], c[2], c[3], 1);
            }
            list->push_back(fb);
        } else if (input.inputType == "RenderTarget") {
            list->push_back(cache->getTargetFramebuffer(key));
        } else if (input.inputType == "ExternalTextureData") {
            auto data = std::dynamic_pointer_cast<ExternalTextureData>(LoadResourceFromKey(entities, input.value));
            if (!data || data->textureId == 0) {
                clearRenderTargetInputs(list);
                return nullptr;
            }
            auto fb = FrameBufferPool::FromCurrentContext()->ObtainFrameBuffer(uint32_t(data->width),
                                                                               uint32_t(data->height), true);
            if (fb)
                fb->BindOriginTexture(data->textureId, uint32_t(data->width), uint32_t(data->height), true);
            list->push_back(fb);
        } else {
            list->push_back(nullptr);
        }
    }
    return list;
}

std::vector<float> RenderEngine::getColor(const std::string& text, char delimiter)
{
    std::vector<float> out(4, 0.0f);
    size_t start = 0;
    int index = 0;
    while (index < 4 && start <= text.size()) {
        const size_t end = text.find(delimiter, start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos && piece.empty())
            break;
        out[size_t(index++)] = float(std::atoi(piece.c_str())) / 255.0f;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

void RenderEngine::clearRenderTargetInputs(FrameBufferListPtr& list)
{
    if (!list)
        return;
    for (auto& fb : *list) {
        if (!fb)
            continue;
        if (!fb->IsRetained()) {
            fb->DecreaseRef();
        } else if (fb->frameBuffer != 0) {
            fb->Release();
            fb.reset();
        }
    }
    list->clear();
}

void RenderEngine::clearRenderTargets(entityx::EntityManager& entities)
{
    auto cache = lockCache(entities);
    auto info = GetAssetInfo(entities);
    if (!cache || !info)
        return;
    for (const auto& kv : info->renderTargets) {
        auto fb = cache->getTargetFramebuffer(kv.first);
        if (fb && !fb->IsRetained())
            cache->setTargetFramebuffer(kv.first, nullptr);
    }
}

std::shared_ptr<FrameBuffer> RenderEngine::getExternalInputFrameBuffer(entityx::EntityManager& entities, int index)
{
    auto cache = lockCache(entities);
    if (!cache)
        return nullptr;
    uint32_t textureId = 0;
    int width = 0, height = 0;
    if (auto source = GetInputSource(entities)) {
        for (const auto& kv : source->inputs) {
            auto ext = std::dynamic_pointer_cast<ExternalTextureData>(kv.second);
            if (ext && ext->index == index) {
                textureId = ext->textureId, width = ext->width, height = ext->height;
                break;
            }
        }
    }
    std::shared_ptr<FrameBuffer> fb = cache->getTargetFramebuffer("ExternalInputFrameBuffer");
    if (textureId != 0) {
        if (!fb) {
            fb = rendix::GLAllocationManager::Create(uint32_t(width), uint32_t(height), true, true);
            cache->setTargetFramebuffer("ExternalInputFrameBuffer", fb);
        }
        if (fb)
            fb->BindOriginTexture(textureId, uint32_t(width), uint32_t(height), true);
    }
    return fb;
}

std::shared_ptr<FrameBuffer> RenderEngine::cropRenderTargetFrameBuffer(const std::shared_ptr<FrameBuffer>& source,
                                                                       unsigned tw, unsigned th, float scale)
{
    if (!source || source->height == 0 || th == 0)
        return nullptr;
    const float aSrc = float(source->width) / float(source->height), aDst = float(tw) / float(th);
    float sx = 1, sy = 1;
    if (aDst > aSrc)
        sy = aSrc / aDst;
    else
        sx = aDst / aSrc;
    rendix::Matrix m;
    m.Translate(0.5f, 0.5f, 0);
    m.Scale(sx, sy, 1);
    m.Translate(-0.5f, -0.5f, 0);
    auto out = FrameBufferPool::FromCurrentContext()->ObtainFrameBuffer(uint32_t(float(tw) * scale),
                                                                        uint32_t(float(th) * scale), false);
    auto crop = rendix::RendererPool::FromCurrentContext()->ObtainRenderer<pelluxrenderer::PelluxCropRenderer>();
    crop->SetTransformMatrix(m);
    crop->SetInput(source);
    crop->SetOutput(out);
    crop->Render();
    crop->DecreaseRef();
    source->DecreaseRef();
    return out;
}

std::shared_ptr<rendix::Renderer> RendererFactory::CreateRenderer(const std::shared_ptr<RenderTreeNode>& node)
{
    if (!node)
        return nullptr;
    pelluxrenderer::PelluxRenderGraph::RendererDescription d;
    d.name = node->id;
    d.type = node->rendererType;
    std::shared_ptr<rendix::Renderer> renderer = pelluxrenderer::PelluxRendererFactory::CreateRenderer(d);
    if (!renderer && node->rendererType == 7)
        renderer = std::make_shared<pelluxrenderer::PelluxQMARenderer>();
    if (renderer)
        renderer->SetId(node->id);
    return renderer;
}

}  // namespace pellux
