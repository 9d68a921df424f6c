#include "qmaBase/qmaRndEngine.h"

#include <GL/glew.h>

#include <mutex>
#include <unordered_map>

#include "MessageLogger.h"
#include "color/CItemColorRnd.h"
#include "color/ColorPasses.h"

namespace rendix {
void* currentNativeContext();
}

namespace qma_rnd {

namespace {
std::mutex g_enginesLock;
std::unordered_map<void*, std::weak_ptr<qmaRndEngine>> s_mapEngines;

// The shared colour passes call OpenGL through GLEW.
bool ensureGlew()
{
    if (glCreateShader != nullptr)
        return true;
    glewExperimental = GL_TRUE;
    const GLenum rc = glewInit();
    // Under an EGL context GLEW finds no GLX display; its GL entry points are loaded all the same.
    return (rc == GLEW_OK || rc == GLEW_ERROR_NO_GLX_DISPLAY) && glCreateShader != nullptr;
}
}  // namespace

std::shared_ptr<qmaRndEngine> qmaRndEngine::Make()
{
    void* context = rendix::currentNativeContext();
    if (!context)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_enginesLock);
    auto it = s_mapEngines.find(context);
    if (it != s_mapEngines.end()) {
        if (auto alive = it->second.lock())
            return alive;
        s_mapEngines.erase(it);
    }
    std::shared_ptr<qmaRndEngine> engine(new qmaRndEngine());
    engine->m_context = context;
    if (engine->Init() != 0)
        return nullptr;
    s_mapEngines.emplace(context, engine);
    return engine;
}

int qmaRndEngine::Init()
{
    if (!ensureGlew()) {
        PELLUX_LOGE << "qmaRndEngine: no OpenGL entry points";
        return -1;
    }
    m_passes.reset(new qma_effect::ColorPasses());
    if (m_passes->Init() != qma_effect::kColorOk) {
        PELLUX_LOGE << "qmaRndEngine: the colour programs did not build";
        return -1;
    }
    return 0;
}

// The passes' GL objects go with the host; the SDK drops its hosts with
// their context current.
qmaRndEngine::~qmaRndEngine() = default;

namespace {
template <typename Item, typename Prop>
std::shared_ptr<Item> makeItem(qmaRndEngine* engine, const std::string& path, Prop* prop)
{
    auto item = std::make_shared<Item>(engine);
    return item->Init(0, path, prop) == 0 ? item : nullptr;
}
}  // namespace

std::shared_ptr<CItemColorRnd> qmaRndEngine::MakeColor(const std::string& path, qmaColorProp* prop)
{
    return makeItem<CItemColorRnd>(this, path, prop);
}
std::shared_ptr<CItemImageRnd> qmaRndEngine::MakeImage(const std::string& path, qmaImageProp* prop)
{
    return makeItem<CItemImageRnd>(this, path, prop);
}
std::shared_ptr<CItemEffectRnd> qmaRndEngine::MakeEffect(const std::string& path, qmaEffectProp* prop)
{
    return makeItem<CItemEffectRnd>(this, path, prop);
}
std::shared_ptr<CItemSwitchRnd> qmaRndEngine::MakeSwitch(const std::string& path, qmaSwitchProp* prop)
{
    return makeItem<CItemSwitchRnd>(this, path, prop);
}
std::shared_ptr<CItemSubttRnd> qmaRndEngine::MakeSubtt(const std::string& path, qmaSubttProp* prop)
{
    return makeItem<CItemSubttRnd>(this, path, prop);
}

int qmaRndEngine::RegisterFont(const std::string& path, std::string&)
{
    if (path.empty())
        return 0;
    PELLUX_LOGW << "RegisterFont " << path << " Failed";
    return -1;
}

int qmaRndEngine::SetDefaultFont(const std::string& path)
{
    if (path.empty())
        return 0;
    PELLUX_LOGW << "SetDefaultFont " << path << " Failed";
    return -1;
}

int qmaRndEngine::copyFrame(const qmaRndData& data)
{
    if (data.uInTexture == 0)
        return int(0x80100001);
    qma_effect::ColorPassFrame f;
    f.inTexture = data.uInTexture;
    f.outTexture = data.uOutTexture;
    f.tempTexture = data.uOutTexture;  // a copy never needs the intermediate
    f.framebuffer = data.uFramebuffer;
    f.width = data.nWidth;
    f.height = data.nHeight;
    f.viewWidth = data.nViewWidth;
    f.viewHeight = data.nViewHeight;
    f.srcLeft = data.rcSrc.left, f.srcTop = data.rcSrc.top, f.srcRight = data.rcSrc.right;
    f.srcBottom = data.rcSrc.bottom;
    static const int32_t kNone[qma_effect::kColorValueCount] = {};
    const int r = m_passes->Render(f, kNone);
    return r == qma_effect::kColorOk ? 0 : r == qma_effect::kColorNoData ? int(0x80000007) : int(0x80100001);
}

template <typename Prop>
int CItemCopyRnd<Prop>::Init(int, const std::string&, Prop*)
{
    return 0;
}

template <typename Prop>
int CItemCopyRnd<Prop>::Rend(qmaRndData* data, Prop*)
{
    return data && m_engine ? m_engine->copyFrame(*data) : int(0x8010000f);
}

template class CItemCopyRnd<qmaImageProp>;
template class CItemCopyRnd<qmaEffectProp>;
template class CItemCopyRnd<qmaSubttProp>;

int CItemEffectRnd::Init(int, const std::string& path, qmaEffectProp* prop)
{
    if (prop) {
        prop->fIntensity = 1.0f;
        prop->packageSrc = path;
    }
    return 0;
}

int CItemSwitchRnd::Init(int, const std::string& path, qmaSwitchProp* prop)
{
    if (prop)
        prop->packageSrc = path;
    return 0;
}

int CItemSwitchRnd::Rend(const std::vector<qmaRndData*>& data, qmaSwitchProp*)
{
    if (data.empty() || !data.front() || !m_engine)
        return int(0x80000007);
    return m_engine->copyFrame(*data.front());
}

}  // namespace qma_rnd
