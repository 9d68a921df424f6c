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
    int operation = 0;            // 3 split, 4 freeze, 5 reverse, 6 mirror, 7 rotate
    int64_t position = 0;         // ms; used by split and freeze
    std::vector<BClip*> clips;
};

// Crop kinds of the frame panel.
enum BTailorType : int32_t {
    BTailorNone = 0,
};

// A clip's mask as the panels edit it.
struct BMaskInfo {
    int maskType = 0;             // 0 no mask
    int maskFeather = 0;
    float maskCenterX = 0.f;
    float maskCenterY = 0.f;
    float maskScaleX = 1.f;
    float maskScaleY = 1.f;
    int maskRotation = 0;
    int maskRoundAngle = 0;
    int maskReverse = 0;          // 1 inverts the mask
};

Q_DECLARE_METATYPE(BClipOperateParas)
Q_DECLARE_METATYPE(BMaskInfo)
Q_DECLARE_METATYPE(BTailorType)
