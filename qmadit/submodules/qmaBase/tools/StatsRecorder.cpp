#include "tools/StatsRecorder.h"

#include <GL/glew.h>

float qmaLapMilliseconds(const struct timeval& start, const struct timeval& stop)
{
    double ms = (double)(stop.tv_sec - start.tv_sec) * 1000.0 + (double)(stop.tv_usec - start.tv_usec) * 0.001;
    return (float)ms;
}

void StopWatchInterface::finishLap()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    m_fLapTime = qmaLapMilliseconds(m_start, now);
}

void StopWatchCPU::startLap() { gettimeofday(&m_start, nullptr); }

void StopWatchCPU::stopLap() { finishLap(); }

void StopWatchOGL::startLap()
{
    gettimeofday(&m_start, nullptr);
    glFinish();
}

void StopWatchOGL::stopLap()
{
    finishLap();
    glFinish();
}

StatsRecorder::StatsRecorder(Device device) : m_device(device)
{
    if (device == CPU)
        m_pWatch = new StopWatchCPU();
    else if (device == OGL)
        m_pWatch = new StopWatchOGL();
}

StatsRecorder::~StatsRecorder() { delete m_pWatch; }

void StatsRecorder::startRecord()
{
    if (!m_pWatch)
        return;
    m_pWatch->startLap();
    m_bRecording = true;
}

void StatsRecorder::stopRecord()
{
    if (!m_pWatch)
        return;
    m_pWatch->stopLap();
    m_laps.push_back(m_pWatch->getLapTime());
}

float StatsRecorder::maxExecTime() const
{
    if (m_laps.empty())
        return 0.0f;
    float best = m_laps[0];
    for (float v : m_laps)
        if (v > best)
            best = v;
    return best;
}

float StatsRecorder::minExecTime() const
{
    if (m_laps.empty())
        return 0.0f;
    float best = m_laps[0];
    for (float v : m_laps)
        if (v < best)
            best = v;
    return best;
}

float StatsRecorder::sumLaps() const
{
    float sum = 0.0f;
    for (float v : m_laps)
        sum += v;
    return sum;
}

float StatsRecorder::avgExecTime() const { return sumLaps() / (float)m_laps.size(); }

float StatsRecorder::fps() const { return (float)m_laps.size() * 1000.0f / sumLaps(); }

float StatsRecorder::throughput() const { return (float)m_nBytes * 9.313226e-7f / sumLaps(); }
