// The shape generator of every mask type below 1000: line (1), twin band (2),
// rectangle with rounded corners (3), circle (4), heart (5), star (6), a PNG
// picture from a file (100) or from bytes in memory (102) and a closed
// polygon of normalised points (110). Each shape is drawn on the CPU into the
// raster at the size the mask item gives (SetVideoSize); reverse inverts it.
//
// Pictures are refused (QMA_ERR_FAILED, one warning) unless the file is a
// regular file, the bytes are a PNG of the given length, and the picture is
// at most kMaxPicture pixels wide and high.
#pragma once

#include <string>
#include <vector>

#include "movie/CItemMaskBase.h"
#include "movie/ItemRecords.h"

class CItemMaskImage : public CItemMaskBase {
public:
    // Largest width or height of a mask picture.
    static constexpr int kMaxPicture = 8192;

    explicit CItemMaskImage(CBaseInst* inst);
    ~CItemMaskImage() override;

    // data: the image path (100), the PNG bytes (102, length bytes) or a
    // std::vector<qmaPoint>* (110); the result of UpdateDataBuff.
    int SetMaskType(int type, bool update, void* data, int length) override;
    // Draws the shape of the type and inverts it when reverse is set: 0 with a
    // raster, QMA_ERR_FAILED without one, QMA_ERR_UPEND for an unknown type; 0
    // and nothing drawn while the size is not known.
    int UpdateDataBuff(bool update) override;
    // *out = the stored PNG bytes (null when none); returns their length.
    // QMA_ERR_POINTER for a null out.
    int GetMaskData(unsigned char** out) override;
    // 0x10077 reverse, 0x10078 corner rounding (redraws the rectangle); 0.
    int SetParam(int id, int value, int64_t time, void* data) override;
    // 0x1007D copies the polygon's points into the std::vector<qmaPoint> at
    // data (QMA_ERR_POINTER without data); other ids 0.
    int GetParam(int id, int* value, int64_t* time, void* data) override;

    int updateDataLine(bool update);
    int updateDataTwin(bool update);
    int updateDataRect(bool update);
    int updateDataCrcl(bool update);
    int updateDataLove(bool update);
    int updateDataStar(bool update);
    int updateDataFile(bool update);
    int updateDataBuff(bool update);
    int updatePolyLine(bool update);

    char* maskFile = nullptr;
    unsigned char* maskData = nullptr;
    int32_t maskDataLength = 0;
    std::vector<qmaPoint> polyline;

private:
    // Fills rows [first, last] of a new W x H raster.
    void fillRows(int first, int last);
    // The decoded picture becomes the raster; QMA_ERR_FAILED when it cannot.
    int takePicture(AVFrame* picture, const char* name);
};
