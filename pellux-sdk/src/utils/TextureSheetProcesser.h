// Textures of image files named by path, kept per path for an engine's
// effects, and the font registry. No PAG library is built into this SDK:
// animation ("pag") paths give no texture, and fonts cannot be registered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framebuffer/FrameBuffer.h"

namespace pellux {

class TextureSheetProcesser {
public:
    TextureSheetProcesser();
    ~TextureSheetProcesser();

    // The texture of an image ("jpg", "png", "lut", any letter case) path,
    // decoded once and kept; empty for other paths or a file that fails.
    std::shared_ptr<rendix::Texture> GetImageTexture(const std::string& path, int64_t timestamp, int32_t loopCount);
    void setupPAGLayerRenderer(const std::string& path);
    int64_t calculateTimestamp(const std::string& path, int32_t loopCount, int64_t timestamp);
    std::shared_ptr<rendix::Texture> GetGlobalImageTexture(const std::string& path);
    std::shared_ptr<rendix::Texture> GetTextureByImageName(const std::string& path);
    int64_t GetDuration(const std::string& path);
    bool getPagSize(const std::string& path, int32_t* width, int32_t* height);
    void ResetPag(const std::string&) {}
    void FreeGraphicsCache();
    int64_t GetGraphicsMemory() const;

    // The lower-case text after the last "." (the whole path without one).
    static std::string extensionOf(const std::string& path);

private:
    using TextureMap = std::unordered_map<std::string, std::shared_ptr<rendix::Texture>>;
    std::shared_ptr<rendix::Texture> ObtainTextureInMap(TextureMap& map, const std::string& path);

    std::vector<std::string> m_imageExtensions{"jpg", "png", "lut"};
    std::string m_pagExtension = "pag";
    std::unordered_map<std::string, int64_t> m_durations;
    TextureMap m_textures;
    TextureMap m_globalTextures;
};

class TextFontProcessor {
public:
    struct Font {
        std::string family, style;
    };
    // Null: no font library is built in, nothing is registered.
    Font* AddFont(const std::string& name, const std::string& path);
    Font* GetFont(const std::string& name);
    bool DeleteFont(const std::string& name);

private:
    std::unordered_map<std::string, Font> m_fonts;
};

}  // namespace pellux
