// The process-wide record of what a crash report says about the user's work:
// the timeline state and the preview size that belongs to it. Kept in memory;
// any thread may update or read it.
#pragma once

#include <cstdint>
#include <mutex>

namespace kivo {

// The preview canvas of the reported state.
struct BReportFileInfo {
    int32_t previewHeight = 0;
    float previewRatio = 0.f;
};

class BCrashReportInfoManager {
public:
    // Timeline state bits.
    enum TimelineState : int {
        StateEdit = 0x2,
        StatePlaying = 0x4,
        StatePaused = 0x8,
        StatePreviewing = 0x10,
        StateMaking = 0x20,
        StateCoverEdit = 0x40,
    };

    static BCrashReportInfoManager* Inst();

    // Stores the state bits and the preview size for the next report.
    void UpdateReportTimelineState(int state, const BReportFileInfo& info);
    int ReportTimelineState() const;
    BReportFileInfo ReportFileInfo() const;

private:
    BCrashReportInfoManager() = default;

    mutable std::mutex m_mutex;
    int m_state = 0;
    BReportFileInfo m_info;
};

}  // namespace kivo
