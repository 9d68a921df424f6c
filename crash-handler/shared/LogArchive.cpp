#include "LogArchive.h"

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipnewinfo.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace kivo {
namespace logarchive {

namespace {

enum class Kind { Header, Pair };
struct Rule {
    const char* name;
    int length;
    Kind kind;
};
// Longer names first where one begins another.
const Rule kRules[] = {
    {"cookie", 6, Kind::Header},    {"authorization", 13, Kind::Header}, {"sessdata", 8, Kind::Pair},
    {"velt_jct", 8, Kind::Pair},    {"csrf_token", 10, Kind::Pair},      {"csrf", 4, Kind::Pair},
    {"access_key", 10, Kind::Pair}, {"access_token", 12, Kind::Pair},    {"sign", 4, Kind::Pair},
    {"appkey", 6, Kind::Pair},
};
const char kRedacted[] = "[redacted]";

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool wordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
inline bool pairEnd(char c)
{
    switch (c) {
    case '&':
    case ';':
    case ',':
    case ' ':
    case '\t':
    case '"':
    case '\'':
    case ')':
    case ']':
    case '}':
    case '\r': return true;
    default: return false;
    }
}

bool matchesAt(const char* s, int n, int i, const Rule& r)
{
    if (i + r.length > n)
        return false;
    for (int k = 0; k < r.length; ++k) {
        if (lower(s[i + k]) != r.name[k])
            return false;
    }
    return true;
}

// The value's range after a matched name at [i, i + length): [begin, end).
bool valueRange(const char* s, int n, int afterName, Kind kind, int* begin, int* end)
{
    int j = afterName;
    if (j < n && (s[j] == '"' || s[j] == '\''))
        ++j;
    while (j < n && (s[j] == ' ' || s[j] == '\t'))
        ++j;
    if (j >= n || (s[j] != ':' && s[j] != '='))
        return false;
    ++j;
    while (j < n && (s[j] == ' ' || s[j] == '\t'))
        ++j;
    if (j < n && (s[j] == '"' || s[j] == '\'')) {
        const char quote = s[j];
        const int b = j + 1;
        int e = b;
        while (e < n && s[e] != quote)
            ++e;
        *begin = b;
        *end = e;
        return e > b;
    }
    int e = j;
    if (kind == Kind::Header) {
        e = n;
        while (e > j && (s[e - 1] == '\r' || s[e - 1] == ' '))
            --e;
    } else {
        while (e < n && !pairEnd(s[e]))
            ++e;
    }
    *begin = j;
    *end = e;
    return e > j;
}

QString relativeName(const QString& root, const QString& path) { return QDir(root).relativeFilePath(path); }

// Opens a regular file without following a link; -1 otherwise.
int openRegular(const QString& path, qint64* size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

bool writeAll(QuaZipFile& out, const QByteArray& data) { return data.isEmpty() || out.write(data) == data.size(); }

// Copies one file into the open entry, redacting line by line when asked.
bool copyInto(int fd, QuaZipFile& out, bool redact, qint64* copied)
{
    constexpr int kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    QByteArray carry;  // an unfinished line of the previous chunk
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), kChunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        *copied += n;
        if (!redact) {
            if (out.write(buffer.data(), n) != n)
                return false;
            continue;
        }
        const char* data = buffer.data();
        QByteArray result;
        result.reserve(static_cast<int>(n) + carry.size() + 64);
        int start = 0;
        for (int i = 0; i < n; ++i) {
            if (data[i] != '\n')
                continue;
            if (!carry.isEmpty()) {
                carry.append(data + start, i - start);
                result += RedactLine(carry);
                carry.clear();
            } else {
                result += RedactLine(QByteArray::fromRawData(data + start, i - start));
            }
            result += '\n';
            start = i + 1;
        }
        carry.append(data + start, static_cast<int>(n) - start);
        if (!writeAll(out, result))
            return false;
    }
    return writeAll(out, carry.isEmpty() ? carry : RedactLine(carry));
}

}  // namespace

QByteArray RedactLine(const QByteArray& line)
{
    const char* s = line.constData();
    const int n = line.size();
    QByteArray out;
    int copiedUpTo = 0;
    for (int i = 0; i < n; ++i) {
        const char c = lower(s[i]);
        if (c != 'c' && c != 'a' && c != 's' && c != 'v')
            continue;
        if (i > 0 && wordChar(s[i - 1]))
            continue;
        for (const Rule& r : kRules) {
            if (!matchesAt(s, n, i, r))
                continue;
            const int after = i + r.length;
            if (after < n && wordChar(s[after]))
                continue;
            int b = 0, e = 0;
            if (!valueRange(s, n, after, r.kind, &b, &e))
                continue;
            if (out.isNull())
                out.reserve(n + 16);
            out.append(s + copiedUpTo, b - copiedUpTo);
            out.append(kRedacted);
            copiedUpTo = e;
            i = e - 1;
            break;
        }
    }
    if (copiedUpTo == 0)
        return line;
    out.append(s + copiedUpTo, n - copiedUpTo);
    return out;
}

PackResult PackLogFolder(const QString& logFolder, const QString& archivePath)
{
    PackResult result;
    const QString root = QDir(logFolder).absolutePath();
    if (!QFileInfo(root).isDir()) {
        result.error = QStringLiteral("no log folder %1").arg(root);
        return result;
    }
    const QString pending = root + QStringLiteral("/dump/pending");
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(pending + QLatin1Char('/')))
            continue;
        files << path;
    }
    std::sort(files.begin(), files.end());

    const QString part = archivePath + QStringLiteral(".part");
    QFile::remove(part);
    QuaZip zip(part);
    if (!zip.open(QuaZip::mdCreate)) {
        result.error = QStringLiteral("cannot create %1 (%2)").arg(part).arg(zip.getZipError());
        return result;
    }
    bool ok = true;
    for (const QString& path : files) {
        qint64 size = 0;
        const int fd = openRegular(path, &size);
        if (fd < 0)
            continue;  // gone, or not a regular file any more
        const QString name = relativeName(root, path);
        // Text outside the dump folder may carry session secrets.
        const bool redact = !name.startsWith(QStringLiteral("dump/"));
        QuaZipNewInfo info(name, path);
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
            ::close(fd);
            result.error = QStringLiteral("cannot add %1 (%2)").arg(name).arg(out.getZipError());
            ok = false;
            break;
        }
        const bool copied = copyInto(fd, out, redact, &result.inputBytes);
        ::close(fd);
        out.close();
        if (!copied || out.getZipError() != UNZ_OK) {
            result.error = QStringLiteral("cannot pack %1 (%2)").arg(name).arg(out.getZipError());
            ok = false;
            break;
        }
        ++result.entries;
    }
    zip.close();
    if (ok && zip.getZipError() != UNZ_OK) {
        result.error = QStringLiteral("cannot finish %1 (%2)").arg(part).arg(zip.getZipError());
        ok = false;
    }
    if (ok) {
        QFile::remove(archivePath);
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(archivePath).constData()) != 0) {
            result.error = QStringLiteral("cannot rename %1").arg(part);
            ok = false;
        }
    }
    if (!ok)
        QFile::remove(part);
    result.ok = ok;
    return result;
}

void DeleteLooseFiles(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& f : entries)
        QFile::remove(f.absoluteFilePath());
}

void RemoveOldDumpFiles(const QString& folder, int keep)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    QStringList names = dir.entryList(QDir::Files | QDir::NoSymLinks);
    if (names.size() <= keep)
        return;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (int i = 0; i < names.size() - keep; ++i)
        QFile::remove(folder + QLatin1Char('/') + names[i]);
}

bool PrepareArchiveFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return QDir().mkpath(folder);
    DeleteLooseFiles(folder);
    return true;
}

}  // namespace logarchive
}  // namespace kivo
