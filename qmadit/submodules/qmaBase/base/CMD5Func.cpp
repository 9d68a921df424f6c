#include "base/CMD5Func.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "os/qmaOS.h"

const char* const CMD5Func::kSuffix = "7E3A91C05D2B48F6A1C3E5079B2D4F68";

namespace {
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
const int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                        14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                        4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};
inline uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }
}  // namespace

CMD5Func::CMD5Func() { reset(); }

void CMD5Func::reset()
{
    m_nLength = 0;
    m_nBuffered = 0;
    m_aState[0] = 0x67452301;
    m_aState[1] = 0xefcdab89;
    m_aState[2] = 0x98badcfe;
    m_aState[3] = 0x10325476;
    std::memset(m_szResult, 0, sizeof(m_szResult));
}

void CMD5Func::mainLoop(const uint32_t* M)
{
    uint32_t a = m_aState[0], b = m_aState[1], c = m_aState[2], d = m_aState[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t tmp = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + M[g], kShift[i]);
        a = tmp;
    }
    m_aState[0] += a;
    m_aState[1] += b;
    m_aState[2] += c;
    m_aState[3] += d;
}

void CMD5Func::add(const uint8_t* p, size_t n)
{
    m_nLength += n;
    while (n > 0) {
        size_t take = 64 - m_nBuffered;
        if (take > n)
            take = n;
        std::memcpy(m_aBuffer + m_nBuffered, p, take);
        m_nBuffered += take;
        p += take;
        n -= take;
        if (m_nBuffered == 64) {
            uint32_t block[16];
            for (int i = 0; i < 16; ++i)
                block[i] = (uint32_t)m_aBuffer[i * 4] | ((uint32_t)m_aBuffer[i * 4 + 1] << 8) |
                           ((uint32_t)m_aBuffer[i * 4 + 2] << 16) | ((uint32_t)m_aBuffer[i * 4 + 3] << 24);
            mainLoop(block);
            m_nBuffered = 0;
        }
    }
}

void CMD5Func::changeHex()
{
    // Padding: 0x80, zeros up to 56 mod 64, then the bit length (little endian).
    const uint64_t bits = m_nLength * 8;
    const uint8_t one = 0x80, zero = 0;
    add(&one, 1);
    while (m_nBuffered != 56)
        add(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i)
        len[i] = (uint8_t)(bits >> (8 * i));
    add(len, 8);
    static const char hex[] = "0123456789abcdef";
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 8; ++k)
            m_szResult[w * 8 + k] = hex[(m_aState[w] >> (4 * k)) & 0xF];
    m_szResult[32] = 0;
}

const char* CMD5Func::GetMD5ByText(const char* pText)
{
    reset();
    if (pText)
        add(reinterpret_cast<const uint8_t*>(pText), std::strlen(pText));
    add(reinterpret_cast<const uint8_t*>(kSuffix), std::strlen(kSuffix));
    changeHex();
    return m_szResult;
}

const char* CMD5Func::GetMD5ByTime()
{
    char text[32];
    std::snprintf(text, sizeof(text), "% 8d", (int)(std::time(nullptr) + qmaGetSysTime()));
    return GetMD5ByText(text);
}

std::string CMD5Func::HashText(const char* pText)
{
    CMD5Func md5;
    return md5.GetMD5ByText(pText);
}
