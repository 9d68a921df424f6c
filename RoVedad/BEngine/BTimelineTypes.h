#pragma once
// Records that the timeline's hub signals carry between the views, panels
// and the main window. The model only passes them on.

#include <QMetaType>
#include <QSet>

#include <cstdint>
#include <vector>

class BClip;

// A clip operation asked for in the timeline view.
struct BClipOperateParas {
    int operation = 0;     // 3 split, 4 freeze, 5 reverse, 6 mirror, 7 rotate
    int64_t position = 0;  // ms; used by split and freeze
    std::vector<BClip*> clips;
};

// The side of a clip's crop: 0 the whole crop (reset), then top, bottom,
// left and right.
enum BTailorType : int32_t {
    BTailorNone = 0,
    BTailorTop = 1,
    BTailorBottom = 2,
    BTailorLeft = 3,
    BTailorRight = 4,
};

// A clip's mask as the panels and the monitor pass it by value. A
// value-initialised record is all zero.
struct BMaskInfo {
    int32_t maskType = 0;   // QMA_MASK kind, 0 no mask
    float posX = 0.f;       // centre offset / half the shown width, right positive
    float posY = 0.f;       // centre offset / half the shown height, up positive
    float rotation = 0.f;   // degrees
    float feather = 0.f;    // 0..100
    float roundness = 0.f;  // rectangle corners, 0..100
    float width = 0.f;      // video pixels
    float height = 0.f;     // video pixels
    float scaleX = 0.f;     // width / video width (circle: / video height)
    float scaleY = 0.f;     // height / video height
    bool reverse = false;   // the mask is inverted
};

Q_DECLARE_METATYPE(BClipOperateParas)
Q_DECLARE_METATYPE(BMaskInfo)
Q_DECLARE_METATYPE(BTailorType)
