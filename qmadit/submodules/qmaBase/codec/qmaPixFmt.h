// Engine pixel-format codes (QMA_PIXFMT) and their FFmpeg counterparts,
// bit depths, hardware surfaces and colour-description copies.
#pragma once

#include "qmaCoreApi.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// Maps an FFmpeg format to the engine code (0 for formats the engine does not
// know). For the full-range formats the colour range is set to full (2);
// otherwise *range is left as it is. range may be null. Always 0.
int convertPixfmtFromFF(int ffFormat, int* qmaFormat, int* range);
// Maps an engine code to the FFmpeg format (-1 for unknown codes). Codes 3 and
// 6 also set the range to full. range may be null. Always 0.
int convertPixfmtFromQMA(int qmaFormat, int* ffFormat, int* range);

// Hardware surface formats the engine handles (qsv, d3d11va_vld, cuda, d3d11).
bool checkHWPixfmtFF(int ffFormat);
bool checkHWPixfmtQMA(int qmaFormat);

// Software format of a frame's hardware frames context, or -1.
int getHwPixFmtFF(const AVFrame* frame);
// Engine code of a record's hardware frames context software format; -1 for
// a null record or no context reference, 0 when the reference holds nothing.
int getHwPixFmtQMA(const qmaVideoData* data);

// Bit depth of the first colour component; -1 when unknown.
int getPixDepthFF(const AVFrame* frame);
int getPixDepthQMA(const qmaVideoData* data);

// After a conversion: copies primaries and transfer, clears the matrix for RGB
// destinations and the range when exactly one side is a full-range format.
void setResizeColorParams(const AVFrame* src, AVFrame* dst);
void setResizeColorParams(const AVFrame* src, qmaVideoData* dst);

// Writes one frame as a JPEG picture file (FFmpeg "mjpeg" muxer). 0 or -1.
int encodeYUVToPNG(AVFrame* frame, const char* path, int width, int height);

// True for the packed RGB formats rgb24, bgr24, rgba and bgra.
bool qmaIsRgbFormatFF(int ffFormat);
