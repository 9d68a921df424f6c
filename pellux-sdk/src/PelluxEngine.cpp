#include "PelluxEngine.h"

namespace pellux {

bool PelluxEngine::initialise(std::string resourceDir)
{
    // Templates are looked up under this folder at registration time; a
    // folder that is missing now simply makes those registrations fail.
    m_resourceDir = std::move(resourceDir);
    return true;
}

PelluxEffectInfo PelluxEngine::registerInput()
{
    return registerEffect(m_resourceDir + "templates/inputTemplate", PELLUX_EFFECT_INPUT);
}

PelluxEffectInfo PelluxEngine::registerEffect(const std::string& path, PelluxEffectType type)
{
    PelluxEffectInfo info {};
    info.id = PELLUX_EFFECT_ID_FAILED;
    return info;
}

bool PelluxEngine::isRegistered(int64_t id) const
{
    // No registration has ever succeeded (see registerEffect).
    return false;
}

bool PelluxEngine::unRegisterInput(uint32_t id)
{
    return unRegisterEffect(id);
}

bool PelluxEngine::unRegisterEffect(uint32_t id)
{
    return isRegistered(id);
}

void PelluxEngine::setEffectDuration(uint32_t id, int64_t durationUs)
{
}

bool PelluxEngine::updateParams(const PelluxComponentManipulateCmd& cmd)
{
    return isRegistered(cmd.effectId);
}

bool PelluxEngine::getParams(PelluxComponentManipulateCmd& cmd)
{
    return false;
}

bool PelluxEngine::cleanResources(uint32_t id)
{
    return isRegistered(id);
}

bool PelluxEngine::prepareResources(uint32_t id)
{
    return isRegistered(id);
}

bool PelluxEngine::setRenderSize(uint32_t width, uint32_t height)
{
    m_renderWidth = width;
    m_renderHeight = height;
    return true;
}

bool PelluxEngine::render(const PelluxRenderNode& output)
{
    if (!checkRenderGraphValid(output) || m_renderWidth == 0 || m_renderHeight == 0)
        return false;
    // A valid graph holds no effect node (none is registered), so there is
    // nothing to draw into the output texture.
    return true;
}

bool PelluxEngine::checkRenderGraphValid(const PelluxRenderNode& node)
{
    std::unordered_map<const PelluxRenderNode*, bool> known;
    std::unordered_set<const PelluxRenderNode*> onPath;
    return checkNode(&node, known, onPath);
}

bool PelluxEngine::checkNode(const PelluxRenderNode* node,
                             std::unordered_map<const PelluxRenderNode*, bool>& known,
                             std::unordered_set<const PelluxRenderNode*>& onPath)
{
    if (!node)
        return false;
    if (onPath.count(node))
        return false; // the node is its own input: a cycle
    auto found = known.find(node);
    if (found != known.end())
        return found->second;

    bool valid;
    switch (node->type) {
    case PELLUX_NODE_INPUT:
        valid = node->textureId != 0 && node->width != 0 && node->height != 0;
        break;
    case PELLUX_NODE_OUTPUT:
        valid = node->inputCount > 0 && node->inputs && node->textureId != 0 && node->width != 0 &&
                node->height != 0;
        break;
    default:
        valid = isRegistered(node->effectId);
        break;
    }

    if (node->inputCount > 0 && !node->inputs)
        valid = false;
    else if (node->inputCount > 0) {
        onPath.insert(node);
        for (uint32_t i = 0; i < node->inputCount; ++i)
            valid = checkNode(node->inputs[i], known, onPath) && valid;
        onPath.erase(node);
    }
    known[node] = valid;
    return valid;
}

bool PelluxEngine::destroy()
{
    return true;
}

} // namespace pellux
