// Writes the engine's output files (exports and reversed clips): a
// QuickTime/MP4 file made by FFmpeg's "mov" muxer whatever the extension, with
// the index moved to the front when the file is finished ("faststart"). All
// file access goes through CFileIO, also the re-reading that "faststart" does.
//
// Order of calls: Open -> AddStreams -> WriteVideoBuff / WriteAudioBuff (from
// any two threads; the lock serialises them) -> Close.
// Video packets carry pts/dts in milliseconds, audio packets in samples.
#pragma once

#include <atomic>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "codec/CBaseCodec.h"

// Packet flag that marks a packet carrying the codec's parameter sets.
#define QMA_PKT_FLAG_PARAMS 0x1000

class CFFMpegMuxer : public CBaseMuxer {
public:
    explicit CFFMpegMuxer(CBaseInst* inst);
    ~CFFMpegMuxer() override;

    // Creates (truncates) the file and prepares the output. 0 or
    // QMA_ERR_FAILED (error text in the instance).
    int Open(const char* path) override;
    // Adds a stream per non-null encoder context. The header is written now,
    // or, for a video context without extradata, at the first packet flagged
    // QMA_PKT_FLAG_PARAMS. 0, QMA_ERR_STATUS (not open), QMA_ERR_FAILED.
    int AddStreams(AVCodecContext* video, AVCodecContext* audio) override;
    // Writes the header with "faststart". 0 or QMA_ERR_FAILED.
    virtual int WriteHeadBuff();
    // 0, QMA_ERR_POINTER (null), QMA_ERR_STATUS (no stream or no header),
    // QMA_ERR_FAILED (write error).
    int WriteVideoBuff(AVPacket* pkt) override;
    int WriteAudioBuff(AVPacket* pkt) override;
    // Writes the trailer and releases everything. 0 when the whole file was
    // written; QMA_ERR_FAILED when a write, the header or the trailer failed,
    // and then the partial file is removed. 0 when nothing was open.
    int Close() override;

    // Video stream's time base (0/1 before AddStreams).
    AVRational VideoTimeBase() const { return m_pVideo ? m_pVideo->time_base : AVRational{0, 1}; }

    // Callbacks (FFmpeg calls them with the muxer as opaque value).
    virtual int muxRead(uint8_t* buf, int len);
    virtual int muxWrite(const uint8_t* buf, int len);
    virtual int64_t muxSeek(int64_t offset, int origin);
    virtual int opnOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options);
    virtual int opnRead(uint8_t* buf, int len);
    virtual int opnWrite(const uint8_t* buf, int len);
    virtual int64_t opnSeek(int64_t offset, int origin);

private:
    void release();

    AVFormatContext* m_pOutCtx = nullptr;
    AVStream* m_pAudio = nullptr;
    AVStream* m_pVideo = nullptr;
    char* m_pPath = nullptr;
    CFileIO* m_pFile = nullptr;
    int64_t m_llWritten = 0;
    AVIOContext* m_pIOCtx = nullptr;
    static const int kBufSize = 262144;
    AVIOContext* m_pReadCtx = nullptr;
    CFileIO* m_pReadFile = nullptr;
    bool m_bHeader = false;
    AVRational m_videoTb{1, 1000};  // the video encoder's (frame) time base
    std::atomic<bool> m_bFailed{false};
};
