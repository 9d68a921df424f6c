// Second base of the timeline items whose picture the effects SDK draws
// (colour correction here; pictures, captions, effects and transitions use
// the same base). It registers one SDK effect for the item, chosen by the
// item type and the package folder; on every drawn frame it writes the
// item's property record into the effect's component, renders a three-node
// graph (input texture, effect, render target) and reads the component back.
//
// The SDK changes GL state freely: every Render runs inside a full GL state
// save and restore. `sdk` is the engine instance's shared table (null when
// the library is missing); canvas thread only, under the movie's lock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PelluxSDK.h"
#include "qmaCoreApi.h"

class CItemPellux {
public:
    explicit CItemPellux(pellux::PelluxEngineInterface* sdk) : sdk(sdk) {}
    virtual ~CItemPellux();
    CItemPellux(const CItemPellux&) = delete;
    CItemPellux& operator=(const CItemPellux&) = delete;

    // The SDK component type that carries the item's properties.
    virtual std::string GetComponentName() = 0;
    // Registers the package at `path` for item type 3, 4, 6, 7 or 8 (others,
    // 5 included, are refused); 0 on success (the record then holds the
    // template's initial values), -1 otherwise.
    virtual int registerPelluxEffect(std::string& path, void* props, int itemType);
    // Renders the effect over the frame into its render target; 0 when the
    // SDK drew it, -1 when nothing was drawn (no SDK, no effect, or the SDK
    // refused the graph). `time` and `duration` are milliseconds.
    virtual int rend(qmaVideoData* frame, void* props, long long time, long long duration);
    virtual int rend(const std::vector<qmaVideoData*>& frames, void* props, long long time, long long duration);
    virtual void obtainProps(void*) {}
    virtual void injectProps(const void*) {}
    // The registered id; -1 before any registration.
    virtual int getRegisterID();
    // The entity carrying GetComponentName(); -1 when none.
    virtual int getEntityID();
    virtual int updateParams(const std::string& json);
    virtual int getParams(std::string& json);

    // The SDK effect type of an item type; -1 for refused types.
    static int effectTypeOf(int itemType);

    pellux::PelluxEngineInterface* sdk;
    std::shared_ptr<pellux::PelluxEffectInfo> effectInfo;

private:
    int rendNodes(const std::vector<qmaVideoData*>& frames, void* props, long long time, long long duration);
};
