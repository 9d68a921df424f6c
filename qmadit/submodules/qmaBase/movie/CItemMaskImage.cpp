#include "movie/CItemMaskImage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

#include "codec/CFFMpegVideoDec.h"
#include "draw/qmaFrameDraw.h"
#include "log/qmaLog.h"

namespace {
// Width and height from a PNG's signature and header chunk; false when the
// bytes do not start a PNG.
bool pngSize(const unsigned char* p, size_t length, int* width, int* height)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (length < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [](const unsigned char* b) {
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    };
    const uint32_t w = be32(p + 16), h = be32(p + 20);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool pictureFits(const unsigned char* p, size_t length)
{
    int w = 0, h = 0;
    return pngSize(p, length, &w, &h) && w <= CItemMaskImage::kMaxPicture && h <= CItemMaskImage::kMaxPicture;
}

constexpr uint32_t kHeartOutline = 0xff000088u;
}  // namespace

CItemMaskImage::CItemMaskImage(CBaseInst* inst) : CItemMaskBase(inst) { SetObjectName("CItemMaskImage"); }

CItemMaskImage::~CItemMaskImage()
{
    delete[] maskFile;
    delete[] maskData;
}

int CItemMaskImage::SetMaskType(int type, bool update, void* data, int length)
{
    maskType = type;
    if (type == 100 && data) {
        const char* path = static_cast<const char*>(data);
        delete[] maskFile;
        maskFile = new char[std::strlen(path) + 1];
        std::strcpy(maskFile, path);
    } else if (type == 102 && data && length > 0) {
        delete[] maskData;
        maskData = new unsigned char[static_cast<size_t>(length)];
        std::memcpy(maskData, data, static_cast<size_t>(length));
        maskDataLength = length;
    } else if (type == 110) {
        polyline.clear();
        if (data)
            polyline = *static_cast<const std::vector<qmaPoint>*>(data);
    }
    return UpdateDataBuff(update);
}

int CItemMaskImage::UpdateDataBuff(bool update)
{
    if (videoWidth <= 0 || videoHeight <= 0)
        return 0;
    switch (maskType) {
    case 1: updateDataLine(update); break;
    case 2: updateDataTwin(update); break;
    case 3: updateDataRect(update); break;
    case 4: updateDataCrcl(update); break;
    case 5: updateDataLove(update); break;
    case 6: updateDataStar(update); break;
    case 100: updateDataFile(update); break;
    case 102: updateDataBuff(update); break;
    case 110: updatePolyLine(update); break;
    default: return QMA_ERR_UPEND;  // not a mask type
    }
    if (maskReverse)
        reverseDataBuff();
    return frame ? 0 : QMA_ERR_FAILED;
}

int CItemMaskImage::GetMaskData(unsigned char** out)
{
    if (!out)
        return QMA_ERR_POINTER;
    *out = maskData;
    return maskDataLength;
}

int CItemMaskImage::SetParam(int id, int value, int64_t, void*)
{
    if (id == QMA_IPARAM_MASK_ROUND) {
        maskAngle = value;
        updateDataRect(false);
        if (maskReverse)
            reverseDataBuff();
    } else if (id == QMA_IPARAM_MASK_REVERSE) {
        maskReverse = value > 0;
        UpdateDataBuff(false);
    }
    return 0;
}

int CItemMaskImage::GetParam(int id, int*, int64_t*, void* data)
{
    if (id != QMA_IPARAM_MASK_POLYLINE)
        return 0;
    if (!data)
        return QMA_ERR_POINTER;
    *static_cast<std::vector<qmaPoint>*>(data) = polyline;
    return 0;
}

void CItemMaskImage::fillRows(int first, int last)
{
    createFrame(videoWidth, videoHeight);
    if (!frame)
        return;
    for (int y = std::max(first, 0); y <= last && y < frameHeight; ++y) {
        uint32_t* row = pixelRow(y);
        for (int x = 0; x < frameWidth; ++x)
            row[x] = maskColor;
    }
}

int CItemMaskImage::updateDataLine(bool)
{
    fillRows(0, videoHeight / 2 - 1);
    return 0;
}

int CItemMaskImage::updateDataTwin(bool)
{
    fillRows(videoHeight / 4, 3 * videoHeight / 4);
    return 0;
}

int CItemMaskImage::updateDataRect(bool)
{
    const int W = videoWidth, H = videoHeight;
    if (W <= 0 || H <= 0)
        return 0;
    int c = std::min(W, H);
    if (W < H)
        c = W * c / H;
    createFrame(c, c);
    if (!frame)
        return QMA_ERR_FAILED;
    if (maskAngle != 0) {
        const tagRECT all{0, 0, c, c};
        qmaFrameFillArc(frame, maskColor, &all, maskAngle * (c / 2) / 100);
    } else {
        qmaFrameFill(frame, maskColor, nullptr);
    }
    return 0;
}

int CItemMaskImage::updateDataCrcl(bool)
{
    const int W = videoWidth, H = videoHeight;
    int b = H;
    if (W < H)
        b = W * W / H;
    createFrame(b, b);
    if (!frame)
        return QMA_ERR_FAILED;
    qmaFrameDrawCircle(frame, maskColor, 4, 4, b - 8);
    return 0;
}

int CItemMaskImage::updateDataLove(bool)
{
    const int W = videoWidth, H = videoHeight;
    int c = W / 2;
    if (W < H)
        c = c * W / H;
    createFrame(2 * c, 2 * c);
    if (!frame)
        return QMA_ERR_FAILED;
    const int o = c - 16;
    const int A = 13 * o / 16, B = 5 * o / 16, C = o / 8;
    double t = 0;
    for (int step = 0; step < 62832; ++step, t += 0.0001) {
        const double s = std::sin(t);
        const int x = static_cast<int>(s * s * s * o);
        const double y = A * std::cos(t) - B * std::cos(2 * t) - C * std::cos(3 * t) - std::cos(4 * t);
        const int row = o - static_cast<int>(y), col = x + c;
        // Small masks put parts of the outline outside the raster: they are left out.
        if (row >= 0 && row < frameHeight && col >= 0 && col < frameWidth)
            pixelRow(row)[col] = kHeartOutline;
    }
    fillColor();
    return 0;
}

int CItemMaskImage::updateDataStar(bool)
{
    const int W = videoWidth, H = videoHeight;
    int b = H;
    if (W < H)
        b = W * W / H;
    createFrame(b, b);
    if (!frame)
        return QMA_ERR_FAILED;
    const int R = (b - 8) / 2, r = (b - 8) / 4;
    const int cx = R + 4, cy = R + 12;
    const double s36 = 0.5877852652989891, c36 = 0.8090169849251603, s72 = 0.9510565179511693, c72 = 0.3090169892782552,
                 s63 = 0.8910065278377564, c63 = 0.45399049257721846;
    struct P {
        int x, y;
    };
    auto at = [&](double dx, double dy) { return P{static_cast<int>(cx + dx), static_cast<int>(cy + dy)}; };
    const P T{cx, 12};
    const P Ep = at(s72 * R, -c72 * R), Em = at(-s72 * R, -c72 * R);
    const P Fp = at(s36 * R, c36 * R), Fm = at(-s36 * R, c36 * R);
    const P Up = at(s36 * r, -c36 * r), Um = at(-s36 * r, -c36 * r);
    const P Vp = at(s63 * r, c63 * r), Vm = at(-s63 * r, c63 * r);
    const P D = at(0, r);
    const P lines[10][2] = {{T, Up}, {Up, Ep}, {Vp, Ep}, {Vp, Fp}, {D, Fp},
                            {Fm, D}, {Fm, Vm}, {Em, Vm}, {Em, Um}, {Um, T}};
    for (const auto& l : lines)
        qmaDrawLine(frame, l[0].x, l[0].y, l[1].x, l[1].y, maskColor, 1);
    fillColor();
    return 0;
}

int CItemMaskImage::takePicture(AVFrame* picture, const char* name)
{
    if (!picture) {
        QMA_LOGW(GetObjectName(), "It get thumb from %s failed!", name);
        return QMA_ERR_FAILED;
    }
    av_frame_free(&frame);
    frame = picture;
    frameWidth = picture->width;
    frameHeight = picture->height;
    return 0;
}

int CItemMaskImage::updateDataFile(bool)
{
    freeFrame();
    if (!maskFile)
        return QMA_ERR_STATUS;
    // Paths come from drafts: only a regular file whose header names a
    // picture of bounded size is decoded.
    struct stat st {};
    unsigned char head[24] = {0};
    size_t got = 0;
    if (stat(maskFile, &st) == 0 && S_ISREG(st.st_mode)) {
        if (FILE* f = std::fopen(maskFile, "rb")) {
            got = std::fread(head, 1, sizeof(head), f);
            std::fclose(f);
        }
    }
    if (!pictureFits(head, got)) {
        QMA_LOGW(GetObjectName(), "mask picture %s refused: not a regular PNG file of at most %dx%d pixels", maskFile,
                 kMaxPicture, kMaxPicture);
        return QMA_ERR_FAILED;
    }
    CFFMpegVideoDec dec(GetBaseInst());
    return takePicture(dec.GetFrame(maskFile, AV_CODEC_ID_PNG, AV_PIX_FMT_RGBA, 0, 0), maskFile);
}

int CItemMaskImage::updateDataBuff(bool)
{
    freeFrame();
    if (!maskData) {
        // No picture: the mask covers everything.
        createFrame(videoWidth, videoHeight);
        if (frame)
            std::memset(frame->data[0], 255, static_cast<size_t>(frame->linesize[0]) * frameHeight);
        return 0;
    }
    if (!pictureFits(maskData, static_cast<size_t>(maskDataLength))) {
        QMA_LOGW(GetObjectName(), "mask picture data refused: not a PNG of at most %dx%d pixels", kMaxPicture,
                 kMaxPicture);
        return QMA_ERR_FAILED;
    }
    CFFMpegVideoDec dec(GetBaseInst());
    AVFrame* picture =
        dec.GetFrameByData(reinterpret_cast<char*>(maskData), maskDataLength, AV_CODEC_ID_PNG, AV_PIX_FMT_RGBA, 0, 0);
    return takePicture(picture, maskFile ? maskFile : "");
}

int CItemMaskImage::updatePolyLine(bool)
{
    const int W = videoWidth, H = videoHeight;
    createFrame(W, H);
    if (!frame)
        return QMA_ERR_FAILED;
    if (polyline.size() <= 2) {
        std::memset(frame->data[0], 255, static_cast<size_t>(frame->linesize[0]) * H);
        return 0;
    }
    // A point on the right or bottom border (1.0) lies on the last column or
    // row, not one past it, so that its edges are drawn and close the outline.
    auto px = [](float v, int size) {
        const int p = static_cast<int>(v * size);
        return p == size ? size - 1 : p;
    };
    const size_t n = polyline.size();
    for (size_t i = 0; i < n; ++i) {
        const qmaPoint& a = polyline[i];
        const qmaPoint& b = polyline[(i + 1) % n];
        qmaDrawLine(frame, px(a.x, W), px(a.y, H), px(b.x, W), px(b.y, H), maskColor, 1);
    }
    fillColor();
    return 0;
}
