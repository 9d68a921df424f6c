// Byte streams of the engine: the abstract stream CBaseIO.
//
// A stream has a size and a read position. The base class answers every
// operation it cannot provide with QMA_ERR_NOTIMPL; CFileIO (CFileIO.h) is the
// file-backed implementation. Not thread-safe: one thread uses a stream at a time.
#pragma once

#include <cstdint>

#include "qmaCoreApi.h"

// Open modes of CBaseIO::Open (bit flags).
enum {
    QMA_IO_READ = 0x1,   // open an existing file for reading
    QMA_IO_WRITE = 0x2,  // create or truncate for writing; with neither bit: append and read
};

// Origins of CBaseIO::SetPos.
enum {
    QMA_IO_SEEK_SET = 0,  // offset from the start
    QMA_IO_SEEK_CUR = 1,  // offset added to the current position
    QMA_IO_SEEK_END = 2,  // offset counted back from the end (size - offset)
};

class CBaseIO {
public:
    CBaseIO();
    virtual ~CBaseIO();

    // Reads a whole file into the object; the base has no storage for it.
    virtual int ReadFile(const char* path);
    // Opens path; start > 0 positions the stream there. The second position
    // is reserved (callers pass 0 or -1). mode: QMA_IO_* bits.
    virtual int Open(const char* path, int64_t start, int64_t end, int mode);
    // Closes the stream: size 0, position -1, internal buffer released. Returns 0.
    virtual int Close();
    virtual int64_t GetSize();
    // Reads up to length bytes: the count read, or a result code.
    virtual int Read(void* buffer, int length);
    virtual int ReadAt(int64_t pos, void* buffer, int length);
    // Writes length bytes where the stream stands: the count, or a result code.
    virtual int Write(const void* buffer, int length, int64_t pos);
    // Moves the read position (QMA_IO_SEEK_*): the new position or -1.
    virtual int64_t SetPos(int64_t offset, int origin);
    virtual int64_t GetReadPos();
    // Throughput hint in bytes per second for the given purpose.
    virtual int GetSpeed(int kind);
    virtual bool IsStreaming();
    virtual int GetType();
    // True when something was read and the position reached the size.
    virtual bool IsEOF();
    virtual int GetParam(int id, void* value);
    virtual int SetParam(int id, void* value);
    virtual int checkBitrate(int64_t bitrate);

    CBaseIO(const CBaseIO&) = delete;
    CBaseIO& operator=(const CBaseIO&) = delete;

protected:
    int m_nType;
    uint8_t* m_pBuff;  // owned; released by Close and the destructor
    int64_t m_llSize;
    int64_t m_llPos;
    bool m_bStreaming;
};
