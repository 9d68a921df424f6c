// File-backed byte stream over a standard buffered file.
#pragma once

#include <cstdio>

#include "io/CBaseIO.h"

class CFileIO : public CBaseIO {
public:
    CFileIO();
    ~CFileIO() override;

    // Reads the whole file at path into m_pContent (NUL-terminated); the file
    // stays open for reading. 0 or QMA_ERR_FAILED.
    int ReadFile(const char* path) override;
    // Closes any open file, then opens path ("file://" prefix allowed).
    // QMA_IO_READ: binary read, size = file length. QMA_IO_WRITE: create or
    // truncate. Neither: append and read. In the two writing modes size and
    // position count only what this object writes. 0 or QMA_ERR_FAILED.
    int Open(const char* path, int64_t start, int64_t end, int mode) override;
    int Close() override;
    int64_t GetSize() override;
    // No open file: QMA_ERR_FAILED; position at or past the size: QMA_ERR_END;
    // otherwise the count read (shorter only at the end of the file). A read
    // error gives QMA_ERR_FAILED.
    int Read(void* buffer, int length) override;
    int ReadAt(int64_t pos, void* buffer, int length) override;
    // Writes where the file stands (pos is not used) and flushes. The count,
    // or QMA_ERR_FAILED when there is no open file or the stream reports an
    // error (full disk, read-only stream).
    int Write(const void* buffer, int length, int64_t pos) override;
    int64_t SetPos(int64_t offset, int origin) override;

    // Size of the content read by ReadFile (without the terminating NUL).
    int64_t GetContentSize() const { return m_llContentSize; }

    // Whole-file content made by ReadFile, NUL-terminated; owned by the object
    // and valid until the next ReadFile or its destruction. Null before.
    char* m_pContent;

private:
    enum LastOp { OpNone, OpRead, OpWrite };

    FILE* m_hFile;
    int64_t m_llContentSize;
    LastOp m_lastOp;
};
