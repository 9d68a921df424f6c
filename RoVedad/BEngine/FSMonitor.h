// Watches the material files imported into a media bin, so that the bin can
// follow a file that was renamed or moved, mark it lost when it was deleted or
// moved to the trash, and restore it when it comes back.
//
// Each watched file is held open read-only; a poll every 200 ms asks the
// kernel for the descriptor's current path (/proc/self/fd), which follows the
// file through renames and moves, into the trash and back. An inotify watch on
// each file's inode makes the poll run at once when the file is moved, linked
// or unlinked; the timer stays as the upper bound on latency. Everything runs
// on the main thread and the signals reach their receivers during the poll.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class QSocketNotifier;
class QTimer;

// The current path of an open descriptor; empty when fd is -1, the query
// fails, or the file has no name any more (unlinked).
QString GetFDNewName(int fd);

// True when path lies in a trash folder: it contains ".Trash" (a volume's
// ".Trash-<uid>" or ".Trash/<uid>") or lies in the user's freedesktop trash
// "<XDG data home>/Trash/".
bool IsTrashPath(const QString& path);

class FSMonitor : public QObject {
    Q_OBJECT
public:
    struct PathInfo {
        int fd = -1;
        bool deleted = false;
        QString last_known_path;
        int wd = -1;  // inotify watch of the file's inode; -1 when none
        // The descriptor's path when it was opened. The kernel names a file by
        // its real path (symbolic links resolved), so a move is a change of
        // that path, not a difference from the watched path's spelling.
        QString fd_path;
    };
    using RenameFilter = std::function<bool(const QString& oldPath, const QString& newPath)>;

    // The process-wide monitor, created on the first call.
    static FSMonitor* GetInstance();

    explicit FSMonitor(QObject* parent = nullptr);
    ~FSMonitor() override;

    // Starts watching path. True when it is watched now (also when it already
    // was, or when no file exists there: it then starts as deleted, without a
    // signal); false when an existing file cannot be opened.
    bool AddPath(const QString& path);
    // Stops watching path; true when it was watched.
    bool RemovePath(const QString& path);
    // Stops watching every path; filters stay.
    void RemoveAllWatchingPathes();
    // Asked, in the order added, before any rename is reported; a refusal
    // reports the old path as deleted instead.
    void AddRenameFilter(RenameFilter filter);

    // Starts polling; true when it started now, false when it was running.
    bool BringUp();
    // Stops polling; true when it stopped now.
    bool Shutdown();
    bool IsRunning() const { return running_; }
    void SetInterval(int ms);

    // The watched paths, in the order a poll visits them.
    QStringList watchedPaths() const;

signals:
    void SigPathRenamed(const QString& old_filename, const QString& new_filename);
    void SigPathHasDeleted(const QString& filename);
    void SigPathHasPutback(const QString& filename);

private slots:
    void CheckPathes();
    void CheckPathesUnderSanbox();

private:
    void ProcessFileDeleted(const QString& path);
    void ProcessFileRenamed(const QString& path, const QString& newPath);
    void ProcessFilePutback(const QString& path);
    void ProcessFileDeletedUnderSandbox(const QString& path, const QString& known);
    void ProcessFileRenamedUnderSandbox(const QString& path, const QString& newPath, const QString& known);
    void ProcessFilePutbackUnderSandbox(const QString& path, const QString& known);

    void dropRecord(PathInfo& info);
    // Opens path read-only into info (fd and fd_path); false when it fails.
    static bool openInto(PathInfo& info, const QString& path);
    void addInotifyWatch(PathInfo& info, const QString& path);
    void readInotify();

    std::map<QString, PathInfo> paths_;
    std::vector<RenameFilter> rename_filters_;
    QStringList pending_removals_;
    QTimer* timer_ = nullptr;
    bool running_ = false;
    bool sandbox_ = false;

    int inotify_fd_ = -1;
    QSocketNotifier* inotify_notifier_ = nullptr;
    std::map<int, int> watch_refs_;  // inotify watch -> records using it
    bool poll_scheduled_ = false;
};
