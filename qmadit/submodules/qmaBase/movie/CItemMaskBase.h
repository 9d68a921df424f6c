// Shape generator of a mask item: draws the mask shape on the CPU into an
// RGBA raster (an FFmpeg frame) that the mask item uploads and places. This
// base holds the raster, the size it is drawn for and the reverse and corner
// settings, and provides the even-odd flood fill that turns a closed outline
// into a filled shape, the inversion and single-pixel drawing. The built-in
// shapes, pictures and polygons are CItemMaskImage; the colour-keyed video
// mask is CItemMaskVideo.
//
// Pixels are 32-bit values as the four bytes read little-endian; covered
// pixels hold maskColor (0xFFFFFFFF). Not thread-safe: the owning mask item
// calls it under its owner's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "base/CBaseObject.h"
#include "qmaCoreApi.h"

struct AVFrame;

class CItemMaskBase : public CBaseObject {
public:
    // Pixel states of the flood fill.
    enum qmaPointFlag { kPointFree = 0, kPointEdge = 1, kPointInside = 2, kPointOutside = 3 };
    // One queued pixel of the flood fill.
    struct maskPoint {
        int32_t x, y;
    };

    explicit CItemMaskBase(CBaseInst* inst);
    ~CItemMaskBase() override;
    CItemMaskBase(const CItemMaskBase&) = delete;
    CItemMaskBase& operator=(const CItemMaskBase&) = delete;

    // The size of the mask the shape is drawn for; 0.
    virtual int SetVideoSize(int width, int height);
    // Stores the type; 0.
    virtual int SetMaskType(int type, bool update, void* data, int length);
    // Redraws the raster; 0 here.
    virtual int UpdateDataBuff(bool update);
    // Draws the coverage of the frame into the texture (video masks only);
    // QMA_ERR_FAILED here.
    virtual int UpdateMaskData(qmaVideoData* frame, uint32_t texture);
    // The stored picture bytes of a data mask and their length; QMA_ERR_FAILED here.
    virtual int GetMaskData(unsigned char** out);
    virtual int SetParam(int id, int value, int64_t time, void* data);
    virtual int GetParam(int id, int* value, int64_t* time, void* data);
    // Non-zero pixels become 0, zero pixels maskColor; 0.
    virtual int reverseDataBuff();
    // Fills the regions whose row crosses the outline an odd number of times
    // left of their first pixel (even-odd rule on the drawn outline).
    virtual void fillColor();
    // Covers one pixel inside the raster (and marks it inside); nothing outside.
    virtual void drawPoint(int x, int y);
    // A new zeroed RGBA raster of that size in place of the old one.
    virtual void createFrame(int width, int height);

    AVFrame* Raster() const { return frame; }
    // True for the colour-keyed video mask, which draws on the GPU and has no raster.
    virtual bool IsVideoMask() const { return false; }

    int32_t videoWidth = 0, videoHeight = 0;
    int32_t maskType = 0;
    AVFrame* frame = nullptr;
    int32_t frameWidth = 0, frameHeight = 0;
    uint32_t maskColor = 0xFFFFFFFFu;
    bool maskReverse = false;
    int32_t maskAngle = 0;

protected:
    uint32_t* pixelRow(int y) const;
    // How many times row y crosses the outline left of column x (while
    // fillColor runs).
    int crossingsLeftOf(int x, int y) const;
    void freeFrame();

    // One qmaPointFlag per raster pixel, only while fillColor runs.
    std::vector<int32_t> pointFlags;
};
