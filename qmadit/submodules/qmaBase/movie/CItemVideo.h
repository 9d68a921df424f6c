// The timeline's video clip (item kind 1): a video file, or a still picture
// (a JPEG or PNG file, or a frame handed over as a freeze frame). It probes
// the file, fits the picture into the movie frame, keeps the crop, tells its
// track when its timing changes and draws the frame that the track decoder
// hands it.
#pragma once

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
    int uploadFrame(AVFrame* frame, qmaVideoData* vd);

    AVFrame* pictureFrame = nullptr;
    AVFrame* rgbaFrame = nullptr;
    unsigned frameTexture = 0;
    int textureWidth = 0;
    int textureHeight = 0;
};
