#include "io/CFileIO.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

namespace {

const char* StripFileScheme(const char* path)
{
    static const char kScheme[] = "file://";
    if (std::strncmp(path, kScheme, sizeof(kScheme) - 1) == 0)
        return path + sizeof(kScheme) - 1;
    return path;
}

}  // namespace

CFileIO::CFileIO() : m_pContent(nullptr), m_hFile(nullptr), m_llContentSize(0), m_lastOp(OpNone) {}

CFileIO::~CFileIO()
{
    Close();
    delete[] m_pContent;
}

int CFileIO::Open(const char* path, int64_t start, int64_t, int mode)
{
    Close();
    if (!path)
        return QMA_ERR_FAILED;
    const char* name = StripFileScheme(path);
    const char* fmode = (mode & QMA_IO_READ) ? "rb" : (mode & QMA_IO_WRITE) ? "wb" : "a+b";
    m_hFile = std::fopen(name, fmode);
    if (!m_hFile)
        return QMA_ERR_FAILED;
    // A folder opens for reading on Linux but holds no bytes to read.
    struct stat st;
    if (fstat(fileno(m_hFile), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(m_hFile);
        m_hFile = nullptr;
        return QMA_ERR_FAILED;
    }
    m_llSize = 0;
    m_llPos = 0;
    m_lastOp = OpNone;
    if (mode & QMA_IO_READ) {
        if (fseeko(m_hFile, 0, SEEK_END) == 0) {
            off_t end = ftello(m_hFile);
            m_llSize = end > 0 ? end : 0;
        }
        fseeko(m_hFile, 0, SEEK_SET);
    }
    if (start > 0)
        SetPos(start, QMA_IO_SEEK_SET);
    return 0;
}

int CFileIO::Close()
{
    if (m_hFile) {
        std::fclose(m_hFile);
        m_hFile = nullptr;
    }
    CBaseIO::Close();
    m_llPos = 0;
    m_lastOp = OpNone;
    return 0;
}

int64_t CFileIO::GetSize() { return m_llSize; }

int CFileIO::Read(void* buffer, int length)
{
    if (!m_hFile)
        return QMA_ERR_FAILED;
    if (m_llPos >= m_llSize)
        return QMA_ERR_END;
    if (!buffer || length < 0)
        return QMA_ERR_POINTER;
    // Switching from writing to reading needs the stream flushed; Write did.
    m_lastOp = OpRead;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(length), m_hFile);
    m_llPos += static_cast<int64_t>(got);
    if (got == static_cast<size_t>(length) || std::feof(m_hFile))
        return static_cast<int>(got);
    return QMA_ERR_FAILED;
}

int CFileIO::ReadAt(int64_t pos, void* buffer, int length)
{
    SetPos(pos, QMA_IO_SEEK_SET);
    return Read(buffer, length);
}

int CFileIO::Write(const void* buffer, int length, int64_t)
{
    if (!m_hFile)
        return QMA_ERR_FAILED;
    if (!buffer || length < 0)
        return QMA_ERR_POINTER;
    // Switching from reading to writing needs a positioning call in between.
    if (m_lastOp == OpRead)
        fseeko(m_hFile, 0, SEEK_CUR);
    m_lastOp = OpWrite;
    size_t put = std::fwrite(buffer, 1, static_cast<size_t>(length), m_hFile);
    bool flushed = std::fflush(m_hFile) == 0;
    m_llPos += static_cast<int64_t>(put);
    if (m_llSize < m_llPos)
        m_llSize = m_llPos;
    // A buffered write that the flush could not deliver is lost data: report it.
    if (!flushed || std::ferror(m_hFile)) {
        std::clearerr(m_hFile);
        return QMA_ERR_FAILED;
    }
    return static_cast<int>(put);
}

int64_t CFileIO::SetPos(int64_t offset, int origin)
{
    if (!m_hFile)
        return -1;
    int64_t target = m_llPos;
    switch (origin) {
    case QMA_IO_SEEK_SET: target = offset; break;
    case QMA_IO_SEEK_CUR: target = m_llPos + offset; break;
    case QMA_IO_SEEK_END: target = m_llSize - offset; break;
    default: break;
    }
    // The stored position follows the file only when the file could move there,
    // so that later reads start where the position says.
    if (target < 0 || fseeko(m_hFile, static_cast<off_t>(target), SEEK_SET) != 0)
        return -1;
    off_t now = ftello(m_hFile);
    if (now < 0)
        return -1;
    m_llPos = target;
    m_lastOp = OpNone;
    std::clearerr(m_hFile);
    return m_llPos;
}

int CFileIO::ReadFile(const char* path)
{
    if (Open(path, 0, -1, QMA_IO_READ) != 0)
        return QMA_ERR_FAILED;
    delete[] m_pContent;
    m_pContent = nullptr;
    m_llContentSize = 0;
    if (static_cast<uint64_t>(m_llSize) >= SIZE_MAX)
        return QMA_ERR_FAILED;
    size_t size = static_cast<size_t>(m_llSize);
    char* data = new (std::nothrow) char[size + 1];
    if (!data)
        return QMA_ERR_FAILED;
    size_t got = size ? std::fread(data, 1, size, m_hFile) : 0;
    m_llPos += static_cast<int64_t>(got);
    if (got != size) {
        delete[] data;
        return QMA_ERR_FAILED;
    }
    data[size] = '\0';
    m_pContent = data;
    m_llContentSize = static_cast<int64_t>(size);
    return 0;
}
