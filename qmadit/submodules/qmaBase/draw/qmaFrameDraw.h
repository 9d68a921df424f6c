// CPU drawing and frame helpers on FFmpeg frames: frame creation and copies,
// anti-aliased rounded shapes, lines, alpha-blended overlays, rectangles,
// colour byte order, frame <-> qmaVideoData and media kinds by extension.
//
// Pixels and colours are 32-bit values equal to a pixel's four bytes read as
// a little-endian word: bits 0-7 the first byte (red in RGBA) ... bits 24-31
// alpha; opaque red is 0xFF0000FF. Drawing works on packed 32-bit pixels in
// plane 0. A frame's crop fields hold its placement on another frame:
// crop_left = x, crop_top = y, crop_right = width, crop_bottom = height.
// Results: 0, QMA_ERR_POINTER (bad argument), QMA_ERR_STATUS (start point
// outside / line end before start), QMA_ERR_FAILED (empty or misfitting
// rectangle in the merge functions). Writes stay inside the destination and
// reads inside the source. Functions are not thread-safe per frame.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

#include "qmaCoreApi.h"

#ifndef QMA_RECT_TYPES_DEFINED
#define QMA_RECT_TYPES_DEFINED
struct RECTF {
    float left, top, right, bottom;
};
struct tagRECT {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};
#endif
// Corner radii: top-left, top-right, bottom-left, bottom-right.
struct BorderRadius {
    int32_t topLeft, topRight, bottomLeft, bottomRight;
};

// Frames
AVFrame* qmaNewFrame(int width, int height, int pixFmt, int align);
AVFrame* qmaNewFrame(AVFrame* src, int width, int height, int pixFmt);
int qmaFrameClone(AVFrame* src, AVFrame** out);
int qmaFrameCopy(AVFrame* dst, AVFrame* src);
int qmaFrameCopyPrnt(AVFrame* parent, AVFrame* child, const tagRECT* rect);
int qmaFrameResz(AVFrame* src, int x, int y, int width, int height, AVFrame* view);
int qmaFrameRszRect(AVFrame* src, const tagRECT* rect, AVFrame* view);
// toRecord true: frame -> record; false: record -> frame.
int qmaFrame2VideoData(AVFrame* frame, qmaVideoData* data, bool toRecord);
int qmaFrameRotate(AVFrame* src, AVFrame* dst, int angle);

// Filled shapes (RGBA frames)
int qmaFrameFill(AVFrame* frame, uint32_t colour, const tagRECT* rect);
int qmaFrameFillArc(AVFrame* frame, uint32_t colour, const tagRECT* rect, int radius);
int qmaFrameFillArc(AVFrame* frame, uint32_t colour, const tagRECT* rect, BorderRadius radii);
int qmaFrameFillArc2(AVFrame* frame, uint32_t colour, const tagRECT* rect, int a, int b);
int qmaFrameFillGradientArc(AVFrame* frame, uint32_t colourA, uint32_t colourB, const tagRECT* rect, int radius);
int qmaFrameDrawCircle(AVFrame* frame, uint32_t colour, int x, int y, int size);
int qmaFrameDrawBorder(AVFrame* frame, uint32_t colour, const tagRECT* rect, int radius, int border);
int qmaFrameMergeArc(AVFrame* src, AVFrame* dst, int radius);

// Lines and outlines
int qmaDrawLine(AVFrame* frame, int x0, int y0, int x1, int y1, uint32_t colour, int thickness);
int qmaDrawLine(AVFrame* frame, const tagRECT* line, uint32_t colour, int thickness);
int qmaDrawRect(AVFrame* frame, const tagRECT* rect, uint32_t colour, int thickness);
int qmaDrawRectArc(AVFrame* frame, const tagRECT* rect, uint32_t colour, int rows, int ignored);
int qmaFrameDrawDot(AVFrame* frame, int cx, int cy, int radius, uint32_t colour);

// Overlays (source over)
int qmaFrameMerge(AVFrame* dst, AVFrame* src, const tagRECT* rect);
int qmaFrameMergePart(AVFrame* dst, AVFrame* src, const tagRECT* rect);
int qmaFrameMergeOverflow(AVFrame* dst, AVFrame* src, const tagRECT* rect);
int qmaFrameDraw(AVFrame* dst, AVFrame* src, int ignored1, int ignored2);
int qmaDrawPng(AVFrame* dst, AVFrame* src, const tagRECT* rect);

// Colours
uint32_t qmaMergeAlphaColor(uint32_t dst, uint32_t colour);
uint32_t qmaMergeAlphaColor(uint32_t dst, uint32_t colour, float coverage);
uint32_t qmaConvertColor(uint32_t colour);
uint32_t qmaConvertAlphaColor(uint32_t colour);

// Corner distances
float qmaCalcCircleEdgeDis(int width, int height, int x, int y, float radius);
float qmaCalcCircleEdgeDis2(int width, int height, int x, int y, float rx, float ry);
float qmaCalcCircleEdgeDiff(int width, int height, int x, int y, BorderRadius radii);

// Rectangles
void qmaSetRectInt(int left, int top, int right, int bottom, tagRECT* rect);
void qmaSetRectFloat(float left, float top, float right, float bottom, RECTF* rect);
void qmaResetRectF(RECTF* rect);
void qmaRectMove(tagRECT* rect, int dx, int dy);
void qmaRectfMove(RECTF* rect, float dx, float dy);
void qmaRectOffset(tagRECT* rect, int dx, int dy);
void qmaRectfOffset(RECTF* rect, float dx, float dy);
long long qmaRect2Long(const tagRECT* rect);
int qmaLong2Rect(tagRECT* rect, long long packed);

// Media kinds by extension: 1 video, 2 audio, 3 image (item type: pictures
// count as video), 0 when there is no usable extension.
int qmaGetItemType(const char* path);
int qmaGetFileType(const char* path);
