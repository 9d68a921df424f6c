#include "utils/RenderUtil.h"

#include <algorithm>
#include <cmath>

#include "PelluxRenderer.h"

namespace pellux {

using entityx::Entity;

void Affine::postScale(float sx, float sy)
{
    scaleX *= sx, skewX *= sx, transX *= sx;
    skewY *= sy, scaleY *= sy, transY *= sy;
}

void Affine::postConcat(const Affine& m)
{
    Affine r;
    r.scaleX = m.scaleX * scaleX + m.skewX * skewY;
    r.skewX = m.scaleX * skewX + m.skewX * scaleY;
    r.transX = m.scaleX * transX + m.skewX * transY + m.transX;
    r.skewY = m.skewY * scaleX + m.scaleY * skewY;
    r.scaleY = m.skewY * skewX + m.scaleY * scaleY;
    r.transY = m.skewY * transX + m.scaleY * transY + m.transY;
    *this = r;
}

void Affine::mapPoint(float& x, float& y) const
{
    const float nx = scaleX * x + skewX * y + transX;
    const float ny = skewY * x + scaleY * y + transY;
    x = nx, y = ny;
}

void Affine::mapRect(Rect* r) const
{
    float xs[4] = {r->left, r->right, r->right, r->left}, ys[4] = {r->top, r->top, r->bottom, r->bottom};
    for (int i = 0; i < 4; ++i)
        mapPoint(xs[i], ys[i]);
    r->left = *std::min_element(xs, xs + 4);
    r->right = *std::max_element(xs, xs + 4);
    r->top = *std::min_element(ys, ys + 4);
    r->bottom = *std::max_element(ys, ys + 4);
}

namespace {
struct Edges {
    double left, right, bottom, top;
};
template <typename K>
Edges edges(const ScreenTransform& st, const Size& parent, K k)
{
    return {st.offset.left * k + st.anchor.left * parent.width / 2,
            st.offset.right * k + st.anchor.right * parent.width / 2,
            st.offset.bottom * k + st.anchor.bottom * parent.height / 2,
            st.offset.top * k + st.anchor.top * parent.height / 2};
}
}  // namespace

Size SizeFromScreenTransfrom(const ScreenTransform& st, const Size& parent, int referenceLength)
{
    const float k = float(referenceLength) / 1280.0f;
    const Edges e = edges(st, parent, k);
    return {float(e.right - e.left), float(e.top - e.bottom)};
}

Vec2 PositionFromScreenTransfrom(const ScreenTransform& st, const Size& parent, int referenceLength)
{
    const double k = double(referenceLength) / 1280.0;
    const Edges e = edges(st, parent, k);
    const float l = float(e.left), r = float(e.right), b = float(e.bottom), t = float(e.top);
    return {(l + r) / 2 + st.pivot.x * (r - l) / 2, (b + t) / 2 + st.pivot.y * (t - b) / 2};
}

Vec2 PositionFromScreenTransform(const ScreenTransform& st, const Size& parent, int referenceLength)
{
    const float k = float(referenceLength) / 1280.0f;
    const float l = st.offset.left * k * st.scale.x + st.anchor.left * parent.width / 2;
    const float r = st.offset.right * k * st.scale.x + st.anchor.right * parent.width / 2;
    const float b = st.offset.bottom * k * st.scale.y + st.anchor.bottom * parent.height / 2;
    const float t = st.offset.top * k * st.scale.y + st.anchor.top * parent.height / 2;
    return {(l + r) / 2 + st.scale.x * st.pivot.x * (r - l) / 2, (b + t) / 2 + st.scale.y * st.pivot.y * (t - b) / 2};
}

Affine getRotationMatrix(const Quat& q)
{
    Affine m;
    m.setAll(1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 0, 2 * (q.x * q.y - q.w * q.z),
             1 - 2 * (q.x * q.x + q.z * q.z), 0);
    return m;
}

Affine MatrixFromTransform(const ScreenTransform& st, const Size& parent, int referenceLength, bool centred)
{
    const Size s = SizeFromScreenTransfrom(st, parent, referenceLength);
    const Vec2 p = PositionFromScreenTransfrom(st, parent, referenceLength);
    const float w = s.width, h = s.height, W = parent.width, H = parent.height;
    Affine m;
    if (centred) {
        m.postTranslate(-w / 2 * st.pivot.x, -h / 2 * st.pivot.y);
        m.postScale(st.scale.x, st.scale.y);
        m.postConcat(getRotationMatrix(st.rotation));
        m.postTranslate(p.x, -p.y);
    } else {
        m.postTranslate((W - w) / 2 + p.x - w / 2 * st.pivot.x, (H - h) / 2 + h / 2 * st.pivot.y - p.y);
        m.postTranslate(-(W / 2 + p.x), -(H / 2 - p.y));
        m.postScale(st.scale.x, st.scale.y);
        m.postConcat(getRotationMatrix(st.rotation));
        m.postTranslate(W / 2 + p.x, H / 2 - p.y);
    }
    return m;
}

rendix::Matrix MatrixFromTransform44(const ScreenTransform& st, const Size& parent, int referenceLength, bool centred)
{
    const Size s = SizeFromScreenTransfrom(st, parent, referenceLength);
    const Vec2 p = PositionFromScreenTransfrom(st, parent, referenceLength);
    const float w = s.width, h = s.height, W = parent.width, H = parent.height;
    rendix::Matrix rotation;
    rotation.Quaternion(st.rotation.x, st.rotation.y, st.rotation.z, st.rotation.w);
    rendix::Matrix m;
    if (centred) {
        m.Translate(p.x, -p.y, 0);
        m.Mul(rotation);
        m.Scale(st.scale.x, st.scale.y, 0);
        m.Translate(-w / 2 * st.pivot.x, -h / 2 * st.pivot.y, 0);
    } else {
        m.Translate(W / 2 + p.x, H / 2 - p.y, 0);
        m.Mul(rotation);
        m.Scale(st.scale.x, st.scale.y, 1);
        m.Translate(-(W / 2 + p.x), -(H / 2 - p.y), 0);
        m.Translate((W - w) / 2 + p.x - w / 2 * st.pivot.x, (H - h) / 2 + h / 2 * st.pivot.y - p.y, 0);
    }
    return m;
}

Affine ApplyScaleMode(int mode, int sw, int sh, int tw, int th)
{
    Affine m;
    if (mode == 0 || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return m;
    const double sx = double(tw) / sw, sy = double(th) / sh;
    if (mode == 1) {
        m.setScale(float(sx), float(sy), 0, 0);
    } else if (mode == 3) {
        const double s = std::max(sx, sy);
        m.setScale(float(s), float(s), 0, 0);
        if (sx > sy)
            m.postTranslate(0, float((th - s * sh) / 2));
        else
            m.postTranslate(float((tw - s * sw) / 2), 0);
    } else {
        const double s = std::min(sx, sy);
        m.setScale(float(s), float(s), 0, 0);
        if (sy > sx)
            m.postTranslate(0, float((th - s * sh) / 2));
        else
            m.postTranslate(float((tw - s * sw) / 2), 0);
    }
    return m;
}

void Quaternion2EulerAngles(float x, float y, float z, float w, float out[3])
{
    out[0] = std::atan2(2 * (x * w + y * z), w * w - x * x - y * y + z * z);
    out[1] = std::asin(std::max(-1.0f, std::min(1.0f, -2 * (x * z - y * w))));
    out[2] = std::atan2(2 * (z * w + x * y), x * x + w * w - y * y - z * z);
}

void EulerAnglesToQuaternion(float a, float b, float c, float out[4])
{
    const float sa = std::sin(a / 2), ca = std::cos(a / 2), sb = std::sin(b / 2), cb = std::cos(b / 2),
                sc = std::sin(c / 2), cc = std::cos(c / 2);
    out[0] = sa * cb * cc - ca * sb * sc;
    out[1] = ca * sb * cc + sa * cb * sc;
    out[2] = ca * cb * sc - sa * sb * cc;
    out[3] = ca * cb * cc + sa * sb * sc;
}

Affine ToPAGMatrix(const Matrix& m)
{
    Affine out;
    out.setAffine(m.a, m.b, m.c, m.d, m.tx, m.ty);
    return out;
}

Matrix ToMatrix(const Affine& m) { return {m.scaleX, m.skewY, m.skewX, m.scaleY, m.transX, m.transY}; }

std::vector<uint64_t> GetPathToRoot(entityx::EntityManager& entities, const Entity& entity, uint64_t stop)
{
    std::vector<uint64_t> path;
    path.reserve(10);
    Entity current = entity;
    for (int depth = 0; depth < 1024; ++depth) {
        path.push_back(current.id().id());
        auto st = current.component<ScreenTransform>();
        if (!st || st->parentId == stop)
            break;
        current = entities.get(Entity::Id(st->parentId));
    }
    return path;
}

std::vector<int> GetPathToRootID(entityx::EntityManager& entities, const Entity& entity, uint64_t stop)
{
    std::vector<int> ids;
    for (uint64_t id : GetPathToRoot(entities, entity, stop)) {
        auto identifier = entities.get(Entity::Id(id)).component<EntityIdentifier>();
        ids.push_back(identifier ? identifier->id : 0);
    }
    return ids;
}

namespace {
// The levels of the path from the topmost down to the entity that carry a screen transform.
std::vector<ScreenTransform*> levels(entityx::EntityManager& entities, const Entity& entity, uint64_t stop)
{
    std::vector<ScreenTransform*> out;
    const std::vector<uint64_t> path = GetPathToRoot(entities, entity, stop);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (auto st = entities.get(Entity::Id(*it)).component<ScreenTransform>())
            out.push_back(st.get());
    return out;
}
}  // namespace

Size GetTransformedSize(entityx::EntityManager& entities, const Entity& entity, const Size& root, int referenceLength,
                        uint64_t stop)
{
    Size size = root;
    for (ScreenTransform* st : levels(entities, entity, stop))
        size = SizeFromScreenTransfrom(*st, size, referenceLength);
    return size;
}

Affine GetGlobalTransform(entityx::EntityManager& entities, const Entity& entity, const Size& root, int referenceLength,
                          uint64_t stop)
{
    Affine m;
    Size size = root;
    for (ScreenTransform* st : levels(entities, entity, stop)) {
        m.postConcat(MatrixFromTransform(*st, size, referenceLength, false));
        size = SizeFromScreenTransfrom(*st, size, referenceLength);
    }
    return m;
}

rendix::Matrix GetGlobalTransform44(entityx::EntityManager& entities, const Entity& entity, const Size& root,
                                    int referenceLength, uint64_t stop)
{
    rendix::Matrix m;
    Size size = root;
    for (ScreenTransform* st : levels(entities, entity, stop)) {
        m.Mul(MatrixFromTransform44(*st, size, referenceLength, false));
        size = SizeFromScreenTransfrom(*st, size, referenceLength);
    }
    return m;
}

void ScaleRect(float scale, float px, float py, Affine::Rect* rect)
{
    if (!rect || scale == 1)
        return;
    Affine m;
    m.setScale(scale, scale, px, py);
    m.mapRect(rect);
}

namespace {
struct Pos {
    float x, y, z;
};
Pos posOf(const std::vector<float>& v, int i) { return {v[size_t(i) * 5], v[size_t(i) * 5 + 1], v[size_t(i) * 5 + 2]}; }
void setPos(std::vector<float>& v, int i, const Pos& p)
{
    v[size_t(i) * 5] = p.x, v[size_t(i) * 5 + 1] = p.y, v[size_t(i) * 5 + 2] = p.z;
}
}  // namespace

void processVertices(std::vector<float>& v, const std::vector<int32_t>& processTypes)
{
    if (v.size() < 20)
        return;
    for (int32_t type : processTypes) {
        const Pos p[4] = {posOf(v, 0), posOf(v, 1), posOf(v, 2), posOf(v, 3)};
        int order[4] = {0, 1, 2, 3};  // vertex i takes the position of order[i]
        switch (type) {
        case kFlipVertical: order[0] = 1, order[1] = 0, order[2] = 3, order[3] = 2; break;
        case kFlipHorizontal: order[0] = 3, order[1] = 2, order[2] = 1, order[3] = 0; break;
        case kRotateNext: order[0] = 1, order[1] = 2, order[2] = 3, order[3] = 0; break;
        case kRotatePrevious: order[0] = 3, order[1] = 0, order[2] = 1, order[3] = 2; break;
        case kRotateHalf: order[0] = 2, order[1] = 3, order[2] = 0, order[3] = 1; break;
        default: continue;
        }
        for (int i = 0; i < 4; ++i)
            setPos(v, i, p[order[i]]);
    }
}

void scaleVertices(std::vector<float>& v, float tw, float th, int mode)
{
    if (v.size() < 20)
        return;
    if (mode == 1) {
        const float xs[4] = {-tw / 2, -tw / 2, tw / 2, tw / 2}, ys[4] = {-th / 2, th / 2, th / 2, -th / 2};
        for (int i = 0; i < 4; ++i)
            v[size_t(i) * 5] = xs[i], v[size_t(i) * 5 + 1] = ys[i];
        return;
    }
    if (mode != 2 && mode != 3)
        return;
    const float bw = 2 * std::fabs(v[0]), bh = 2 * std::fabs(v[1]);
    const float cx = tw / bw, cy = th / bh;
    float c = cx;
    if (mode == 3 ? (cy > c || std::isnan(c)) : (cy < c || std::isnan(c)))
        c = cy;
    for (int i = 0; i < 4; ++i)
        v[size_t(i) * 5] *= c, v[size_t(i) * 5 + 1] *= c;
}

void normalizeVertices(std::vector<float>& v, float tw, float th)
{
    for (size_t i = 0; i + 1 < v.size(); i += 5) {
        v[i] /= tw / 2;
        v[i + 1] /= th / 2;
    }
}

void copyFrameBuffer(const std::shared_ptr<rendix::FrameBuffer>& source,
                     const std::shared_ptr<rendix::FrameBuffer>& target, const std::vector<int32_t>& processTypes,
                     int mode)
{
    if (!source || !target)
        return;
    auto renderer = rendix::RendererPool::FromCurrentContext()->ObtainRenderer<pelluxrenderer::PelluxSimpleRenderer>();
    renderer->SetInput(source);
    renderer->SetOutput(target);
    const float sw = float(source->width), sh = float(source->height);
    std::vector<float> v = {-sw / 2, -sh / 2, 0, 0, 0, -sw / 2, sh / 2,  0, 0, 1,
                            sw / 2,  sh / 2,  0, 1, 1, sw / 2,  -sh / 2, 0, 1, 0};
    processVertices(v, processTypes);
    const float tw = float(target->width), th = float(target->height);
    scaleVertices(v, tw, th, mode);
    normalizeVertices(v, tw, th);
    renderer->SetVertices(v.data(), uint32_t(v.size() * sizeof(float)), rendix::RendixUtil::GetSimpleVertexLayout(),
                          rendix::SIMPLE_INDEX, uint32_t(sizeof(rendix::SIMPLE_INDEX)), false, false);
    renderer->Render();
    renderer->DecreaseRef();
}

}  // namespace pellux
