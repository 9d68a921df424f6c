// Colour correction of one frame: the engine's colour passes applied to the
// input texture, the result written to the output texture.
#pragma once

#include "qmaBase/qmaRndEngine.h"

namespace qma_rnd {

class CItemColorRnd : public CItemBaseRnd {
public:
    using CItemBaseRnd::CItemBaseRnd;
    ~CItemColorRnd() override;
    // Clears the record; the path is not used.
    virtual int Init(int, const std::string& path, qmaColorProp* prop);
    // 0; -1 without GL; 0x80100001 without an input texture or on a GL
    // error; 0x80000007 without a frame buffer or output texture.
    virtual int Rend(qmaRndData* data, qmaColorProp* prop);

private:
    uint32_t m_workTexture = 0;
    int32_t m_workWidth = 0, m_workHeight = 0;
};

}  // namespace qma_rnd
