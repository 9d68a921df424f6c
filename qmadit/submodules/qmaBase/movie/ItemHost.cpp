#include "movie/ItemHost.h"

#include <map>
#include <mutex>

#include "movie/ItemRecords.h"

namespace {
std::mutex g_hostLock;
std::map<CBaseInst*, IItemHost*>& hosts()
{
    static std::map<CBaseInst*, IItemHost*> map;
    return map;
}
}  // namespace

IItemHost* qmaItemHostOf(CBaseInst* inst)
{
    if (inst == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_hostLock);
    auto it = hosts().find(inst);
    return it == hosts().end() ? nullptr : it->second;
}

void qmaSetItemHost(CBaseInst* inst, IItemHost* host)
{
    std::lock_guard<std::mutex> lock(g_hostLock);
    if (host)
        hosts()[inst] = host;
    else
        hosts().erase(inst);
}

// qmaResetRectF and qmaSetRectInt are the frame-drawing helpers
// (draw/qmaFrameDraw.cpp), declared for the items in ItemRecords.h.

bool qmaCompKeyFrameValue(qmaKeyValue a, qmaKeyValue b) { return a.time < b.time; }
bool qmaCompKeyFramePoint(qmaKeyPoint a, qmaKeyPoint b) { return a.time < b.time; }
bool qmaCompKeyFrameRectf(qmaKeyRectf a, qmaKeyRectf b) { return a.time < b.time; }
