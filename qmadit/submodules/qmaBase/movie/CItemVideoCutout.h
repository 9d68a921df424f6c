// A video item's colour cutout: pixels whose hue, saturation and lightness
// lie in a window around a key colour become transparent. The video item
// makes it on the first of the ids 0x10079 (key colour, 0x00BBGGRR: red in
// the lowest byte), 0x1007A (tolerance; half of it widens the window) and
// 0x1007B (edge smoothing), has it compute the coverage of each frame
// (FillItemCanvas) and binds GetTexture as the cutout texture of its item
// program. GL work runs on the thread that holds the engine's context;
// destroy it there.
#pragma once

#include <GL/glew.h>

#include "base/CBaseObject.h"
#include "movie/CutoutKey.h"
#include "qmaCoreApi.h"

class CItemVideoCutout : public CBaseObject {
public:
    explicit CItemVideoCutout(CBaseInst* inst);
    ~CItemVideoCutout() override;

    // Computes the coverage of the frame's texture (nTexture, nWidth x
    // nHeight): 0, or QMA_ERR_FAILED when the program cannot be made or the
    // frame buffer is not complete. Nothing is drawn while the tolerance is 0.
    virtual int FillItemCanvas(qmaVideoData* frame);
    // The coverage texture; 0 (no cutout) while the tolerance is not positive.
    virtual uint32_t GetTexture();
    // 0x10079, 0x1007A, 0x1007B; 0 for every id.
    virtual int SetParam(int id, int value, int64_t time, void* data);
    virtual int GetParam(int id, int* value, int64_t* time, void* data);
    // Copies the three settings of another cutout.
    void CloneSettings(const CItemVideoCutout& other);

    // Smoothing passes for an edge setting: one per four units, less one.
    static int SmoothingPasses(int edge) { return edge >= 8 ? edge / 4 - 1 : 0; }

    CutoutKey key{0.5f};
    int32_t textureWidth = 0, textureHeight = 0;
    GLuint cutoutTextures[2] = {0, 0};
    GLuint resultTexture = 0;

private:
    void deleteTextures();
};
