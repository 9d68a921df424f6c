#pragma once
// Turns an engine frame (4 bytes per pixel, read as Qt's 32-bit RGB) into the
// image the timeline hands out.

#include <QImage>
#include <cstdint>

// Scales the frame to fit inside width x height with its aspect ratio kept
// and smooth filtering (a width or height of 0 stands for the frame's own),
// and converts it to QImage::Format_BGR888. The result owns its pixels; the
// frame buffer may be released afterwards. A null or empty frame gives a
// null image.
QImage BFrameImageFromRgb32(const uint8_t* pixels, int frameWidth, int frameHeight, int width, int height);
