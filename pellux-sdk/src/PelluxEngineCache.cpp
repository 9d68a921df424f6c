#include "PelluxEngineCache.h"

#include "PelluxRenderer.h"

namespace pellux {

std::shared_ptr<PelluxEngineCache> PelluxEngineCache::Make()
{
    auto cache = std::make_shared<PelluxEngineCache>();
    cache->m_textureSheetProcessor = std::make_shared<TextureSheetProcesser>();
    cache->m_textFontProcessor = std::make_shared<TextFontProcessor>();
    return cache;
}

PelluxEngineCache::~PelluxEngineCache()
{
    release();
    m_textFontProcessor.reset();
}

void PelluxEngineCache::release()
{
    if (m_textureSheetProcessor)
        m_textureSheetProcessor->FreeGraphicsCache();
    m_textureSheetProcessor.reset();
    pelluxrenderer::PelluxGraphicsDataCenter::ReleaseCurrent();
    rendix::FrameBufferPool::ReleaseCurrent();
    rendix::RendererPool::ReleaseCurrent();
    rendix::ProgramPool::ReleaseCurrent();
    rendix::RendixEngine::GLFlush();
}

void PelluxEngineCache::freeCache(entityx::EntityManager*)
{
    if (m_textureSheetProcessor)
        m_textureSheetProcessor->FreeGraphicsCache();
    pelluxrenderer::PelluxGraphicsDataCenter::FromCurrentContext();
    pelluxrenderer::PelluxGraphicsDataCenter::FreeGraphicsCache();
    rendix::FrameBufferPool::ReleaseCurrent();
    rendix::RendererPool::ReleaseCurrent();
}

}  // namespace pellux
