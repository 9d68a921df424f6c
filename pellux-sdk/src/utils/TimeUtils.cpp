#include "utils/TimeUtils.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "Components.h"
#include "utils/EntityUtils.h"

namespace pellux {

int64_t NearestTimeOverInput(int64_t t, float frameRate)
{
    const double n = 1000000.0, r = frameRate;
    const int64_t k = int64_t(std::floor(double(t) * r / n));
    const int64_t s = int64_t(std::ceil(double(k * int64_t(1000000)) / r));
    if (s >= t)
        return t;
    return int64_t(std::ceil((double(k + 1) / r) * n));
}

int64_t NearestTimeBelowInput(int64_t t, double frameRate)
{
    const int64_t k = int64_t(std::floor(double(t) * frameRate / 1000000.0));
    return int64_t(std::ceil(double(k * int64_t(1000000)) / frameRate));
}

int64_t TemplateDuration(entityx::EntityManager& entities)
{
    auto info = GetAssetInfo(entities);
    return info ? info->duration : 0;
}

int64_t CurrentTimeMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t CurrentTimeMicrosecond()
{
    using namespace std::chrono;
    static const steady_clock::time_point START_TIME = steady_clock::now();
    return duration_cast<microseconds>(steady_clock::now() - START_TIME).count();
}

std::string CurrentTimeFormatStr()
{
    char buffer[64] = {0};
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    std::strftime(buffer, 63, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

}  // namespace pellux

// ---- MD5 (RFC 1321) ------------------------------------------------------

const uint8_t MD5::PADDING[64] = {0x80};
const char MD5::HEX_NUMBERS[17] = "0123456789abcdef";

namespace {
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
const uint32_t kT[64] = {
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
}  // namespace

MD5::MD5(const std::string& text)
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof(m_buffer));
    std::memset(m_digest, 0, sizeof(m_digest));
    init(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void MD5::init(const uint8_t* bytes, size_t length)
{
    size_t index = (m_count[0] >> 3) & 0x3f;
    const uint64_t bits = (uint64_t(m_count[1]) << 32 | m_count[0]) + uint64_t(length) * 8;
    m_count[0] = uint32_t(bits);
    m_count[1] = uint32_t(bits >> 32);
    const size_t partLen = 64 - index;
    size_t i = 0;
    if (length >= partLen) {
        std::memcpy(&m_buffer[index], bytes, partLen);
        transform(m_buffer);
        for (i = partLen; i + 63 < length; i += 64)
            transform(&bytes[i]);
        index = 0;
    }
    if (length > i)
        std::memcpy(&m_buffer[index], &bytes[i], length - i);
}

const uint8_t* MD5::getDigest()
{
    // Finish on copies so the object can keep absorbing.
    uint32_t state[4], count[2];
    uint8_t buffer[64];
    std::memcpy(state, m_state, sizeof(state));
    std::memcpy(count, m_count, sizeof(count));
    std::memcpy(buffer, m_buffer, sizeof(buffer));
    uint8_t bits[8];
    encode(m_count, bits, 8);
    const size_t index = (m_count[0] >> 3) & 0x3f;
    const size_t padLen = index < 56 ? 56 - index : 120 - index;
    init(PADDING, padLen);
    init(bits, 8);
    encode(m_state, m_digest, 16);
    std::memcpy(m_state, state, sizeof(state));
    std::memcpy(m_count, count, sizeof(count));
    std::memcpy(m_buffer, buffer, sizeof(buffer));
    return m_digest;
}

std::string MD5::toStr()
{
    const uint8_t* d = getDigest();
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out += HEX_NUMBERS[d[i] >> 4];
        out += HEX_NUMBERS[d[i] & 0x0f];
    }
    return out;
}

void MD5::transform(const uint8_t block[64])
{
    uint32_t x[16];
    decode(block, x, 64);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = b + rotl(a + f + kT[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::encode(const uint32_t* input, uint8_t* output, size_t length)
{
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = uint8_t(input[i]);
        output[j + 1] = uint8_t(input[i] >> 8);
        output[j + 2] = uint8_t(input[i] >> 16);
        output[j + 3] = uint8_t(input[i] >> 24);
    }
}

void MD5::decode(const uint8_t* input, uint32_t* output, size_t length)
{
    for (size_t i = 0, j = 0; j < length; ++i, j += 4)
        output[i] = uint32_t(input[j]) | uint32_t(input[j + 1]) << 8 | uint32_t(input[j + 2]) << 16 |
                    uint32_t(input[j + 3]) << 24;
}
