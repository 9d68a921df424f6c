#include "qmaRender/PelluxQMARenderer.h"

#include "MessageLogger.h"
#include "color/CItemColorRnd.h"
#include "components/QMAComponents.h"
#include "qmaBase/qmaRndEngine.h"
#include "utils/QMAUtils.h"

namespace pelluxrenderer {

using pellux::QMAUtils;
using namespace qma_rnd;

PelluxQMARenderer::~PelluxQMARenderer()
{
    m_scratch.reset();
    m_prop.reset();
    m_dataB.reset();
    m_dataA.reset();
    m_engineItem.reset();
}

bool PelluxQMARenderer::Update(const rendix::ParameterMap& params)
{
    auto items = PelluxUtil::GetPelluxRenderItems<PelluxQMARenderItem>(params, "PelluxQMARenderItem", GetId());
    if (!items.empty()) {
        const auto& item = items.back();
        if (item->engineItem && item->prop) {
            m_component = item->component;
            m_prop = item->prop;
            m_engineItem = item->engineItem;
            m_kind = item->kind;
            m_packagePath = item->packagePath;
        }
        updateQMAProp();
        if (!m_dataA) {
            m_dataA = std::make_shared<qmaRndData>();
            m_dataB = std::make_shared<qmaRndData>();
        }
        m_period = item->period;
        m_currentTime = item->currentTime;
    }
    Enable(!items.empty());
    return PelluxSimpleRenderer::Update(params);
}

void PelluxQMARenderer::updateQMAProp()
{
    if (!m_component || !m_prop)
        return;
    switch (m_kind) {
    case 3:
        QMAUtils::GetImagePropFromComponent(static_cast<pellux::QMAImageAsset*>(m_component),
                                            static_cast<qmaImageProp*>(m_prop.get()));
        break;
    case 4: {
        auto* c = static_cast<pellux::QMASubttAsset*>(m_component);
        auto* p = static_cast<qmaSubttProp*>(m_prop.get());
        p->sText = c->sText;
        QMAUtils::GetSubttPropFromComponent(c, p);
        PELLUX_LOGI << "update render prop, text: " << p->sText;
        break;
    }
    case 6:
        QMAUtils::GetEffectPropFromComponent(static_cast<pellux::QMAEffectAsset*>(m_component),
                                             static_cast<qmaEffectProp*>(m_prop.get()));
        break;
    case 7:
        QMAUtils::GetSwitchPropFromComponent(static_cast<pellux::QMASwitchAsset*>(m_component),
                                             static_cast<qmaSwitchProp*>(m_prop.get()));
        break;
    case 8:
        QMAUtils::GetColorPropFromComponent(static_cast<pellux::QMAColorAsset*>(m_component),
                                            static_cast<qmaColorProp*>(m_prop.get()));
        break;
    default: break;
    }
}

void PelluxQMARenderer::Render()
{
    if (!IsEnabled() || inputBuffers.empty() || !inputBuffers.front() || !m_dataA)
        return;
    if (m_kind == 3 || m_kind == 4) {
        // The item draws over its input: start from a copy of it.
        PelluxSimpleRenderer::Render();
        if (const rendix::GLFunctions* gl = rendix::TGFXUtils::currentGLFunctions()) {
            gl->glUseProgram(0);
            gl->glBindVertexArray(0);
        }
    }
    const auto& input = inputBuffers.front();
    const uint32_t w = specifiedOutputWidth ? specifiedOutputWidth : input->width;
    const uint32_t h = specifiedOutputHeight ? specifiedOutputHeight : input->height;
    m_scratch = rendix::FrameBufferPool::FromCurrentContext()->ObtainFrameBuffer(w, h, false);
    fillRndData();
    rendItem();
    bindTarget();
    if (m_scratch)
        m_scratch->DecreaseRef();
    m_scratch.reset();
    checkGLError();
}

void PelluxQMARenderer::fillRndData()
{
    const auto& input = inputBuffers.front();
    qmaRndData& a = *m_dataA;
    a.llTime = m_currentTime;
    a.llItemDuration = m_period;
    a.nWidth = int32_t(specifiedOutputWidth ? specifiedOutputWidth : input->width);
    a.nHeight = int32_t(specifiedOutputHeight ? specifiedOutputHeight : input->height);
    a.uFramebuffer = m_scratch ? m_scratch->frameBuffer : 0;
    a.uOutTexture = outputBuffer ? outputBuffer->texture : 0;
    a.uInTexture = input->texture;
    a.rcSrc = {0, 0, 1, 1};
    a.nViewWidth = a.nWidth;
    a.nViewHeight = a.nHeight;
    a.nFlipY = outputBuffer ? int32_t(outputBuffer->engineFlag) : 0;
    PELLUX_LOGI << "pelluxrenderer::PelluxQMARenderer::fillRndData input_fbo:" << input->frameBuffer
                << ", input_tex:" << input->texture << ", output_fbo:" << (outputBuffer ? outputBuffer->frameBuffer : 0)
                << ", output_tex:" << a.uOutTexture << ", tmp_fbo:" << a.uFramebuffer
                << ", tmp_tex:" << (m_scratch ? m_scratch->texture : 0);
    switch (m_kind) {
    case 3: {
        auto* p = static_cast<qmaImageProp*>(m_prop.get());
        p->nTime = int32_t(m_currentTime);
        p->nDuration = int32_t(m_period);
        break;
    }
    case 4: {
        auto* p = static_cast<qmaSubttProp*>(m_prop.get());
        p->llTime = 0;
        p->llDuration = m_period;
        break;
    }
    case 7:
        if (inputBuffers.size() >= 2 && inputBuffers[1]) {
            *m_dataB = a;
            m_dataB->nWidth = int32_t(specifiedOutputWidth ? specifiedOutputWidth : inputBuffers[1]->width);
            m_dataB->nHeight = int32_t(specifiedOutputHeight ? specifiedOutputHeight : inputBuffers[1]->height);
            m_dataB->uInTexture = inputBuffers[1]->texture;
            if (inputBuffers.size() >= 3 && inputBuffers[2])
                a.uInTexture2 = m_dataB->uInTexture2 = inputBuffers[2]->texture;
        } else {
            PELLUX_LOGW << "use same input in transition";
        }
        [[fallthrough]];
    case 6: {
        if (m_kind == 6) {
            auto* p = static_cast<qmaEffectProp*>(m_prop.get());
            p->nTime = int32_t(m_currentTime);
            p->nDuration = int32_t(m_period);
        } else {
            auto* p = static_cast<qmaSwitchProp*>(m_prop.get());
            p->nTime = int32_t(m_currentTime);
            p->nDuration = int32_t(m_period);
        }
        break;
    }
    default: break;
    }
}

int PelluxQMARenderer::rendItem()
{
    if (!m_engineItem || !m_prop)
        return -1;
    int rc = -1;
    switch (m_kind) {
    case 3: {
        auto* p = static_cast<qmaImageProp*>(m_prop.get());
        rc = static_cast<CItemImageRnd*>(m_engineItem.get())->Rend(m_dataA.get(), p);
        if (rc == 0)
            QMAUtils::SetImagePropToComponent(static_cast<pellux::QMAImageAsset*>(m_component), p);
        break;
    }
    case 4: {
        auto* p = static_cast<qmaSubttProp*>(m_prop.get());
        rc = static_cast<CItemSubttRnd*>(m_engineItem.get())->Rend(m_dataA.get(), p);
        if (rc == 0)
            QMAUtils::SetSubttPropToComponent(static_cast<pellux::QMASubttAsset*>(m_component), p);
        break;
    }
    case 6: {
        auto* p = static_cast<qmaEffectProp*>(m_prop.get());
        rc = static_cast<CItemEffectRnd*>(m_engineItem.get())->Rend(m_dataA.get(), p);
        if (rc == 0)
            QMAUtils::SetEffectPropToComponent(static_cast<pellux::QMAEffectAsset*>(m_component), p);
        break;
    }
    case 7: {
        auto* p = static_cast<qmaSwitchProp*>(m_prop.get());
        rc = static_cast<CItemSwitchRnd*>(m_engineItem.get())->Rend({m_dataA.get(), m_dataB.get()}, p);
        if (rc == 0)
            QMAUtils::SetSwitchPropToComponent(static_cast<pellux::QMASwitchAsset*>(m_component), p);
        break;
    }
    case 8: {
        auto* p = static_cast<qmaColorProp*>(m_prop.get());
        rc = static_cast<CItemColorRnd*>(m_engineItem.get())->Rend(m_dataA.get(), p);
        if (rc == 0)
            QMAUtils::SetColorPropToComponent(static_cast<pellux::QMAColorAsset*>(m_component), p);
        break;
    }
    default: break;
    }
    return rc;
}

void PelluxQMARenderer::bindTarget()
{
    const rendix::GLFunctions* gl = rendix::TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    for (const auto* fb : {m_scratch.get(), outputBuffer.get(), inputBuffers.front().get()}) {
        if (!fb)
            continue;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fb->frameBuffer);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fb->texture, 0);
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PelluxQMARenderer::checkGLError()
{
    const rendix::GLFunctions* gl = rendix::TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    for (int i = 0; i < 64; ++i) {
        const GLenum e = gl->glGetError();
        if (e == GL_NO_ERROR)
            break;
        PELLUX_LOGE << "[OpenGL Error] error:" << e;
    }
}

void PelluxQMARenderer::Release()
{
    m_engineItem.reset();
    PelluxSimpleRenderer::Release();
}

}  // namespace pelluxrenderer
