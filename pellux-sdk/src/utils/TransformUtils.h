// Composition and decomposition of 4x4 transforms (column-major, column
// vectors, translation in the fourth column), the direction vectors of a
// transform's rotation, and the texture-coordinate matrix for an input's
// origin and orientation.
#pragma once

#include "GLHelpers.h"
#include "components/Transforms.h"
#include "util/RendixUtil.h"

namespace pellux {

enum InputTextureOrientation { kOrientation0 = 0, kOrientation90 = 1, kOrientation180 = 2, kOrientation270 = 3 };

namespace TransformUtils {
void DecomposeMatrix(const rendix::Matrix& m, Vec3& translation, Vec3& scale, Quat& rotation);
rendix::Matrix ComposeMatrix(const Vec3& translation, const Quat& rotation, const Vec3& scale);
Vec3 GetLocalPosition(const BasicTransform& t);
Quat GetLocalRotation(const BasicTransform& t);
Vec3 GetLocalScale(const BasicTransform& t);
Vec3 GetForwardDirVector(const BasicTransform& t);
Vec3 GetBackDirVector(const BasicTransform& t);
Vec3 GetRightDirVector(const BasicTransform& t);
Vec3 GetLeftDirVector(const BasicTransform& t);
Vec3 GetUpDirVector(const BasicTransform& t);
Vec3 GetDownDirVector(const BasicTransform& t);
rendix::Matrix GetTransformMatrix(unsigned iw, unsigned ih, unsigned ow, unsigned oh, ImageOrigin origin,
                                  InputTextureOrientation orientation);
}  // namespace TransformUtils

}  // namespace pellux
