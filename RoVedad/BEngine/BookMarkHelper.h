// Bookmarks of user files and folders the editor must reach again.
//
// Linux has no App Sandbox and no security-scoped bookmarks: every file the
// user can name stays reachable. This layer keeps the interface of the
// bookmark keeper and does nothing; it says so once in the main log.
#pragma once

#include <QString>

// True when the process runs inside an application sandbox that needs
// bookmarks; never on Linux.
bool IsKIVOUnderSandbox();

class BookMarkHelper {
public:
    // The process-wide instance, created on first use from any thread.
    static BookMarkHelper* shared();

    // Would keep a bookmark for path; nothing to do without a sandbox.
    void RegisterBookmark(const QString& path);
    // -1 (no bookmark), 0 (valid) or 1 (stale); always -1 here.
    int URLBookmarkObsolate(const QString& path) const;
    // Where the bookmarked item is now; always empty here.
    QString GetURLLastKnownPath(const QString& path) const;
    // Logs the number of bookmarks kept (0).
    void CheckSize() const;

private:
    BookMarkHelper();
};
