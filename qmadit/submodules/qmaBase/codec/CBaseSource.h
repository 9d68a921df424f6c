// Media source: one media file, its packets per media type with times in
// milliseconds from the file's start, its duration, frame time, rotation and
// key frames, and a time-ordered table of the video stream's packets.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "codec/qmaCodecDefs.h"

// One video packet of the sample list.
struct qmaSampleItem {
    long long position;  // byte position in the file, -1 when unknown
    long long time;      // presentation time in ms
    int size;            // bytes
    int flags;           // 1 = key frame (index flags are sign-extended 2-bit values)
};

// Open kinds: which streams a source serves. The numbers match FFmpeg's
// media types for video, audio and subtitle.
enum {
    QMA_SOURCE_VIDEO = 0,
    QMA_SOURCE_AUDIO = 1,
    QMA_SOURCE_AV = 2,
    QMA_SOURCE_SUBTITLE = 3,
};

class CBaseSource : public CBaseObject {
public:
    explicit CBaseSource(CBaseInst* inst);
    ~CBaseSource() override;

    // Opens path; size < 1 takes the file's size. fullScan allows reading the
    // whole file once when the demuxer knows no duration or index.
    virtual int OpenSource(const char* path, long long size, int kind, bool fullScan);
    virtual int CloseSource();
    virtual void ClearCache() {}
    virtual bool IsEOF() { return m_bEOF; }
    virtual int GetFrameTime() { return m_nFrameTime; }       // µs
    virtual long long GetDuration() { return m_llDuration; }  // ms
    virtual const char* GetSrcName() { return m_pPath; }
    virtual int GetKeyFrames() { return m_nKeyFrames; }
    virtual int GetMaxGopNum();
    virtual int GetRotateAng() { return m_nRotate; }
    virtual long long GetStartPos() { return m_llStartPos; }  // µs
    virtual long long GetNextPts(long long time);
    virtual long long GetPrevPts(long long time);
    virtual long long GetPktSize(long long from, long long to);
    virtual AVCodecContext* GetCodecFormat(AVMediaType type, int unused)
    {
        (void)type;
        (void)unused;
        return nullptr;
    }
    virtual AVFormatContext* GetFormatContext() { return nullptr; }
    virtual AVStream* GetStream(AVMediaType type, int flags)
    {
        (void)type;
        (void)flags;
        return nullptr;
    }
    virtual AVPacket* ReadPacket(AVMediaType type)
    {
        (void)type;
        return nullptr;
    }
    virtual int SetPos(long long ms)
    {
        (void)ms;
        return 0;
    }
    virtual AVPacket* ReadKeyPacket(long long ms)
    {
        (void)ms;
        return nullptr;
    }
    virtual void FillIndexEntries() {}
    virtual void CopyEntries(CBaseSource* other) { (void)other; }
    virtual void sortSampleList();

    long long GetLastSeekPos() const { return m_llLastSeek; }
    int GetSampleCount() { return m_samples.GetCount(); }
    // Copies the sample list's times in order (for queries and tests).
    void GetSampleTimes(long long* out, int max);

protected:
    void deleteSamples();
    // Appends a sample, repairing times that do not grow (see FillIndexEntries).
    void appendSample(long long pos, long long time, int size, int flags);

    int m_nReserved = 0;
    char* m_pPath = nullptr;
    int m_nKind = 0;
    bool m_bFullScan = false;
    long long m_llFileSize = 0;
    long long m_llDuration = 0;
    long long m_llStartPos = -1;
    int m_nRotate = 0;
    int m_nFrameTime = 40000;
    int m_nKeyFrames = 0;
    int m_nMaxGop = 0;
    bool m_bEOF = true;
    bool m_bSubtitle = false;
    long long m_llLastSeek = 0;
    CObjectList<qmaSampleItem> m_samples;
    bool m_bSampleBuilt = false;
};
