#include "audio/CAudioStretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Offsets of the quick seek: a coarse scan, then ever finer steps around the
// best offset so far.
const int kScanStart = 124;
const int kScanStep = 62;
const int kScanEnd = 1488;
const int kRefineSteps[3][4] = {{100, 75, 50, 25}, {20, 15, 10, 5}, {4, 3, 2, 1}};

int RoundToInt(double v) { return int(std::floor(v + 0.5)); }

int64_t IntSqrt(int64_t v)
{
    if (v <= 0)
        return 0;
    int64_t r = int64_t(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

}  // namespace

CAudioStretch::CAudioStretch() : m_inputBuffer(kInputSamples)
{
    setParameters(44100, 0, 0, 8);
    setTempo(1.0f);
}

CAudioStretch::~CAudioStretch() = default;

void CAudioStretch::setParameters(int nSampleRate, int nSequenceMs, int nSeekWindowMs, int nOverlapMs)
{
    if (nSampleRate > 0)
        m_nSampleRate = nSampleRate;
    if (nOverlapMs > 0)
        m_nOverlapMs = nOverlapMs;
    if (nSequenceMs > 0) {
        m_nSequenceMs = nSequenceMs;
        m_bAutoSeqSetting = false;
    } else if (nSequenceMs == 0) {
        m_bAutoSeqSetting = true;
    }
    if (nSeekWindowMs > 0) {
        m_nSeekWindowMs = nSeekWindowMs;
        m_bAutoSeekSetting = false;
    } else if (nSeekWindowMs == 0) {
        m_bAutoSeekSetting = true;
    }
    calcSeqParameters();
    calcOverlapLength(m_nOverlapMs);
    setTempo(m_fTempo);
}

void CAudioStretch::getParameters(int* pSampleRate, int* pSequenceMs, int* pSeekWindowMs, int* pOverlapMs) const
{
    if (pSampleRate)
        *pSampleRate = m_nSampleRate;
    if (pSequenceMs)
        *pSequenceMs = m_bAutoSeqSetting ? 0 : m_nSequenceMs;
    if (pSeekWindowMs)
        *pSeekWindowMs = m_bAutoSeekSetting ? 0 : m_nSeekWindowMs;
    if (pOverlapMs)
        *pOverlapMs = m_nOverlapMs;
}

// Automatic sequence and seek window: long sequences and wide searches for
// slow tempi, shorter ones as the tempo rises.
void CAudioStretch::calcSeqParameters()
{
    if (m_bAutoSeqSetting) {
        double seq = 150.0 - 50.0 * m_fTempo;
        m_nSequenceMs = RoundToInt(std::min(125.0, std::max(50.0, seq)));
    }
    if (m_bAutoSeekSetting) {
        double seek = 28.333 - 6.667 * m_fTempo;
        m_nSeekWindowMs = RoundToInt(std::min(25.0, std::max(15.0, seek)));
    }
    m_nSeekWindowLength = std::max(int(int64_t(m_nSampleRate) * m_nSequenceMs / 1000), 2 * m_nOverlapLength);
    m_nSeekLength = int(int64_t(m_nSampleRate) * m_nSeekWindowMs / 1000);
    calcWeights();
}

void CAudioStretch::calcOverlapLength(int nOverlapMs)
{
    const int n = int(int64_t(m_nSampleRate) * nOverlapMs / 1000);
    int k = 0;
    while (k < 30 && (int64_t(1) << (k + 1)) <= n)
        ++k;
    if (n >= 3 * (int64_t(1) << k) / 2)
        ++k;
    m_nOverlapDividerBits = std::min(9, std::max(3, k - 1));
    const int length = 1 << (m_nOverlapDividerBits + 1);
    m_llSlopingDivider = (int64_t(length) * length - 1) / 3;
    if (length != m_nOverlapLength || int(m_midBuffer.size()) != length * m_nChannels) {
        m_nOverlapLength = length;
        m_midBuffer.assign(size_t(length) * m_nChannels, 0);
    }
    m_nSeekWindowLength = std::max(m_nSeekWindowLength, 2 * m_nOverlapLength);
}

// Offsets near the middle of the seek range are favoured.
void CAudioStretch::calcWeights()
{
    m_weights.resize(size_t(std::max(m_nSeekLength, 1)));
    for (int i = 0; i < m_nSeekLength; ++i) {
        double v = double(2 * i - m_nSeekLength) / m_nSeekLength;
        m_weights[size_t(i)] = int((1.0 - 0.25 * v * v) * 32768.0);
    }
}

void CAudioStretch::setTempo(float fTempo)
{
    if (!(fTempo > 0.0f) || !std::isfinite(fTempo))
        return;
    m_fTempo = fTempo;
    calcSeqParameters();
    m_dNominalSkip = double(m_nSeekWindowLength - m_nOverlapLength) * m_fTempo;
    const int skip = RoundToInt(m_dNominalSkip);
    m_nSampleReq = std::max(m_nSeekWindowLength, m_nOverlapLength + skip) + m_nSeekLength;
}

void CAudioStretch::setChannels(int nChannels)
{
    if (nChannels < 1 || nChannels == m_nChannels)
        return;
    m_nChannels = nChannels;
    m_midBuffer.assign(size_t(m_nOverlapLength) * m_nChannels, 0);
    clearInput();
}

void CAudioStretch::enableQuickSeek(bool bEnable) { m_bQuickSeek = bEnable; }

void CAudioStretch::clearInput()
{
    m_nInputRead = 0;
    m_nInputCount = 0;
    m_dSkipFract = 0.0;
}

void CAudioStretch::clearMidBuffer() { std::fill(m_midBuffer.begin(), m_midBuffer.end(), int16_t(0)); }

void CAudioStretch::clear()
{
    clearMidBuffer();
    clearInput();
}

int64_t CAudioStretch::calcCrossCorr(const int16_t* x, const int16_t* y) const
{
    const int n = m_nOverlapLength * m_nChannels, bits = m_nOverlapDividerBits;
    int64_t corr = 0, norm = 0;
    for (int i = 0; i < n; ++i) {
        corr += (int64_t(x[i]) * y[i]) >> bits;
        norm += (int64_t(x[i]) * x[i]) >> bits;
    }
    const int64_t root = IntSqrt(norm);
    return corr * 1024 / (root > 0 ? root : 1);
}

int64_t CAudioStretch::calcCrossCorrAccumulate(const int16_t* x, const int16_t* y, int64_t& llNorm, bool bReset) const
{
    const int n = m_nOverlapLength * m_nChannels, bits = m_nOverlapDividerBits;
    int64_t corr = 0;
    if (bReset) {
        llNorm = 0;
        for (int i = 0; i < n; ++i)
            llNorm += (int64_t(x[i]) * x[i]) >> bits;
    } else {
        // One frame left the window at its start and one entered at its end.
        for (int c = 0; c < m_nChannels; ++c) {
            const int16_t out = x[c - m_nChannels], in = x[n - m_nChannels + c];
            llNorm -= (int64_t(out) * out) >> bits;
            llNorm += (int64_t(in) * in) >> bits;
        }
    }
    for (int i = 0; i < n; ++i)
        corr += (int64_t(x[i]) * y[i]) >> bits;
    const int64_t root = IntSqrt(llNorm);
    return corr * 1024 / (root > 0 ? root : 1);
}

int CAudioStretch::seekBestOverlapPositionFull(const int16_t* pRef)
{
    int64_t norm = 0;
    int best = 0;
    int64_t bestScore = calcCrossCorrAccumulate(pRef, m_midBuffer.data(), norm, true);
    for (int i = 1; i < m_nSeekLength; ++i) {
        const int64_t corr = calcCrossCorrAccumulate(pRef + size_t(i) * m_nChannels, m_midBuffer.data(), norm, false);
        const int64_t score = (corr + 1) * m_weights[size_t(i)];
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

int CAudioStretch::seekBestOverlapPositionQuick(const int16_t* pRef)
{
    int best = -1;
    int64_t bestScore = 0;
    auto tryOffset = [&](int offset) {
        if (offset < 0 || offset >= m_nSeekLength)
            return;
        const int64_t corr = calcCrossCorr(pRef + size_t(offset) * m_nChannels, m_midBuffer.data());
        const int64_t score = (corr + 1) * m_weights[size_t(offset)];
        if (best < 0 || score > bestScore) {
            bestScore = score;
            best = offset;
        }
    };
    for (int offset = kScanStart; offset <= kScanEnd; offset += kScanStep)
        tryOffset(offset);
    if (best < 0)
        tryOffset(m_nSeekLength / 2);
    for (const auto& steps : kRefineSteps) {
        const int centre = best;
        for (int step : steps) {
            tryOffset(centre - step);
            tryOffset(centre + step);
        }
    }
    return std::max(best, 0);
}

int CAudioStretch::seekBestOverlapPosition(const int16_t* pRef)
{
    if (m_nSeekLength <= 1)
        return 0;
    return m_bQuickSeek ? seekBestOverlapPositionQuick(pRef) : seekBestOverlapPositionFull(pRef);
}

void CAudioStretch::overlapStereo(int16_t* pOutput, const int16_t* pInput) const
{
    const int n = m_nOverlapLength, shift = m_nOverlapDividerBits + 1;
    const int16_t* mid = m_midBuffer.data();
    for (int i = 0; i < n; ++i) {
        const int fadeIn = i, fadeOut = n - i;
        pOutput[2 * i] = int16_t((pInput[2 * i] * fadeIn + mid[2 * i] * fadeOut) >> shift);
        pOutput[2 * i + 1] = int16_t((pInput[2 * i + 1] * fadeIn + mid[2 * i + 1] * fadeOut) >> shift);
    }
}

void CAudioStretch::overlapMono(int16_t* pOutput, const int16_t* pInput) const
{
    const int n = m_nOverlapLength, shift = m_nOverlapDividerBits + 1;
    const int16_t* mid = m_midBuffer.data();
    for (int i = 0; i < n; ++i)
        pOutput[i] = int16_t((pInput[i] * i + mid[i] * (n - i)) >> shift);
}

void CAudioStretch::overlapMulti(int16_t* pOutput, const int16_t* pInput) const
{
    const int n = m_nOverlapLength, shift = m_nOverlapDividerBits + 1, c = m_nChannels;
    const int16_t* mid = m_midBuffer.data();
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < c; ++k) {
            const size_t at = size_t(i) * c + k;
            pOutput[at] = int16_t((pInput[at] * i + mid[at] * (n - i)) >> shift);
        }
}

void CAudioStretch::overlap(int16_t* pOutput, const int16_t* pInput) const
{
    if (m_nChannels == 2)
        overlapStereo(pOutput, pInput);
    else if (m_nChannels == 1)
        overlapMono(pOutput, pInput);
    else
        overlapMulti(pOutput, pInput);
}

int CAudioStretch::processSamples(int16_t* pOutput, int nOutputFrames)
{
    const int c = m_nChannels;
    const int middle = m_nSeekWindowLength - 2 * m_nOverlapLength;
    const int perSequence = m_nOverlapLength + std::max(middle, 0);
    int written = 0;
    while (m_nInputCount >= m_nSampleReq * c && written + perSequence <= nOutputFrames) {
        const int16_t* in = m_inputBuffer.data() + m_nInputRead;
        const int offset = seekBestOverlapPosition(in);
        int16_t* out = pOutput + size_t(written) * c;
        overlap(out, in + size_t(offset) * c);
        out += size_t(m_nOverlapLength) * c;
        if (middle > 0)
            std::memcpy(out, in + size_t(offset + m_nOverlapLength) * c, sizeof(int16_t) * size_t(middle) * c);
        written += perSequence;
        std::memcpy(m_midBuffer.data(), in + size_t(offset + m_nSeekWindowLength - m_nOverlapLength) * c,
                    sizeof(int16_t) * size_t(m_nOverlapLength) * c);
        const double advance = m_dNominalSkip + m_dSkipFract;
        const int skip = int(advance);
        m_dSkipFract = advance - skip;
        const int drop = std::min(skip * c, m_nInputCount);
        m_nInputRead += drop;
        m_nInputCount -= drop;
    }
    return written;
}

// Takes as many frames as fit into the input buffer (moving the unread part
// to the front first): frames taken.
int CAudioStretch::appendInput(const int16_t* pInput, int nFrames)
{
    const int c = m_nChannels;
    if (m_nInputRead + m_nInputCount + nFrames * c > kInputSamples && m_nInputRead > 0) {
        std::memmove(m_inputBuffer.data(), m_inputBuffer.data() + m_nInputRead, sizeof(int16_t) * m_nInputCount);
        m_nInputRead = 0;
    }
    const int room = (kInputSamples - m_nInputRead - m_nInputCount) / c;
    const int take = std::min(nFrames, room);
    if (take > 0)
        std::memcpy(m_inputBuffer.data() + m_nInputRead + m_nInputCount, pInput, sizeof(int16_t) * size_t(take) * c);
    m_nInputCount += take * c;
    return take;
}

int CAudioStretch::process(const int16_t* pInput, int nFrames, int16_t* pOutput, int nOutputFrames)
{
    if (!pOutput || nOutputFrames < 0 || (nFrames > 0 && !pInput))
        return 0;
    int written = 0, taken = 0;
    for (;;) {
        taken += appendInput(pInput + size_t(taken) * m_nChannels, std::max(nFrames - taken, 0));
        const int made = processSamples(pOutput + size_t(written) * m_nChannels, nOutputFrames - written);
        written += made;
        if (taken >= nFrames || made == 0)
            return written;
    }
}

int CAudioStretch::getLeftBuffer(int16_t* pOutput, int nFrames)
{
    const int c = m_nChannels;
    const int frames = std::min(nFrames, m_nInputCount / c);
    if (pOutput && frames > 0)
        std::memcpy(pOutput, m_inputBuffer.data() + m_nInputRead, sizeof(int16_t) * size_t(frames) * c);
    clearInput();
    return std::max(frames, 0);
}
