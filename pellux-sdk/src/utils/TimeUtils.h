// Time helpers. Times are signed 64-bit microseconds unless said otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace entityx {
class EntityManager;
}

namespace pellux {

// t itself when it is not after the start of its frame, else the start of the next frame.
int64_t NearestTimeOverInput(int64_t t, float frameRate);
// The start of the frame that holds t.
int64_t NearestTimeBelowInput(int64_t t, double frameRate);
// The world's AssetInfo duration; 0 for a world without one.
int64_t TemplateDuration(entityx::EntityManager& entities);
int64_t CurrentTimeMillis();
// Monotonic microseconds since the first call in the process (which returns 0).
int64_t CurrentTimeMicrosecond();
std::string CurrentTimeFormatStr();

}  // namespace pellux

// RFC 1321 digest over the bytes absorbed so far.
class MD5 {
public:
    explicit MD5(const std::string& text = std::string());
    void init(const uint8_t* bytes, size_t length);
    // The running state is left as it is, so repeated calls agree.
    const uint8_t* getDigest();
    std::string toStr();

    static const uint8_t PADDING[64];
    static const char HEX_NUMBERS[17];

private:
    void transform(const uint8_t block[64]);
    static void encode(const uint32_t* input, uint8_t* output, size_t length);
    static void decode(const uint8_t* input, uint32_t* output, size_t length);

    uint32_t m_state[4];
    uint32_t m_count[2];
    uint8_t m_buffer[64];
    uint8_t m_digest[16];
};
