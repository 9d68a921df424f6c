#include "utils/TransformUtils.h"

#include <cmath>

namespace pellux {
namespace TransformUtils {

void DecomposeMatrix(const rendix::Matrix& m, Vec3& t, Vec3& s, Quat& q)
{
    const float* v = m.values;
    t = Vec3(v[12], v[13], v[14]);
    s = Vec3(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), std::sqrt(v[4] * v[4] + v[5] * v[5] + v[6] * v[6]),
             std::sqrt(v[8] * v[8] + v[9] * v[9] + v[10] * v[10]));
    const float det =
        v[0] * (v[5] * v[10] - v[9] * v[6]) - v[4] * (v[1] * v[10] - v[9] * v[2]) + v[8] * (v[1] * v[6] - v[5] * v[2]);
    if (det < 0)
        s = Vec3(-s.x, -s.y, -s.z);
    if (std::fabs(det) <= 1.1920929e-7f || s.x == 0 || s.y == 0 || s.z == 0) {
        q = Quat(1, 0, 0, 0);
        return;
    }
    // r(row, column) of the rotation part, each column divided by its scale.
    auto r = [&](int row, int col) {
        const float sc = col == 0 ? s.x : col == 1 ? s.y : s.z;
        return v[4 * col + row] / sc;
    };
    const float trace = r(0, 0) + r(1, 1) + r(2, 2);
    if (trace > 0) {
        const float k = std::sqrt(trace + 1);
        q.w = k / 2;
        q.x = (r(2, 1) - r(1, 2)) / (2 * k);
        q.y = (r(0, 2) - r(2, 0)) / (2 * k);
        q.z = (r(1, 0) - r(0, 1)) / (2 * k);
    } else if (r(0, 0) >= r(1, 1) && r(0, 0) >= r(2, 2)) {
        const float k = std::sqrt(1 + r(0, 0) - r(1, 1) - r(2, 2)) * 2;
        q.w = (r(2, 1) - r(1, 2)) / k;
        q.x = k / 4;
        q.y = (r(0, 1) + r(1, 0)) / k;
        q.z = (r(0, 2) + r(2, 0)) / k;
    } else if (r(1, 1) >= r(2, 2)) {
        const float k = std::sqrt(1 + r(1, 1) - r(0, 0) - r(2, 2)) * 2;
        q.w = (r(0, 2) - r(2, 0)) / k;
        q.x = (r(0, 1) + r(1, 0)) / k;
        q.y = k / 4;
        q.z = (r(1, 2) + r(2, 1)) / k;
    } else {
        const float k = std::sqrt(1 + r(2, 2) - r(0, 0) - r(1, 1)) * 2;
        q.w = (r(1, 0) - r(0, 1)) / k;
        q.x = (r(0, 2) + r(2, 0)) / k;
        q.y = (r(1, 2) + r(2, 1)) / k;
        q.z = k / 4;
    }
}

rendix::Matrix ComposeMatrix(const Vec3& t, const Quat& q, const Vec3& s)
{
    rendix::Matrix m;
    float* v = m.values;
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    const float c0[4] = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 0};
    const float c1[4] = {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w, 0};
    const float c2[4] = {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0};
    for (int i = 0; i < 4; ++i) {
        v[i] = s.x * c0[i];
        v[4 + i] = s.y * c1[i];
        v[8 + i] = s.z * c2[i];
    }
    v[12] = t.x, v[13] = t.y, v[14] = t.z, v[15] = 1;
    return m;
}

Vec3 GetLocalPosition(const BasicTransform& t) { return t.position; }
Quat GetLocalRotation(const BasicTransform& t) { return t.rotation; }
Vec3 GetLocalScale(const BasicTransform& t) { return t.scale; }

namespace {
float gain(const Quat& q)
{
    const float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    return n > 0 ? 2 / n : 0;
}
Vec3 negate(const Vec3& v) { return Vec3(-v.x, -v.y, -v.z); }
}  // namespace

Vec3 GetForwardDirVector(const BasicTransform& t)
{
    const Quat& q = t.rotation;
    const float g = gain(q);
    return Vec3(g * (q.w * q.y + q.x * q.z), g * (q.y * q.z - q.w * q.x), 1 - g * (q.x * q.x + q.y * q.y));
}
Vec3 GetBackDirVector(const BasicTransform& t) { return negate(GetForwardDirVector(t)); }
Vec3 GetRightDirVector(const BasicTransform& t)
{
    const Quat& q = t.rotation;
    const float g = gain(q);
    return Vec3(1 - g * (q.y * q.y + q.z * q.z), g * (q.x * q.y + q.w * q.z), g * (q.x * q.z - q.w * q.y));
}
Vec3 GetLeftDirVector(const BasicTransform& t) { return negate(GetRightDirVector(t)); }
Vec3 GetUpDirVector(const BasicTransform& t)
{
    const Quat& q = t.rotation;
    const float g = gain(q);
    return Vec3(g * (q.x * q.y - q.w * q.z), 1 - g * (q.x * q.x + q.z * q.z), g * (q.y * q.z + q.w * q.x));
}
Vec3 GetDownDirVector(const BasicTransform& t) { return negate(GetUpDirVector(t)); }

namespace {
// Applies `step` after what m already does: m = step * m.
void after(rendix::Matrix& m, const rendix::Matrix& step)
{
    rendix::Matrix s = step;
    m = s.Mul(m);
}
}  // namespace

rendix::Matrix GetTransformMatrix(unsigned iw, unsigned ih, unsigned ow, unsigned oh, ImageOrigin origin,
                                  InputTextureOrientation orientation)
{
    rendix::Matrix m, step;
    step.Translate(-1, -1, 0);  // 2(x - 0.5) = 2x - 1
    step.Scale(2, 2, 1);
    after(m, step);
    if (origin == kImageOriginBottomLeft) {
        rendix::Matrix flip;
        flip.Scale(1, -1, 1);
        after(m, flip);
    }
    if (orientation == kOrientation90 || orientation == kOrientation270)
        std::swap(iw, ih);
    const float ai = ih ? float(iw) / float(ih) : 1, ao = oh ? float(ow) / float(oh) : 1;
    rendix::Matrix aspect;
    if (ao > ai)
        aspect.Scale(1, ai / ao, 1);
    else
        aspect.Scale(ao / ai, 1, 1);
    after(m, aspect);
    if (orientation >= kOrientation0 && orientation <= kOrientation270) {
        const float angles[4] = {0, -float(M_PI) / 2, float(M_PI), float(M_PI) / 2};
        rendix::Matrix turn;
        turn.Rotate(angles[orientation], 0, 0, 1);
        after(m, turn);
    }
    rendix::Matrix back;
    back.Scale(0.5f, 0.5f, 1);
    back.Translate(1, 1, 0);  // 0.5(x + 1)
    after(m, back);
    return m;
}

}  // namespace TransformUtils
}  // namespace pellux
