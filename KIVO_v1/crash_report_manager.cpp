#include "crash_report_manager.h"

namespace kivo {

BCrashReportInfoManager* BCrashReportInfoManager::Inst()
{
    static BCrashReportInfoManager* inst = new BCrashReportInfoManager();
    return inst;
}

void BCrashReportInfoManager::UpdateReportTimelineState(int state, const BReportFileInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = state;
    m_info = info;
}

int BCrashReportInfoManager::ReportTimelineState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

BReportFileInfo BCrashReportInfoManager::ReportFileInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

}  // namespace kivo
