// Tempo change of 16-bit interleaved audio without a change of pitch, by
// waveform-similarity overlap-add (WSOLA): the input is cut into overlapping
// sequences, each new sequence is placed at the offset (within a seek window)
// where it best matches the tail of the previous one by integer
// cross-correlation, and the two are cross-faded there.
//
// Self-contained: the engine's own tempo changes go through the audio effect
// library. One object per stream, used by one thread at a time. The input is
// held in one flat buffer of kInputSamples samples; input that does not fit
// is taken in pieces as processing frees room, never written past it.
#pragma once

#include <cstdint>
#include <vector>

class CAudioStretch {
public:
    static const int kInputSamples = 327680;

    CAudioStretch();

    // Sample rate (Hz), sequence, seek window and overlap (ms): a value above
    // 0 sets it; 0 makes the sequence or seek window automatic (it follows
    // the tempo); a negative value keeps the current one.
    void setParameters(int nSampleRate, int nSequenceMs = -1, int nSeekWindowMs = -1, int nOverlapMs = -1);
    // The four values; 0 for a sequence or seek window that is automatic.
    void getParameters(int* pSampleRate, int* pSequenceMs, int* pSeekWindowMs, int* pOverlapMs) const;
    // 1 keeps the tempo, above 1 is faster (shorter); values <= 0 are ignored.
    void setTempo(float fTempo);
    // 1 or more channels; the buffers are cleared.
    void setChannels(int nChannels);
    void enableQuickSeek(bool bEnable);
    bool isQuickSeekEnabled() const { return m_bQuickSeek; }

    // Forgets the input, and the tail kept for the next cross-fade.
    void clearInput();
    void clearMidBuffer();

    // Lengths derived from the settings (frames), for callers and tests.
    int overlapLength() const { return m_nOverlapLength; }
    int overlapDividerBits() const { return m_nOverlapDividerBits; }
    int64_t slopingDivider() const { return m_llSlopingDivider; }
    int seekWindowLength() const { return m_nSeekWindowLength; }
    int seekLength() const { return m_nSeekLength; }
    int sampleReq() const { return m_nSampleReq; }

    // Processes what has been given so far into pOutput (room for
    // nOutputFrames frames): frames written. Stops when the output is full.
    int processSamples(int16_t* pOutput, int nOutputFrames);

protected:
    // Normalised correlation of the candidate window x with the tail y.
    virtual int64_t calcCrossCorr(const int16_t* x, const int16_t* y) const;
    // The same with the sums carried from the previous offset (reset when
    // bReset is set), for a scan over consecutive offsets.
    virtual int64_t calcCrossCorrAccumulate(const int16_t* x, const int16_t* y, int64_t& llNorm, bool bReset) const;
    virtual int seekBestOverlapPositionFull(const int16_t* pRef);
    virtual int seekBestOverlapPositionQuick(const int16_t* pRef);
    virtual void overlapStereo(int16_t* pOutput, const int16_t* pInput) const;
    virtual void overlapMono(int16_t* pOutput, const int16_t* pInput) const;
    virtual void overlapMulti(int16_t* pOutput, const int16_t* pInput) const;

public:
    virtual ~CAudioStretch();
    // clearMidBuffer and clearInput.
    virtual void clear();
    // Appends nFrames frames of pInput and processes: frames written to
    // pOutput (room for nOutputFrames). When the output fills up, the input
    // that could not be taken in is left out of the stream.
    virtual int process(const int16_t* pInput, int nFrames, int16_t* pOutput, int nOutputFrames);
    // Copies up to nFrames frames of the unprocessed input to pOutput and
    // empties the input: frames copied.
    virtual int getLeftBuffer(int16_t* pOutput, int nFrames);

private:
    void calcSeqParameters();
    void calcOverlapLength(int nOverlapMs);
    void calcWeights();
    int seekBestOverlapPosition(const int16_t* pRef);
    void overlap(int16_t* pOutput, const int16_t* pInput) const;
    int appendInput(const int16_t* pInput, int nFrames);

    int m_nChannels = 2;
    float m_fTempo = 1.0f;
    int m_nSampleRate = 44100;
    int m_nSequenceMs = 0;
    int m_nSeekWindowMs = 0;
    int m_nOverlapMs = 8;
    bool m_bAutoSeqSetting = true;
    bool m_bAutoSeekSetting = true;
    bool m_bQuickSeek = false;

    int m_nOverlapLength = 0;
    int m_nOverlapDividerBits = 0;
    int64_t m_llSlopingDivider = 0;
    int m_nSeekWindowLength = 0;
    int m_nSeekLength = 0;
    double m_dNominalSkip = 0.0;
    double m_dSkipFract = 0.0;
    int m_nSampleReq = 0;

    std::vector<int16_t> m_midBuffer;
    std::vector<int16_t> m_inputBuffer;
    int m_nInputRead = 0;   // samples
    int m_nInputCount = 0;  // samples
    std::vector<int> m_weights;
};
