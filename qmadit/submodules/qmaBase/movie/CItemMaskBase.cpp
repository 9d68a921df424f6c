#include "movie/CItemMaskBase.h"

#include <algorithm>
#include <cstring>
#include <deque>

extern "C" {
#include <libavutil/frame.h>
}

#include "draw/qmaFrameDraw.h"

CItemMaskBase::CItemMaskBase(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CItemMaskBase"); }

CItemMaskBase::~CItemMaskBase() { freeFrame(); }

void CItemMaskBase::freeFrame()
{
    av_frame_free(&frame);
    frameWidth = frameHeight = 0;
}

int CItemMaskBase::SetVideoSize(int width, int height)
{
    videoWidth = width;
    videoHeight = height;
    return 0;
}

int CItemMaskBase::SetMaskType(int type, bool, void*, int)
{
    maskType = type;
    return 0;
}

int CItemMaskBase::UpdateDataBuff(bool) { return 0; }
int CItemMaskBase::UpdateMaskData(qmaVideoData*, uint32_t) { return QMA_ERR_FAILED; }
int CItemMaskBase::GetMaskData(unsigned char**) { return QMA_ERR_FAILED; }
int CItemMaskBase::SetParam(int, int, int64_t, void*) { return 0; }
int CItemMaskBase::GetParam(int, int*, int64_t*, void*) { return 0; }

uint32_t* CItemMaskBase::pixelRow(int y) const
{
    return reinterpret_cast<uint32_t*>(frame->data[0] + static_cast<size_t>(y) * frame->linesize[0]);
}

void CItemMaskBase::createFrame(int width, int height)
{
    freeFrame();
    if (width <= 0 || height <= 0)
        return;
    frame = qmaNewFrame(width, height, AV_PIX_FMT_RGBA, 32);
    if (!frame)
        return;
    std::memset(frame->data[0], 0, static_cast<size_t>(frame->linesize[0]) * height);
    frameWidth = width;
    frameHeight = height;
}

int CItemMaskBase::reverseDataBuff()
{
    if (!frame)
        return 0;
    for (int y = 0; y < frame->height; ++y) {
        uint32_t* row = pixelRow(y);
        for (int x = 0; x < frame->width; ++x)
            row[x] = row[x] != 0 ? 0 : maskColor;
    }
    return 0;
}

void CItemMaskBase::drawPoint(int x, int y)
{
    if (!frame || x < 0 || y < 0 || x >= frame->width || y >= frame->height)
        return;
    pixelRow(y)[x] = maskColor;
    if (!pointFlags.empty())
        pointFlags[static_cast<size_t>(y) * frame->width + x] = kPointInside;
}

int CItemMaskBase::crossingsLeftOf(int x, int y) const
{
    const int w = frame->width, h = frame->height;
    const int32_t* row = &pointFlags[static_cast<size_t>(y) * w];
    // Whether any outline pixel lies in row r between columns a and b.
    auto edgeIn = [&](int r, int a, int b) {
        if (r < 0 || r >= h)
            return false;
        const int32_t* f = &pointFlags[static_cast<size_t>(r) * w];
        for (int k = std::max(a, 0); k <= std::min(b, w - 1); ++k)
            if (f[k] == kPointEdge)
                return true;
        return false;
    };
    int crossings = 0;
    for (int k = 0; k < x;) {
        if (row[k] != kPointEdge) {
            ++k;
            continue;
        }
        const int start = k;
        while (k < x && row[k] == kPointEdge)
            ++k;
        // A run of outline pixels is crossed when the outline goes on both above
        // and below it; a run it only touches (a horizontal stretch whose ends
        // turn the same way, a tip, a border) is not.
        if (edgeIn(y - 1, start - 1, k) && edgeIn(y + 1, start - 1, k))
            ++crossings;
    }
    return crossings;
}

void CItemMaskBase::fillColor()
{
    if (!frame)
        return;
    const int w = frame->width, h = frame->height;
    pointFlags.assign(static_cast<size_t>(w) * h, kPointFree);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixelRow(y);
        for (int x = 0; x < w; ++x)
            if (row[x] != 0)
                pointFlags[static_cast<size_t>(y) * w + x] = kPointEdge;
    }
    std::deque<maskPoint> queue;
    for (int y = 0; y < h; ++y) {
        int32_t* flags = &pointFlags[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x) {
            if (flags[x] != kPointFree)
                continue;
            // A region takes the state decided at its first pixel in scan order:
            // inside when the row left of it crosses the outline an odd number of
            // times.
            const int32_t state = crossingsLeftOf(x, y) % 2 == 1 ? kPointInside : kPointOutside;
            flags[x] = state;
            queue.push_back({x, y});
            while (!queue.empty()) {
                const maskPoint p = queue.front();
                queue.pop_front();
                const maskPoint next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
                for (const maskPoint& n : next) {
                    if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h)
                        continue;
                    int32_t& f = pointFlags[static_cast<size_t>(n.y) * w + n.x];
                    if (f != kPointFree)
                        continue;
                    f = state;
                    queue.push_back(n);
                }
            }
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pointFlags[static_cast<size_t>(y) * w + x] == kPointInside)
                drawPoint(x, y);
    pointFlags.clear();
    pointFlags.shrink_to_fit();
}
