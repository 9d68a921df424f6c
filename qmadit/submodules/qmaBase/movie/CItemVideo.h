// The timeline's video clip (item kind 1): a video file, or a still picture
// (a JPEG or PNG file, or a frame handed over as a freeze frame). It probes
// the file, fits the picture into the movie frame, keeps the crop, tells its
// track when its timing changes and draws the frame that the track decoder
// hands it.
#pragma once

#include "effect/CItemColorRnd.h"
#include "movie/CItemOpgl.h"

struct AVFrame;

class CItemVideo : public CItemOpgl {
public:
    CItemVideo(CMovieTrack* track, CBaseInst* inst);
    ~CItemVideo() override;

    // Opens the clip: 0, QMA_ERR_POINTER for null, QMA_ERR_FAILED when the
    // file cannot be opened (nothing else changes then).
    int OpenFile(const char* path, int mode) override;
    bool IsVideo() override { return !isPicture; }
    void* GetPictureFrame() override { return pictureFrame; }
    // Makes the item a still picture of a copy of the frame.
    int AddPicFrame(const AVFrame* frame, long long moviePos, int duration);

    // The clip's sound comes from its audio companion.
    int GetFrmAudio(qmaAudioData* audio) override;
    int GetSampleRate() override;
    int GetChannelNum() override;

    int SetVideoSize(int width, int height) override;
    int SetMoviePos(int64_t t) override;
    int SetMoviePosBarely(int64_t t) override;
    int SetMediaPos(int64_t t) override;
    int SetMediaEnd(int64_t t) override;
    // Crop within 0..1 (edges swapped into order); -1 outside, null resets.
    int updateVideoCrop(const RECTF* crop);

    int SetParamLocked(int id, int value, int64_t time, void* data) override;
    int GetParamLocked(int id, int* value, int64_t* time, void* data) override;

    // Registers the class as the maker of kind 1 items.
    static void Register();

protected:
    int fillItemCanvas(qmaVideoData* vd) override;

private:
    void changed();
    // Opens the audio companion on the clip's file; false without sound.
    bool makeAudio();
    int uploadFrame(AVFrame* frame, qmaVideoData* vd);
    // Colour correction of the frame texture in vd at vd's time; when any
    // adjustment is set, vd's texture becomes the corrected one.
    int rendColor(qmaVideoData* vd);

    AVFrame* pictureFrame = nullptr;
    AVFrame* rgbaFrame = nullptr;
    AVFrame* turnedFrame = nullptr;  // the picture turned upright
    unsigned frameTexture = 0;
    int textureWidth = 0;
    int textureHeight = 0;

    qmaColorProp colorRecord{};
    qmaColorData colorData{1};
    void* colorRnd[4] = {nullptr, nullptr, nullptr, nullptr};
    // Output and intermediate textures of the colour step, and its frame buffer.
    unsigned colorTextures[2] = {0, 0};
    unsigned colorFbo = 0;
    int colorWidth = 0;
    int colorHeight = 0;
};
