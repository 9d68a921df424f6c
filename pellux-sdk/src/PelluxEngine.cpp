#include "PelluxEngine.h"

#include "GLHelpers.h"
#include "MessageLogger.h"
#include "PelluxEngineCache.h"
#include "PelluxRenderer.h"
#include "utils/FileUtil.h"
#include "utils/JsonUtil.h"

namespace pellux {

namespace {
const char* const kPlaceholder = "%%QMAAssetPath%%";
const char* const kTemplateFolders[7] = {"",
                                         "templates/qmaSubttTemplate/",
                                         "templates/qmaColorTemplate/",
                                         "templates/qmaEffectTemplate/",
                                         "templates/qmaImageTemplate/",
                                         "templates/qmaSwitchTemplate/",
                                         "templates/blendMode/"};

PelluxEffectInfo failedInfo()
{
    PelluxEffectInfo info{};
    info.id = PELLUX_EFFECT_ID_FAILED;
    return info;
}
}  // namespace

PelluxEngine::~PelluxEngine()
{
    while (!m_processors.empty())
        m_processors.erase(m_processors.begin());
    m_resourceDir.clear();
    m_cache.reset();
    m_frameBuffers.clear();
}

bool PelluxEngine::initialise(std::string resourceDir)
{
    MakeNativeGLInterface();
    pelluxrenderer::PelluxRenderer::SetResourceDir(resourceDir);
    m_resourceDir = std::move(resourceDir);
    m_cache = PelluxEngineCache::Make();
    return true;
}

PelluxEffectInfo PelluxEngine::registerInput()
{
    return registerEffect(m_resourceDir + "templates/inputTemplate", PELLUX_EFFECT_INPUT);
}

std::string PelluxEngine::getTemplateDir(PelluxEffectType type) const
{
    if (type < 1 || type > 6)
        return std::string();
    return m_resourceDir + kTemplateFolders[type];
}

std::string PelluxEngine::substitutePlaceholder(const std::string& text, const std::string& path)
{
    // The path goes in as the inside of a JSON string: quotes, backslashes
    // and control characters cannot end the string or add members.
    std::string escaped = Json(path).dump();
    escaped = escaped.substr(1, escaped.size() - 2);
    std::string out;
    size_t from = 0, at;
    while ((at = text.find(kPlaceholder, from)) != std::string::npos) {
        out.append(text, from, at - from);
        out += escaped;
        from = at + std::char_traits<char>::length(kPlaceholder);
    }
    out.append(text, from, std::string::npos);
    return out;
}

PelluxEffectInfo PelluxEngine::registerEffect(const std::string& path, PelluxEffectType type)
{
    auto processor = std::make_shared<PelluxProcessor>();
    processor->setEngineCache(m_cache);
    const std::string dir = getTemplateDir(type);
    EffectInfo loaded;
    if (dir.empty()) {
        processor->setResourceFolders({m_resourceDir});
        loaded = processor->loadAsset(path, kControllerTemplate);
    } else {
        // The item's package folder and the SDK's resources are the folders
        // the template may read besides its own.
        std::vector<std::string> folders{m_resourceDir};
        if (!path.empty())
            folders.push_back(path);
        processor->setResourceFolders(folders);
        const std::string file = dir + "template.json";
        const std::string text = substitutePlaceholder(FileUtil::readUtf8File(file), path);
        Json document;
        if (!text.empty())
            ParseString(text, document);
        loaded = processor->loadAsset(document, dir, kControllerTemplate, file);
    }
    if (loaded.id == PELLUX_EFFECT_ID_FAILED)
        return failedInfo();
    return registerLoaded(processor, std::move(loaded));
}

PelluxEffectInfo PelluxEngine::registerLoaded(const std::shared_ptr<PelluxProcessor>& processor, EffectInfo loaded)
{
    const uint32_t id = ++m_lastId;
    EffectRecord& record = m_processors[id];
    record.processor = processor;
    for (const EffectEntityInfo& e : loaded.entities)
        for (const std::string& t : e.componentTypes)
            record.names.push_back(t);
    size_t next = 0;
    for (const EffectEntityInfo& e : loaded.entities) {
        std::vector<const char*> types;
        for (size_t i = 0; i < e.componentTypes.size(); ++i)
            types.push_back(record.names[next++].c_str());
        record.typeLists.push_back(std::move(types));
    }
    for (size_t i = 0; i < loaded.entities.size(); ++i) {
        PelluxEffectEntityInfo e{};
        e.effectEntityId = loaded.entities[i].effectEntityId;
        e.componentTypes = record.typeLists[i].empty() ? nullptr : record.typeLists[i].data();
        e.componentTypeCount = uint32_t(record.typeLists[i].size());
        record.entities.push_back(e);
    }
    PelluxEffectInfo info{};
    info.id = int32_t(id);
    info.duration = loaded.duration;
    info.entities = record.entities.empty() ? nullptr : record.entities.data();
    info.entityCount = uint32_t(record.entities.size());
    return info;
}

bool PelluxEngine::isRegistered(int64_t id) const
{
    return id > 0 && id <= int64_t(UINT32_MAX) && m_processors.count(uint32_t(id)) != 0;
}

std::shared_ptr<PelluxProcessor> PelluxEngine::findProcessorById(uint32_t id) const
{
    auto it = m_processors.find(id);
    return it == m_processors.end() ? nullptr : it->second.processor;
}

bool PelluxEngine::unRegisterInput(uint32_t id) { return unRegisterEffect(id); }

bool PelluxEngine::unRegisterEffect(uint32_t id)
{
    auto it = m_processors.find(id);
    if (it == m_processors.end())
        return false;
    m_processors.erase(it);
    return true;
}

void PelluxEngine::setEffectDuration(uint32_t id, int64_t durationUs)
{
    if (auto p = findProcessorById(id))
        p->setDuration(durationUs);
}

bool PelluxEngine::updateParams(const PelluxComponentManipulateCmd& cmd)
{
    auto p = cmd.effectId > 0 ? findProcessorById(uint32_t(cmd.effectId)) : nullptr;
    if (!p)
        return false;
    p->updateComponent(cmd.entityId, cmd.json ? cmd.json : "");
    return true;
}

bool PelluxEngine::getParams(PelluxComponentManipulateCmd& cmd)
{
    auto p = cmd.effectId > 0 ? findProcessorById(uint32_t(cmd.effectId)) : nullptr;
    if (!p)
        return false;
    std::string answer;
    if (!p->getComponent(cmd.entityId, cmd.json ? cmd.json : "", answer))
        return false;
    m_lastParams = std::move(answer);
    cmd.json = m_lastParams.c_str();
    return true;
}

bool PelluxEngine::cleanResources(uint32_t id) { return isRegistered(id); }

bool PelluxEngine::prepareResources(uint32_t id) { return isRegistered(id); }

bool PelluxEngine::setRenderSize(uint32_t width, uint32_t height)
{
    m_renderWidth = width;
    m_renderHeight = height;
    for (auto& kv : m_processors)
        kv.second.processor->setRenderSize(width, height);
    return true;
}

bool PelluxEngine::NodeLess::operator()(const PelluxRenderNode& a, const PelluxRenderNode& b) const
{
    if (a.type != b.type)
        return a.type < b.type;
    if (a.type == PELLUX_NODE_INPUT || a.type == PELLUX_NODE_OUTPUT)
        return a.textureId < b.textureId;
    return a.effectId < b.effectId;
}

bool PelluxEngine::render(const PelluxRenderNode& output)
{
    if (!checkRenderGraphValid(output) || m_renderWidth == 0 || m_renderHeight == 0)
        return false;
    renderInternal(output, 0, 0, 0);
    for (auto& kv : m_frameBuffers)
        if (kv.second)
            kv.second->DecreaseRef();
    m_frameBuffers.clear();
    return true;
}

std::shared_ptr<rendix::FrameBuffer> PelluxEngine::renderInternal(const PelluxRenderNode& node, uint32_t targetTexture,
                                                                  uint32_t targetWidth, uint32_t targetHeight)
{
    auto cached = m_frameBuffers.find(node);
    if (cached != m_frameBuffers.end() && cached->second)
        return cached->second;
    std::shared_ptr<rendix::FrameBuffer> fb;
    auto pool = rendix::FrameBufferPool::FromCurrentContext();
    if (node.type == PELLUX_NODE_OUTPUT) {
        // Texture names are 32-bit: the caller's name is kept whole.
        renderInternal(*node.inputs[0], uint32_t(node.textureId), node.width, node.height);
        return nullptr;
    }
    if (node.type == PELLUX_NODE_INPUT) {
        fb = pool->ObtainFrameBuffer(node.width, node.height, true);
        if (fb)
            fb->BindOriginTexture(node.textureId, node.width, node.height, true);
    } else {
        auto processor = findProcessorById(uint32_t(node.effectId));
        rendix::FrameBufferList inputs;
        for (uint32_t i = 0; i < node.inputCount; ++i)
            inputs.push_back(renderInternal(*node.inputs[i], 0, 0, 0));
        if (targetTexture == 0) {
            fb = pool->ObtainFrameBuffer(m_renderWidth, m_renderHeight, false);
        } else {
            fb = pool->ObtainFrameBuffer(targetWidth, targetHeight, true);
            if (fb)
                fb->BindOriginTexture(targetTexture, targetWidth, targetHeight, true);
        }
        if (processor)
            processor->render(inputs, fb, node.timestamp);
    }
    if (fb)
        m_frameBuffers[node] = fb;
    return fb;
}

bool PelluxEngine::checkRenderGraphValid(const PelluxRenderNode& node)
{
    std::unordered_map<const PelluxRenderNode*, bool> known;
    std::unordered_set<const PelluxRenderNode*> onPath;
    return checkNode(&node, known, onPath);
}

bool PelluxEngine::checkNode(const PelluxRenderNode* node, std::unordered_map<const PelluxRenderNode*, bool>& known,
                             std::unordered_set<const PelluxRenderNode*>& onPath)
{
    if (!node)
        return false;
    if (onPath.count(node))
        return false;  // the node is its own input: a cycle
    auto found = known.find(node);
    if (found != known.end())
        return found->second;

    bool valid;
    switch (node->type) {
    case PELLUX_NODE_INPUT: valid = node->textureId != 0 && node->width != 0 && node->height != 0; break;
    case PELLUX_NODE_OUTPUT:
        valid = node->inputCount > 0 && node->inputs && node->textureId != 0 && node->width != 0 && node->height != 0;
        break;
    default: valid = isRegistered(node->effectId); break;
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
    while (!m_processors.empty())
        unRegisterEffect(m_processors.begin()->first);
    return true;
}

}  // namespace pellux
