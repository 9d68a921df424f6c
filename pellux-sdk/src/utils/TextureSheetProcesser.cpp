#include "utils/TextureSheetProcesser.h"

#include <algorithm>
#include <cctype>

#include "MessageLogger.h"
#include "util/RendixUtil.h"

namespace pellux {

TextureSheetProcesser::TextureSheetProcesser()
{
    m_durations.max_load_factor(1.0f);
    m_textures.max_load_factor(1.0f);
    m_globalTextures.max_load_factor(1.0f);
}

TextureSheetProcesser::~TextureSheetProcesser()
{
    for (auto& kv : m_globalTextures)
        if (kv.second && kv.second->id != 0)
            kv.second->Release();
}

std::string TextureSheetProcesser::extensionOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? path : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::shared_ptr<rendix::Texture> TextureSheetProcesser::GetImageTexture(const std::string& path, int64_t timestamp,
                                                                        int32_t loopCount)
{
    const std::string ext = extensionOf(path);
    if (ext.empty())
        return nullptr;
    if (std::find(m_imageExtensions.begin(), m_imageExtensions.end(), ext) != m_imageExtensions.end())
        return ObtainTextureInMap(m_textures, path);
    if (ext == m_pagExtension) {
        setupPAGLayerRenderer(path);
        calculateTimestamp(path, loopCount, timestamp);
    }
    return nullptr;
}

void TextureSheetProcesser::setupPAGLayerRenderer(const std::string& path)
{
    if (extensionOf(path) == m_pagExtension)
        PELLUX_LOGE << "load file failed: " << path;
}

int64_t TextureSheetProcesser::calculateTimestamp(const std::string& path, int32_t loopCount, int64_t timestamp)
{
    setupPAGLayerRenderer(path);
    auto it = m_durations.find(path);
    const int64_t d = it == m_durations.end() ? 0 : it->second;
    if (d == 0)
        return 0;
    if (loopCount > 0 && timestamp >= int64_t(loopCount) * d)
        return d - 10;
    return timestamp % d;
}

std::shared_ptr<rendix::Texture> TextureSheetProcesser::ObtainTextureInMap(TextureMap& map, const std::string& path)
{
    auto it = map.find(path);
    if (it != map.end() && it->second && it->second->id != 0) {
        rendix::PelluxVRamCalculator::onAllocate(int(it->second->id + 1101), int(it->second->width),
                                                 int(it->second->height), 0, true);
        return it->second;
    }
    auto texture = rendix::RendixUtil::Image2Texture(path.c_str());
    if (texture)
        map[path] = texture;
    return texture;
}

std::shared_ptr<rendix::Texture> TextureSheetProcesser::GetGlobalImageTexture(const std::string& path)
{
    const std::string ext = extensionOf(path);
    if (ext.empty() || std::find(m_imageExtensions.begin(), m_imageExtensions.end(), ext) == m_imageExtensions.end())
        return nullptr;
    return ObtainTextureInMap(m_globalTextures, path);
}

std::shared_ptr<rendix::Texture> TextureSheetProcesser::GetTextureByImageName(const std::string& path)
{
    return rendix::RendixUtil::Image2Texture(path.c_str());
}

int64_t TextureSheetProcesser::GetDuration(const std::string& path) { return m_durations[path]; }

bool TextureSheetProcesser::getPagSize(const std::string&, int32_t*, int32_t*) { return false; }

void TextureSheetProcesser::FreeGraphicsCache()
{
    for (auto& kv : m_textures)
        if (kv.second && kv.second->id != 0)
            kv.second->Release();
    m_textures.clear();
}

int64_t TextureSheetProcesser::GetGraphicsMemory() const
{
    int64_t total = 0;
    for (const TextureMap* map : {&m_globalTextures, &m_textures})
        for (const auto& kv : *map)
            if (kv.second && kv.second->id != 0)
                total += int64_t(kv.second->width) * kv.second->height * 4;
    return total;
}

TextFontProcessor::Font* TextFontProcessor::AddFont(const std::string& name, const std::string&)
{
    auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : &it->second;
}

TextFontProcessor::Font* TextFontProcessor::GetFont(const std::string& name)
{
    auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : &it->second;
}

bool TextFontProcessor::DeleteFont(const std::string& name) { return m_fonts.erase(name) > 0; }

}  // namespace pellux
