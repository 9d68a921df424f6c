// One source file opened for video decoding: the demuxer, the decoder
// (created on first use) and the video stream whose time base converts raw
// packet stamps. An entry is used by one user at a time (see CMovieVideoRes),
// so it has no lock of its own.
#pragma once

#include <climits>
#include <string>

#include "base/CBaseObject.h"

extern "C" {
#include <libavformat/avformat.h>
}

class CBaseVideoDec;
class CFFMpegSource;
class CFFMpegVideoDec;

// Where the decoder of an entry stands in a forward run of exact edit
// requests (CMovieTrackMedia), so that a request a little further on decodes
// on from there instead of seeking. A run starts with a seek and ends when
// anyone else seeks, flushes or drains the decoder (who then resets it).
struct CDecodeRun {
    bool valid = false;
    long long seekMs = 0;             // source time the run's seek asked for
    long long lastOutUs = LLONG_MIN;  // source stamp of the last picture out
    // Non-reference pictures stamped before this were dropped undecoded.
    long long skipBelowUs = LLONG_MIN;
};

class CVideoRes : public CBaseObject {
public:
    CVideoRes(CBaseInst* pInst, const char* pFileName);
    ~CVideoRes() override;

    CVideoRes(const CVideoRes&) = delete;
    CVideoRes& operator=(const CVideoRes&) = delete;

    // Opens the file's video stream (index scan allowed). 0, QMA_ERR_FAILED
    // for an empty or missing file, or the source's error.
    int Open();
    // Creates the decoder once: software up to 1920 x 1080 or with hardware
    // decoding off, else the hardware decoder, falling back to software when
    // it cannot start. 0 (also when one exists), QMA_ERR_STATUS without a
    // source or codec parameters, else the decoder's error.
    virtual int CreateDecoder();
    // Frees the decoder and the pictures it pools; the next CreateDecoder
    // makes a new one.
    void ReleaseDecoder();
    // Hands the software decoder to the caller (who then owns it), leaving
    // the entry without one; null when it has none or a hardware one.
    CFFMpegVideoDec* TakeSoftDecoder();
    // Takes *spare as this entry's decoder when the entry has none yet and
    // *spare can decode its stream as it is (CFFMpegVideoDec::Reuse); *spare
    // becomes null then. True when taken.
    bool AdoptDecoder(CFFMpegVideoDec** spare);
    // A raw stream stamp in microseconds; unchanged without a time base.
    long long GetBaseTime(long long llStamp) const;

    const std::string& FileName() const { return m_strFileName; }
    CFFMpegSource* Source() { return m_pSource; }
    CBaseVideoDec* Decoder() { return m_pDecoder; }
    AVStream* Stream() { return m_pStream; }
    int CodecId() const { return m_nCodecId; }
    // True when the decoder in use is the hardware one.
    bool IsHardware() const { return m_bHardware; }
    // The decoder's forward run; its user keeps it true.
    CDecodeRun& Run() { return m_run; }

private:
    std::string m_strFileName;
    CFFMpegSource* m_pSource = nullptr;
    CBaseVideoDec* m_pDecoder = nullptr;
    AVStream* m_pStream = nullptr;
    int m_nCodecId = 0;
    bool m_bHardware = false;
    CDecodeRun m_run;
};
