// Common base of every concrete timeline item: its place in the movie (track,
// parent, sub-items), its outline geometry, the numbered media parameters
// that the engine's entry points pass to every item, opening its file, and
// the default bodies of the operations the concrete items provide.
#pragma once

#include <mutex>

#include "movie/CItemSpeed.h"
#include "qmaCoreApi.h"

class CItemVideoCutout;
class CMovieTex;
class CMovieTrack;
struct AVFrame;

// An export frame: its size and rate (frames per second, fpsNum / fpsDen).
struct qmaFrameTarget {
    int width = 0, height = 0;
    int fpsNum = 25, fpsDen = 1;
};

// Counts every change to which items a movie holds: an item joining or
// leaving a track, a sub-item joining or leaving an item, a track joining or
// leaving a movie. A movie's answer to "is this item mine" holds while the
// count stands still.
void qmaItemMembershipChanged();
uint64_t qmaItemMembershipCount();

class CItemBase : public CItemSpeed {
public:
    CItemBase(CMovieTrack* track, CBaseInst* inst);
    ~CItemBase() override;

    int SetMoviePos(int64_t t) override;
    // Entry of the numbered media parameters: takes the item's lock, runs
    // SetParamLocked / GetParamLocked, and tells the movie (track changes,
    // durations, moves) only after the lock is released, so that the item's
    // lock is never held while the movie's or a track's lock is taken.
    int SetParam(int id, int value, int64_t time, void* data) final;
    int GetParam(int id, int* value, int64_t* time, void* data) final;
    // The parameter tables; concrete items override these for their own ids
    // and hand the rest to their base.
    virtual int SetParamLocked(int id, int value, int64_t time, void* data);
    virtual int GetParamLocked(int id, int* value, int64_t* time, void* data);

    int OpenFile(const char* path, int flags) override;
    // Makes a released item as a fresh one of the same file on track: every
    // setting back to its default, attachments and keys dropped, what its
    // file told at opening kept (so nothing is opened again).
    virtual void ResetForReuse(CMovieTrack* track);
    virtual int LoadResource() { return 0; }
    virtual int LoadSubText(const char*, int) { return 0; }
    virtual bool IsVideo() { return false; }
    virtual int GetFrmAudio(qmaAudioData*) { return 0; }
    virtual int GetSrcAudio(qmaAudioData*) { return 0; }
    // Frees the sound's source and decoder until the item is heard, sought
    // or played again, which opens them anew (an export does this for
    // clips far from its position, so that memory does not grow with the
    // timeline). True when it closed something.
    virtual bool ParkSound() { return false; }
    // Opens a closed sound again where it will be heard from (an export does
    // this shortly before the clip is heard, so that opening the file is not
    // on the clip's first block). True when it opened something.
    virtual bool WakeSound() { return false; }
    virtual void* GetVideoFrame(int64_t, QMA_VIDEO) { return nullptr; }
    virtual void* GetPictureFrame() { return nullptr; }
    virtual CItemSpeed* GetPrevItem() { return itemPrev; }
    virtual CItemSpeed* GetNextItem() { return itemNext; }
    virtual int PrepareRendCvs(int64_t) { return 0; }
    // Draws the item for the frame's time: QMA_ERR_POINTER without a picture
    // below (for items that process one) or for a negative time; 0 without
    // drawing when the time lies outside the item.
    virtual int FillItemCanvas(qmaVideoData* frame);
    // When this item alone makes the export frame at movie time t and shows a
    // decoded picture unchanged (opaque, the target's size and rate, no
    // transform, crop, opacity, colour step, animation, mask, keying, cutout
    // or drawn sub-item): a new reference to that picture, which the caller
    // frees. Null when the frame has to be composed. Canvas thread.
    // True when the item's next draw at movie time t paints every pixel of a
    // width x height canvas opaquely (or reports QMA_ERR_NODATA having drawn
    // nothing): what lies below it need not be drawn or cleared. Canvas thread.
    virtual bool CoversCanvas(int64_t t, int width, int height)
    {
        (void)t;
        (void)width;
        (void)height;
        return false;
    }
    virtual AVFrame* DirectFrame(int64_t t, const qmaFrameTarget& target)
    {
        (void)t;
        (void)target;
        return nullptr;
    }
    virtual int SetMoviePosBarely(int64_t t);
    virtual int SendKey(int, int64_t) { return QMA_ERR_FAILED; }
    virtual int MouseDown(int, int) { return QMA_ERR_FAILED; }
    virtual int SendChar(int, int64_t) { return QMA_ERR_FAILED; }
    virtual int Play(int64_t) { return 0; }
    virtual int Stop() { return 0; }
    virtual int GetMovieRectIn(RECTF* out);
    virtual int GetSampleRate() { return sampleRate; }
    virtual int GetChannelNum() { return channels; }
    virtual bool IsOverlay() { return overlay; }
    virtual void EmptyKeyList() { emptyKeyList(); }
    virtual int fillItemProp();
    virtual int fillItemCanvas(qmaVideoData*) { return 0; }
    virtual int fillItemRender();
    virtual void fillVertexPos();
    virtual void fillMovieRectPos(int64_t t);
    virtual void fillMovieRectScl(int64_t t);
    virtual int updateKeyPos(int id, int64_t t, void* data);
    virtual void updateVertex();
    virtual void resetVertexParam();
    virtual void resetPropParam();
    // Mask sub-items answer their kind and coverage texture.
    virtual int GetMaskType() { return 0; }
    virtual unsigned GetMaskTexture() { return 0; }

    CMovieTex* movieTex = nullptr;
    CMovieTrack* ownerTrack = nullptr;
    CItemBase* parentItem = nullptr;
    int32_t itemNextId = 0, itemPrevId = 0;
    bool loadFailed = false;
    int32_t drawCount = 0;
    float framePoints[14][2];
    float cornerPoints[4][2];
    float transformMatrix[16];
    CObjectList<CItemBase> subItems{10};
    CObjectList<CItemBase> anmtItems{10};
    CItemBase* inAnimation = nullptr;
    CItemBase* outAnimation = nullptr;
    CItemBase* comboAnimation = nullptr;
    CItemBase* maskItem = nullptr;
    CItemBase* mattingItem = nullptr;
    CItemVideoCutout* cutoutItem = nullptr;
    bool overlay = false;
    int64_t cutPos = -1;
    // The media end that opening the file left (the untrimmed length).
    int64_t openedEnd = 0;

    // Guards the plain properties between the editor's parameter calls and the
    // canvas thread's draw (timing and key lists need no lock).
    std::recursive_mutex propLock;

protected:
    // Frees an owned sub-item (or mask, key or cutout); items with GL state
    // override it to defer the release to the thread that holds the GL context.
    virtual void releaseSubItem(CBaseObject* item) { delete item; }
};
