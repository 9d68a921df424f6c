// The SDK's side of the render kit: per-context graphics data centres, the
// render items systems hand to renderers, the renderer factory, the simple
// and crop renderers, and the process-wide resource folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "renderer/Renderer.h"
#include "util/RendixUtil.h"

struct PelluxItem {
    virtual ~PelluxItem() = default;
    virtual std::string getItemType() const = 0;
};

namespace pelluxrenderer {

// Keys of the frame parameter map handed to every renderer's Update.
extern const char* const kInputScaledWidth;   // shared uint32
extern const char* const kInputScaledHeight;  // shared uint32
extern const char* const kCanvasWidth;        // shared uint32
extern const char* const kCanvasHeight;       // shared uint32
extern const char* const kTimestampMs;        // shared int64
extern const char* const kPelluxRenderItems;  // shared list of shared render items

class PelluxRenderItem : public PelluxItem {
public:
    std::string getItemType() const override { return "PelluxRenderItem"; }
    static bool compare(const std::shared_ptr<PelluxRenderItem>& a, const std::shared_ptr<PelluxRenderItem>& b)
    {
        return a->order < b->order;
    }
    int32_t order = 0;
    int32_t componentID = 0;
    std::string id;  // the renderer this item is meant for
    std::vector<std::string> inputNames;
};

class PelluxTextureRenderItem : public PelluxRenderItem {
public:
    std::string getItemType() const override { return "PelluxTextureRenderItem"; }
    std::shared_ptr<rendix::Texture> texture;
    std::vector<float> vertices;
    std::vector<float> texCoords;
};

using RenderItemList = std::vector<std::shared_ptr<PelluxRenderItem>>;

class PelluxUtil {
public:
    // The items of one class meant for one renderer, in list order.
    template <typename T>
    static std::vector<std::shared_ptr<T>>
    GetPelluxRenderItems(const rendix::ParameterMap& params, const std::string& typeName, const std::string& rendererId)
    {
        std::vector<std::shared_ptr<T>> out;
        auto it = params.find(kPelluxRenderItems);
        if (typeName.empty() || it == params.end() || !it->second)
            return out;
        const auto items = *std::static_pointer_cast<RenderItemList>(it->second);
        for (const auto& item : items)
            if (item && item->getItemType() == typeName && item->id == rendererId)
                out.push_back(std::static_pointer_cast<T>(item));
        return out;
    }
};

// Named frame buffers of one effect world.
class FrameBufferCenter {
public:
    std::shared_ptr<rendix::FrameBuffer> GetData(const std::string& name) const;
    // A null frame buffer removes the name; a replaced pooled one loses one use.
    void SetData(const std::string& name, const std::shared_ptr<rendix::FrameBuffer>& fb);
    std::shared_ptr<rendix::FrameBuffer> ObtainFrameBuffer(const std::string& name, uint32_t width, uint32_t height);
    void RemoveData(const std::string& name);
    void Release();

private:
    std::unordered_map<std::string, std::shared_ptr<rendix::FrameBuffer>> m_map;
};

class TextureCenter {
public:
    std::shared_ptr<rendix::Texture> GetData(const std::string& name) const;
    void SetData(const std::string& name, const std::shared_ptr<rendix::Texture>& texture);
    void Release();

private:
    std::unordered_map<std::string, std::shared_ptr<rendix::Texture>> m_map;
};

class ParameterCenter {
public:
    enum ParameterType : int32_t { kSimpleIndex = 0, kSimpleVertex = 1, kSimpleVertexFlipY = 2 };
    void SetData(ParameterType type, const std::shared_ptr<rendix::Parameter>& parameter);
    std::shared_ptr<rendix::Parameter> ObtainData(ParameterType type,
                                                  const std::function<std::shared_ptr<rendix::Parameter>()>& factory);
    void Release();

private:
    std::unordered_map<int32_t, std::shared_ptr<rendix::Parameter>> m_map;
};

using FrameBufferCenterPtr = std::shared_ptr<FrameBufferCenter>;

// GL objects the renderers of one context share.
class PelluxGraphicsDataCenter {
public:
    virtual ~PelluxGraphicsDataCenter() = default;
    static std::shared_ptr<PelluxGraphicsDataCenter> FromCurrentContext();
    // Drops the current context's programs and textures; frame buffers and parameters stay.
    static void FreeGraphicsCache();
    static void ReleaseCurrent();
    static int64_t GetGraphicsMemory() { return 0; }

    // The named frame buffers kept under `key` (an effect world's processor cache), made on first request.
    FrameBufferCenterPtr FrameBufferCenter(const void* key);
    void ReleaseFrameBufferCenter(const void* key);

    std::shared_ptr<TextureCenter> textureCenter = std::make_shared<TextureCenter>();
    std::unordered_map<const void*, FrameBufferCenterPtr> frameBufferCenters;
    std::shared_ptr<ParameterCenter> parameterCenter = std::make_shared<ParameterCenter>();
};

// The base of the SDK's renderers: shares the stock quad's vertex and index
// buffers between all renderers of a context.
class PelluxSimpleRenderer : public rendix::SimpleRenderer {
public:
    PelluxSimpleRenderer(std::string vs = "vs_simple", std::string fs = "fs_simple")
        : rendix::SimpleRenderer(std::move(vs), std::move(fs))
    {}
    std::string getRendererType() const override { return "PelluxSimpleRenderer"; }
    void SetVertices(const float* vertices, uint32_t vertexBytes, const rendix::VertexLayout& layout,
                     const uint16_t* indices, uint32_t indexBytes, bool ownsVertices, bool ownsIndices) override;
    // Vertices of the renderer's own; an owned buffer of the same size is refilled in place.
    void SetVertices(const float* vertices, uint32_t vertexBytes, const rendix::VertexLayout& layout,
                     bool owns) override;
    using rendix::SimpleRenderer::SetVertices;
};

// Draws its input over the whole output through a texture-coordinate transform.
class PelluxCropRenderer : public PelluxSimpleRenderer {
public:
    std::string getRendererType() const override { return "PelluxCropRenderer"; }
    void SetTransformMatrix(const rendix::Matrix& m) { transform = m; }
    void UpdateCropParameters();
    void BindParameters() override;

    std::vector<float> vertices;
    rendix::Matrix transform;
};

struct PelluxRenderGraph {
    struct RendererDescription {
        std::string name;
        int32_t type = 0;
        std::string vertexShader;
        std::string fragmentShader;
        std::vector<std::string> inputs;
        std::string output;
        std::string parent;
        std::vector<uint64_t> extra{0};
    };
};

class PelluxRendererFactory {
public:
    // 1 empty, 2 simple, 3 crop; every other kind answers null (6 and 7 are
    // built by the render tree's factory).
    static std::shared_ptr<rendix::Renderer> CreateRenderer(const PelluxRenderGraph::RendererDescription& d);
};

// Process-wide statics of the SDK's renderers.
class PelluxRenderer {
public:
    static void SetResourceDir(const std::string& dir);
    // The folder with a trailing "/" ("/" when none was set).
    static std::string GetResourceDir();
    static bool IsResDirInvalid();
};

}  // namespace pelluxrenderer
