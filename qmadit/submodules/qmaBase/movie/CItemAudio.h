// The timeline's audio clip (item kind 2): decodes a file's audio stream,
// converts it to the engine's format (planar float, two planes) and adds it
// into the blocks the engine mixes, with the item's volume (key-framed),
// fades, speed and noise reduction.
#pragma once

#include <vector>

#include "movie/CItemBase.h"

struct AVFrame;
class CAudioEffect;
class CFFMpegAudioDec;
class CFFMpegResample;
class CFFMpegSource;

class CItemAudio : public CItemBase {
public:
    CItemAudio(CMovieTrack* track, CBaseInst* inst);
    ~CItemAudio() override;

    int OpenFile(const char* path, int flags) override;
    // The item's contribution added into the block; the bytes produced. A
    // negative size seeks to the block's time.
    int GetFrmAudio(qmaAudioData* audio) override;
    // The converted source without volume, fades, speed or effects.
    int GetSrcAudio(qmaAudioData* audio) override;

    int64_t GetVideoTime(int64_t t) override;
    int64_t GetSpdTime(int64_t t) override;
    int SetMediaPos(int64_t p) override;
    int SetMediaEnd(int64_t e) override;
    int GetMediaDur() override;
    int64_t GetMediaPos() override;
    int64_t GetMediaEnd() override;
    int64_t GetMoviePos() override;
    int64_t GetMovieEnd() override;

    int SetParamLocked(int id, int value, int64_t time, void* data) override;
    int GetParamLocked(int id, int* value, int64_t* time, void* data) override;

    // Takes its timing from the video item (null: stand-alone).
    void SetItemVideo(CItemBase* video) { itemVideo = video; }

    int noiseLevel = 0;
    bool pitchShift = false;

private:
    int openFile();
    void closeFile();
    void seek(long long sourceMs);
    // Adds (or, with interleaved set, writes interleaved) up to the block's
    // size of converted samples; the bytes produced.
    int fillSourceData(qmaAudioData* audio, bool interleaved);
    int fillEffectData(qmaAudioData* audio, float gainDb);
    bool refill();
    int engineRate() const;
    float gainAt(long long t);

    CFFMpegSource* source = nullptr;
    CFFMpegAudioDec* decoder = nullptr;
    CFFMpegResample* resampler = nullptr;
    AVFrame* converted = nullptr;
    std::vector<float> fifoL, fifoR;  // converted samples waiting
    size_t fifoHead = 0;
    long long startPos = -1;
    bool sourceDone = false;
    CItemBase* itemVideo = nullptr;
    CAudioEffect* effect = nullptr;
    bool effectSetup = true;
    std::vector<float> workBuffer;
};
