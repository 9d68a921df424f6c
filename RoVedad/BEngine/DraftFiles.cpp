#include "DraftFiles.h"

#include "KivoLog.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace draftfiles {

bool IsSymLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool StaysUnder(const QString& path, const QString& root)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) {
        KLOG_WARN("{} is a symbolic link; left alone", path.toStdString());
        return false;
    }
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (real.isEmpty() || realRoot.isEmpty() || !real.startsWith(realRoot + "/")) {
        KLOG_WARN("{} leads outside the draft root {}; left alone", path.toStdString(), root.toStdString());
        return false;
    }
    return true;
}

ReadResult ReadBounded(const QString& path, QByteArray* bytes)
{
    bytes->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        return errno == ELOOP ? ReadResult::Link : ReadResult::Failed;
    }
    struct stat st {};
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0) {
        result = ReadResult::Failed;
    } else if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
        result = ReadResult::TooLarge;
    } else {
        // Snapshots and index files are replaced whole, never appended to:
        // the size measured is what there is to read.
        bytes->resize(static_cast<int>(st.st_size));
        qint64 got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + got, size_t(bytes->size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got != bytes->size())
            result = ReadResult::Failed;
    }
    ::close(fd);
    if (result != ReadResult::Ok)
        bytes->clear();
    return result;
}

}  // namespace draftfiles
