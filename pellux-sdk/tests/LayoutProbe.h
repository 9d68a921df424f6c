/* Sizes and field offsets of the boundary records, measured once by the C
 * compiler (LayoutProbeC.c) and once by the C++ compiler (the tests), so a
 * difference between the two languages shows up as a failing test. */
#ifndef PELLUX_LAYOUT_PROBE_H
#define PELLUX_LAYOUT_PROBE_H

#include "PelluxSDK.h"

#define PELLUX_LAYOUT_ENTRIES(SIZE, FIELD)                                                                             \
    SIZE(PelluxEngineInterface)                                                                                        \
    FIELD(PelluxEngineInterface, reserved)                                                                             \
    FIELD(PelluxEngineInterface, engine) FIELD(PelluxEngineInterface, Initialise)                                      \
        FIELD(PelluxEngineInterface, RegisterInput) FIELD(PelluxEngineInterface, UnRegisterInput)                      \
            FIELD(PelluxEngineInterface, RegisterEffect) FIELD(PelluxEngineInterface, UnRegisterEffect)                \
                FIELD(PelluxEngineInterface, SetEffectDuration) FIELD(PelluxEngineInterface, UpdateParams)             \
                    FIELD(PelluxEngineInterface, GetParams) FIELD(PelluxEngineInterface, CleanResources)               \
                        FIELD(PelluxEngineInterface, PrepareResources) FIELD(PelluxEngineInterface, SetRenderSize)     \
                            FIELD(PelluxEngineInterface, Render) SIZE(PelluxRenderNode) FIELD(PelluxRenderNode, type)  \
                                FIELD(PelluxRenderNode, textureId) FIELD(PelluxRenderNode, width) FIELD(               \
                                    PelluxRenderNode, height) FIELD(PelluxRenderNode, effectId)                        \
                                    FIELD(PelluxRenderNode, timestamp) FIELD(PelluxRenderNode, inputs) FIELD(          \
                                        PelluxRenderNode, inputCount) FIELD(PelluxRenderNode, processTypes)            \
                                        FIELD(PelluxRenderNode, processTypeCount) FIELD(PelluxRenderNode, flag)        \
                                            SIZE(PelluxEffectEntityInfo) FIELD(PelluxEffectEntityInfo, effectEntityId) \
                                                FIELD(PelluxEffectEntityInfo, componentTypes) FIELD(                   \
                                                    PelluxEffectEntityInfo, componentTypeCount) SIZE(PelluxEffectInfo) \
                                                    FIELD(PelluxEffectInfo, id) FIELD(PelluxEffectInfo, duration)      \
                                                        FIELD(PelluxEffectInfo, entities)                              \
                                                            FIELD(PelluxEffectInfo, entityCount)                       \
                                                                SIZE(PelluxComponentManipulateCmd)                     \
                                                                    FIELD(PelluxComponentManipulateCmd, effectId)      \
                                                                        FIELD(PelluxComponentManipulateCmd, entityId)  \
                                                                            FIELD(PelluxComponentManipulateCmd, json)

#define PELLUX_LAYOUT_COUNT_SIZE(S) +1
#define PELLUX_LAYOUT_COUNT_FIELD(S, F) +1
enum { PELLUX_LAYOUT_COUNT = 0 PELLUX_LAYOUT_ENTRIES(PELLUX_LAYOUT_COUNT_SIZE, PELLUX_LAYOUT_COUNT_FIELD) };

#ifdef __cplusplus
extern "C" {
#endif
/* Writes PELLUX_LAYOUT_COUNT values in entry order, as the C compiler sees them. */
void pelluxLayoutFromC(size_t* out);
#ifdef __cplusplus
}
#endif

#endif
