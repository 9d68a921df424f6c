// Makes a reversed copy of a video clip (last frame first, sound backwards)
// on a thread of its own. Pass 1 reads the source once: the compressed video
// packets go to a temporary file with an index, the sound is decoded to two
// raw float channel files. Pass 2 walks the video backwards one group of
// pictures at a time, decodes it from the temporary file and encodes its
// frames latest first, with the sound read backwards beside them. The file
// is written under a temporary name and renamed when complete; it is named
// after the source's path, size and modification time, so a replaced source
// is reversed again.
//
// Events (long value 0, no data): 0x15000000 progress 0..99, then 100 on
// success; 0x15000001 with QMA_ERR_UPEND on failure or stop.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/CBaseObject.h"
#include "codec/CBaseCodec.h"

class CItemBase;
class CFFMpegAudioEnc;
class CFFMpegMuxer;
class CFFMpegVideoEncSoft;

class CEngnUpend : public CBaseObject, public CPacketReciver {
public:
    explicit CEngnUpend(CBaseInst* inst);
    ~CEngnUpend() override;

    // Reverses a video item's source; on success the item plays the
    // reversed file. 0; QMA_ERR_POINTER for null or a non-video item;
    // QMA_ERR_STATUS while a job runs.
    virtual int UpendFile(CItemBase* item);
    // Reverses a file (no item). The output lands in the draft folder.
    virtual int UpendPath(const char* path);
    // Stops a running job (its files are removed) and waits for it. 0.
    virtual int StopUpend();
    int SendPktVideo(AVPacket* pkt) override;

    // The reversed file's name for a source (draft folder + hash of path,
    // size and modification time + ".mp4"); empty when the source is missing.
    std::string OutputPathFor(const char* path) const;
    bool IsRunning() const { return m_bRunning.load(); }
    // Waits for the running job to end. True when it ended in time.
    bool Wait(int ms);

private:
    struct PacketRec {
        int64_t pts, dts, offset;
        int size, flags;
    };
    int start(const char* path, CItemBase* item);
    void run();
    int openSource();
    int passDemux();
    int passReverse();
    int decodeGroup(size_t first, size_t end, std::vector<AVFrame*>* frames);
    int encodeAudioUpTo(long long ms);
    int writeAudioFrame(AVFrame* f);
    void closeAll();
    bool stopping() const { return m_bStop.load(); }

    std::thread m_thread;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
    // The video item that takes the reversed file: compared, never used,
    // until it is found again under the movie's lock.
    CItemBase* m_pItem = nullptr;
    uint32_t m_nItemId = 0;
    std::string m_src, m_out, m_tmpOut, m_vdo, m_a0, m_a1;

    struct AVFormatContext* m_pFmt = nullptr;
    AVCodecContext* m_pVDec = nullptr;
    AVCodecContext* m_pADec = nullptr;
    struct SwrContext* m_pSwr = nullptr;
    int m_nVStream = -1, m_nAStream = -1;
    AVRational m_vtb{1, 1000};
    AVRational m_fps{25, 1};
    int m_nRate = 0;
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<PacketRec> m_index;
    FILE* m_fVdo = nullptr;
    FILE* m_fA[2] = {nullptr, nullptr};
    long long m_llAudioSamples = 0;  // per channel in the channel files
    long long m_llLastPts = 0;       // source time (ms) of the last frame
    long long m_llFirstPts = 0;
    long long m_llFrames = 0;  // frames encoded
    long long m_llTotalFrames = 0;

    CFFMpegVideoEncSoft* m_pVEnc = nullptr;
    CFFMpegAudioEnc* m_pAEnc = nullptr;
    CFFMpegMuxer* m_pMux = nullptr;
    bool m_bMuxFailed = false;
    long long m_llAudioDone = 0;  // reversed samples encoded
    AVFrame* m_pAFrame = nullptr;
    int m_nLastPercent = -1;
};
