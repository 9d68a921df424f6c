#include "codec/CBaseSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

CBaseSource::CBaseSource(CBaseInst* inst) : CBaseObject(inst), m_samples(10) { SetObjectName("CBaseSource"); }

CBaseSource::~CBaseSource()
{
    deleteSamples();
    free(m_pPath);
    m_pPath = nullptr;
}

int CBaseSource::OpenSource(const char* path, long long size, int kind, bool fullScan)
{
    (void)path;
    (void)fullScan;
    m_nKind = kind;
    m_llFileSize = size;
    return 0;
}

int CBaseSource::CloseSource()
{
    deleteSamples();
    return 0;
}

void CBaseSource::deleteSamples()
{
    while (qmaSampleItem* s = m_samples.RemoveHead())
        delete s;
}

void CBaseSource::appendSample(long long pos, long long time, int size, int flags)
{
    qmaSampleItem* prev = m_samples.Get(m_samples.GetTailPosition());
    if (prev && prev->time > 0 && (time == 0 || time <= prev->time))
        time = prev->time + m_nFrameTime / 1000;
    qmaSampleItem* s = new qmaSampleItem{pos, time, size, flags};
    m_samples.AddTail(s);
}

void CBaseSource::GetSampleTimes(long long* out, int max)
{
    auto pos = m_samples.GetHeadPosition();
    for (int i = 0; pos && i < max; ++i)
        out[i] = m_samples.GetNext(pos)->time;
}

int CBaseSource::GetMaxGopNum()
{
    if (m_samples.GetCount() == 0)
        FillIndexEntries();
    if (m_nMaxGop != 0)
        return m_nMaxGop;
    int best = 0, count = 0;
    bool seenKey = false;
    auto pos = m_samples.GetHeadPosition();
    while (pos) {
        qmaSampleItem* s = m_samples.GetNext(pos);
        if (s->flags > 0) {
            if (seenKey || count > 0)
                best = std::max(best, count);
            count = 1;
            seenKey = true;
        } else {
            ++count;
        }
    }
    best = std::max(best, count);
    m_nMaxGop = best;
    return best;
}

long long CBaseSource::GetNextPts(long long time)
{
    auto pos = m_samples.GetHeadPosition();
    while (pos) {
        qmaSampleItem* s = m_samples.GetNext(pos);
        if (s->time >= time) {
            if (!pos)
                return time;
            return m_samples.Get(pos)->time;
        }
    }
    return -1;
}

long long CBaseSource::GetPrevPts(long long time)
{
    auto pos = m_samples.GetTailPosition();
    while (pos) {
        qmaSampleItem* s = m_samples.GetPrev(pos);
        if (s->time <= time) {
            if (!pos)
                return time;
            return m_samples.Get(pos)->time;
        }
    }
    return -1;
}

long long CBaseSource::GetPktSize(long long from, long long to)
{
    long long n = 0;
    auto pos = m_samples.GetHeadPosition();
    while (pos) {
        qmaSampleItem* s = m_samples.GetNext(pos);
        if (s->time >= to)
            break;
        if (s->time >= from)
            ++n;
    }
    return n - 1;
}

void CBaseSource::sortSampleList()
{
    std::vector<qmaSampleItem*> all;
    all.reserve(m_samples.GetCount());
    while (qmaSampleItem* s = m_samples.RemoveHead())
        all.push_back(s);
    std::stable_sort(all.begin(), all.end(),
                     [](const qmaSampleItem* a, const qmaSampleItem* b) { return a->time < b->time; });
    for (qmaSampleItem* s : all)
        m_samples.AddTail(s);
}
