#include "engine/qmaEngineList.h"

#include <mutex>

#include "base/CObjectList.h"
#include "engine/CEngnEditor.h"

namespace {

// Block size 10, as every engine list. Made on first use and freed when the
// library unloads.
struct EngineList {
    std::mutex lock;
    CObjectList<CEngnEditor> engines{10};
};

EngineList& list()
{
    static EngineList s;
    return s;
}

}  // namespace

void qmaEngnListAdd(CEngnEditor* pEngn)
{
    if (!pEngn)
        return;
    std::lock_guard<std::mutex> guard(list().lock);
    list().engines.AddTail(pEngn);
}

bool qmaEngnListRemove(CEngnEditor* pEngn)
{
    std::lock_guard<std::mutex> guard(list().lock);
    return pEngn && list().engines.RemoveObject(pEngn);
}

CEngnEditor* qmaEngnListFind(const void* hEngine)
{
    if (!hEngine)
        return nullptr;
    std::lock_guard<std::mutex> guard(list().lock);
    QMA_POSITION pos = list().engines.GetHeadPosition();
    while (pos) {
        CEngnEditor* engn = list().engines.GetNext(pos);
        if (engn == hEngine)
            return engn;
    }
    return nullptr;
}

CEngnEditor* qmaEngnListTrackOwner(const void* hTrack)
{
    std::lock_guard<std::mutex> guard(list().lock);
    QMA_POSITION pos = list().engines.GetHeadPosition();
    while (pos) {
        CEngnEditor* engn = list().engines.GetNext(pos);
        if (engn->CheckMovieTrack(static_cast<CMovieTrack*>(const_cast<void*>(hTrack))) == 0)
            return engn;
    }
    return nullptr;
}

CEngnEditor* qmaEngnListItemOwner(const void* hItem)
{
    std::lock_guard<std::mutex> guard(list().lock);
    QMA_POSITION pos = list().engines.GetHeadPosition();
    while (pos) {
        CEngnEditor* engn = list().engines.GetNext(pos);
        if (engn->CheckMovieMedia(static_cast<CItemBase*>(const_cast<void*>(hItem))) == 0)
            return engn;
    }
    return nullptr;
}

int qmaEngnListCount()
{
    std::lock_guard<std::mutex> guard(list().lock);
    return list().engines.GetCount();
}
