// The timeline's video clip (item kind 1): a video file, or a still picture
// (a JPEG or PNG file, or a frame handed over as a freeze frame). It probes
// the file, fits the picture into the movie frame, keeps the crop, tells its
// track when its timing changes and draws the frame that the track decoder
// hands it: the engine's texture converter turns the decoded planes into an
// upright RGBA texture on the GPU, kept while the same picture comes again.
// Its sound lives in an audio companion; animations, sub-items (sound,
// pictures, captions, filters, effects) and freeze frames are made through
// the movie manager's item classes.
#pragma once

#include <atomic>
#include <string>

#include "effect/CItemColorRnd.h"
#include "movie/CItemOpgl.h"

struct AVFrame;
class CFFMpegResizeCC;

class CItemVideo : public CItemOpgl {
public:
    CItemVideo(CMovieTrack* track, CBaseInst* inst);
    ~CItemVideo() override;

    // Opens the clip: 0, QMA_ERR_POINTER for null, QMA_ERR_FAILED when the
    // file cannot be opened (nothing else changes then).
    int OpenFile(const char* path, int mode) override;
    // The base reset, and the item's sound set up as opening the file does.
    void ResetForReuse(CMovieTrack* track) override;
    bool IsVideo() override { return !isPicture; }
    void* GetPictureFrame() override { return pictureFrame; }
    // Makes the item a still picture of a copy of the frame.
    int AddPicFrame(const AVFrame* frame, long long moviePos, int duration);

    // The clip's sound comes from its audio companion.
    int GetFrmAudio(qmaAudioData* audio) override;
    // Parks the clip's own sound and its sound sub-items.
    bool ParkSound() override;
    bool WakeSound() override;
    AVFrame* DirectFrame(int64_t t, const qmaFrameTarget& target) override;
    bool CoversCanvas(int64_t t, int width, int height) override;
    int GetSampleRate() override;
    int GetChannelNum() override;

    int SetVideoSize(int width, int height) override;
    // Stores the ratio and applies it once more to the current fit.
    int SetVideoRatio(int num, int den) override;
    // Switching a clip off switches its sub-items off too.
    int SetSelect(bool on) override;
    int SyncKeyParamPos() override;
    int SetMoviePos(int64_t t) override;
    int SetMoviePosBarely(int64_t t) override;
    int SetMediaPos(int64_t t) override;
    int SetMediaEnd(int64_t t) override;
    // Crop within 0..1 (edges swapped into order); -1 outside, null resets.
    int updateVideoCrop(const RECTF* crop);
    // The offset (dx, dy, 0, written into the first three floats of data) to
    // add to the position so that the picture stays in place when the crop
    // becomes the rectangle in data, at the movie time *time (the static
    // values without time). QMA_ERR_POINTER for null data.
    int calculateCropOffset(int* value, int64_t* time, void* data);
    // The item transform (column-major): P * T(posX + offX, a (posY + offY))
    // * Rz(angle) * S(scaleX, scaleY) * T(-offX, -a offY) * S(fitX, a fitY),
    // with a = aspect (height / width) and P the item projection.
    static void getRendMat(float aspect, float scaleX, float scaleY, float fitX, float fitY, float posX, float posY,
                           float offX, float offY, float angle, float out[16]);
    // Outline points of the cropped picture and the corners of the whole quad.
    void setupVtxPos() override;
    // Freeze frame: a still picture of the frame at the movie time, written
    // as a JPEG file and placed on the clip's track as a new clip of the
    // duration at that time; the new item goes into *out (a CItemBase**).
    int handleStayPic(int64_t time, int duration, void* out);
    // Takes over the look of another video clip at a moment. QMA_ERR_POINTER for null.
    int cloneData(CItemVideo* other, int64_t time);
    // Folder of freeze-frame pictures: the draft folder, else the per-user cache.
    std::string stillFolder() const;

    // Which of the mask, the colour cutout and the chroma key CopyMaskAndKeys copies.
    enum { kCopyMask = 1, kCopyCutout = 2, kCopyMatting = 4, kCopyAll = 7 };
    // Gives this clip copies of another clip's mask (shape, picture bytes or
    // points and settings), colour cutout and, when switched on, chroma key,
    // replacing its own. Used by split, copy and freeze frame. QMA_ERR_POINTER
    // for null or this clip.
    int CopyMaskAndKeys(CItemBase* from, int parts = kCopyAll);
    // True when a mask, a colour cutout or the chroma key changes how the
    // clip draws (a shaped or video mask, a cutout with a tolerance, keying
    // switched on with a tolerance): its frame cannot be taken without the
    // GL passes.
    bool HasMaskOrKey();

    int SetParamLocked(int id, int value, int64_t time, void* data) override;
    int GetParamLocked(int id, int* value, int64_t* time, void* data) override;

    // Registers the class as the maker of kind 1 items.
    static void Register();

    // Size of a frame drawn under a preview height limit: outHeight =
    // maxHeight, outWidth = width * maxHeight / height. -1 (outputs
    // untouched) when width or height is not positive.
    static int SetPreviewRes(int width, int height, int maxHeight, int& outWidth, int& outHeight);
    // Orientation tag of the texture converter for the clip's rotation.
    int setPositionFlag() const;
    // How many times a decoded picture was converted into the frame texture.
    int64_t ConversionCount() const { return conversions; }

protected:
    int fillItemCanvas(qmaVideoData* vd) override;

private:
    // Runs the step on the clip's own sound and its sound sub-items; true
    // when any of them did something.
    bool eachSound(bool (CItemBase::*step)());
    // True when nothing about the item changes its picture at t: no
    // transform, crop, opacity, colour step, animation, mask, keying,
    // cutout or drawn sub-item; the target's size and rate; normal speed.
    bool showsPictureAsIs(int64_t t, const qmaFrameTarget& target);
    void changed();
    // Animations (QMA_IPARAM_ANIM_IN, _OUT, _COMBO).
    int setAnimation(int id, int duration, const qmaAnimationData* data);
    CItemBase*& animationSlot(int id);
    void dropAnimation(CItemBase*& slot);
    // Sub-items (QMA_IPARAM_SUB_ADD, _REMOVE, _ATTACH) and the caption lines
    // (QMA_IPARAM_CAPTION_LINES).
    int addSubItem(qmaSubItemData* rec);
    int attachSubItem(CItemBase* item, int64_t time);
    int setCaption(const char* path);
    // The sound goes to an audio clip of its own on the track
    // (QMA_IPARAM_DETACH_AUDIO).
    int detachSound(void* data, int64_t time);
    void itemChanged();
    void followSubItems();
    // Opens the audio companion on the clip's file; false without sound.
    bool makeAudio();
    // Converts the decoded frame on the GPU into the frame texture (upright,
    // at most the preview height unless exporting) and points vd at it. The
    // texture is kept while the same picture comes again.
    // stamp: the movie start of the decoded frame (-1 for a picture).
    // shrink: the picture is converted at its size halved that many times.
    // toCanvas: converted straight into the bound frame buffer at vd's canvas
    // size (nPosW x nPosH), leaving the frame texture as it is.
    int rendFrame(AVFrame* frame, int64_t stamp, qmaVideoData* vd, int shrink, bool toCanvas);
    // The halvings a conversion for vd's canvas can skip (0 to 4).
    int shrinkLevel(const qmaVideoData* vd);
    // The picture is drawn opaque at t: no alpha in it, full opacity, no
    // mask, keying or cutout, normal blending.
    bool opaqueAt(int64_t t);
    // The frame as the converter can bind it: itself, a software copy of a
    // hardware frame, or an NV12 / P010 copy of another format; null on failure.
    AVFrame* bindableFrame(AVFrame* frame);
    // Colour correction of the frame texture in vd at vd's time; when any
    // adjustment is set, vd's texture becomes the corrected one.
    int rendColor(qmaVideoData* vd);
    // Chroma key of the frame texture in vd (when switched on).
    int rendMatting(qmaVideoData* vd);
    // The mask's and the cutout's coverage, then the picture into the track's frame.
    int rendCanvas(qmaVideoData* vd);
    // Mask type (0x10075) and the mask setting 0x1007C; colour cutout or,
    // with the mask selector, video-mask settings (0x10079 to 0x1007B);
    // chroma key on or off (0x10700).
    int setMask(int id, int value, int64_t time, void* data);
    int setCutout(int id, int value, int64_t time, void* data);
    int switchMatting(bool on);

    AVFrame* pictureFrame = nullptr;
    CFFMpegResizeCC* converter = nullptr;
    AVFrame* convertFrame = nullptr;  // NV12 or P010 copy for formats the GPU cannot bind
    AVFrame* softFrame = nullptr;     // software copy of a hardware frame
    unsigned frameTexture = 0;
    unsigned frameFbo = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    // Identity of the picture in frameTexture.
    struct Shown {
        const void* data = nullptr;
        const void* buffer = nullptr;
        int64_t stamp = -1;
        int64_t pts = 0;
        int width = 0, height = 0, format = -1, tag = -1, shrink = 0;
    } shown;
    int lastFormat = -1;  // pixel format of the last decoded picture
    int64_t conversions = 0;

    // Set by a sound switch during playback: the next audio fetch first
    // makes the companion seek.
    std::atomic<bool> audioResync{false};

    qmaColorProp colorRecord{};
    qmaColorData colorData{1};
    void* colorRnd[4] = {nullptr, nullptr, nullptr, nullptr};
    // Output and intermediate textures of the colour step, and its frame buffer.
    unsigned colorTextures[2] = {0, 0};
    unsigned colorFbo = 0;
    int colorWidth = 0;
    int colorHeight = 0;
};
