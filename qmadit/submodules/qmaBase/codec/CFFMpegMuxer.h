// Writes the engine's output files (exports and reversed clips): a
// QuickTime/MP4 file made by FFmpeg's "mov" muxer whatever the extension, with
// the index moved to the front when the file is finished ("faststart"). All
// file access goes through CFileIO, also the re-reading that "faststart" does.
//
// The file is written into a new temporary file beside the target, opened
// once and reached only through its descriptor (the read-back included), and
// renamed over the target only when Close finds it whole. A failed or
// abandoned file never touches the target: only that temporary file is
// removed, and only while its name still leads to it.
//
// Order of calls: Open -> AddStreams -> WriteVideoBuff / WriteAudioBuff (from
// any two threads; the lock serialises them) -> Close. Destroying a muxer
// that was not closed abandons its file.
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

    // Creates the temporary file beside path and prepares the output; path
    // itself is not touched. A path that exists and is no regular file is
    // refused. 0 or QMA_ERR_FAILED (error text in the instance).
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
    // Writes the trailer, releases everything and renames the file over the
    // target. 0 when the whole file was written and is in place;
    // QMA_ERR_FAILED when a write, the header, the trailer or the rename
    // failed, and then the temporary file is removed and the target left as
    // it was. 0 when nothing was open.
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
    // Frees the FFmpeg contexts and the file objects.
    void releaseOutput();
    // releaseOutput, then removes the temporary file when its name still
    // leads to it and closes its descriptor.
    void release();
    // True while the temporary file's name leads to the file opened.
    bool tempIsOurs() const;

    AVFormatContext* m_pOutCtx = nullptr;
    AVStream* m_pAudio = nullptr;
    AVStream* m_pVideo = nullptr;
    char* m_pPath = nullptr;  // the target
    std::string m_strTemp;    // the temporary file beside it
    int m_nTempFd = -1;       // descriptor of the temporary file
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
