// What a timeline item (and the canvas) asks of the movie it belongs to. The movie manager of
// an engine instance registers itself here; an item of an instance without a
// registered host works on its own (ids are not checked for collisions,
// duration changes go nowhere, key synchronisation is never held).
#pragma once

#include <cstdint>

class CBaseInst;
class CItemBase;
class CItemProp;
class CMovieTex;
class CMovieTrack;
struct qmaVideoData;

class IItemHost {
public:
    virtual ~IItemHost() = default;
    // True when an item of the movie already has this id.
    virtual bool IsItemIdUsed(uint32_t id) = 0;
    // The movie's durations may have changed (the movie manager's UpdateDur).
    virtual void DurationsChanged() = 0;
    // The frame time of the item's media in microseconds, 0 when unknown.
    virtual int MediaFrameTime(CItemProp* item) = 0;
    // True while movie parameter 0x146 holds the key frames in place.
    virtual bool KeySyncHold() = 0;
    // True when the item is still part of the movie.
    virtual bool IsInMovie(CItemProp* item) = 0;
    // An item on the track is about to change (speed, reversal).
    virtual void OnItemChanged(CMovieTrack* track, CItemBase* item) = 0;
    // An item on the track moved: re-sort and adjust the track.
    virtual void OnItemMoved(CMovieTrack* track, CItemBase* item) = 0;
    // The movie's pool of working textures, or null.
    virtual CMovieTex* MovieTextures() = 0;
    // False while a fill request asked not to update the outline points.
    virtual bool VertexUpdate() = 0;
    // True on the thread that created the movie manager (the canvas thread).
    virtual bool IsOwnerThread() = 0;
    // Renders the item alone into the frame (the movie manager's RendItem).
    virtual int RendItem(CItemBase* item, qmaVideoData* frame) = 0;
    // Composes the movie at the record's time into the record's target.
    virtual int FillVideoData(qmaVideoData* frame, struct AVFrame* background) = 0;
};

// The host registered for an instance, or null.
IItemHost* qmaItemHostOf(CBaseInst* inst);
// Registers (or, with null, removes) the host of an instance.
void qmaSetItemHost(CBaseInst* inst, IItemHost* host);
