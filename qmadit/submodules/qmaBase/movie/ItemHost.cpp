#include "movie/ItemHost.h"

#include <map>
#include <mutex>

#include "movie/ItemRecords.h"

namespace {
std::mutex g_hostLock;
std::map<CBaseInst*, IItemHost*>& hosts() {
  static std::map<CBaseInst*, IItemHost*> map;
  return map;
}
}  // namespace

IItemHost* qmaItemHostOf(CBaseInst* inst) {
  if (inst == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_hostLock);
  auto it = hosts().find(inst);
  return it == hosts().end() ? nullptr : it->second;
}

void qmaSetItemHost(CBaseInst* inst, IItemHost* host) {
  std::lock_guard<std::mutex> lock(g_hostLock);
  if (host)
    hosts()[inst] = host;
  else
    hosts().erase(inst);
}

void qmaResetRectF(RECTF* rect) {
  if (rect) *rect = RECTF{0, 0, 1, 1};
}

void qmaSetRectInt(int left, int top, int right, int bottom, tagRECT* rect) {
  if (rect) *rect = tagRECT{left, top, right, bottom};
}

bool qmaCompKeyFrameValue(qmaKeyValue a, qmaKeyValue b) { return a.time < b.time; }
bool qmaCompKeyFramePoint(qmaKeyPoint a, qmaKeyPoint b) { return a.time < b.time; }
bool qmaCompKeyFrameRectf(qmaKeyRectf a, qmaKeyRectf b) { return a.time < b.time; }
