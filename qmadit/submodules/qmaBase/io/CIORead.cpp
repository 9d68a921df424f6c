#include "io/CIORead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// Writes the whole buffer to an open descriptor, retrying short writes.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Writes straight into the target (devices, pipes and names too long for a
// temporary sibling).
int WriteInPlace(const char* path, const void* buffer, int length)
{
    CFileIO file;
    if (file.Open(path, 0, -1, QMA_IO_WRITE) != 0)
        return QMA_ERR_FAILED;
    int put = length > 0 ? file.Write(buffer, length, 0) : 0;
    file.Close();
    return put == length ? 0 : QMA_ERR_FAILED;
}

std::atomic<unsigned> g_tempCounter{0};

}  // namespace

CIORead::CIORead() : m_pFile(nullptr), m_pData(nullptr), m_nSize(0) {}

CIORead::~CIORead() { Release(); }

void CIORead::Release()
{
    delete m_pFile;
    m_pFile = nullptr;
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = 0;
}

std::string CIORead::ResolvePath(const char* path)
{
    if (!path)
        return std::string();
    if (StartsWith(path, "res") || StartsWith(path, "/res"))
        return path;
    if (Contains(path, ":") || path[0] == '/')
        return path;
    const char* folder = "res/";
    if (Contains(path, ".json"))
        folder = "res/json/";
    else if (Contains(path, ".jpg") || Contains(path, ".jpeg"))
        folder = "res/jpeg/";
    else if (Contains(path, ".png"))
        folder = Contains(path, "ui/") ? "res/" : "res/jpeg/";
    return std::string(folder) + path;
}

int CIORead::ReadFile(const char* path, char** data)
{
    if (!path || !data)
        return QMA_ERR_POINTER;
    *data = nullptr;
    Release();

    std::string resolved = ResolvePath(path);
    m_pFile = new CFileIO();
    int rc = m_pFile->Open(resolved.c_str(), 0, -1, QMA_IO_READ);
    if (rc != 0)
        return rc;
    int64_t size = m_pFile->GetSize();
    if (size < 1)
        return QMA_ERR_NODATA;
    // The length travels as a 32-bit count.
    if (size > INT_MAX - 1)
        return QMA_ERR_FAILED;
    m_pData = new (std::nothrow) char[static_cast<size_t>(size) + 1];
    if (!m_pData)
        return QMA_ERR_FAILED;
    int got = m_pFile->Read(m_pData, static_cast<int>(size));
    if (got < 0) {
        delete[] m_pData;
        m_pData = nullptr;
        return got;
    }
    m_pData[got] = '\0';
    m_nSize = got;
    if (got >= 3 && static_cast<unsigned char>(m_pData[0]) == 0xEF && static_cast<unsigned char>(m_pData[1]) == 0xBB &&
        static_cast<unsigned char>(m_pData[2]) == 0xBF) {
        *data = m_pData + 3;
        return got - 3;
    }
    *data = m_pData;
    return got;
}

int CIORead::SaveFile(const char* path, const void* buffer, int length)
{
    if (!path || length < 0 || (!buffer && length > 0))
        return QMA_ERR_POINTER;
    if (std::strncmp(path, "file://", 7) == 0)
        path += 7;

    struct stat st;
    bool exists = ::stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return WriteInPlace(path, buffer, length);
    // A link keeps pointing at the file it names: that file is replaced.
    std::string target = path;
    struct stat link;
    if (exists && ::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(path, nullptr)) {
            target = real;
            std::free(real);
        }
    }

    // A sibling temporary file, renamed over the target once complete.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(g_tempCounter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // No temporary file beside the target (name too long, folder not
        // writable): write the target itself.
        if (errno == ENAMETOOLONG || errno == EACCES || errno == EPERM)
            return WriteInPlace(target.c_str(), buffer, length);
        return QMA_ERR_FAILED;
    }
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);
    bool ok = WriteAll(fd, static_cast<const char*>(buffer), static_cast<size_t>(length));
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return 0;
    ::unlink(temp.c_str());
    return QMA_ERR_FAILED;
}
