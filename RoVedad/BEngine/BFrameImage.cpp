#include "BFrameImage.h"

QImage BFrameImageFromRgb32(const uint8_t* pixels, int frameWidth, int frameHeight, int width, int height)
{
    if (!pixels || frameWidth <= 0 || frameHeight <= 0)
        return QImage();
    const QImage view(pixels, frameWidth, frameHeight, 4 * frameWidth, QImage::Format_RGB32);
    const int boxW = width > 0 ? width : frameWidth;
    const int boxH = height > 0 ? height : frameHeight;
    QImage scaled = (boxW == frameWidth && boxH == frameHeight)
                        ? view.copy()
                        : view.scaled(boxW, boxH, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // convertToFormat detaches from the caller's buffer in every case.
    return scaled.convertToFormat(QImage::Format_BGR888);
}
