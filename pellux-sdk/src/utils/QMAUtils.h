// The bridge between the engine-item components and the package engine's
// property records: Get copies component fields into a record before a
// render, Set copies the record back after a successful one (and when an
// item is made, so the component starts with the package's values).
// Null pointers do nothing.
#pragma once

#include "components/QMAComponents.h"
#include "qmaBase/qmaRndRecords.h"

namespace pellux {

class QMAUtils {
public:
    static void GetSubttPropFromComponent(const QMASubttAsset* c, qma_rnd::qmaSubttProp* p);
    static void SetSubttPropToComponent(QMASubttAsset* c, const qma_rnd::qmaSubttProp* p);
    static void GetColorPropFromComponent(const QMAColorAsset* c, qma_rnd::qmaColorProp* p);
    static void SetColorPropToComponent(QMAColorAsset* c, const qma_rnd::qmaColorProp* p);
    static void GetImagePropFromComponent(const QMAImageAsset* c, qma_rnd::qmaImageProp* p);
    static void SetImagePropToComponent(QMAImageAsset* c, const qma_rnd::qmaImageProp* p);
    static void GetEffectPropFromComponent(const QMAEffectAsset* c, qma_rnd::qmaEffectProp* p);
    static void SetEffectPropToComponent(QMAEffectAsset* c, const qma_rnd::qmaEffectProp* p);
    static void GetSwitchPropFromComponent(const QMASwitchAsset* c, qma_rnd::qmaSwitchProp* p);
    static void SetSwitchPropToComponent(QMASwitchAsset* c, const qma_rnd::qmaSwitchProp* p);
    // Translation, scale and rotation (radians) of a column-major 4x4 matrix;
    // on a failed decomposition translation and scale keep their values.
    static void DecomposeMatrix(const float m[16], float translation[3], float scale[3], float rotation[3]);
};

}  // namespace pellux
