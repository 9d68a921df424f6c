// Draws one engine item (picture, caption, effect package, transition or
// colour) into the output frame buffer of its render-tree node: fills the
// package engine's render data with the frame's sizes, textures, frame
// buffers and times, asks the item to render, writes the item's updated
// properties back into its component, and repairs the colour attachments of
// the frame buffers it lent. A frame without an item for this renderer
// disables it.
#pragma once

#include <memory>
#include <string>

#include "PelluxRenderer.h"
#include "qmaBase/qmaRndRecords.h"

namespace qma_rnd {
class CItemBaseRnd;
}
namespace pellux {
class Component;
}

namespace pelluxrenderer {

class PelluxQMARenderItem : public PelluxRenderItem {
public:
    std::string getItemType() const override { return "PelluxQMARenderItem"; }
    int kind = 0;  // 3 picture, 4 caption, 6 effect package, 7 transition, 8 colour
    std::string packagePath;
    pellux::Component* component = nullptr;  // the entity's asset component (not owned)
    std::shared_ptr<qma_rnd::CItemBaseRnd> engineItem;
    std::shared_ptr<void> prop;  // the kind's property record
    std::string reserved;
    int64_t period = 0;       // ms
    int64_t currentTime = 0;  // ms
};

class PelluxQMARenderer : public PelluxSimpleRenderer {
public:
    PelluxQMARenderer() : PelluxSimpleRenderer("vs_simple", "fs_simple") {}
    ~PelluxQMARenderer() override;
    bool Update(const rendix::ParameterMap& params) override;
    void Render() override;
    void Release() override;
    std::string getRendererType() const override { return "PelluxQMARenderer"; }

    int kind() const { return m_kind; }

private:
    void updateQMAProp();
    void fillRndData();
    int rendItem();
    void bindTarget();
    void checkGLError();

    int m_kind = -1;
    std::string m_packagePath;
    std::shared_ptr<qma_rnd::CItemBaseRnd> m_engineItem;
    std::shared_ptr<qma_rnd::qmaRndData> m_dataA;
    std::shared_ptr<qma_rnd::qmaRndData> m_dataB;
    std::shared_ptr<void> m_prop;
    pellux::Component* m_component = nullptr;
    int64_t m_period = 0;
    int64_t m_currentTime = 0;
    std::shared_ptr<rendix::FrameBuffer> m_scratch;
};

}  // namespace pelluxrenderer
