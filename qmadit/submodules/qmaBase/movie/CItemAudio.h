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
    // Copies the base data, then the noise level and the pitch flag.
    int CloneData(CItemProp* other) override;
    // Synchronises the volume keys only (the item has no picture keys).
    int SyncKeyParamPos() override;
    // Positions the source where a seek to the movie position would, for the
    // preview track's playback.
    int Play(int64_t moviePosMs) override;
    // The item's contribution added into the block; the bytes produced. A
    // negative size seeks to the block's time.
    int GetFrmAudio(qmaAudioData* audio) override;
    // The converted source without volume, fades, speed or effects.
    int GetSrcAudio(qmaAudioData* audio) override;
    bool ParkSound() override;
    bool WakeSound() override;
    // True while the source is closed by ParkSound.
    bool SoundParked() const { return parked; }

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
    // Opens a parked source again at the position asked while it was
    // parked (else the clip's start); false when the file cannot be opened.
    bool unpark();
    // Muted, or at the lowest volume with no volume keys: not heard while
    // playing or exporting.
    bool silenced() const;
    void seek(long long sourceMs);
    // The source position a seek to movie time t chooses.
    long long seekTarget(long long t);
    // Adds (or, with interleaved set, writes interleaved) up to the block's
    // size of converted samples; the bytes produced.
    int fillSourceData(qmaAudioData* audio, bool interleaved);
    int fillEffectData(qmaAudioData* audio, float gainDb);
    // Sound of a video item with a speed curve, resampled segment by segment.
    int fillResampleData(qmaAudioData* audio, float gainDb);
    // Adds what the effect chain holds (at most the rest of the block) into
    // the block's planes from sample `done`; the samples added.
    int receiveEffect(qmaAudioData* audio, int done, int want);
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
    long long curvePos = 0;  // source ms up to which the curve has been applied
    bool curveDone = false;  // the curve's last segment has been sent
    CAudioEffect* effect = nullptr;
    bool effectSetup = true;
    std::vector<float> workBuffer;
    bool parked = false;
    long long parkedSeek = -1;  // source ms a seek asked for while parked
};
