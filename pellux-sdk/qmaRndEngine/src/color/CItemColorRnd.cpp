#include "color/CItemColorRnd.h"

#include <GL/glew.h>

#include "color/ColorPasses.h"

namespace qma_rnd {

namespace {
constexpr int kFailed = int(0x80100001);
constexpr int kNoTarget = int(0x80000007);
}  // namespace

CItemColorRnd::~CItemColorRnd()
{
    if (m_workTexture != 0 && glDeleteTextures)
        glDeleteTextures(1, &m_workTexture);
}

int CItemColorRnd::Init(int, const std::string&, qmaColorProp* prop)
{
    if (prop)
        *prop = qmaColorProp();
    return m_engine && m_engine->passes() ? 0 : -1;
}

int CItemColorRnd::Rend(qmaRndData* data, qmaColorProp* prop)
{
    if (!m_engine || !m_engine->passes() || !glGenTextures)
        return -1;
    if (!data || !prop || data->uInTexture == 0)
        return kFailed;
    if (data->uFramebuffer == 0 || data->uOutTexture == 0)
        return kNoTarget;
    // The intermediate of the two-pass case, the size of the frame; made
    // again only when the size changes.
    if (m_workTexture == 0 || m_workWidth != data->nWidth || m_workHeight != data->nHeight) {
        if (m_workTexture == 0)
            glGenTextures(1, &m_workTexture);
        glBindTexture(GL_TEXTURE_2D, m_workTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data->nWidth, data->nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_workWidth = data->nWidth;
        m_workHeight = data->nHeight;
    }
    qma_effect::ColorPassFrame f;
    f.inTexture = data->uInTexture;
    f.outTexture = data->uOutTexture;
    f.tempTexture = m_workTexture;
    f.framebuffer = data->uFramebuffer;
    f.width = data->nWidth;
    f.height = data->nHeight;
    f.viewWidth = data->nViewWidth;
    f.viewHeight = data->nViewHeight;
    f.srcLeft = data->rcSrc.left, f.srcTop = data->rcSrc.top, f.srcRight = data->rcSrc.right;
    f.srcBottom = data->rcSrc.bottom;
    const int32_t values[qma_effect::kColorValueCount] = {prop->nColorTemp,  prop->nColorHue,  prop->nBrightness,
                                                          prop->nContrast,   prop->nHighlight, prop->nShadow,
                                                          prop->nSaturation, prop->nSharpness, prop->nVignette};
    const int r = m_engine->passes()->Render(f, values);
    return r == qma_effect::kColorOk ? 0 : r == qma_effect::kColorNoData ? kNoTarget : kFailed;
}

}  // namespace qma_rnd
