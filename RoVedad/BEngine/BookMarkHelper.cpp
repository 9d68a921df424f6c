#include "BookMarkHelper.h"

#include "KivoLog.h"

bool IsKIVOUnderSandbox() { return false; }

BookMarkHelper* BookMarkHelper::shared()
{
    static BookMarkHelper instance;  // thread-safe initialisation
    return &instance;
}

BookMarkHelper::BookMarkHelper()
{
    KLOG_INFO("BookMarkHelper init: no sandbox on this platform, bookmarks are not needed");
}

void BookMarkHelper::RegisterBookmark(const QString&) {}

int BookMarkHelper::URLBookmarkObsolate(const QString&) const { return -1; }

QString BookMarkHelper::GetURLLastKnownPath(const QString&) const { return QString(); }

void BookMarkHelper::CheckSize() const { KLOG_INFO("urls_dict size : 0"); }
