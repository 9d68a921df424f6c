#include "draw/qmaFrameDraw.h"

#include <libyuv.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "codec/CFFMpegResizeCC.h"
#include "codec/qmaPixFmt.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

inline int chan(uint32_t c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }
inline uint32_t pack(int c0, int c1, int c2, int a)
{
    return static_cast<uint32_t>(c0) | (static_cast<uint32_t>(c1) << 8) | (static_cast<uint32_t>(c2) << 16) |
           (static_cast<uint32_t>(a) << 24);
}
// Channel value truncated towards zero and limited to 0..255.
inline int lim(float v)
{
    int i = static_cast<int>(v);
    return i > 255 ? 255 : (i < 0 ? 0 : i);
}
inline float alphaOf(uint32_t c) { return static_cast<float>(static_cast<double>(c >> 24) / 255.0); }

inline uint32_t getPx(const AVFrame* f, int x, int y)
{
    uint32_t v;
    memcpy(&v, f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0] + static_cast<ptrdiff_t>(x) * 4, 4);
    return v;
}
inline void setPx(AVFrame* f, int x, int y, uint32_t v)
{
    memcpy(f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0] + static_cast<ptrdiff_t>(x) * 4, &v, 4);
}
inline bool inside(const AVFrame* f, int x, int y) { return x >= 0 && y >= 0 && x < f->width && y < f->height; }
inline bool isRgba(const AVFrame* f) { return f && f->format == AV_PIX_FMT_RGBA && f->data[0]; }

// Interior of a shape filled with a colour: blended by its alpha.
uint32_t bodyFill(uint32_t d, uint32_t c)
{
    float a = alphaOf(c);
    if (a == 1.0f)
        return c;
    float na = 1.0f - a;
    return pack(lim(chan(d, 0) * na + chan(c, 0) * a), lim(chan(d, 1) * na + chan(c, 1) * a),
                lim(chan(d, 2) * na + chan(c, 2) * a), 255);
}

// Edge-band rule for a signed distance g from a shape's edge.
inline uint32_t edgeBand(uint32_t d, uint32_t c, float g)
{
    if (g >= 1.0f)
        return d;
    if (g > 0.0f)
        return qmaMergeAlphaColor(d, c, 1.0f - g);
    return bodyFill(d, c);
}

inline float band(float dist, float r) { return static_cast<float>(static_cast<double>(dist - r) / 1.41); }

struct Area {
    int left, top, w, h;
};
Area areaOf(const AVFrame* f, const tagRECT* r)
{
    if (!r)
        return Area{0, 0, f->width, f->height};
    return Area{r->left, r->top, r->right - r->left, r->bottom - r->top};
}

// Source-over of one pixel: alpha 0 leaves the destination.
inline void overPixel(AVFrame* dst, int x, int y, uint32_t s)
{
    uint32_t a = s >> 24;
    if (a == 0)
        return;
    setPx(dst, x, y, a == 255 ? s : qmaMergeAlphaColor(getPx(dst, x, y), s));
}

// Source-over of src's area [sx0,sx1)x[sy0,sy1) with its top-left at (dx,dy).
void overArea(AVFrame* dst, AVFrame* src, int sx0, int sy0, int sx1, int sy1, int dx, int dy)
{
    for (int sy = sy0; sy < sy1; ++sy) {
        int y = dy + (sy - sy0);
        if (y < 0 || y >= dst->height || sy < 0 || sy >= src->height)
            continue;
        for (int sx = sx0; sx < sx1; ++sx) {
            int x = dx + (sx - sx0);
            if (x < 0 || x >= dst->width || sx < 0 || sx >= src->width)
                continue;
            overPixel(dst, x, y, getPx(src, sx, sy));
        }
    }
}

int commonMergeChecks(AVFrame* dst, AVFrame* src)
{
    if (!isRgba(dst) || !isRgba(src))
        return QMA_ERR_POINTER;
    if (dst->width < src->width || dst->height < src->height)
        return QMA_ERR_POINTER;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frames

AVFrame* qmaNewFrame(int width, int height, int pixFmt, int align)
{
    AVFrame* f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->format = pixFmt;
    f->width = width;
    f->height = height;
    if (align > 0 && av_frame_get_buffer(f, align) < 0)
        av_frame_free(&f);
    return f;
}

AVFrame* qmaNewFrame(AVFrame* src, int width, int height, int pixFmt)
{
    if (!src)
        return nullptr;
    AVFrame* f = qmaNewFrame(width, height, pixFmt, 32);
    if (!f)
        return nullptr;
    CFFMpegResizeCC cc(nullptr);
    cc.ResizeCC(src, f);
    f->pts = src->pts;
    return f;
}

int qmaFrameClone(AVFrame* src, AVFrame** out)
{
    if (!src || !out)
        return QMA_ERR_POINTER;
    AVFrame* f = qmaNewFrame(src->width, src->height, src->format, 32);
    if (!f)
        return QMA_ERR_POINTER;
    av_frame_copy(f, src);
    av_frame_copy_props(f, src);
    *out = f;
    return 0;
}

int qmaFrameCopy(AVFrame* dst, AVFrame* src)
{
    if (!dst || !src || !dst->data[0] || !src->data[0])
        return QMA_ERR_POINTER;
    if (dst->width != src->width || dst->height != src->height)
        return QMA_ERR_POINTER;
    int n0 = std::min(dst->linesize[0], src->linesize[0]);
    for (int y = 0; y < src->height; ++y)
        memcpy(dst->data[0] + y * dst->linesize[0], src->data[0] + y * src->linesize[0], n0);
    for (int p = 1; p <= 2; ++p) {
        if (!src->data[p] || !dst->data[p])
            continue;
        int n = std::min(dst->linesize[p], src->linesize[p]);
        for (int y = 0; y < src->height / 2; ++y)
            memcpy(dst->data[p] + y * dst->linesize[p], src->data[p] + y * src->linesize[p], n);
    }
    return 0;
}

int qmaFrameCopyPrnt(AVFrame* parent, AVFrame* child, const tagRECT* rect)
{
    if (!parent || !child || !rect || !parent->data[0] || !child->data[0])
        return QMA_ERR_POINTER;
    if (rect->left < 0 || rect->top < 0 || rect->left + child->width > parent->width ||
        rect->top + child->height > parent->height)
        return QMA_ERR_POINTER;
    for (int y = 0; y < child->height; ++y)
        memcpy(child->data[0] + y * child->linesize[0],
               parent->data[0] + (rect->top + y) * parent->linesize[0] + rect->left * 4, child->width * 4);
    return 0;
}

int qmaFrameResz(AVFrame* src, int x, int y, int width, int height, AVFrame* view)
{
    if (!src || !view || x < 0 || y < 0 || width > src->width || height > src->height)
        return QMA_ERR_POINTER;
    view->format = src->format;
    view->height = std::max(0, std::min(height, src->height - y));
    view->width = std::max(0, std::min(width, src->width - x));
    for (int p = 0; p < 4; ++p)
        view->linesize[p] = src->linesize[p];
    if (src->data[0])
        view->data[0] = src->data[0] + static_cast<ptrdiff_t>(y) * src->linesize[0] + x * 4;
    for (int p = 1; p <= 2; ++p)
        if (src->data[p])
            view->data[p] = src->data[p] + static_cast<ptrdiff_t>(y) * src->linesize[p] / 2 + x * 2;
    view->crop_left = 0;
    view->crop_top = 0;
    view->crop_right = view->width;
    view->crop_bottom = view->height;
    return 0;
}

int qmaFrameRszRect(AVFrame* src, const tagRECT* rect, AVFrame* view)
{
    if (!rect)
        return QMA_ERR_POINTER;
    return qmaFrameResz(src, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, view);
}

int qmaFrame2VideoData(AVFrame* frame, qmaVideoData* data, bool toRecord)
{
    if (!frame || !data)
        return QMA_ERR_POINTER;
    if (toRecord) {
        for (int p = 0; p < 3; ++p) {
            data->pData[p] = frame->data[p];
            data->nStride[p] = frame->linesize[p];
        }
        data->nWidth = frame->width;
        data->nHeight = frame->height;
        data->nTexture = static_cast<uint32_t>(frame->interlaced_frame);
        data->nMode = frame->display_picture_number;
        data->nColorRange = frame->color_range;
        data->nColorPrimaries = frame->color_primaries;
        data->nColorTrc = frame->color_trc;
        data->nColorSpace = frame->colorspace;
        data->nPosX = static_cast<int32_t>(frame->crop_left);
        data->nPosY = static_cast<int32_t>(frame->crop_top);
        data->nPosW = static_cast<int32_t>(frame->crop_right);
        data->nPosH = static_cast<int32_t>(frame->crop_bottom);
        data->llTime = frame->pts;
        data->nFFPixFmt = frame->format;
        int q = 0;
        int range = data->nColorRange;
        convertPixfmtFromFF(frame->format, &q, &range);
        data->nPixFmt = q;
        data->nColorRange = range;
        data->pHwFramesCtx = checkHWPixfmtFF(frame->format) ? frame->hw_frames_ctx : nullptr;
    } else {
        for (int p = 0; p < 3; ++p) {
            frame->data[p] = data->pData[p];
            frame->linesize[p] = data->nStride[p];
        }
        frame->width = data->nWidth;
        frame->height = data->nHeight;
        frame->interlaced_frame = static_cast<int>(data->nTexture);
        frame->display_picture_number = data->nMode;
        frame->color_range = static_cast<AVColorRange>(data->nColorRange);
        frame->color_primaries = static_cast<AVColorPrimaries>(data->nColorPrimaries);
        frame->color_trc = static_cast<AVColorTransferCharacteristic>(data->nColorTrc);
        frame->colorspace = static_cast<AVColorSpace>(data->nColorSpace);
        frame->crop_left = static_cast<size_t>(data->nPosX);
        frame->crop_top = static_cast<size_t>(data->nPosY);
        frame->crop_right = static_cast<size_t>(data->nPosW);
        frame->crop_bottom = static_cast<size_t>(data->nPosH);
        frame->pts = data->llTime;
        int ff = -1;
        int range = frame->color_range;
        convertPixfmtFromQMA(data->nPixFmt, &ff, &range);
        frame->format = ff;
        frame->color_range = static_cast<AVColorRange>(range);
    }
    return 0;
}

int qmaFrameRotate(AVFrame* src, AVFrame* dst, int angle)
{
    if (!src || !dst || !src->data[0] || !dst->data[0])
        return QMA_ERR_POINTER;
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
        return QMA_ERR_POINTER;
    const bool swap = angle == 90 || angle == 270;
    const int w = swap ? src->height : src->width;
    const int h = swap ? src->width : src->height;
    if (dst->width != w || dst->height != h || dst->format != src->format)
        return QMA_ERR_POINTER;
    const libyuv::RotationMode mode = static_cast<libyuv::RotationMode>(angle);
    int r = 0;
    if (src->format == AV_PIX_FMT_YUV420P || src->format == AV_PIX_FMT_YUVJ420P) {
        r = libyuv::I420Rotate(src->data[0], src->linesize[0], src->data[1], src->linesize[1], src->data[2],
                               src->linesize[2], dst->data[0], dst->linesize[0], dst->data[1], dst->linesize[1],
                               dst->data[2], dst->linesize[2], src->width, src->height, mode);
    } else if (src->format == AV_PIX_FMT_RGBA || src->format == AV_PIX_FMT_BGRA) {
        r = libyuv::ARGBRotate(src->data[0], src->linesize[0], dst->data[0], dst->linesize[0], src->width, src->height,
                               mode);
    }
    return r == 0 ? 0 : QMA_ERR_FAILED;
}

// ---------------------------------------------------------------------------
// Colours and distances

uint32_t qmaMergeAlphaColor(uint32_t d, uint32_t s)
{
    float a = alphaOf(s);
    if (a == 1.0f)
        return s;
    float na = 1.0f - a;
    return pack(lim(chan(s, 0) * a + chan(d, 0) * na), lim(chan(s, 1) * a + chan(d, 1) * na),
                lim(chan(s, 2) * a + chan(d, 2) * na), 255);
}

uint32_t qmaMergeAlphaColor(uint32_t d, uint32_t c, float x)
{
    float a = alphaOf(c);
    uint32_t m = (a > 0.0f && a <= 1.0f) ? qmaMergeAlphaColor(d, c) : 0u;
    float nx = 1.0f - x;
    return pack(lim(chan(d, 0) * nx + chan(m, 0) * x), lim(chan(d, 1) * nx + chan(m, 1) * x),
                lim(chan(d, 2) * nx + chan(m, 2) * x), 255);
}

uint32_t qmaConvertColor(uint32_t c)
{
    return (c & 0x0000FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF) | 0xFF000000u;
}

uint32_t qmaConvertAlphaColor(uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF); }

float qmaCalcCircleEdgeDis2(int width, int height, int x, int y, float rx, float ry)
{
    const float fx0 = static_cast<float>(x), fy0 = static_cast<float>(y);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    float fx, fy;
    if (fx0 < rx && fy0 < ry) {
        fx = fx0, fy = fy0;
    } else if (fx0 >= w - rx && fy0 < ry) {
        fx = w - 1 - fx0, fy = fy0;
    } else if (fx0 < rx && fy0 >= h - ry) {
        fx = fx0, fy = h - 1 - fy0;
    } else if (fx0 >= w - rx && fy0 >= h - ry) {
        fx = w - 1 - fx0, fy = h - 1 - fy0;
    } else {
        return 0.0f;
    }
    return sqrtf((rx - fx) * (rx - fx) + (ry - fy) * (ry - fy));
}

float qmaCalcCircleEdgeDis(int width, int height, int x, int y, float r)
{
    return qmaCalcCircleEdgeDis2(width, height, x, y, r, r);
}

float qmaCalcCircleEdgeDiff(int width, int height, int x, int y, BorderRadius br)
{
    int r, dx, dy;
    if (x < br.topLeft && y < br.topLeft) {
        r = br.topLeft, dx = r - x, dy = r - y;
    } else if (x >= width - br.topRight && y < br.topRight) {
        r = br.topRight, dx = x - (width - r) + 1, dy = r - y;
    } else if (x < br.bottomLeft && y >= height - br.bottomLeft) {
        r = br.bottomLeft, dx = r - x, dy = y - (height - r) + 1;
    } else if (x >= width - br.bottomRight && y >= height - br.bottomRight) {
        r = br.bottomRight, dx = x - (width - r) + 1, dy = y - (height - r) + 1;
    } else {
        return -1.0f;
    }
    if (r <= 0)
        return -1.0f;
    float d = sqrtf(static_cast<float>(dx * dx + dy * dy)) - static_cast<float>(r);
    return static_cast<float>(static_cast<double>(d) / 1.41);
}

// ---------------------------------------------------------------------------
// Filled shapes

int qmaFrameFill(AVFrame* frame, uint32_t colour, const tagRECT* rect)
{
    if (!isRgba(frame))
        return QMA_ERR_POINTER;
    Area a = areaOf(frame, rect);
    if (!inside(frame, a.left, a.top))
        return QMA_ERR_STATUS;
    const int x1 = std::min(frame->width, a.left + a.w), y1 = std::min(frame->height, a.top + a.h);
    for (int y = a.top; y < y1; ++y)
        for (int x = a.left; x < x1; ++x)
            setPx(frame, x, y, colour);
    return 0;
}

namespace {
template <class G>
int fillShape(AVFrame* frame, const tagRECT* rect, G colourAndBand)
{
    if (!isRgba(frame))
        return QMA_ERR_POINTER;
    Area a = areaOf(frame, rect);
    if (a.w <= 0 || a.h <= 0)
        return 0;
    for (int i = 0; i < a.h; ++i) {
        int y = a.top + i;
        if (y < 0 || y >= frame->height)
            continue;
        for (int k = 0; k < a.w; ++k) {
            int x = a.left + k;
            if (x < 0 || x >= frame->width)
                continue;
            setPx(frame, x, y, colourAndBand(getPx(frame, x, y), a, k, i));
        }
    }
    return 0;
}
}  // namespace

int qmaFrameFillArc(AVFrame* frame, uint32_t colour, const tagRECT* rect, int radius)
{
    const float r = static_cast<float>(radius);
    return fillShape(frame, rect, [&](uint32_t d, const Area& a, int k, int i) {
        return edgeBand(d, colour, band(qmaCalcCircleEdgeDis(a.w, a.h, k, i, r), r));
    });
}

int qmaFrameFillArc(AVFrame* frame, uint32_t colour, const tagRECT* rect, BorderRadius radii)
{
    return fillShape(frame, rect, [&](uint32_t d, const Area& a, int k, int i) {
        return edgeBand(d, colour, qmaCalcCircleEdgeDiff(a.w, a.h, k, i, radii));
    });
}

int qmaFrameFillArc2(AVFrame*, uint32_t, const tagRECT*, int, int) { return 0; }

int qmaFrameFillGradientArc(AVFrame* frame, uint32_t ca, uint32_t cb, const tagRECT* rect, int radius)
{
    const float r = static_cast<float>(radius);
    return fillShape(frame, rect, [&](uint32_t d, const Area& a, int k, int i) {
        float t = static_cast<float>(k) / static_cast<float>(a.w);
        uint32_t c =
            pack(lim(chan(cb, 0) * t + chan(ca, 0) * (1.0f - t)), lim(chan(cb, 1) * t + chan(ca, 1) * (1.0f - t)),
                 lim(chan(cb, 2) * t + chan(ca, 2) * (1.0f - t)), 255);
        float g = band(qmaCalcCircleEdgeDis(a.w, a.h, k, i, r), r);
        if (g >= 1.0f)
            return d;
        if (g > 0.0f)
            return qmaMergeAlphaColor(d, c, 1.0f - g);
        return c;
    });
}

int qmaFrameDrawCircle(AVFrame* frame, uint32_t colour, int x, int y, int size)
{
    if (!isRgba(frame))
        return QMA_ERR_POINTER;
    if (size <= 0)
        return 0;
    const float r = static_cast<float>(size / 2);
    tagRECT rc{x, y, x + size, y + size};
    return fillShape(frame, &rc, [&](uint32_t d, const Area&, int k, int i) {
        return edgeBand(d, colour, band(qmaCalcCircleEdgeDis(size, size, k, i, r), r));
    });
}

int qmaFrameDrawBorder(AVFrame* frame, uint32_t colour, const tagRECT* rect, int R, int B)
{
    const float fr = static_cast<float>(R);
    return fillShape(frame, rect, [&](uint32_t d, const Area& a, int k, int i) -> uint32_t {
        const int W = a.w, H = a.h;
        if (R <= k && k < W - R && (i < B || i >= H - B))
            return bodyFill(d, colour);
        if (i < R || i >= H - R || (B <= k && k < W - B)) {
            float dist = qmaCalcCircleEdgeDis(W, H, k, i, fr);
            float t = band(dist, fr);
            if (t >= 1.0f)
                return d;
            if (t > 0.0f)
                return qmaMergeAlphaColor(d, colour, 1.0f - t);
            float u = band(dist, static_cast<float>(R - B));
            if (u <= 0.0f)
                return d;
            if (u < 1.0f)
                return qmaMergeAlphaColor(d, colour, u);
            return bodyFill(d, colour);
        }
        return bodyFill(d, colour);
    });
}

int qmaFrameMergeArc(AVFrame* src, AVFrame* dst, int radius)
{
    if (!isRgba(src) || !isRgba(dst))
        return QMA_ERR_POINTER;
    const int ox = static_cast<int>(static_cast<long long>(dst->crop_left));
    const int oy = static_cast<int>(static_cast<long long>(dst->crop_top));
    const float r = static_cast<float>(radius);
    for (int i = 0; i < src->height; ++i) {
        int y = oy + i;
        if (y < 0 || y >= dst->height)
            continue;
        for (int j = 0; j < src->width; ++j) {
            int x = ox + j;
            if (x < 0 || x >= dst->width)
                continue;
            float g = band(qmaCalcCircleEdgeDis(src->width, src->height, j, i, r), r);
            if (g >= 1.0f)
                continue;
            uint32_t s = getPx(src, j, i);
            setPx(dst, x, y, g > 0.0f ? qmaMergeAlphaColor(getPx(dst, x, y), s, 1.0f - g) : s);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Lines

int qmaDrawLine(AVFrame* frame, int x0, int y0, int x1, int y1, uint32_t colour, int thickness)
{
    if (!frame || !frame->data[0])
        return QMA_ERR_POINTER;
    if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0 || x0 > frame->width || x1 > frame->width || y0 > frame->height ||
        y1 > frame->height || (x0 == x1 && y0 == y1))
        return QMA_ERR_POINTER;
    if (thickness <= 0)
        return 0;
    auto put = [&](int x, int y) {
        if (inside(frame, x, y))
            setPx(frame, x, y, colour);
    };
    if (x0 == x1) {
        for (int y = std::min(y0, y1); y < std::max(y0, y1); ++y)
            for (int t = 0; t < thickness; ++t)
                put(x0 + t, y);
        return 0;
    }
    if (y0 == y1) {
        for (int y = y0; y < y0 + thickness; ++y)
            for (int x = std::min(x0, x1); x < std::max(x0, x1); ++x)
                put(x, y);
        return 0;
    }
    double D = std::abs(x1 - x0), E = std::abs(y1 - y0);
    if (thickness > 1)
        D += thickness, E += thickness;
    const int xmin = std::min(x0, x1), xmax = std::max(x0, x1);
    double s = std::min(D, E) / (100.0 * std::max(D, E));
    // The step keeps far below one pixel per sample; for long flat lines it
    // is widened so the sample count stays bounded (same pixels drawn).
    const double span = xmax - xmin;
    if (span / s > 4e6)
        s = span / 4e6;
    int lastCol = INT32_MIN, lastRow = INT32_MIN;
    for (double u = xmin; u <= xmax; u += s) {
        const double v = (u - xmin) * E / D;
        double rowD;
        if (y1 < y0)
            rowD = x0 < x1 ? y0 - v : y1 + v;
        else
            rowD = x0 < x1 ? y0 + v : y1 - v;
        const int col = static_cast<int>(u);
        const int row = static_cast<int>(rowD);
        if (col == lastCol && row == lastRow)
            continue;
        lastCol = col, lastRow = row;
        for (int t = 0; t < thickness; ++t)
            put(col, row + t);
    }
    return 0;
}

int qmaDrawLine(AVFrame* frame, const tagRECT* ln, uint32_t colour, int thickness)
{
    if (!frame || !ln || !frame->data[0])
        return QMA_ERR_POINTER;
    if (ln->left < 0 || ln->top < 0)
        return QMA_ERR_POINTER;
    if (ln->right < ln->left || ln->bottom < ln->top)
        return QMA_ERR_STATUS;
    const int DX = ln->right - ln->left, DY = ln->bottom - ln->top;
    auto put = [&](int x, int y) {
        if (inside(frame, x, y))
            setPx(frame, x, y, colour);
    };
    if (DX < DY) {
        if (ln->right + thickness > frame->width)
            return QMA_ERR_POINTER;
        for (int y = ln->top; y < ln->bottom; ++y) {
            int x = ln->left + static_cast<int>(static_cast<long long>(y - ln->top) * DX / DY);
            for (int t = 0; t < thickness; ++t)
                put(x + t, y);
        }
    } else {
        if (ln->bottom + thickness > frame->height)
            return QMA_ERR_POINTER;
        for (int x = ln->left; x < ln->right; ++x) {
            int y = ln->top + static_cast<int>(static_cast<long long>(x - ln->left) * DY / DX);
            for (int t = 0; t < thickness; ++t)
                put(x, y + t);
        }
    }
    return 0;
}

int qmaDrawRect(AVFrame* frame, const tagRECT* r, uint32_t colour, int t)
{
    if (!frame || !r)
        return QMA_ERR_POINTER;
    const tagRECT lines[4] = {{r->left, r->top, r->left, r->bottom - t},
                              {r->left, r->bottom - t, r->right - t, r->bottom - t},
                              {r->right - t, r->top, r->right - t, r->bottom - t},
                              {r->left, r->top, r->right - t, r->top}};
    for (const tagRECT& l : lines)
        qmaDrawLine(frame, &l, colour, t);
    return 0;
}

int qmaDrawRectArc(AVFrame* frame, const tagRECT* r, uint32_t colour, int rows, int)
{
    if (!frame || !r || !frame->data[0])
        return QMA_ERR_POINTER;
    if (rows <= 0 || r->left >= r->right)
        return 0;
    for (int y = r->top; y < r->top + rows; ++y)
        for (int x = r->left; x < r->right; ++x)
            if (inside(frame, x, y))
                setPx(frame, x, y, colour);
    return 0;
}

int qmaFrameDrawDot(AVFrame* frame, int cx, int cy, int r, uint32_t colour)
{
    if (!frame || !frame->data[0])
        return QMA_ERR_POINTER;
    if (cx - r < 0 || cy - r < 0 || cx + r >= frame->width || cy + r >= frame->height)
        return QMA_ERR_POINTER;
    if (r <= 0)
        return 0;
    for (int y = cy - r; y < cy + r; ++y)
        for (int x = cx - r; x < cx + r; ++x) {
            double d = sqrt(double(cy - y) * (cy - y) + double(cx - x) * (cx - x));
            if (d < r) {
                setPx(frame, x, y, colour);
            } else if (d == r) {
                uint32_t p = getPx(frame, x, y);
                setPx(frame, x, y,
                      pack((chan(colour, 0) + chan(p, 0)) / 2, (chan(colour, 1) + chan(p, 1)) / 2,
                           (chan(colour, 2) + chan(p, 2)) / 2, 255));
            }
        }
    return 0;
}

// ---------------------------------------------------------------------------
// Overlays

int qmaFrameMerge(AVFrame* dst, AVFrame* src, const tagRECT* rect)
{
    int r = commonMergeChecks(dst, src);
    if (r != 0)
        return r;
    const int left = rect ? rect->left : static_cast<int>(static_cast<long long>(src->crop_left));
    const int top = rect ? rect->top : static_cast<int>(static_cast<long long>(src->crop_top));
    if (std::min(src->width, dst->width - left) <= 0)
        return QMA_ERR_POINTER;
    if (src->height <= 0 || top >= dst->height)
        return 0;
    overArea(dst, src, 0, 0, src->width, src->height, left, top);
    return 0;
}

int qmaFrameMergePart(AVFrame* dst, AVFrame* src, const tagRECT* part)
{
    int r = commonMergeChecks(dst, src);
    if (r != 0)
        return r;
    if (!part)
        return QMA_ERR_POINTER;
    const int px = static_cast<int>(static_cast<long long>(src->crop_left));
    const int py = static_cast<int>(static_cast<long long>(src->crop_top));
    const int w = part->right - part->left, h = part->bottom - part->top;
    if (w <= 0 || h <= 0)
        return QMA_ERR_FAILED;
    if (px < 0 || py < 0 || px + w > dst->width || py + h > dst->height)
        return QMA_ERR_FAILED;
    if (part->left < 0 || part->top < 0 || part->right > src->width || part->bottom > src->height)
        return QMA_ERR_FAILED;
    overArea(dst, src, part->left, part->top, part->right, part->bottom, px, py);
    return 0;
}

int qmaFrameMergeOverflow(AVFrame* dst, AVFrame* src, const tagRECT* rect)
{
    int r = commonMergeChecks(dst, src);
    if (r != 0)
        return r;
    if (!rect)
        return QMA_ERR_POINTER;
    if (rect->right <= 0 || rect->bottom <= 0 || rect->right > dst->width || rect->bottom > dst->height)
        return QMA_ERR_FAILED;
    for (int sy = 0; sy < src->height; ++sy) {
        int y = rect->top + sy;
        if (y < 0 || y >= rect->bottom)
            continue;
        for (int sx = 0; sx < src->width; ++sx) {
            int x = rect->left + sx;
            if (x < 0 || x >= rect->right)
                continue;
            overPixel(dst, x, y, getPx(src, sx, sy));
        }
    }
    return 0;
}

int qmaFrameDraw(AVFrame* dst, AVFrame* src, int, int)
{
    int r = commonMergeChecks(dst, src);
    if (r != 0)
        return r;
    overArea(dst, src, 0, 0, src->width, src->height, 0, 0);
    return 0;
}

int qmaDrawPng(AVFrame* dst, AVFrame* src, const tagRECT* rect)
{
    if (!dst || !src || !rect || !dst->data[0] || !src->data[0])
        return QMA_ERR_POINTER;
    overArea(dst, src, 0, 0, src->width, src->height, rect->left, rect->top);
    return 0;
}

// ---------------------------------------------------------------------------
// Rectangles

void qmaSetRectInt(int l, int t, int r, int b, tagRECT* rc)
{
    if (rc)
        *rc = tagRECT{l, t, r, b};
}
void qmaSetRectFloat(float l, float t, float r, float b, RECTF* rc)
{
    if (rc)
        *rc = RECTF{l, t, r, b};
}
void qmaResetRectF(RECTF* rc)
{
    if (rc)
        *rc = RECTF{0, 0, 1, 1};
}
void qmaRectMove(tagRECT* rc, int dx, int dy)
{
    if (!rc)
        return;
    rc->left += dx, rc->right += dx, rc->top += dy, rc->bottom += dy;
}
void qmaRectfMove(RECTF* rc, float dx, float dy)
{
    if (!rc)
        return;
    rc->left += dx, rc->right += dx, rc->top += dy, rc->bottom += dy;
}
void qmaRectOffset(tagRECT* rc, int dx, int dy)
{
    if (!rc)
        return;
    rc->left += dx, rc->top += dy, rc->right -= dx, rc->bottom -= dy;
}
void qmaRectfOffset(RECTF* rc, float dx, float dy)
{
    if (!rc)
        return;
    rc->left += dx, rc->top += dy, rc->right -= dx, rc->bottom -= dy;
}

long long qmaRect2Long(const tagRECT* rc)
{
    if (!rc)
        return 0;
    uint64_t hi = static_cast<uint64_t>(
                      static_cast<uint32_t>(static_cast<uint32_t>(rc->left) * 65536u + static_cast<uint32_t>(rc->top)))
                  << 32;
    int64_t right = static_cast<int32_t>(static_cast<uint32_t>(rc->right) << 16);
    int64_t bottom = rc->bottom;
    return static_cast<long long>(hi + static_cast<uint64_t>(right) + static_cast<uint64_t>(bottom));
}

int qmaLong2Rect(tagRECT* rc, long long packed)
{
    if (!rc)
        return QMA_ERR_POINTER;
    uint64_t v = static_cast<uint64_t>(packed);
    rc->left = static_cast<int32_t>((v >> 48) & 0xFFFF);
    rc->top = static_cast<int32_t>((v >> 32) & 0xFFFF);
    rc->right = static_cast<int32_t>((v >> 16) & 0xFFFF);
    rc->bottom = static_cast<int32_t>(v & 0xFFFF);
    return 0;
}

// ---------------------------------------------------------------------------
// Media kinds

static int kindOf(const char* path, bool itemType)
{
    if (!path)
        return 0;
    const char* dot = strrchr(path, '.');
    if (!dot)
        return 0;
    const char* ext = dot + 1;
    if (strlen(ext) > 4)
        return 0;
    char low[5] = {0};
    for (int i = 0; ext[i]; ++i)
        low[i] = static_cast<char>(tolower(static_cast<unsigned char>(ext[i])));
    static const char* const kImages[] = {"jpeg", "jpg", "png", "gif"};
    static const char* const kAudio[] = {"mp3", "aac", "mpa", "wma", "wav", "flac"};
    for (const char* e : kImages)
        if (!strcmp(low, e))
            return itemType ? 1 : 3;
    for (const char* e : kAudio)
        if (!strcmp(low, e))
            return 2;
    return 1;
}

int qmaGetItemType(const char* path) { return kindOf(path, true); }
int qmaGetFileType(const char* path) { return kindOf(path, false); }
