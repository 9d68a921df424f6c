#include "io/CBaseIO.h"

CBaseIO::CBaseIO() : m_nType(0x7FFFFFFF), m_pBuff(nullptr), m_llSize(0), m_llPos(-1), m_bStreaming(false) {}

CBaseIO::~CBaseIO() { delete[] m_pBuff; }

int CBaseIO::ReadFile(const char*) { return QMA_ERR_FAILED; }

int CBaseIO::Open(const char*, int64_t, int64_t, int) { return QMA_ERR_NOTIMPL; }

int CBaseIO::Close()
{
    m_llSize = 0;
    m_llPos = -1;
    delete[] m_pBuff;
    m_pBuff = nullptr;
    return 0;
}

int64_t CBaseIO::GetSize() { return m_llSize; }

int CBaseIO::Read(void*, int) { return QMA_ERR_NOTIMPL; }

int CBaseIO::ReadAt(int64_t, void*, int) { return QMA_ERR_NOTIMPL; }

int CBaseIO::Write(const void*, int, int64_t) { return QMA_ERR_NOTIMPL; }

int64_t CBaseIO::SetPos(int64_t, int) { return -1; }

int64_t CBaseIO::GetReadPos() { return m_llPos; }

int CBaseIO::GetSpeed(int) { return 0x800000; }

bool CBaseIO::IsStreaming() { return m_bStreaming; }

int CBaseIO::GetType() { return m_nType; }

bool CBaseIO::IsEOF() { return m_llPos > 0 && m_llPos >= m_llSize; }

int CBaseIO::GetParam(int, void*) { return QMA_ERR_NOTIMPL; }

int CBaseIO::SetParam(int, void*) { return QMA_ERR_NOTIMPL; }

int CBaseIO::checkBitrate(int64_t) { return 0; }
