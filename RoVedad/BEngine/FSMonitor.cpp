#include "FSMonitor.h"

#include "BookMarkHelper.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kPollIntervalMs = 200;
constexpr uint32_t kInotifyMask = IN_MOVE_SELF | IN_ATTRIB | IN_DELETE_SELF;

int openReadOnly(const QString& path) { return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC); }

bool existsAt(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

}  // namespace

QString GetFDNewName(int fd)
{
    if (fd < 0)
        return QString();
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return QString();
    QByteArray target(buffer, static_cast<int>(n));
    // An unlinked file has no path any more.
    if (target.endsWith(" (deleted)"))
        return QString();
    return QString::fromUtf8(target);
}

bool IsTrashPath(const QString& path)
{
    if (path.contains(QLatin1String(".Trash")))
        return true;
    const QString homeTrash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/";
    return path.startsWith(homeTrash);
}

FSMonitor* FSMonitor::GetInstance()
{
    static FSMonitor instance;
    return &instance;
}

FSMonitor::FSMonitor(QObject* parent) : QObject(parent)
{
    timer_ = new QTimer(this);
    timer_->setInterval(kPollIntervalMs);
    sandbox_ = IsKIVOUnderSandbox();
    if (sandbox_)
        connect(timer_, &QTimer::timeout, this, &FSMonitor::CheckPathesUnderSanbox);
    else
        connect(timer_, &QTimer::timeout, this, &FSMonitor::CheckPathes);

    inotify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd_ >= 0) {
        inotify_notifier_ = new QSocketNotifier(inotify_fd_, QSocketNotifier::Read, this);
        connect(inotify_notifier_, &QSocketNotifier::activated, this, &FSMonitor::readInotify);
    } else {
        qDebug() << "FSMonitor: inotify unavailable, polling only";
    }
}

FSMonitor::~FSMonitor()
{
    timer_->stop();
    for (auto& entry : paths_)
        dropRecord(entry.second);
    paths_.clear();
    if (inotify_fd_ >= 0)
        ::close(inotify_fd_);
}

void FSMonitor::dropRecord(PathInfo& info)
{
    if (info.fd >= 0)
        ::close(info.fd);
    info.fd = -1;
    info.fd_path.clear();
    if (info.wd >= 0) {
        auto ref = watch_refs_.find(info.wd);
        if (ref != watch_refs_.end() && --ref->second <= 0) {
            if (inotify_fd_ >= 0)
                ::inotify_rm_watch(inotify_fd_, info.wd);
            watch_refs_.erase(ref);
        }
    }
    info.wd = -1;
}

bool FSMonitor::openInto(PathInfo& info, const QString& path)
{
    info.fd = openReadOnly(path);
    info.fd_path = GetFDNewName(info.fd);
    return info.fd >= 0;
}

void FSMonitor::addInotifyWatch(PathInfo& info, const QString& path)
{
    if (inotify_fd_ < 0 || info.wd >= 0)
        return;
    const int wd = ::inotify_add_watch(inotify_fd_, QFile::encodeName(path).constData(), kInotifyMask);
    if (wd < 0)
        return;
    info.wd = wd;
    ++watch_refs_[wd];
}

void FSMonitor::readInotify()
{
    char buffer[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
    while (::read(inotify_fd_, buffer, sizeof(buffer)) > 0) {
    }
    // A change was seen: poll at once rather than waiting for the timer.
    if (running_ && !poll_scheduled_) {
        poll_scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            poll_scheduled_ = false;
            if (running_)
                sandbox_ ? CheckPathesUnderSanbox() : CheckPathes();
        });
    }
}

bool FSMonitor::AddPath(const QString& path)
{
    BookMarkHelper::shared()->RegisterBookmark(path);
    if (paths_.count(path))
        return true;
    PathInfo info;
    if (QFileInfo::exists(path)) {
        const bool opened = openInto(info, path);
        qDebug() << "AddPath" << path << " fd" << info.fd;
        if (!opened)
            return false;
        addInotifyWatch(info, path);
    } else {
        qDebug() << "AddPath"
                 << " has been deleted :"
                 << "true";
        info.deleted = true;
    }
    paths_.emplace(path, info);
    return true;
}

bool FSMonitor::RemovePath(const QString& path)
{
    auto it = paths_.find(path);
    if (it == paths_.end())
        return false;
    dropRecord(it->second);
    paths_.erase(it);
    return true;
}

void FSMonitor::RemoveAllWatchingPathes()
{
    for (auto& entry : paths_)
        dropRecord(entry.second);
    paths_.clear();
}

void FSMonitor::AddRenameFilter(RenameFilter filter) { rename_filters_.push_back(std::move(filter)); }

bool FSMonitor::BringUp()
{
    if (running_)
        return false;
    timer_->start();
    running_ = true;
    return true;
}

bool FSMonitor::Shutdown()
{
    if (!running_)
        return false;
    timer_->stop();
    running_ = false;
    return true;
}

void FSMonitor::SetInterval(int ms) { timer_->setInterval(ms); }

QStringList FSMonitor::watchedPaths() const
{
    QStringList list;
    for (const auto& entry : paths_)
        list << entry.first;
    return list;
}

void FSMonitor::CheckPathes()
{
    // The walk goes by key, so that records added during it (renames) are
    // visited when they sort later, and nothing a receiver does can leave an
    // iterator dangling.
    auto it = paths_.begin();
    while (it != paths_.end()) {
        const QString watched = it->first;
        const PathInfo info = it->second;
        const QString current = GetFDNewName(info.fd);
        const bool watchedExists = existsAt(watched);
        const bool currentExists = existsAt(current);
        const bool inTrash = IsTrashPath(current);

        if ((!watchedExists && !currentExists) || (currentExists && inTrash)) {
            ProcessFileDeleted(watched);
        } else if (currentExists) {
            const QString openedAt = info.fd_path.isEmpty() ? watched : info.fd_path;
            if (current != openedAt && !info.deleted)
                ProcessFileRenamed(watched, current);
            else if (watchedExists && info.deleted)
                ProcessFilePutback(watched);
        } else if (info.deleted) {
            ProcessFilePutback(watched);
        }
        it = paths_.upper_bound(watched);
    }
    for (const QString& path : pending_removals_) {
        auto found = paths_.find(path);
        if (found != paths_.end()) {
            dropRecord(found->second);
            paths_.erase(found);
        }
    }
    pending_removals_.clear();
}

void FSMonitor::ProcessFileDeleted(const QString& path)
{
    auto it = paths_.find(path);
    if (it == paths_.end() || it->second.deleted)
        return;
    // The descriptor stays open, so that a file put back from the trash is seen.
    it->second.deleted = true;
    emit SigPathHasDeleted(path);
}

void FSMonitor::ProcessFileRenamed(const QString& path, const QString& newPath)
{
    for (const RenameFilter& filter : rename_filters_) {
        if (!filter(path, newPath)) {
            ProcessFileDeleted(path);
            return;
        }
    }
    auto it = paths_.find(path);
    if (it == paths_.end())
        return;
    PathInfo moved;
    if (!openInto(moved, newPath))
        return;  // tried again at the next poll
    moved.deleted = it->second.deleted;
    moved.last_known_path = it->second.last_known_path;
    // The old record keeps nothing open; it is erased after the walk.
    dropRecord(it->second);
    pending_removals_ << path;
    if (paths_.count(newPath)) {
        ::close(moved.fd);
    } else {
        addInotifyWatch(moved, newPath);
        paths_.emplace(newPath, moved);
    }
    emit SigPathRenamed(path, newPath);
}

void FSMonitor::ProcessFilePutback(const QString& path)
{
    auto it = paths_.find(path);
    if (it == paths_.end() || !it->second.deleted)
        return;
    PathInfo& info = it->second;
    dropRecord(info);
    if (!openInto(info, path))
        return;  // stays deleted; tried again at the next poll
    addInotifyWatch(info, path);
    info.deleted = false;
    emit SigPathHasPutback(path);
}

// Sandbox mode: bookmarks tell where a file went. There is no sandbox on
// Linux, so these passes find nothing to do; they are kept for the interface.
void FSMonitor::CheckPathesUnderSanbox()
{
    if (!IsKIVOUnderSandbox())
        return;
    BookMarkHelper* bookmarks = BookMarkHelper::shared();
    auto it = paths_.begin();
    while (it != paths_.end()) {
        const QString watched = it->first;
        const PathInfo info = it->second;
        const int stale = bookmarks->URLBookmarkObsolate(watched);
        const QString known = info.last_known_path.isEmpty() ? watched : info.last_known_path;
        const QString resolved = bookmarks->GetURLLastKnownPath(watched);
        const bool inTrash = resolved.contains(QLatin1String(".Trash"));
        if (stale != -1) {
            if (stale != 0 && inTrash && !info.deleted)
                ProcessFileDeletedUnderSandbox(watched, known);
            else if (resolved == known && info.deleted)
                ProcessFilePutbackUnderSandbox(watched, known);
            else if (resolved != known && !info.deleted)
                ProcessFileRenamedUnderSandbox(watched, resolved, known);
        }
        it = paths_.upper_bound(watched);
    }
}

void FSMonitor::ProcessFileDeletedUnderSandbox(const QString& path, const QString& known)
{
    auto it = paths_.find(path);
    if (it == paths_.end() || it->second.deleted)
        return;
    it->second.deleted = true;
    emit SigPathHasDeleted(known);
}

void FSMonitor::ProcessFileRenamedUnderSandbox(const QString& path, const QString& newPath, const QString& known)
{
    for (const RenameFilter& filter : rename_filters_) {
        if (!filter(path, newPath)) {
            ProcessFileDeleted(path);
            return;
        }
    }
    auto it = paths_.find(path);
    if (it == paths_.end())
        return;
    emit SigPathRenamed(known, newPath);
    it = paths_.find(path);
    if (it != paths_.end())
        it->second.last_known_path = newPath;
}

void FSMonitor::ProcessFilePutbackUnderSandbox(const QString& path, const QString& known)
{
    auto it = paths_.find(path);
    if (it == paths_.end() || !it->second.deleted)
        return;
    it->second.deleted = false;
    emit SigPathHasPutback(known);
}
