// Column-major 4x4 matrix steps shared by the items that place themselves in
// the movie frame. Each step multiplies m on the right, as GL transforms do.
#pragma once

#include <cmath>
#include <cstring>

namespace qmaMat {

// c = a * b (c may be a or b).
inline void mul(const float* a, const float* b, float* c)
{
    float r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    std::memcpy(c, r, sizeof(r));
}

inline void identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1;
}

inline void translate(float* m, float x, float y)
{
    float t[16];
    identity(t);
    t[12] = x, t[13] = y;
    mul(m, t, m);
}

inline void scaleBy(float* m, float x, float y)
{
    float s[16];
    identity(s);
    s[0] = x, s[5] = y;
    mul(m, s, m);
}

inline void rotateZ(float* m, float degrees)
{
    const float r = degrees * float(M_PI) / 180.0f;
    float z[16];
    identity(z);
    z[0] = std::cos(r), z[1] = std::sin(r), z[4] = -std::sin(r), z[5] = std::cos(r);
    mul(m, z, m);
}

}  // namespace qmaMat
