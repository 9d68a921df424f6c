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

#include <libyuv/rotate_argb.h>

#include "base/CBaseInst.h"
#include "base/CMD5Func.h"
#include "codec/CFFMpegResizeCC.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "movie/CItemAudio.h"
#include "movie/CMediaMng.h"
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
    colorProp = &colorRecord;
}

CItemVideo::~CItemVideo()
{
    // The thumbnail cache of the file forgets this item.
    if (m_pBaseInst && m_pBaseInst->m_pMediaMng)
        m_pBaseInst->m_pMediaMng->RemMedia(this);
    av_frame_free(&pictureFrame);
    av_frame_free(&rgbaFrame);
    av_frame_free(&turnedFrame);
    // Items are destroyed on the GL thread.
    if (frameTexture)
        glDeleteTextures(1, &frameTexture);
    if (colorRnd[1])
        qmaDestroyColorRnd(colorRnd);
    if (colorTextures[0])
        glDeleteTextures(2, colorTextures);
    if (colorFbo)
        glDeleteFramebuffers(1, &colorFbo);
    colorProp = nullptr;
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
    isPicture = false;
    if (mode == 1) {
        makeAudio();
        return 0;
    }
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
    if (makeAudio()) {
        auto* a = static_cast<CItemAudio*>(audioItem);
        a->volume = volume;
        a->repeat = repeat;
        a->fadeIn = fadeIn;
        a->fadeOut = fadeOut;
    }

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

bool CItemVideo::makeAudio()
{
    delete audioItem;
    audioItem = nullptr;
    auto* a = new CItemAudio(ownerTrack, m_pBaseInst);
    if (a->OpenFile(GetSrcFileName(), 0) != 0) {
        // A file without sound: the clip stays silent.
        delete a;
        return false;
    }
    a->moviePos = moviePos.load();
    a->mediaPos = mediaPos.load();
    a->mediaEnd = mediaEnd.load();
    a->SetItemVideo(this);
    audioItem = a;
    return true;
}

int CItemVideo::GetFrmAudio(qmaAudioData* audio)
{
    if (!audio)
        return 0;
    const int state = m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT;
    if (state != QMA_STATE_EDIT && audio->nSize > 0 && (audio->llTime < GetMoviePos() || audio->llTime > GetMovieEnd()))
        return 0;
    if (audioItem && audioDetached <= 0)
        static_cast<CItemBase*>(audioItem)->GetFrmAudio(audio);
    return 0;
}

int CItemVideo::GetSampleRate() { return audioItem ? static_cast<CItemBase*>(audioItem)->GetSampleRate() : 0; }

int CItemVideo::GetChannelNum() { return audioItem ? static_cast<CItemBase*>(audioItem)->GetChannelNum() : 0; }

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
    // A display matrix that turns the picture: turn it before the upload, so
    // that the texture is upright in the item's (swapped) size.
    const int turn = rotateAngle == 90 || rotateAngle == 180 || rotateAngle == 270 ? rotateAngle : 0;
    if (turn != 0) {
        const bool swap = turn != 180;
        const int tw = swap ? rgba->height : rgba->width, th = swap ? rgba->width : rgba->height;
        if (!turnedFrame || turnedFrame->width != tw || turnedFrame->height != th) {
            av_frame_free(&turnedFrame);
            turnedFrame = av_frame_alloc();
            turnedFrame->format = AV_PIX_FMT_RGBA;
            turnedFrame->width = tw;
            turnedFrame->height = th;
            if (av_frame_get_buffer(turnedFrame, 32) < 0) {
                av_frame_free(&turnedFrame);
                return QMA_ERR_FAILED;
            }
        }
        libyuv::ARGBRotate(rgba->data[0], rgba->linesize[0], turnedFrame->data[0], turnedFrame->linesize[0], rgba->width,
                           rgba->height,
                           turn == 90 ? libyuv::kRotate90 : (turn == 180 ? libyuv::kRotate180 : libyuv::kRotate270));
        rgba = turnedFrame;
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
    rendColor(vd);
    return drawItem(vd);
}

int CItemVideo::rendColor(qmaVideoData* vd)
{
    if (vd->nTexture == 0 || vd->nWidth <= 0 || vd->nHeight <= 0)
        return 0;
    // Nothing set at this moment: the step is skipped altogether.
    if (FillPropColor(vd->llTime) != 0)
        return 0;
    if (!colorRnd[1]) {
        if (qmaCreateColorRnd(colorRnd, 0) != 0)
            return QMA_ERR_FAILED;
        reinterpret_cast<qmaColorInitFn>(colorRnd[2])(colorRnd[1], 0, &colorData);
    }
    if (colorTextures[0] == 0 || colorWidth != vd->nWidth || colorHeight != vd->nHeight) {
        if (colorTextures[0] == 0)
            glGenTextures(2, colorTextures);
        for (unsigned tex : colorTextures)
            bindTexture(nullptr, vd->nWidth, vd->nHeight, vd->nWidth * 4, 4, tex);
        colorWidth = vd->nWidth;
        colorHeight = vd->nHeight;
    }
    if (colorFbo == 0)
        glGenFramebuffers(1, &colorFbo);

    // The item draws into the track's frame buffer afterwards: keep its binding and viewport.
    GLint boundFbo = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);

    qmaVideoData cv{};
    cv.nTexture = vd->nTexture;
    cv.nCanvasTex = colorTextures[0];
    cv.nCanvasFbo = colorFbo;
    cv.nWidth = cv.nPosW = vd->nWidth;
    cv.nHeight = cv.nPosH = vd->nHeight;
    cv.fSrcLeft = cv.fSrcTop = 0;
    cv.fSrcRight = cv.fSrcBottom = 1;
    colorRecord.values[QMA_COLOR_TEXTEMP] = static_cast<int32_t>(colorTextures[1]);
    const int r = reinterpret_cast<qmaColorRendFn>(colorRnd[3])(colorRnd[1], &cv, &colorRecord);

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindVertexArray(0);
    if (r == 0)
        vd->nTexture = colorTextures[0];
    return r;
}
