// The chroma key of one video item: pixels close to the key colour become
// transparent, with a soft edge and a blurred decision mask. The video item
// makes it the first time keying is switched on (0x10700), forwards the
// keying parameters to it (0x10701 key colour as 0xRRGGBB in the 64-bit
// argument; 0x10702 tolerance, 0x10703 softness, 0x10704 radius, each a
// float through data) and, while keying is on, runs its frame through it
// (FillItemCanvas) before the colour correction. Switching keying off keeps
// the settings; any setting switches it on again.
//
// The keying itself is the chroma-key kit's ChromaMattingFilter, built from
// the engine's pool on the thread that holds its GL context: at the first
// frame, or at once when PrepareFilter is called there. Parameter calls only
// store values.
#pragma once

#include <GL/glew.h>

#include <memory>

#include "movie/CItemOpgl.h"

class ChromaMattingFilter;
class SharedDataManager;

class CItemMatting : public CItemOpgl {
public:
    CItemMatting(CMovieTrack* track, CItemBase* parent, CBaseInst* inst);
    ~CItemMatting() override;

    void OpenMatting(bool open);
    bool IsMattingOpened() const { return mattingOpened; }
    // The base data, then the keying settings of another matting item;
    // QMA_ERR_POINTER (base data copied) when it is missing or not one.
    int CloneData(CItemProp* other) override;

    int SetParamLocked(int id, int value, int64_t time, void* data) override;
    int GetParamLocked(int id, int* value, int64_t* time, void* data) override;
    // Keys the frame's texture (nTexture, nWidth x nHeight) into the item's
    // own texture, which becomes the frame's nTexture. 0; QMA_ERR_POINTER
    // without a texture; QMA_ERR_FAILED when the filter's programs did not
    // build (BuildFailed then answers true). Leaves the bound framebuffer,
    // viewport and blending as they were.
    int FillItemCanvas(qmaVideoData* frame) override;

    // Builds the filter now (GL thread only): 0 or QMA_ERR_FAILED.
    int PrepareFilter();
    bool BuildFailed() const { return m_buildFailed; }

    bool mattingOpened = true;
    float keyColor[3] = {0, 0, 0};
    float tolerance = 0;
    float softness = 0;
    float radius = 0;

protected:
    // Builds the keying filter on the pool (its programs are compiled here).
    virtual std::unique_ptr<ChromaMattingFilter> makeFilter(SharedDataManager& pool);

private:
    void updateFilterParam();

    std::unique_ptr<ChromaMattingFilter> filter;
    // The pool of an item made without an engine.
    std::unique_ptr<SharedDataManager> m_ownPool;
    bool m_buildFailed = false;
    GLuint m_output = 0;
    int m_outputWidth = 0, m_outputHeight = 0;
};
