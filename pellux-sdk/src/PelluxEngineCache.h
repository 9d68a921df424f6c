// What an engine's effects share: the texture-sheet processor and the font
// registry. Made by the engine's initialise, destroyed with the engine (or
// replaced by the next initialise); when it goes it frees its textures and
// drops the render kit's pools of the current GL context.
#pragma once

#include <memory>

#include "entityx/Entity.h"
#include "utils/TextureSheetProcesser.h"

namespace pellux {

class PelluxEngineCache {
public:
    static std::shared_ptr<PelluxEngineCache> Make();
    ~PelluxEngineCache();

    std::shared_ptr<TextureSheetProcesser> getTextureSheetProcessor() const { return m_textureSheetProcessor; }
    std::shared_ptr<TextFontProcessor> getTextFontProcessor() const { return m_textFontProcessor; }
    int64_t GetGraphicsMemory() const
    {
        return m_textureSheetProcessor ? m_textureSheetProcessor->GetGraphicsMemory() : 0;
    }
    void release();
    void freeCache(entityx::EntityManager* entities);

private:
    std::shared_ptr<TextureSheetProcesser> m_textureSheetProcessor;
    std::shared_ptr<TextFontProcessor> m_textFontProcessor;
};

}  // namespace pellux
