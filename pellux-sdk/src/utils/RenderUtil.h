// Geometry shared by the systems and renderers: the screen-transform layout
// of template entities, scale-mode fitting, quaternion conversions, the
// affine matrices, the hierarchy walks and the frame-buffer copy that puts a
// rendered frame into an output frame buffer.
//
// Layout: a node lies in its parent's frame of W x H with the origin at the
// parent's centre and y up; anchors are in half-sizes of the parent, offsets
// in units of a reference length of 1280 (times k = L / 1280), the pivot in
// half-sizes of the node.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "components/Transforms.h"
#include "entityx/Entity.h"
#include "util/RendixUtil.h"

namespace rendix {
class FrameBuffer;
}

namespace pellux {

struct Size {
    float width = 0, height = 0;
};

// The SDK's affine record: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// A 3x3 affine matrix: x' = scaleX x + skewX y + transX,
// y' = skewY x + scaleY y + transY. "post" operations apply after what the
// matrix already does.
class Affine {
public:
    static Affine I() { return Affine(); }
    void reset() { *this = Affine(); }
    void setAll(float sx, float kx, float tx_, float ky, float sy, float ty_)
    {
        scaleX = sx, skewX = kx, transX = tx_, skewY = ky, scaleY = sy, transY = ty_;
    }
    void setAffine(float a, float b, float c, float d, float tx_, float ty_) { setAll(a, c, tx_, b, d, ty_); }
    void setScale(float sx, float sy, float px, float py) { setAll(sx, 0, px - sx * px, 0, sy, py - sy * py); }
    void postTranslate(float dx, float dy)
    {
        transX += dx;
        transY += dy;
    }
    void postScale(float sx, float sy);
    void postConcat(const Affine& m);  // this = m * this
    void mapPoint(float& x, float& y) const;
    struct Rect {
        float left, top, right, bottom;
    };
    void mapRect(Rect* r) const;

    float scaleX = 1, skewX = 0, transX = 0, skewY = 0, scaleY = 1, transY = 0;
};

Size SizeFromScreenTransfrom(const ScreenTransform& st, const Size& parent, int referenceLength);
Vec2 PositionFromScreenTransfrom(const ScreenTransform& st, const Size& parent, int referenceLength);
Vec2 PositionFromScreenTransform(const ScreenTransform& st, const Size& parent, int referenceLength);
Affine getRotationMatrix(const Quat& q);
Affine MatrixFromTransform(const ScreenTransform& st, const Size& parent, int referenceLength, bool centred);
rendix::Matrix MatrixFromTransform44(const ScreenTransform& st, const Size& parent, int referenceLength, bool centred);
Affine ApplyScaleMode(int mode, int sw, int sh, int tw, int th);
void Quaternion2EulerAngles(float x, float y, float z, float w, float out[3]);
void EulerAnglesToQuaternion(float a, float b, float c, float out[4]);
Affine ToPAGMatrix(const Matrix& m);
Matrix ToMatrix(const Affine& m);

std::vector<uint64_t> GetPathToRoot(entityx::EntityManager& entities, const entityx::Entity& entity, uint64_t stop);
std::vector<int> GetPathToRootID(entityx::EntityManager& entities, const entityx::Entity& entity, uint64_t stop);
Size GetTransformedSize(entityx::EntityManager& entities, const entityx::Entity& entity, const Size& root,
                        int referenceLength, uint64_t stop);
Affine GetGlobalTransform(entityx::EntityManager& entities, const entityx::Entity& entity, const Size& root,
                          int referenceLength, uint64_t stop);
rendix::Matrix GetGlobalTransform44(entityx::EntityManager& entities, const entityx::Entity& entity, const Size& root,
                                    int referenceLength, uint64_t stop);
void ScaleRect(float scale, float px, float py, Affine::Rect* rect);

// Quad processing of the frame-buffer copy (vertices of x, y, z, u, v).
enum ProcessType : int32_t {
    kFlipVertical = 1,
    kFlipHorizontal = 2,
    kRotateNext = 3,
    kRotatePrevious = 4,
    kRotateHalf = 5,
};
void processVertices(std::vector<float>& vertices, const std::vector<int32_t>& processTypes);
// mode 1 stretch to the target, 2 fit inside, 3 fill; others leave it.
void scaleVertices(std::vector<float>& vertices, float tw, float th, int mode);
void normalizeVertices(std::vector<float>& vertices, float tw, float th);
// Draws source into target with a pooled simple renderer.
void copyFrameBuffer(const std::shared_ptr<rendix::FrameBuffer>& source,
                     const std::shared_ptr<rendix::FrameBuffer>& target, const std::vector<int32_t>& processTypes,
                     int mode);

}  // namespace pellux
