#include "BClipRecords.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>

namespace {
std::atomic<int64_t> g_idCounter{0};  // advanced by every id
std::atomic<int64_t> g_lastId{0};     // the last id handed out
}  // namespace

int64_t BNextClipId()
{
    const int64_t candidate = QDateTime::currentMSecsSinceEpoch() + g_idCounter.fetch_add(1);
    int64_t last = g_lastId.load();
    int64_t id;
    do {
        id = std::max(candidate, last + 1);
    } while (!g_lastId.compare_exchange_weak(last, id));
    return id;
}

bool BFitFades(int64_t d, int& fadeIn, int& fadeOut)
{
    if (d >= int64_t(fadeIn) + fadeOut)
        return false;
    if (d <= 2 * int64_t(std::min(fadeIn, fadeOut))) {
        fadeIn = fadeOut = static_cast<int>(d / 2);
    } else if (fadeOut < fadeIn) {
        fadeIn = static_cast<int>(d - fadeOut);
    } else {
        fadeOut = static_cast<int>(d - fadeIn);
    }
    return true;
}
