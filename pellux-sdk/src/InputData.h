// The inputs of an effect world: what a template's "inputSources" declare
// (texts, images, PAG files, textures, the caller's external textures and
// off-screen render targets), with their texture options, and the RenderNode
// component every template entity carries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/Component.h"

namespace pellux {

struct TextureOptions {
    std::string wrapS = "REPEAT";
    std::string wrapT = "REPEAT";
    std::string magFilter = "LINEAR";
    std::string minFilter = "NEAREST";
    std::string samplerType = "SAMPLER_2D";
    bool sRGB = true;
};

enum InputDataType {
    kTextData = 1,
    kImageData = 2,
    kPAGFileData = 3,
    kTextureData = 4,
    kExternalTextureData = 5,
    kRenderTarget = 7,
};

class InputData {
public:
    virtual ~InputData() = default;
    virtual int32_t type() const = 0;
    // Whether replacing this input by `other` needs the render tree rebuilt.
    virtual bool needBuildTree(const InputData* other) const { return false; }
    // Backed by a GL texture that exists only at render time.
    virtual bool needGL() const { return false; }

    std::string path;
};

class TexturizableData : public InputData {
public:
    virtual bool equalTo(const InputData* other) const { return other && other->type() == type(); }
};

class TextData : public InputData {
public:
    int32_t type() const override { return kTextData; }
    std::string text;
    Color color;
};

class ImageData : public TexturizableData {
public:
    int32_t type() const override { return kImageData; }
    std::shared_ptr<TextureOptions> textureOptions = std::make_shared<TextureOptions>();
};

class PAGFileData : public TexturizableData {
public:
    int32_t type() const override { return kPAGFileData; }
    bool needBuildTree(const InputData* other) const override
    {
        return other && other->type() == kPAGFileData && other->path != path;
    }
    int32_t loopCount = 1;
    std::shared_ptr<TextureOptions> textureOptions = std::make_shared<TextureOptions>();
};

class TextureData : public TexturizableData {
public:
    int32_t type() const override { return kTextureData; }
    bool needGL() const override { return true; }
    bool equalTo(const InputData* other) const override
    {
        auto* o = dynamic_cast<const TextureData*>(other);
        return o && o->target == target && o->textureId == textureId && o->width == width && o->height == height &&
               o->origin == origin;
    }
    int32_t target = 0x0DE1;
    int32_t textureId = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t origin = 0;
};

class ExternalTextureData : public TexturizableData {
public:
    int32_t type() const override { return kExternalTextureData; }
    bool needGL() const override { return true; }
    int32_t index = 0;  // position of the caller's frame buffer that feeds it
    int32_t target = 0x0DE1;
    // GL texture names are 32-bit; the caller's name is kept whole.
    uint32_t textureId = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t origin = 0;
};

class RenderTarget : public TexturizableData {
public:
    struct RTInputMap {
        std::string inputType;
        std::string value;
    };
    int32_t type() const override { return kRenderTarget; }
    bool needGL() const override { return true; }
    std::vector<RTInputMap> inputMaps;
    int32_t width = 0;
    int32_t height = 0;
    std::shared_ptr<TextureOptions> textureOptions = std::make_shared<TextureOptions>();
};

// Carried by every template entity; `content` would hold the PAG layer that
// draws it (no PAG renderer is built, so it stays empty).
class RenderNode : public Component {
public:
    std::string type() const override { return "RenderNode"; }
    std::shared_ptr<void> content;
};

// The parsing record handed down the template tree.
struct Node {
    uint64_t parent = 0;
    std::vector<uint64_t> children;
};

}  // namespace pellux
