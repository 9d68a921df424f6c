#include "effect/CItemColorRnd.h"

#include <cstring>

#include "base/CBaseInst.h"
#include "log/qmaLog.h"

static_assert(QMA_COLOR_HUE - QMA_COLOR_TEMP == qma_effect::kColorHue &&
                  QMA_COLOR_SATURATION - QMA_COLOR_TEMP == qma_effect::kColorSaturation &&
                  QMA_COLOR_SHARPEN - QMA_COLOR_TEMP == qma_effect::kColorSharpen &&
                  QMA_COLOR_VIGNETTE - QMA_COLOR_TEMP == qma_effect::kColorVignette,
              "the colour record holds the adjustments in the passes' order");

CItemColorRnd* CItemColorRnd::instance = nullptr;
CItemColorRnd* g_qmaInstColor = nullptr;

CItemColorRnd::CItemColorRnd() = default;

CItemColorRnd::~CItemColorRnd() = default;

CItemColorRnd* CItemColorRnd::getInstance(int reserved, qmaColorData* data)
{
    if (instance)
        return instance;
    instance = new CItemColorRnd();
    g_qmaInstColor = instance;
    // A renderer whose programs failed stays the shared one; its Rend then
    // reports the GL error of the failed pass.
    instance->Init(reserved, data);
    return instance;
}

int CItemColorRnd::Init(int, qmaColorData*)
{
    qmaLogPrint(QMA_LOG_INFO, "ColorRender", 88, "Compiling Color Shaders\n");
    return m_passes.Init() == qma_effect::kColorOk ? 0 : QMA_ERR_FAILED;
}

int CItemColorRnd::Rend(qmaVideoData* vd, qmaColorProp* prop)
{
    if (!vd || !prop)
        return QMA_ERR_POINTER;
    qma_effect::ColorPassFrame f;
    f.inTexture = vd->nTexture;
    f.outTexture = vd->nCanvasTex;
    f.tempTexture = static_cast<uint32_t>(prop->values[QMA_COLOR_TEXTEMP]);
    f.framebuffer = vd->nCanvasFbo;
    f.width = vd->nWidth;
    f.height = vd->nHeight;
    f.viewWidth = vd->nPosW;
    f.viewHeight = vd->nPosH;
    f.srcLeft = vd->fSrcLeft;
    f.srcTop = vd->fSrcTop;
    f.srcRight = vd->fSrcRight;
    f.srcBottom = vd->fSrcBottom;
    // values[1..9] are the nine adjustments in the passes' order.
    const int r = m_passes.Render(f, &prop->values[QMA_COLOR_TEMP]);
    if (r == qma_effect::kColorNoData) {
        qmaLogPrint(QMA_LOG_INFO, "ColorRender", 130, "RendTex or TexRGBA is 0");
        return QMA_ERR_NODATA;
    }
    if (r != qma_effect::kColorOk) {
        if (m_passes.LastError() != 0)
            qmaLogPrint(QMA_LOG_INFO, "ColorRender", 146, "Render RGB fail, GL_ERR_CODE:%d",
                        static_cast<int>(m_passes.LastError()));
        return QMA_ERR_FAILED;
    }
    return 0;
}

CItemColorRnd* CItemColorRnd::sharedRenderer() const { return m_owner ? m_owner->m_pColorRnd : instance; }

CItemColorRnd* CItemColorRnd::makeSharedRenderer(int reserved, qmaColorData* data)
{
    if (!m_owner)
        return getInstance(reserved, data);
    if (!m_owner->m_pColorRnd) {
        auto* r = new CItemColorRnd();
        // As for the process's renderer: one whose programs failed stays, and
        // its Rend reports the GL error.
        r->Init(reserved, data);
        m_owner->m_pColorRnd = r;
    }
    return m_owner->m_pColorRnd;
}

int qmaCreateColorRnd(void** table, CBaseInst* inst)
{
    if (!table)
        return QMA_ERR_POINTER;
    std::memset(table, 0, sizeof(void*) * 4);
    auto* handle = new CItemColorRnd();
    handle->setOwner(inst);
    table[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(QMA_COLOR_TABLE_VERSION));
    table[1] = handle;
    table[2] = reinterpret_cast<void*>(&qmaColor_Init);
    table[3] = reinterpret_cast<void*>(&qmaColor_Rend);
    return 0;
}

int qmaCreateColorRnd(void** table, int) { return qmaCreateColorRnd(table, static_cast<CBaseInst*>(nullptr)); }

int qmaDestroyColorRnd(void** table)
{
    if (!table || !table[1])
        return QMA_ERR_POINTER;
    delete static_cast<CItemColorRnd*>(table[1]);
    table[1] = nullptr;
    return 0;
}

int qmaColor_Init(void* handle, int reserved, qmaColorData* data)
{
    if (!handle)
        return QMA_ERR_POINTER;
    static_cast<CItemColorRnd*>(handle)->makeSharedRenderer(reserved, data);
    return 0;
}

int qmaColor_Rend(void* handle, qmaVideoData* vd, qmaColorProp* prop)
{
    CItemColorRnd* renderer = handle ? static_cast<CItemColorRnd*>(handle)->sharedRenderer() : nullptr;
    if (!renderer)
        return QMA_ERR_POINTER;
    return renderer->Rend(vd, prop);
}
