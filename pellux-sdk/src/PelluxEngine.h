// pellux::PelluxEngine - the object behind one PelluxEngineInterface table.
//
// It keeps the registered effects (one PelluxProcessor each) under ids that
// count up from 1 and are never reused, owns the engine cache the
// processors share, knows the resource folder of the effect templates, and
// renders a caller's graph of PelluxRenderNode into the caller's textures
// with frame buffers from the pool of the current GL context. Every pixel
// is drawn by a processor. The PelluxEffectInfo arrays it hands out live
// until the effect is unregistered or the engine destroyed.
//
// One thread at a time, with the caller's GL context current; no lock.
#pragma once

#include "PelluxSDK.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PelluxProcessor.h"

namespace rendix {
class FrameBuffer;
}

namespace pellux {

class PelluxEngineCache;

class PelluxEngine {
public:
    PelluxEngine() = default;
    // Destroyed through the table's untyped engine word by PelluxDestroyEngine.
    virtual ~PelluxEngine();

    PelluxEngine(const PelluxEngine&) = delete;
    PelluxEngine& operator=(const PelluxEngine&) = delete;

    // Resolves the GL entry points, stores the folder (a plain prefix, so it
    // ends with "/") and makes a new engine cache. Always true.
    bool initialise(std::string resourceDir);

    // Registers resourceDir + "templates/inputTemplate" as a type-0 effect.
    PelluxEffectInfo registerInput();
    // Types 1..6 read "template.json" of the type's folder under the
    // resource folder with every "%%QMAAssetPath%%" replaced by `path`
    // (JSON-escaped); other types load `path` itself as the template. A
    // template that is missing, not JSON, empty or without "root" answers
    // PELLUX_EFFECT_ID_FAILED, uses no id and logs the path.
    PelluxEffectInfo registerEffect(const std::string& path, PelluxEffectType type);

    bool unRegisterInput(uint32_t id);
    bool unRegisterEffect(uint32_t id);
    std::string getTemplateDir(PelluxEffectType type) const;
    std::shared_ptr<PelluxProcessor> findProcessorById(uint32_t id) const;
    void setEffectDuration(uint32_t id, int64_t durationUs);
    bool updateParams(const PelluxComponentManipulateCmd& cmd);
    // Leaves cmd.json untouched unless it answers true.
    bool getParams(PelluxComponentManipulateCmd& cmd);
    bool cleanResources(uint32_t id);
    bool prepareResources(uint32_t id);
    bool setRenderSize(uint32_t width, uint32_t height);
    bool render(const PelluxRenderNode& output);
    bool checkRenderGraphValid(const PelluxRenderNode& node);
    // Unregisters every effect in ascending id order.
    bool destroy();

    const std::string& resourceDir() const { return m_resourceDir; }

    // The template text with every placeholder replaced by the JSON-escaped path.
    static std::string substitutePlaceholder(const std::string& text, const std::string& path);

private:
    // The node order of the per-render frame-buffer map: type, then the
    // texture of inputs and outputs or the effect id of effects.
    struct NodeLess {
        bool operator()(const PelluxRenderNode& a, const PelluxRenderNode& b) const;
    };
    // The C arrays a registration hands out, kept while the effect lives.
    struct EffectRecord {
        std::shared_ptr<PelluxProcessor> processor;
        std::vector<std::string> names;
        std::vector<std::vector<const char*>> typeLists;
        std::vector<PelluxEffectEntityInfo> entities;
    };

    bool isRegistered(int64_t id) const;
    std::shared_ptr<rendix::FrameBuffer> renderInternal(const PelluxRenderNode& node, uint32_t targetTexture,
                                                        uint32_t targetWidth, uint32_t targetHeight);
    // Validity of `node` and everything below it. `onPath` holds the nodes
    // between the root and `node`: meeting one again is a cycle. `known`
    // remembers finished nodes so a shared node is checked once.
    bool checkNode(const PelluxRenderNode* node, std::unordered_map<const PelluxRenderNode*, bool>& known,
                   std::unordered_set<const PelluxRenderNode*>& onPath);
    PelluxEffectInfo registerLoaded(const std::shared_ptr<PelluxProcessor>& processor, EffectInfo loaded);

    std::map<uint32_t, EffectRecord> m_processors;
    std::map<PelluxRenderNode, std::shared_ptr<rendix::FrameBuffer>, NodeLess> m_frameBuffers;
    std::shared_ptr<PelluxEngineCache> m_cache;
    std::string m_resourceDir;   // plain prefix of the template folders
    uint32_t m_lastId = 0;       // the id handed out last
    uint32_t m_renderWidth = 0;  // size of the last setRenderSize
    uint32_t m_renderHeight = 0;
    std::string m_lastParams;  // the text GetParams answered last
};

}  // namespace pellux
