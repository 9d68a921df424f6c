// FFmpeg demuxer over the engine's file IO, with a cache of the file's head.
#pragma once

#include <memory>

#include "codec/CBaseSource.h"

class CFileIO;
struct SourceHead;

class CFFMpegSource : public CBaseSource {
public:
    explicit CFFMpegSource(CBaseInst* inst);
    ~CFFMpegSource() override;

    int OpenSource(const char* path, long long size, int kind, bool fullScan) override;
    int CloseSource() override;
    void ClearCache() override;
    // Codec description of the video (0), audio (1) or subtitle (3) stream,
    // valid until CloseSource. The source owns it.
    AVCodecContext* GetCodecFormat(AVMediaType type, int unused) override;
    AVFormatContext* GetFormatContext() override { return m_pFmtCtx; }
    AVStream* GetStream(AVMediaType type, int flags) override;
    // Next packet of the type's stream (pts/dts in ms), or null at the end or
    // on a read error. Owned by the source; valid until ten more packets of
    // the same type were returned, or the next SetPos/ClearCache/CloseSource.
    AVPacket* ReadPacket(AVMediaType type) override;
    int SetPos(long long ms) override;
    AVPacket* ReadKeyPacket(long long ms) override;
    // The time (ms) of the video key frame that SetPos(ms) lands on, from the
    // stream's index: the last key frame indexed at or before ms, or the
    // first one when none lies before. False when the stream has no index.
    bool KeyFrameAt(long long ms, long long* pKeyMs);
    void FillIndexEntries() override;
    void CopyEntries(CBaseSource* other) override;

    // Most packets a kind-2 source keeps for the reader of the other stream
    // (4096 unless set); beyond it the oldest kept packets are dropped.
    void SetMaxPending(int n) { m_nMaxPending = n > 0 ? n : 1; }
    // How many sources of this process probed their file's streams by
    // decoding (the others of the same file took the first one's result).
    static int FullProbes();
    int GetPendingCount() { return m_pending.GetCount(); }

    virtual void releasePacket();
    virtual void releaseList(CObjectList<AVPacket>* list);
    virtual void resetParam();
    virtual int FFSRead(unsigned char* buf, int len);
    virtual int FFSWrite(unsigned char* buf, int len);
    virtual long long FFSSeek(long long offset, int whence);

    static int QMAFF_Read(void* opaque, unsigned char* buf, int len);
    static int QMAFF_Write(void* opaque, unsigned char* buf, int len);
    static int64_t QMAFF_Seek(void* opaque, int64_t offset, int whence);

private:
    AVPacket* getFreePacket(AVMediaType type);
    CObjectList<AVPacket>* ringOf(int type);
    long long getBaseTime(const AVStream* st, long long v) const;   // stream units -> ms
    long long getFmpgTime(const AVStream* st, long long ms) const;  // ms -> stream units
    // A source time (ms) in the stream's units, as seeks ask for it.
    long long seekUnits(const AVStream* st, long long ms) const;
    void toMs(AVPacket* pkt, const AVStream* st, bool keepPos);
    long long startMs() const { return m_llStartPos / 1000; }
    int openStreams();
    AVCodecContext* makeCodecContext(AVStream* st);
    int indexCount(AVStream* st) const;
    void pushPending(AVPacket* pkt);

    CMutexLock m_lock;
    AVFormatContext* m_pFmtCtx = nullptr;
    int m_nAudioIdx = -1;
    AVStream* m_pAudio = nullptr;
    int m_nVideoIdx = -1;
    AVStream* m_pVideo = nullptr;
    int m_nKeyCursor = 0;
    int m_nSubIdx = -1;
    AVStream* m_pSub = nullptr;
    CObjectList<AVPacket> m_pending;
    CObjectList<AVPacket> m_ringAudio;
    CObjectList<AVPacket> m_ringVideo;
    CObjectList<AVPacket> m_ringSub;
    AVIOContext* m_pIO = nullptr;
    unsigned char* m_pIOBuf = nullptr;
    int m_nIOBufSize = 524288;
    long long m_llReadPos = 0;
    long long m_llMp3FrameTime = 0;
    CFileIO* m_pFile = nullptr;
    // The cache of the file's head, shared with every other source of the
    // process that has the same file open; taken by OpenSource.
    std::shared_ptr<SourceHead> m_head;
    // Codec descriptions handed to the decoders, built from the streams'
    // parameters; owned, freed by CloseSource.
    AVCodecContext* m_pVideoCtx = nullptr;
    AVCodecContext* m_pAudioCtx = nullptr;
    AVCodecContext* m_pSubCtx = nullptr;
    bool m_bPendingWarned = false;
    int m_nMaxPending = 4096;
};
