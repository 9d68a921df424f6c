// Times repeated operations with a stop watch and reports the longest,
// shortest and average lap, laps per second and data throughput.
#pragma once

#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class StopWatchInterface {
public:
    virtual ~StopWatchInterface() = default;
    virtual void startLap() = 0;
    virtual void stopLap() = 0;
    virtual void reset() { m_fLapTime = 0.0f; }
    virtual float getLapTime() const { return m_fLapTime; }

protected:
    // Lap time = (now - start) in milliseconds.
    void finishLap();

    float m_fLapTime = 0.0f;
    struct timeval m_start = {0, 0};
};

// Processor stop watch: wall clock between two points.
class StopWatchCPU : public StopWatchInterface {
public:
    void startLap() override;
    void stopLap() override;
};

// OpenGL stop watch: as the processor one, with glFinish after reading the
// clock at both points (the starting wait falls inside the lap). Needs the
// calling thread's GL context.
class StopWatchOGL : public StopWatchInterface {
public:
    void startLap() override;
    void stopLap() override;
};

class StatsRecorder {
public:
    enum Device { CPU = 0, OGL = 2 };

    explicit StatsRecorder(Device device);
    virtual ~StatsRecorder();

    StatsRecorder(const StatsRecorder&) = delete;
    StatsRecorder& operator=(const StatsRecorder&) = delete;

    void startRecord();
    void stopRecord();
    void registerSize(uint64_t nBytes) { m_nBytes += nBytes; }

    // Longest / shortest lap (the first of equal ones); 0 with no lap.
    float maxExecTime() const;
    float minExecTime() const;
    float avgExecTime() const;
    // Laps per second.
    float fps() const;
    // Gibibytes per second.
    float throughput() const;

    bool isRecording() const { return m_bRecording; }
    size_t lapCount() const { return m_laps.size(); }

    // Adds a lap without the stop watch (for laps measured elsewhere).
    void addLap(float fMs) { m_laps.push_back(fMs); }

private:
    float sumLaps() const;

    Device m_device;
    bool m_bRecording = false;
    uint64_t m_nBytes = 0;
    std::vector<float> m_laps;
    StopWatchInterface* m_pWatch = nullptr;
};

// Lap time in ms between two time-of-day readings (exposed for checks).
float qmaLapMilliseconds(const struct timeval& start, const struct timeval& stop);
