// The shape generator of mask types 1000 and above: a video mask cut out of
// the owner's frame by colour. It has no raster; each frame the mask item
// asks it to draw the coverage of the frame (1 where the colour is kept, 0
// where it matches the key) straight into the mask's placed-mask texture,
// with the cutout program's key, denoise and smoothing passes (CutoutKey).
// Its settings are those of the colour cutout (0x10079 key colour 0x00BBGGRR,
// 0x1007A tolerance, taken whole, 0x1007B edge). GL work runs on the thread
// that holds the engine's context; destroy it there.
#pragma once

#include <GL/glew.h>

#include "movie/CItemMaskBase.h"
#include "movie/CutoutKey.h"

class CItemMaskVideo : public CItemMaskBase {
public:
    explicit CItemMaskVideo(CBaseInst* inst);
    ~CItemMaskVideo() override;

    // The video mask follows the frame size: nothing to store. 0.
    int SetVideoSize(int width, int height) override;
    // Draws the coverage of the frame's texture into target: 0, or
    // QMA_ERR_FAILED when the program cannot be made or the frame buffer is
    // not complete (nothing drawn).
    int UpdateMaskData(qmaVideoData* frame, uint32_t target) override;
    // 0x10079, 0x1007A, 0x1007B; 0 for every id.
    int SetParam(int id, int value, int64_t time, void* data) override;
    int GetParam(int id, int* value, int64_t* time, void* data) override;
    bool IsVideoMask() const override { return true; }

    // Smoothing passes for an edge setting: two per ten units.
    static int SmoothingPasses(int edge) { return edge >= 10 ? 2 * (edge / 10) : 0; }

    CutoutKey key{1.0f};
    GLuint workTexture = 0;
};
