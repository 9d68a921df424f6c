#include "exitsentry.h"

#include "CrashUpload.h"
#include "LogArchive.h"
#include "kivo_log_uploader.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kivo {
namespace exitsentry {

namespace {

bool sameBytes(const QByteArray& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (static_cast<size_t>(a.size()) != n)
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[static_cast<int>(i)] ^ b[i]);
    return diff == 0;
}

bool validToken(const QByteArray& token)
{
    if (token.size() != 40)
        return false;
    for (char c : token) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

bool parsePid(const char* text, long long* pid)
{
    if (!*text)
        return false;
    long long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        if (v > INT_MAX)
            return false;
    }
    if (v <= 1)
        return false;
    *pid = v;
    return true;
}

bool plainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QChar(0));
}

QString normalised(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Field 3 (state) and 22 (start time) of /proc/<pid>/stat.
bool readStat(long long pid, char* state, unsigned long long* startTime)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    const char* p = line.c_str() + close + 1;
    // After the name: state is field 3, start time field 22.
    int field = 2;
    while (*p && field < 22) {
        while (*p == ' ')
            ++p;
        ++field;
        if (field == 3)
            *state = *p;
        if (field == 22) {
            *startTime = std::strtoull(p, nullptr, 10);
            return true;
        }
        while (*p && *p != ' ')
            ++p;
    }
    return false;
}

}  // namespace

bool IsKIVOExitNormally(const std::string& exitFile, long long pid)
{
    std::ifstream in(exitFile, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    if (in.tellg() <= 0)
        return false;
    in.seekg(0, std::ios::beg);
    long long filePid = 0;
    int status = 0;
    in >> filePid;
    if (!in)
        return false;
    in >> status;
    if (!in)
        return false;
    return filePid == pid && status == 2;
}

bool ProcessStartTime(long long pid, unsigned long long* startTime)
{
    char state = 0;
    return readStat(pid, &state, startTime);
}

bool IsKIVOAlive(long long pid)
{
    char state = 0;
    unsigned long long start = 0;
    return readStat(pid, &state, &start) && state != 'Z' && state != 'X';
}

void WaitForEnd(long long pid, int pollMs)
{
    unsigned long long start = 0;
    if (!IsKIVOAlive(pid) || !ProcessStartTime(pid, &start))
        return;
    // A pid descriptor wakes us the moment the process ends; it refers to
    // the process we checked only if the start time still matches after it
    // was opened.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    unsigned long long now = 0;
    if (pidfd >= 0 && (!ProcessStartTime(pid, &now) || now != start)) {
        ::close(pidfd);
        return;
    }
    for (;;) {
        if (pidfd >= 0) {
            struct pollfd p = {pidfd, POLLIN, 0};
            const int r = ::poll(&p, 1, pollMs);
            if (r > 0)
                break;
            if (r < 0 && errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        }
        if (!IsKIVOAlive(pid) || !ProcessStartTime(pid, &now) || now != start)
            break;
    }
    if (pidfd >= 0)
        ::close(pidfd);
}

void DeleteDumpFolderContents(const QString& logFolder)
{
    logarchive::DeleteLooseFiles(logFolder + QStringLiteral("/dump"));
}

int Run(int argc, char** argv)
{
    if (argc < 2)
        return 0;
    const QString local = crashupload::DefaultLocalDataFolder();
    const crashupload::Config config = crashupload::Config::Load(local);
    if (!validToken(config.sentryToken) || !sameBytes(config.sentryToken, argv[1]))
        return 0;
#ifdef KIVO_DEV_BUILD
    return 0;
#endif
    if (argc != 7)
        return 0;
    const QString archiveName = QString::fromUtf8(argv[2]);
    const QString archiveFolder = QString::fromUtf8(argv[3]);
    const QString logFolder = QString::fromUtf8(argv[4]);
    long long pid = 0;
    if (!plainFileName(archiveName) || normalised(archiveFolder) != normalised(crashupload::ArchiveFolder(local)) ||
        normalised(logFolder) != normalised(crashupload::LogFolder(local)) || !parsePid(argv[5], &pid))
        return 0;
    const std::string exitFile = argv[6];

    DeleteDumpFolderContents(logFolder);
    WaitForEnd(pid);
    if (!IsKIVOExitNormally(exitFile, pid))
        ZipLogDumpAndUploadWithGivenPath(archiveName.toStdString(), normalised(archiveFolder), normalised(logFolder));
    return 0;
}

}  // namespace exitsentry
}  // namespace kivo
