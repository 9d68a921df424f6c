// pellux::PelluxEngine - the object behind one PelluxEngineInterface table.
//
// It keeps the resource folder, the render size and the id counter, and
// validates the render graphs it is handed. Effect worlds are not loaded
// yet: every registration reports PELLUX_EFFECT_ID_FAILED, no id is ever
// registered, and a valid graph (inputs feeding an output) draws nothing.
// One thread at a time, with the caller's GL context current; no lock.
#pragma once

#include "PelluxSDK.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pellux {

class PelluxEngine {
public:
    PelluxEngine() = default;
    // Destroyed through the table's untyped engine word by PelluxDestroyEngine.
    virtual ~PelluxEngine() = default;

    PelluxEngine(const PelluxEngine&) = delete;
    PelluxEngine& operator=(const PelluxEngine&) = delete;

    // Stores the resource folder. False when `resourceDir` is empty or is
    // not an existing folder: templates could not be found under it, and
    // refusing lets the caller retry once a real folder is configured.
    bool initialise(std::string resourceDir);

    // Registers resourceDir + "templates/inputTemplate" as a type-0 effect.
    PelluxEffectInfo registerInput();
    // Registers one effect. Without an effect loader every template fails:
    // id PELLUX_EFFECT_ID_FAILED, duration 0, no entities, no id consumed.
    PelluxEffectInfo registerEffect(const std::string& path, PelluxEffectType type);

    bool unRegisterInput(uint32_t id);
    bool unRegisterEffect(uint32_t id);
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

private:
    bool isRegistered(int64_t id) const;
    // Validity of `node` and everything below it. `onPath` holds the nodes
    // between the root and `node`: meeting one again is a cycle. `known`
    // remembers finished nodes so a shared node is checked once.
    bool checkNode(const PelluxRenderNode* node,
                   std::unordered_map<const PelluxRenderNode*, bool>& known,
                   std::unordered_set<const PelluxRenderNode*>& onPath);

    std::string m_resourceDir;  // plain prefix of the template folders
    uint32_t m_lastId = 0;      // the id handed out last
    uint32_t m_renderWidth = 0; // size of the last setRenderSize
    uint32_t m_renderHeight = 0;
};

} // namespace pellux
