// Export of the movie into an MP4 file, driven by the host in steps: Make
// starts and renders the first frame, every EncVideo(-1) renders up to ten
// more. Frames are rendered by the movie canvas on the calling thread (the
// engine's GL context current), encoded on the video encoder's worker, and
// with each video packet the audio up to that point is encoded; the muxer
// receives both. Progress (0x16000000, rising), then exactly one of
// "finished" (0x16000002, the file is complete) or "failed" (0x16000001,
// value the failure code) reach the notify callback. The file is written
// beside the target and takes its name only when finished: a failed or
// stopped export leaves no partial file and the target as it was.
//
// A frame that is exactly one decoded picture shown unchanged (the movie
// decides, CMovieMng::DirectFrame) goes to the encoder as it is, without
// OpenGL; every other frame is composed on the GL path. Decoding (the track
// decoders), composing (this thread), converting and encoding (the
// encoder's worker) run side by side with a few frames between each.
#pragma once

#include <atomic>
#include <string>

#include "base/CBaseObject.h"
#include "codec/CBaseCodec.h"
#include "qmaCoreApi.h"

class CFFMpegAudioEnc;
class CFFMpegMuxer;

// What an export writes, copied from the engine's settings when it starts.
// The export reads only this while it runs: a preview, a clip added or a
// movie parameter set meanwhile does not change the file.
struct qmaMakeFormat {
    int width = 0, height = 0;  // the file's picture (what the encoder took)
    AVRational fps{25, 1};
    int frameDurUs = 40000;
    int codec = AV_CODEC_ID_H264;  // or AV_CODEC_ID_HEVC
    int bitrateLevel = 60;
    int sampleRate = 44100;
    int channels = 2;
};
class CFFMpegVideoEncSoft;
class CMovieCanvas;

class CEngnMaker : public CBaseObject, public CPacketReciver {
public:
    CEngnMaker(CBaseInst* inst, CMovieCanvas* canvas);
    ~CEngnMaker() override;

    // 0 once the export started; QMA_ERR_POINTER for a null path or a codec
    // setting other than 0 (H.264) and 1 (HEVC); QMA_ERR_FAILED when the
    // file, an encoder or the channel count cannot be set up (nothing is
    // left on disk then).
    virtual int Make(const char* path);
    // Ends or cancels the export. A cancelled export leaves no file. 0.
    virtual int Stop();
    // One step; pos -1 renders up to ten next frames. 0 to go on (also once
    // finished), QMA_ERR_MAKE_STUCK, QMA_ERR_MAKE_EMPTY, or QMA_ERR_FAILED
    // after a write failure (the failed event was sent).
    virtual int EncVideo(long long pos);
    int SendPktVideo(AVPacket* pkt) override;
    virtual long long GetMakePos() { return m_llMakePos.load(); }
    bool IsFinished() const { return m_bFinished; }
    const qmaMakeFormat& Format() const { return m_fmt; }
    // Frames of this export (or of the last one) that went straight to the
    // encoder, and frames composed on the GL path.
    long long DirectFrames() const { return m_llDirect; }
    long long ComposedFrames() const { return m_llComposed; }

    // Milliseconds of frame k from the export start at the movie's rate.
    long long FramePos(long long k) const;

protected:
    virtual int encVideo(long long pos);
    // Encodes one chunk of 1024 sample frames when the audio is behind the
    // make position: 1 when it did, 0 when not, or a failure code.
    virtual int encAudio();
    virtual int encInit();
    virtual void encFree();
    // Drains the encoders, closes the file and sends the one completion
    // event (finished, or failed with the file removed).
    virtual int finish(int value, long long llValue);
    virtual void fail(int code);
    virtual void reset();
    virtual bool checkStuck();

private:
    void progress();
    // Takes the format of the export from the engine's settings.
    int readFormat();
    void logFramePaths();

    CMovieCanvas* m_pCanvas;
    std::string m_strPath;
    CFFMpegVideoEncSoft* m_pVideoEnc = nullptr;
    CFFMpegAudioEnc* m_pAudioEnc = nullptr;
    CFFMpegMuxer* m_pMuxer = nullptr;
    long long m_llFrameCount = 0;
    std::atomic<long long> m_llMakePos{0};
    bool m_bFinished = false;
    bool m_bRunning = false;
    qmaVideoData m_frame;
    qmaMakeFormat m_fmt;
    long long m_llDirect = 0, m_llComposed = 0;
    long long m_llVideoEnd = 0;
    long long m_llTotalEnd = 0;
    long long m_llStart = 0;
    std::atomic<long long> m_llAudioPos{0};  // ms of audio encoded, from the export start
    qmaAudioData m_audio;
    AVFrame* m_pAudioFrame = nullptr;
    long long m_llSamples = 0;
    long long m_llLastCheck = -1;
    int m_nStuckStart = 0;
    long long m_llLastFrame = 0;
    int m_nStartTime = 0;
    long long m_llSavedPos = 0;
    int m_nLastPercent = -1;
    long long m_llLastProgressPos = -1;
    std::atomic<bool> m_bWriteFailed{false};
    CMutexLock m_audioLock;  // audio encoding: encoder thread and stepping thread
};
