// MD5 text hasher used to name files after their source path. The hashed
// message is the text followed by a fixed 32-character suffix; the result is
// the four MD5 state words, each as eight lower-case hex digits starting with
// its lowest four bits. Texts of any length are hashed whole.
#pragma once

#include <cstdint>
#include <string>

class CMD5Func {
public:
    CMD5Func();

    // 32-character hash text of pText (null reads as "").
    const char* GetMD5ByText(const char* pText);
    // Hash text of the current time in seconds plus qmaGetSysTime, "% 8d".
    const char* GetMD5ByTime();

    static std::string HashText(const char* pText);

    static const char* const kSuffix;

private:
    void reset();
    void add(const uint8_t* pData, size_t nLen);
    void mainLoop(const uint32_t* pBlock);
    void changeHex();

    uint64_t m_nLength = 0;  // message bytes so far
    uint32_t m_aState[4];
    uint8_t m_aBuffer[64];  // message bytes not yet processed
    size_t m_nBuffered = 0;
    char m_szResult[33];
};
