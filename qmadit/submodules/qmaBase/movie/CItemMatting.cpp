#include "movie/CItemMatting.h"

#include "gl/GlObjects.h"
#include "gl/GlPassState.h"
#include "movie/chromakey/ChromaFilters.h"

CItemMatting::CItemMatting(CMovieTrack* track, CItemBase* parent, CBaseInst* inst) : CItemOpgl(track, inst)
{
    SetObjectName("CItemMatting");
    parentItem = parent;
}

CItemMatting::~CItemMatting()
{
    // Destroyed on the thread that holds the GL context.
    filter.reset();
    if (m_output)
        glDeleteTextures(1, &m_output);
}

void CItemMatting::OpenMatting(bool open)
{
    mattingOpened = open;
    updateFilterParam();
}

int CItemMatting::CloneData(CItemProp* other)
{
    CItemOpgl::CloneData(other);
    const auto* from = dynamic_cast<const CItemMatting*>(other);
    if (!from)
        return QMA_ERR_POINTER;
    for (int i = 0; i < 3; ++i)
        keyColor[i] = from->keyColor[i];
    tolerance = from->tolerance;
    softness = from->softness;
    radius = from->radius;
    mattingOpened = from->mattingOpened;
    updateFilterParam();
    return 0;
}

void CItemMatting::updateFilterParam()
{
    // Without a filter the values wait for it; it takes them when it is built.
    if (!filter)
        return;
    filter->SetProperty(FilterParam::Red, keyColor[0]);
    filter->SetProperty(FilterParam::Green, keyColor[1]);
    filter->SetProperty(FilterParam::Blue, keyColor[2]);
    filter->SetProperty(FilterParam::Tolerance, tolerance);
    filter->SetProperty(FilterParam::Softness, softness);
    filter->SetProperty(FilterParam::Radius, radius);
}

std::unique_ptr<ChromaMattingFilter> CItemMatting::makeFilter(SharedDataManager& pool)
{
    return std::unique_ptr<ChromaMattingFilter>(new ChromaMattingFilter(pool));
}

int CItemMatting::PrepareFilter()
{
    if (filter)
        return 0;
    SharedDataManager* pool = SharedDataManager::Of(GetBaseInst());
    if (!pool) {
        if (!m_ownPool)
            m_ownPool.reset(new SharedDataManager());
        pool = m_ownPool.get();
    }
    std::unique_ptr<ChromaMattingFilter> made = makeFilter(*pool);
    if (!made || !made->IsValid()) {
        m_buildFailed = true;
        return QMA_ERR_FAILED;
    }
    filter = std::move(made);
    updateFilterParam();
    return 0;
}

namespace {
float* settingFor(CItemMatting* m, int id)
{
    switch (id) {
    case QMA_IPARAM_CHROMA_TOLERANCE: return &m->tolerance;
    case QMA_IPARAM_CHROMA_SOFTNESS: return &m->softness;
    case QMA_IPARAM_CHROMA_RADIUS: return &m->radius;
    default: return nullptr;
    }
}
}  // namespace

int CItemMatting::SetParamLocked(int id, int value, int64_t time, void* data)
{
    // Any setting switches keying on.
    mattingOpened = true;
    switch (id) {
    case QMA_IPARAM_CHROMA_COLOR:
        keyColor[0] = static_cast<float>((time >> 16) & 0xFF) / 255.f;
        keyColor[1] = static_cast<float>((time >> 8) & 0xFF) / 255.f;
        keyColor[2] = static_cast<float>(time & 0xFF) / 255.f;
        updateFilterParam();
        return 0;
    case QMA_IPARAM_CHROMA_TOLERANCE:
    case QMA_IPARAM_CHROMA_SOFTNESS:
    case QMA_IPARAM_CHROMA_RADIUS:
        if (!data)
            return QMA_ERR_POINTER;
        *settingFor(this, id) = *static_cast<const float*>(data);
        updateFilterParam();
        return 0;
    default: return CItemOpgl::SetParamLocked(id, value, time, data);
    }
}

int CItemMatting::GetParamLocked(int id, int* value, int64_t* time, void* data)
{
    switch (id) {
    case QMA_IPARAM_CHROMA_COLOR: {
        if (!time)
            return QMA_ERR_POINTER;
        // Rounded, not truncated, so that a colour set as 0xRRGGBB reads back
        // as the same value after the division by 255.
        auto channel = [](float c) { return static_cast<int64_t>(c * 255.f + 0.5f); };
        *time = (channel(keyColor[0]) << 16) + (channel(keyColor[1]) << 8) + channel(keyColor[2]);
        return 0;
    }
    case QMA_IPARAM_CHROMA_TOLERANCE:
    case QMA_IPARAM_CHROMA_SOFTNESS:
    case QMA_IPARAM_CHROMA_RADIUS:
        if (!data)
            return QMA_ERR_POINTER;
        *static_cast<float*>(data) = *settingFor(this, id);
        return 0;
    default: return CItemOpgl::GetParamLocked(id, value, time, data);
    }
}

int CItemMatting::FillItemCanvas(qmaVideoData* frame)
{
    runGlWork();
    if (!frame || frame->nTexture == 0 || frame->nWidth <= 0 || frame->nHeight <= 0)
        return QMA_ERR_POINTER;
    std::lock_guard<std::recursive_mutex> lock(propLock);
    if (PrepareFilter() != 0)
        return QMA_ERR_FAILED;
    const int w = frame->nWidth, h = frame->nHeight;
    if (m_output == 0 || m_outputWidth != w || m_outputHeight != h) {
        if (m_output == 0)
            glGenTextures(1, &m_output);
        qmaTextureStorage(m_output, w, h, GL_RGBA8, GL_LINEAR);
        m_outputWidth = w;
        m_outputHeight = h;
    }
    {
        GlPassState keep;
        // The filter draws into the current viewport and writes, not blends.
        glViewport(0, 0, w, h);
        glDisable(GL_BLEND);
        filter->Render(TextureData::Wrap(frame->nTexture, w, h), TextureData::Wrap(m_output, w, h));
    }
    // The keyed picture becomes the frame's texture.
    frame->nTexture = m_output;
    fillVertexPos();
    updateVertex();
    return 0;
}
