// Whole-file reading of the engine's resource files, and whole-buffer writing.
#pragma once

#include <string>

#include "io/CFileIO.h"

class CIORead {
public:
    CIORead();
    virtual ~CIORead();

    // Reads the file at path (resolved with ResolvePath) into memory.
    // On success *data points at the content, NUL-terminated, past a leading
    // UTF-8 byte-order mark, and the result is its length. The data belongs to
    // the reader and stays valid until the next ReadFile or its destruction.
    // Failures: QMA_ERR_POINTER (null argument), QMA_ERR_FAILED (cannot open
    // or read, or larger than 2 GiB), QMA_ERR_NODATA (empty file); *data is
    // then null.
    virtual int ReadFile(const char* path, char** data);
    // Writes length bytes of buffer to path. An existing regular file is
    // replaced only once the new content is completely written (temporary file
    // in the same folder, then rename), so a failed write leaves the old file
    // as it was. 0, QMA_ERR_POINTER or QMA_ERR_FAILED.
    virtual int SaveFile(const char* path, const void* buffer, int length);

    // The path ReadFile opens for a name: names starting with "res" or "/res",
    // holding ":" or starting with "/" are used as they are; other names are
    // looked up below the resource folders of the current folder: ".json"
    // names in "res/json/", ".jpg"/".jpeg" in "res/jpeg/", ".png" in "res/"
    // when the name holds "ui/" and in "res/jpeg/" otherwise, the rest in "res/".
    static std::string ResolvePath(const char* path);

    CIORead(const CIORead&) = delete;
    CIORead& operator=(const CIORead&) = delete;

private:
    void Release();

    CFileIO* m_pFile;
    char* m_pData;
    int m_nSize;
};
