// The colour-correction item (item type 8): the engine's colour record and
// parameters, drawn by the effects SDK's colour template through
// CItemPellux. Each frame it evaluates its key-framed values, hands them to
// the SDK component "QMAColorAsset" and lets the SDK correct the picture
// below into the frame's render target. Without the SDK, or when the SDK
// draws nothing, the picture below goes on unchanged (one log line per item).
#pragma once

#include <GL/glew.h>

#include "movie/CItemOpgl.h"
#include "movie/CItemPellux.h"

class CItemColorPellux : public CItemOpgl, public CItemPellux {
public:
    CItemColorPellux(CMovieTrack* track, CBaseInst* inst);
    ~CItemColorPellux() override;

    // The maker of the movie's item table for QMA_ITEM_COLOR.
    static CItemBase* Make(CMovieTrack* track, CBaseInst* inst);

    int CloneData(CItemProp* source) override;
    int SetParamLocked(int id, int value, int64_t time, void* data) override;
    int LoadResource() override;
    int fillItemCanvas(qmaVideoData* frame) override;
    std::string GetComponentName() override { return "QMAColorAsset"; }
    void obtainProps(void* props) override;
    void injectProps(const void* props) override;

private:
    // Copies the frame's input texture into its render target unchanged.
    void passThrough(const qmaVideoData* frame);

    qmaColorProp m_colorRecord{};
    qmaColorProp* m_savedColorProp = nullptr;
    bool m_failureLogged = false;
    GLuint m_copyFbo[2] = {0, 0};
};
