#include "movie/CItemVideo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include "base/CBaseInst.h"
#include "base/CMD5Func.h"
#include "codec/CFFMpegResizeCC.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "movie/CMovieTrackMedia.h"
#include "os/qmaOS.h"

namespace {
CItemBase* makeVideo(CMovieTrack* track, CBaseInst* inst) { return new CItemVideo(track, inst); }

// Clockwise quarter turns the display matrix asks for, as 0, 90, 180 or 270.
int streamRotation(const AVStream* st)
{
    size_t size = 0;
    const uint8_t* m = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!m || size < 9 * sizeof(int32_t))
        return 0;
    double ccw = av_display_rotation_get(reinterpret_cast<const int32_t*>(m));
    int cw = static_cast<int>(-ccw + (ccw < 0 ? 0.5 : -0.5));
    cw = ((cw % 360) + 360) % 360;
    return (cw + 45) / 90 % 4 * 90;
}
}  // namespace

void CItemVideo::Register() { qmaRegisterItemClass(QMA_ITEM_VIDEO, makeVideo); }

CItemVideo::CItemVideo(CMovieTrack* track, CBaseInst* inst) : CItemOpgl(track, inst)
{
    SetObjectName("CItemVideo");
    itemType = QMA_ITEM_VIDEO;
    std::snprintf(kindLabel, sizeof(kindLabel), "%s", "itemVideoFunc");
    fileDur = 0;
    videoWidth = videoHeight = 0;
    mediaEnd = 0;
    mediaDur = 0;
}

CItemVideo::~CItemVideo()
{
    av_frame_free(&pictureFrame);
    av_frame_free(&rgbaFrame);
    // Items are destroyed on the GL thread.
    if (frameTexture)
        glDeleteTextures(1, &frameTexture);
}

int CItemVideo::OpenFile(const char* path, int mode)
{
    if (!path)
        return QMA_ERR_POINTER;
    CFFMpegSource src(m_pBaseInst);
    if (src.OpenSource(path, 0, QMA_SOURCE_VIDEO, true) != 0)
        return QMA_ERR_FAILED;
    AVFormatContext* fmt = src.GetFormatContext();
    AVStream* st = src.GetStream(AVMEDIA_TYPE_VIDEO, 0);
    if (!fmt || !st)
        return QMA_ERR_FAILED;
    CItemOpgl::OpenFile(path, mode);
    const char* fmtName = fmt->iformat ? fmt->iformat->name : "";
    const bool still = std::strstr(fmtName, "jpeg_") || std::strstr(fmtName, "png_");
    if (still) {
        AVCodecID codec = st->codecpar->codec_id;
        src.CloseSource();
        CFFMpegVideoDec dec(m_pBaseInst);
        AVFrame* pic = nullptr;
        if (codec == AV_CODEC_ID_PNG)
            pic = dec.GetFrame(path, codec, AV_PIX_FMT_RGBA, 0, 0);
        else if (codec == AV_CODEC_ID_MJPEG)
            pic = dec.GetFrame(path, codec, AV_PIX_FMT_YUV420P, 0, 0);
        if (pic) {
            av_frame_free(&pictureFrame);
            pictureFrame = pic;  // the decoder hands over a new frame
            if (pictureFrame && pictureFrame->format == AV_PIX_FMT_RGBA)
                pictureFrame->colorspace = AVCOL_SPC_RGB;
        }
        if (!pictureFrame)
            return QMA_ERR_FAILED;
        isPicture = true;
        if (mediaEnd.load() < 1)
            mediaEnd = 33;
        fileDur = 0x7fffffff;
        mediaDur = 0x7fffffff;
        videoWidth = pictureFrame->width;
        videoHeight = pictureFrame->height;
        frameTime = 40000;
        return 0;
    }
    if (mode == 1)
        return 0;
    isPicture = false;
    long long durMs = fmt->duration > 0 ? fmt->duration / 1000 : 0;
    if (st->duration > 0 && st->time_base.den > 0)
        durMs = std::max<long long>(durMs, st->duration * 1000LL * st->time_base.num / st->time_base.den);
    fileDur = durMs;
    mediaDur = durMs;
    if (mediaEnd.load() < 1)
        mediaEnd = durMs;
    AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    frameTime = fr.num > 0 && fr.den > 0 ? static_cast<int>(1000000LL * fr.den / fr.num) : 40000;
    rotateAngle = streamRotation(st);
    videoWidth = st->codecpar->width;
    videoHeight = st->codecpar->height;
    if (rotateAngle == 90 || rotateAngle == 270)
        std::swap(videoWidth, videoHeight);

    // The reversed rendition, when the reverse job made it before.
    std::string upendPath;
    if (m_pBaseInst && m_pBaseInst->m_szDraftFolder[0]) {
        upendPath = m_pBaseInst->m_szDraftFolder;
        if (upendPath.back() != '/')
            upendPath += '/';
        upendPath += CMD5Func::HashText(srcFileName) + ".mp4";
    }
    if (!upendPath.empty() && qmaGetFileSize(upendPath.c_str()) > 0) {
        delete[] upendFileName;
        upendFileName = new char[upendPath.size() + 1];
        std::memcpy(upendFileName, upendPath.c_str(), upendPath.size() + 1);
    } else {
        upend = 0;
    }
    return 0;
}

int CItemVideo::AddPicFrame(const AVFrame* frame, long long pos, int duration)
{
    if (!frame)
        return QMA_ERR_POINTER;
    AVFrame* copy = av_frame_clone(frame);
    if (!copy)
        return QMA_ERR_FAILED;
    av_frame_free(&pictureFrame);
    pictureFrame = copy;
    moviePos = pos;
    mediaEnd = duration;
    fileDur = 0x7fffffff;
    mediaDur = 0x7fffffff;
    videoWidth = std::min(frame->width, 4016);
    videoHeight = std::min(frame->height, 2160);
    isPicture = true;
    return 0;
}

int CItemVideo::SetVideoSize(int width, int height)
{
    if (width > 0 && height > 0) {
        videoWidth = width;
        videoHeight = height;
        if (rotateAngle == 90 || rotateAngle == 270)
            std::swap(videoWidth, videoHeight);
    }
    const long long vw = videoWidth, vh = videoHeight;
    const long long mw = m_pBaseInst ? m_pBaseInst->m_nMovieWidth : 0, mh = m_pBaseInst ? m_pBaseInst->m_nMovieHeight : 0;
    if (vw <= 0 || vh <= 0 || mw <= 0 || mh <= 0)
        return 0;
    rectMovie = RECTF{0, 0, 1, 1};
    if (vw * mh > vh * mw) {
        float r = float(vh * mw / vw) / float(mh);
        rectMovie.top = (1 - r) * 0.5f;
        rectMovie.bottom = rectMovie.top + r;
        fitScale = ItemVec2{1, r};
    } else {
        float o = float(vw * mh / vh) / float(mw);
        rectMovie.left = (1 - o) * 0.5f;
        rectMovie.right = rectMovie.left + o;
        fitScale = ItemVec2{o, 1};
    }
    const int r0 = videoRatio[0], r1 = videoRatio[1];
    if (r0 > 0 && r1 > 0 && r0 != r1) {
        if (r0 < r1)
            fitScale.x *= float(r0) / float(r1);
        else
            fitScale.y *= float(r1) / float(r0);
    }
    contentRatio = fitScale;
    return 0;
}

void CItemVideo::changed()
{
    if (ownerTrack)
        ownerTrack->OnItemChanged(this);
}

int CItemVideo::SetMoviePos(int64_t t)
{
    if (CItemOpgl::SetMoviePos(t) != 0)
        return QMA_ERR_POINTER;
    changed();
    return 0;
}

int CItemVideo::SetMoviePosBarely(int64_t t)
{
    int r = CItemOpgl::SetMoviePosBarely(t);
    changed();
    return r;
}

int CItemVideo::SetMediaPos(int64_t t)
{
    int r = CItemOpgl::SetMediaPos(t);
    changed();
    return r;
}

int CItemVideo::SetMediaEnd(int64_t t)
{
    if (CItemOpgl::SetMediaEnd(t) != 0)
        return QMA_ERR_FAILED;
    changed();
    return 0;
}

int CItemVideo::updateVideoCrop(const RECTF* crop)
{
    RECTF r{0, 0, 1, 1};
    if (crop) {
        r = *crop;
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        if (r.left < 0 || r.top < 0 || r.right > 1 || r.bottom > 1)
            return -1;
    }
    SetCropRect(&r);
    return 0;
}

int CItemVideo::SetParamLocked(int id, int value, int64_t time, void* data)
{
    switch (id) {
    case 0x1003F:
        return updateVideoCrop(static_cast<const RECTF*>(data));
    case 0x30011:
        SetMediaPos(time);
        return 0;
    default:
        return CItemOpgl::SetParamLocked(id, value, time, data);
    }
}

int CItemVideo::GetParamLocked(int id, int* value, int64_t* time, void* data)
{
    if (id == 0x1003F) {
        if (!data)
            return QMA_ERR_POINTER;
        *static_cast<RECTF*>(data) = cropRect;
        return 0;
    }
    return CItemOpgl::GetParamLocked(id, value, time, data);
}

int CItemVideo::uploadFrame(AVFrame* frame, qmaVideoData* vd)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return QMA_ERR_FAILED;
    if (!rgbaFrame || rgbaFrame->width != frame->width || rgbaFrame->height != frame->height) {
        av_frame_free(&rgbaFrame);
        rgbaFrame = av_frame_alloc();
        rgbaFrame->format = AV_PIX_FMT_RGBA;
        rgbaFrame->width = frame->width;
        rgbaFrame->height = frame->height;
        if (av_frame_get_buffer(rgbaFrame, 32) < 0) {
            av_frame_free(&rgbaFrame);
            return QMA_ERR_FAILED;
        }
    }
    AVFrame* rgba = frame;
    if (frame->format != AV_PIX_FMT_RGBA) {
        CFFMpegResizeCC cc(m_pBaseInst);
        if (cc.ResizeCC(frame, rgbaFrame) != 0)
            return QMA_ERR_FAILED;
        rgba = rgbaFrame;
    }
    if (frameTexture == 0)
        glGenTextures(1, &frameTexture);
    if (textureWidth != rgba->width || textureHeight != rgba->height) {
        bindTexture(rgba->data[0], rgba->width, rgba->height, rgba->linesize[0], 4, frameTexture);
        textureWidth = rgba->width;
        textureHeight = rgba->height;
    } else {
        bindSubTexture(rgba->data[0], rgba->width, rgba->height, rgba->linesize[0], 4, frameTexture);
    }
    vd->nTexture = frameTexture;
    vd->nWidth = rgba->width;
    vd->nHeight = rgba->height;
    return 0;
}

int CItemVideo::fillItemCanvas(qmaVideoData* vd)
{
    if (!vd)
        return QMA_ERR_POINTER;
    AVFrame* frame = pictureFrame;
    if (!isPicture) {
        if (!ownerTrack)
            return QMA_ERR_FAILED;
        const bool exporting = m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING;
        CMediaFrame* mf = ownerTrack->GetVideoFrame(this, exporting ? vd->llTime * 1000 : vd->llTime, vd->nMode);
        if (!mf) {
            // Nothing new decoded: the texture of the last frame stays.
            if (frameTexture == 0)
                return 0;
        } else {
            frame = mf->frame;
        }
    }
    int r = CItemOpgl::fillItemCanvas(vd);
    if (r != 0)
        return r;
    if (frame) {
        r = uploadFrame(frame, vd);
        if (r != 0)
            return r;
    } else {
        vd->nTexture = frameTexture;
        vd->nWidth = textureWidth;
        vd->nHeight = textureHeight;
    }
    return drawItem(vd);
}
