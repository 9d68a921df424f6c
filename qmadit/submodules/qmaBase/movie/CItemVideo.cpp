#include "movie/CItemVideo.h"
#include "movie/CItemMask.h"
#include "movie/CItemMatting.h"
#include "movie/CItemVideoCutout.h"
#include "movie/ItemMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "base/CBaseInst.h"
#include "base/CMD5Func.h"
#include "codec/CFFMpegResizeCC.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "codec/CFFMpegVideoEnc.h"
#include "draw/qmaFrameDraw.h"
#include "gl/GlObjects.h"
#include "gl/TextureConvert.h"
#include "movie/CItemAudio.h"
#include "movie/CMediaMng.h"
#include "movie/CMovieMng.h"
#include "movie/CMovieTrack.h"
#include "movie/CMovieTrackMedia.h"
#include "movie/CMovieVideoRes.h"
#include "movie/ItemHost.h"
#include "log/qmaLog.h"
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
    av_frame_free(&convertFrame);
    av_frame_free(&softFrame);
    delete converter;
    // Items are destroyed on the GL thread.
    if (frameTexture)
        glDeleteTextures(1, &frameTexture);
    if (frameFbo)
        glDeleteFramebuffers(1, &frameFbo);
    for (unsigned& t : planeTextures)
        if (t)
            glDeleteTextures(1, &t);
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

void CItemVideo::ResetForReuse(CMovieTrack* track)
{
    CItemBase::ResetForReuse(track);
    if (auto* a = static_cast<CItemAudio*>(audioItem)) {
        a->ResetForReuse(track);
        a->volume = volume;
        a->repeat = repeat;
        a->fadeIn = fadeIn;
        a->fadeOut = fadeOut;
        a->moviePos = moviePos.load();
        a->mediaPos = mediaPos.load();
        a->mediaEnd = mediaEnd.load();
        a->SetItemVideo(this);
    }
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
    if (audioItem && audioDetached <= 0) {
        auto* companion = static_cast<CItemBase*>(audioItem);
        if (audioResync.exchange(false)) {
            // The sound was switched during playback: seek to the request's time first.
            const int32_t size = audio->nSize;
            audio->nSize = -1;
            companion->GetFrmAudio(audio);
            audio->nSize = size;
        }
        companion->GetFrmAudio(audio);
    }
    for (QMA_POSITION pos = subItems.GetHeadPosition(); pos;) {
        CItemBase* sub = subItems.GetNext(pos);
        if (sub && sub->itemType == QMA_ITEM_AUDIO)
            sub->GetFrmAudio(audio);
    }
    return 0;
}

bool CItemVideo::eachSound(bool (CItemBase::*step)())
{
    bool any = audioItem && (static_cast<CItemBase*>(audioItem)->*step)();
    for (QMA_POSITION pos = subItems.GetHeadPosition(); pos;) {
        CItemBase* sub = subItems.GetNext(pos);
        if (sub && sub->itemType == QMA_ITEM_AUDIO)
            any = (sub->*step)() || any;
    }
    return any;
}

bool CItemVideo::ParkSound() { return eachSound(&CItemBase::ParkSound); }

bool CItemVideo::WakeSound() { return eachSound(&CItemBase::WakeSound); }

bool CItemVideo::showsPictureAsIs(int64_t t, const qmaFrameTarget& target)
{
    auto full = [](const RECTF& r) { return r.left == 0 && r.top == 0 && r.right == 1 && r.bottom == 1; };
    if (isPicture || overlay || itemType != QMA_ITEM_VIDEO || !drawDirect)
        return false;
    if (videoWidth != target.width || videoHeight != target.height || videoRatio[0] != videoRatio[1])
        return false;
    if (alpha != 100 || angle != 0 || rotateAngle != 0 || flipX != 0 || flipY != 0)
        return false;
    if (position.x != 0 || position.y != 0 || scale.x != 1 || scale.y != 1 || anchor.x != 0 || anchor.y != 0)
        return false;
    if (!full(cropRect) || !(full(rectVideo) || rectVideo.right <= 0))
        return false;
    if (!alphaKeys.Empty() || !angleKeys.Empty() || !positionKeys.Empty() || !scaleKeys.Empty() ||
        !videoRectKeys.Empty())
        return false;
    if (std::fabs(speed.load() - 1.0) > 1e-9 || speedType.load() != 0)
        return false;
    const AVRational rate = qmaFrameRateOf(frameTime.load());
    if (av_cmp_q(rate, AVRational{target.fpsNum, target.fpsDen}) != 0)
        return false;
    // Colour correction, effect-package animations, masks, keying and
    // cutouts all change the picture.
    if (FillPropColor(t) == 0 || faceProp)
        return false;
    if (itemAnmt != 0 || inAnimation || outAnimation || comboAnimation || anmtItems.GetCount() > 0)
        return false;
    if (HasMaskOrKey())
        return false;
    // Sound sub-items leave the picture alone; any other sub-item draws.
    for (QMA_POSITION pos = subItems.GetHeadPosition(); pos;) {
        CItemBase* sub = subItems.GetNext(pos);
        if (sub && sub->itemType != QMA_ITEM_AUDIO)
            return false;
    }
    return true;
}

AVFrame* CItemVideo::DirectFrame(int64_t t, const qmaFrameTarget& target)
{
    std::lock_guard<std::recursive_mutex> lock(propLock);
    if (!ownerTrack || t < GetMoviePos() || t >= GetMovieEnd() || !showsPictureAsIs(t, target))
        return nullptr;
    CMediaFrame* mf = ownerTrack->GetVideoFrame(this, t * 1000, QMA_VIDEO_MODE_EXPORT);
    const AVFrame* f = mf ? mf->frame : nullptr;
    if (!f || f->hw_frames_ctx || f->width != target.width || f->height != target.height)
        return nullptr;
    // Opaque YUV with square pixels, in the matrix the encoder writes (an
    // untagged picture is read as BT.709, as the GL path reads it).
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
    if (!d ||
        (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) ||
        d->nb_components < 3)
        return nullptr;
    if (f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.num != f->sample_aspect_ratio.den)
        return nullptr;
    if (f->colorspace != AVCOL_SPC_BT709 && f->colorspace != AVCOL_SPC_UNSPECIFIED &&
        f->colorspace != AVCOL_SPC_RESERVED)
        return nullptr;
    return av_frame_clone(f);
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
    const long long mw = m_pBaseInst ? m_pBaseInst->m_nMovieWidth : 0,
                    mh = m_pBaseInst ? m_pBaseInst->m_nMovieHeight : 0;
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
    if (auto* mask = dynamic_cast<CItemMask*>(maskItem))
        mask->ResetMask();
    return 0;
}

int CItemVideo::SetVideoRatio(int num, int den)
{
    CItemOpgl::SetVideoRatio(num, den);
    const int r0 = videoRatio[0], r1 = videoRatio[1];
    if (r0 > 0 && r1 > 0) {
        if (r0 < r1)
            fitScale.x *= float(r0) / float(r1);
        else
            fitScale.y *= float(r1) / float(r0);
    }
    return 0;
}

int CItemVideo::SetSelect(bool on)
{
    selected = on;
    if (!on) {
        for (QMA_POSITION pos = subItems.GetHeadPosition(); pos;) {
            CItemBase* sub = subItems.GetNext(pos);
            if (sub)
                sub->SetSelect(false);
        }
    }
    return 0;
}

int CItemVideo::SyncKeyParamPos()
{
    const int r = CItemOpgl::SyncKeyParamPos();
    if (audioItem)
        static_cast<CItemBase*>(audioItem)->SyncKeyParamPos();
    return r;
}

void CItemVideo::changed()
{
    if (ownerTrack)
        ownerTrack->OnItemChanged(this);
}

void CItemVideo::followSubItems()
{
    // Sub-items stay tied to the same moment of this clip's media.
    for (QMA_POSITION pos = subItems.GetHeadPosition(); pos;) {
        CItemBase* sub = subItems.GetNext(pos);
        if (sub)
            sub->moviePos = sub->offsetPos + GetMoviePos() - GetMediaPos();
    }
}

int CItemVideo::SetMoviePos(int64_t t)
{
    if (CItemOpgl::SetMoviePos(t) != 0)
        return QMA_ERR_POINTER;
    if (audioItem)
        static_cast<CItemBase*>(audioItem)->SetMoviePos(GetMoviePos());
    followSubItems();
    changed();
    return 0;
}

int CItemVideo::SetMoviePosBarely(int64_t t)
{
    int r = CItemOpgl::SetMoviePosBarely(t);
    if (audioItem)
        static_cast<CItemBase*>(audioItem)->SetMoviePosBarely(GetMoviePos());
    followSubItems();
    changed();
    return r;
}

int CItemVideo::SetMediaPos(int64_t t)
{
    int r = CItemOpgl::SetMediaPos(t);
    if (audioItem)
        static_cast<CItemBase*>(audioItem)->SetMediaPos(t);
    changed();
    return r;
}

int CItemVideo::SetMediaEnd(int64_t t)
{
    if (CItemOpgl::SetMediaEnd(t) != 0)
        return QMA_ERR_FAILED;
    if (audioItem)
        static_cast<CItemBase*>(audioItem)->SetMediaEnd(t);
    // The out-animation keeps to the clip's end.
    if (outAnimation)
        outAnimation->SetMoviePos(GetMovieEnd() - outAnimation->GetMediaEnd());
    changed();
    return 0;
}

std::string CItemVideo::stillFolder() const
{
    std::string folder;
    if (m_pBaseInst && m_pBaseInst->m_szDraftFolder[0]) {
        folder = m_pBaseInst->m_szDraftFolder;
    } else {
        // Never beside the program: without a draft folder the per-user cache.
        char cache[QMA_MAX_PATH];
        if (qmaGetCachePath(nullptr, cache) != 0)
            return std::string();
        folder = std::string(cache) + "stills";
    }
    if (folder.back() != '/')
        folder += '/';
    qmaCreateFolder(folder.c_str());
    return folder;
}

int CItemVideo::cloneData(CItemVideo* other, int64_t time)
{
    if (!other)
        return QMA_ERR_POINTER;
    scale = other->scale;
    position = other->position;
    cropRect = other->cropRect;
    angle = other->angle;
    flipX = other->flipX;
    flipY = other->flipY;
    alpha = other->alpha;
    if (colorProp && other->colorProp)
        for (int i = 1; i <= 9; ++i)
            colorProp->values[i] = other->colorProp->values[i];
    // The other clip's key-frame values at that moment become this clip's static values.
    other->getKeyPoint(&other->scaleKeys, time, &scale.x);
    other->getKeyPoint(&other->positionKeys, time, &position.x);
    alpha = other->GetAlpha(time);
    angle = static_cast<int32_t>(other->GetAngle(time));
    if (colorProp && other->colorProp)
        for (int i = 1; i <= 9; ++i)
            colorProp->values[i] = other->getKeyValue(&other->colorKeys[i - 1], time, other->colorProp->values[i]);
    CopyMaskAndKeys(other, kCopyMatting);
    return 0;
}

int CItemVideo::handleStayPic(int64_t time, int duration, void* out)
{
    CMovieMng* movie = m_pBaseInst ? m_pBaseInst->m_pMovieMng : nullptr;
    CMovieVideoRes* res = movie ? movie->GetVideoRes() : nullptr;
    if (!res || !ownerTrack)
        return QMA_ERR_STATUS;
    AVFrame* frame = res->GetVideoFrame(this, time);
    if (!frame)
        return QMA_ERR_STATUS;
    auto freeFrame = [](AVFrame* f) { av_frame_free(&f); };
    std::unique_ptr<AVFrame, decltype(freeFrame)> src(frame, freeFrame);
    if (frame->hw_frames_ctx) {
        AVFrame* soft = av_frame_alloc();
        if (!soft || av_hwframe_transfer_data(soft, frame, 0) < 0) {
            av_frame_free(&soft);
            return QMA_ERR_FAILED;
        }
        av_frame_copy_props(soft, frame);
        src.reset(soft);
    }

    // A full-range 4:2:0 picture, turned upright.
    const int turn = rotateAngle == 90 || rotateAngle == 180 || rotateAngle == 270 ? rotateAngle : 0;
    std::unique_ptr<AVFrame, decltype(freeFrame)> picture(nullptr, freeFrame);
    auto newPicture = [](int w, int h) {
        AVFrame* f = av_frame_alloc();
        if (!f)
            return f;
        f->format = AV_PIX_FMT_YUVJ420P;
        f->width = w;
        f->height = h;
        f->color_range = AVCOL_RANGE_JPEG;
        f->colorspace = AVCOL_SPC_BT709;
        if (av_frame_get_buffer(f, 32) < 0)
            av_frame_free(&f);
        return f;
    };
    const bool fullRange420 = src->format == AV_PIX_FMT_YUVJ420P ||
                              (src->format == AV_PIX_FMT_YUV420P && src->color_range == AVCOL_RANGE_JPEG);
    AVFrame* upright = src.get();
    std::unique_ptr<AVFrame, decltype(freeFrame)> converted(nullptr, freeFrame);
    if (!fullRange420 || turn != 0) {
        converted.reset(newPicture(src->width, src->height));
        CFFMpegResizeCC cc(m_pBaseInst);
        if (!converted || cc.ResizeCC(src.get(), converted.get()) != 0)
            return QMA_ERR_FAILED;
        upright = converted.get();
    }
    if (turn != 0) {
        const bool swap = turn != 180;
        picture.reset(newPicture(swap ? upright->height : upright->width, swap ? upright->width : upright->height));
        if (!picture || qmaFrameRotate(upright, picture.get(), turn) != 0)
            return QMA_ERR_FAILED;
        upright = picture.get();
    }
    upright->pts = -1;

    CFFMpegVideoEnc enc(m_pBaseInst);
    AVPacket* pkt = nullptr;
    if (enc.EncodeVideo(upright, AV_CODEC_ID_MJPEG, &pkt) != 0 || !pkt)
        return QMA_ERR_FAILED;
    const std::string folder = stillFolder();
    if (folder.empty()) {
        av_packet_free(&pkt);
        return QMA_ERR_FAILED;
    }
    CMD5Func md5;
    const std::string path = folder + md5.GetMD5ByTime() + ".jpg";
    const std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    bool written = f && std::fwrite(pkt->data, 1, static_cast<size_t>(pkt->size), f) == static_cast<size_t>(pkt->size);
    if (f && std::fclose(f) != 0)
        written = false;
    av_packet_free(&pkt);
    if (!written || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        QMA_LOGW("CItemVideo", "freeze frame: cannot write %s", path.c_str());
        return QMA_ERR_FAILED;
    }

    CItemBase* made = CMovieMng::CreateNewItem(ownerTrack, QMA_ITEM_VIDEO);
    auto* still = dynamic_cast<CItemVideo*>(made);
    if (!still) {
        delete made;
        return QMA_ERR_FAILED;
    }
    still->cloneData(this, time);
    still->CopyMaskAndKeys(this, kCopyMask | kCopyCutout);
    still->moviePos = time;
    still->mediaPos = 0;
    still->mediaEnd = duration;
    const int opened = still->OpenFile(path.c_str(), 0);
    if (opened != 0) {
        delete still;
        return opened;
    }
    const int added = ownerTrack->AddItem(still, time);
    if (added != 0) {
        delete still;
        return added;
    }
    if (out)
        *static_cast<CItemBase**>(out) = still;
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

namespace {
// Parameters of the clip's sound that belong to the audio companion.
bool isSoundParam(int id)
{
    switch (id) {
    case QMA_IPARAM_VOLUME:
    case QMA_IPARAM_FADE_IN:
    case QMA_IPARAM_FADE_OUT:
    case QMA_IPARAM_REPEAT:
    case QMA_IPARAM_PITCH_SHIFT:
    case QMA_IPARAM_NOISE_LEVEL:
    case QMA_IPARAM_KEY_VOLUME: return true;
    default: return false;
    }
}

int forwardSet(CItemBase* to, int id, int value, int64_t time, void* data)
{
    return to ? to->SetParam(id, value, time, data) : QMA_ERR_STATUS;
}

int forwardGet(CItemBase* to, int id, int* value, int64_t* time, void* data)
{
    return to ? to->GetParam(id, value, time, data) : QMA_ERR_STATUS;
}

// The mask selector in the 64-bit argument of 0x10079 to 0x1007B: the
// setting goes to a video mask instead of the colour cutout.
constexpr int64_t kMaskSelector = 100;

constexpr const char* kDefaultCaptionStyle = "/res/subtt/huazi/default";
}  // namespace

int CItemVideo::setMask(int id, int value, int64_t time, void* data)
{
    auto* mask = dynamic_cast<CItemMask*>(maskItem);
    if (!mask && value == 0 && id == QMA_IPARAM_MASK_TYPE)
        return 0;
    int r = 0;
    if (!mask || id == QMA_IPARAM_MASK_TYPE) {
        if (!mask) {
            mask = new CItemMask(ownerTrack, this, m_pBaseInst, value);
            maskItem = mask;
        }
        std::lock_guard<std::recursive_mutex> lock(mask->propLock);
        // The 64-bit argument carries the length of picture bytes (type 102).
        r = mask->SetMaskType(value, true, data, static_cast<int>(time));
        // A video mask has no raster by design: it draws from the frame.
        if (r == QMA_ERR_STATUS && value >= 1000)
            r = 0;
    }
    if (id == QMA_IPARAM_MASK_MAKE)
        return mask->SetParam(id, value, time, data);
    return r;
}

int CItemVideo::setCutout(int id, int value, int64_t time, void* data)
{
    if (time == kMaskSelector) {
        // The settings of a video mask; the key colour makes one.
        if (!maskItem) {
            if (id != QMA_IPARAM_CUTOUT_COLOR)
                return QMA_ERR_STATUS;
            maskItem = new CItemMask(ownerTrack, this, m_pBaseInst, 0);
        }
        return maskItem->SetParam(id, value, time, data);
    }
    if (!cutoutItem)
        cutoutItem = new CItemVideoCutout(m_pBaseInst);
    return cutoutItem->SetParam(id, value, time, data);
}

int CItemVideo::switchMatting(bool on)
{
    auto* matting = dynamic_cast<CItemMatting*>(mattingItem);
    if (matting || !on) {
        if (matting)
            matting->OpenMatting(on);
        return 0;
    }
    matting = new CItemMatting(ownerTrack, this, m_pBaseInst);
    // On the GL thread the filter is built at once, so that a failure is
    // answered here; elsewhere the canvas thread builds it at its next frame.
    IItemHost* h = host();
    const bool glHere = h && h->IsOwnerThread() && glCreateShader != nullptr && glGetString(GL_VERSION) != nullptr;
    if (glHere && matting->PrepareFilter() != 0) {
        delete matting;
        return QMA_ERR_FAILED;
    }
    mattingItem = matting;
    return 0;
}

int CItemVideo::CopyMaskAndKeys(CItemBase* from, int parts)
{
    if (!from || from == this)
        return QMA_ERR_POINTER;
    std::lock_guard<std::recursive_mutex> source(from->propLock);
    std::lock_guard<std::recursive_mutex> target(propLock);
    CBaseInst* inst = GetBaseInst();
    if (auto* mask = dynamic_cast<CItemMask*>(from->maskItem); mask && (parts & kCopyMask)) {
        if (maskItem)
            releaseSubItem(maskItem);
        maskItem = CItemMask::MakeCopy(ownerTrack, this, inst, mask);
    }
    if (from->cutoutItem && (parts & kCopyCutout)) {
        auto* cutout = new CItemVideoCutout(inst);
        cutout->CloneSettings(*from->cutoutItem);
        if (cutoutItem)
            releaseSubItem(cutoutItem);
        cutoutItem = cutout;
    }
    auto* matting = dynamic_cast<CItemMatting*>(from->mattingItem);
    if (matting && matting->IsMattingOpened() && (parts & kCopyMatting)) {
        auto* copy = new CItemMatting(ownerTrack, this, inst);
        copy->CloneData(matting);
        copy->parentItem = this;
        if (mattingItem)
            releaseSubItem(mattingItem);
        mattingItem = copy;
    }
    return 0;
}

bool CItemVideo::HasMaskOrKey()
{
    std::lock_guard<std::recursive_mutex> lock(propLock);
    if (auto* mask = dynamic_cast<CItemMask*>(maskItem); mask && mask->HasShape())
        return true;
    if (cutoutItem && cutoutItem->key.cutoutDiff > 0)
        return true;
    auto* matting = dynamic_cast<CItemMatting*>(mattingItem);
    return matting && matting->IsMattingOpened() && matting->tolerance != 0;
}

void CItemVideo::itemChanged()
{
    if (m_pBaseInst)
        m_pBaseInst->NotifyEvent(QMA_EVENT_ITEM_CHANGED, 0, 0, this, 0);
}

int CItemVideo::SetParamLocked(int id, int value, int64_t time, void* data)
{
    const bool playing = m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_PLAYING;
    if (isSoundParam(id))
        return forwardSet(static_cast<CItemBase*>(audioItem), id, value, time, data);
    switch (id) {
    case QMA_IPARAM_DETACH_AUDIO:
        if (!data) {
            // Only the flag: the clip's own sound is left out or comes back.
            audioDetached = value == 1 ? 1 : 0;
            return 0;
        }
        return detachSound(data, time);
    case QMA_IPARAM_VIDEO_SOUND:
        if (playing)
            audioResync = true;
        if (audioItem)
            static_cast<CItemBase*>(audioItem)->SetParam(QMA_IPARAM_MUTE, value == 0 ? 1 : 0, time, data);
        return 0;
    case QMA_IPARAM_MUTE:
        if (playing)
            audioResync = true;
        if (audioItem)
            static_cast<CItemBase*>(audioItem)->SetParam(QMA_IPARAM_MUTE, value, time, data);
        return 0;
    case QMA_IPARAM_CORNERS:
    case QMA_IPARAM_POSITION:
    case QMA_IPARAM_SCALE:
        if (value == 100 && maskItem)
            return maskItem->SetParam(id, 100, time, data);
        return CItemOpgl::SetParamLocked(id, value, time, data);
    case QMA_IPARAM_ROTATION:
        if (data && *static_cast<const int*>(data) == 100 && maskItem)
            return maskItem->SetParam(id, value, time, data);
        return CItemOpgl::SetParamLocked(id, value, time, data);
    case QMA_IPARAM_CROP: return updateVideoCrop(static_cast<const RECTF*>(data));
    case QMA_IPARAM_ANIM_IN:
    case QMA_IPARAM_ANIM_OUT:
    case QMA_IPARAM_ANIM_COMBO: return setAnimation(id, value, static_cast<const qmaAnimationData*>(data));
    case QMA_IPARAM_MASK_TYPE:
    case QMA_IPARAM_MASK_MAKE: return setMask(id, value, time, data);
    case QMA_IPARAM_MASK_FEATHER:
    case QMA_IPARAM_MASK_REVERSE:
    case QMA_IPARAM_MASK_ROUND:
    case QMA_IPARAM_MASK_EXTRA: return forwardSet(maskItem, id, value, time, data);
    case QMA_IPARAM_CUTOUT_COLOR:
    case QMA_IPARAM_CUTOUT_DIFF:
    case QMA_IPARAM_CUTOUT_EDGE: return setCutout(id, value, time, data);
    case QMA_IPARAM_CAPTION_LINES: return setCaption(static_cast<const char*>(data));
    case QMA_IPARAM_CHROMA_ON: return switchMatting(value == 1);
    case QMA_IPARAM_CHROMA_COLOR:
    case QMA_IPARAM_CHROMA_TOLERANCE:
    case QMA_IPARAM_CHROMA_SOFTNESS:
    case QMA_IPARAM_CHROMA_RADIUS: return forwardSet(mattingItem, id, value, time, data);
    case QMA_IPARAM_SUB_ADD: return addSubItem(static_cast<qmaSubItemData*>(data));
    case QMA_IPARAM_SUB_REMOVE: {
        auto* sub = static_cast<CItemBase*>(data);
        if (sub && subItems.RemoveObject(sub)) {
            qmaItemMembershipChanged();
            releaseSubItem(sub);
        }
        return 0;
    }
    case QMA_IPARAM_SUB_ATTACH: return attachSubItem(static_cast<CItemBase*>(data), time);
    case QMA_IPARAM_MEDIA_POS: SetMediaPos(time); return 0;
    case QMA_IPARAM_HOLD_FRAME: return handleStayPic(time, value, data);
    default: return CItemOpgl::SetParamLocked(id, value, time, data);
    }
}

int CItemVideo::GetParamLocked(int id, int* value, int64_t* time, void* data)
{
    if (isSoundParam(id))
        return forwardGet(static_cast<CItemBase*>(audioItem), id, value, time, data);
    switch (id) {
    case QMA_IPARAM_DETACH_AUDIO:
        if (!value)
            return QMA_ERR_POINTER;
        *value = audioDetached;
        return 0;
    case QMA_IPARAM_VIDEO_SOUND:
        if (audioItem && value) {
            int muted = 0;
            static_cast<CItemBase*>(audioItem)->GetParam(QMA_IPARAM_MUTE, &muted, time, data);
            *value = muted == 0 ? 1 : 0;
        }
        return 0;
    case QMA_IPARAM_MUTE:
        if (audioItem)
            static_cast<CItemBase*>(audioItem)->GetParam(QMA_IPARAM_MUTE, value, time, data);
        return 0;
    case QMA_IPARAM_CORNERS:
    case QMA_IPARAM_POSITION:
    case QMA_IPARAM_SCALE:
        if (value && *value == 100 && maskItem)
            return maskItem->GetParam(id, value, time, data);
        return CItemOpgl::GetParamLocked(id, value, time, data);
    case QMA_IPARAM_ROTATION:
        if (data && *static_cast<const int*>(data) == 100 && maskItem)
            return maskItem->GetParam(id, value, time, data);
        return CItemOpgl::GetParamLocked(id, value, time, data);
    case QMA_IPARAM_CROP_OFFSET: return calculateCropOffset(value, time, data);
    case QMA_IPARAM_CROP:
        if (!data)
            return QMA_ERR_POINTER;
        *static_cast<RECTF*>(data) = cropRect;
        return 0;
    case QMA_IPARAM_ANIM_IN:
    case QMA_IPARAM_ANIM_OUT:
    case QMA_IPARAM_ANIM_COMBO: {
        CItemBase* anim = animationSlot(id);
        if (anim && value)
            *value = static_cast<int>(anim->GetMediaEnd());
        return 0;
    }
    case QMA_IPARAM_MASK_TYPE:
        if (!value)
            return QMA_ERR_POINTER;
        *value = maskItem ? maskItem->GetMaskType() : 0;
        return 0;
    case QMA_IPARAM_MASK_FEATHER:
    case QMA_IPARAM_MASK_REVERSE:
    case QMA_IPARAM_MASK_ROUND:
    case QMA_IPARAM_MASK_POLYLINE: return forwardGet(maskItem, id, value, time, data);
    case QMA_IPARAM_CUTOUT_COLOR:
    case QMA_IPARAM_CUTOUT_DIFF:
    case QMA_IPARAM_CUTOUT_EDGE:
        if (time && *time == kMaskSelector)
            return forwardGet(maskItem, id, value, time, data);
        if (!cutoutItem)
            return QMA_ERR_STATUS;
        return cutoutItem->GetParam(id, value, time, data);
    case QMA_IPARAM_CAPTION_LINES: {
        // The first sub-item that answers ends the query.
        int r = QMA_ERR_STATUS;
        for (QMA_POSITION pos = subItems.GetHeadPosition(); pos;) {
            CItemBase* sub = subItems.GetNext(pos);
            if (sub && (r = sub->GetParam(QMA_IPARAM_CAPTION_LINES, value, time, data)) == 0)
                break;
        }
        return r;
    }
    case QMA_IPARAM_CHROMA_ON: {
        if (!value)
            return QMA_ERR_POINTER;
        auto* matting = dynamic_cast<CItemMatting*>(mattingItem);
        *value = matting && matting->IsMattingOpened() ? 1 : 0;
        return 0;
    }
    case QMA_IPARAM_CHROMA_COLOR:
    case QMA_IPARAM_CHROMA_TOLERANCE:
    case QMA_IPARAM_CHROMA_SOFTNESS:
    case QMA_IPARAM_CHROMA_RADIUS: return forwardGet(mattingItem, id, value, time, data);
    case QMA_IPARAM_SUB_ITEM: {
        if (!data)
            return QMA_ERR_POINTER;
        auto** out = static_cast<CItemBase**>(data);
        const int n = value ? *value : 0;
        if (n < 0 || n >= subItems.GetCount()) {
            *out = nullptr;
            return QMA_ERR_NODATA;
        }
        *out = subItems.Get(subItems.GetPosition(n));
        return 0;
    }
    default: return CItemOpgl::GetParamLocked(id, value, time, data);
    }
}

int CItemVideo::detachSound(void* data, int64_t time)
{
    auto* companion = static_cast<CItemBase*>(audioItem);
    if (!companion)
        return QMA_ERR_STATUS;
    CMovieTrack* track = *static_cast<CMovieTrack**>(data);
    if (!track)
        return QMA_ERR_POINTER;
    CItemBase* sound = CMovieMng::CreateNewItem(track, QMA_ITEM_AUDIO);
    if (!sound)
        return QMA_ERR_FAILED;
    if (sound->OpenFile(GetSrcFileName(), 0) != 0) {
        delete sound;
        return QMA_ERR_FAILED;
    }
    sound->CloneData(companion);
    if (track->AddItem(sound, time) != 0) {
        delete sound;
        return QMA_ERR_FAILED;
    }
    // The clip falls silent only once its sound lives on in the new clip.
    audioDetached = 1;
    *static_cast<CItemBase**>(data) = sound;
    return 0;
}

CItemBase*& CItemVideo::animationSlot(int id)
{
    return id == QMA_IPARAM_ANIM_IN ? inAnimation : (id == QMA_IPARAM_ANIM_OUT ? outAnimation : comboAnimation);
}

void CItemVideo::dropAnimation(CItemBase*& slot)
{
    if (!slot)
        return;
    anmtItems.RemoveObject(slot);
    releaseSubItem(slot);
    slot = nullptr;
}

int CItemVideo::setAnimation(int id, int duration, const qmaAnimationData* data)
{
    CItemBase*& slot = animationSlot(id);
    if (data || duration <= 0)
        dropAnimation(slot);
    if (data) {
        // In and out animations and the combined one exclude each other.
        if (id == QMA_IPARAM_ANIM_COMBO) {
            dropAnimation(inAnimation);
            dropAnimation(outAnimation);
        } else {
            dropAnimation(comboAnimation);
        }
        CItemBase* anim = CMovieMng::CreateNewItem(nullptr, QMA_ITEM_EFFECT);
        if (!anim)
            return QMA_ERR_FAILED;
        anim->parentItem = this;
        if (!data->pPath || anim->OpenFile(data->pPath, 0) != 0) {
            delete anim;
            return QMA_ERR_FAILED;
        }
        anim->SetMediaEnd(duration);
        anim->SetMoviePos(id == QMA_IPARAM_ANIM_OUT ? GetMovieEnd() - duration : GetMoviePos());
        anim->itemAnmt = id == QMA_IPARAM_ANIM_IN ? 1 : (id == QMA_IPARAM_ANIM_OUT ? 2 : 3);
        anmtItems.AddTail(anim);
        slot = anim;
    } else if (duration > 0) {
        // Only the length changes; no event.
        if (slot) {
            slot->SetMediaEnd(duration);
            if (id == QMA_IPARAM_ANIM_OUT)
                slot->SetMoviePos(GetMovieEnd() - duration);
        }
        return 0;
    }
    itemChanged();
    return 0;
}

int CItemVideo::addSubItem(qmaSubItemData* rec)
{
    if (!rec)
        return QMA_ERR_POINTER;
    if (rec->nKind < QMA_ITEM_AUDIO || rec->nKind > QMA_ITEM_EFFECT)
        return QMA_ERR_POINTER;
    CItemBase* sub = CMovieMng::CreateNewItem(nullptr, rec->nKind);
    if (!sub)
        return QMA_ERR_FAILED;
    sub->parentItem = this;
    if (!rec->pPath || sub->OpenFile(rec->pPath, 0) != 0) {
        delete sub;
        return QMA_ERR_FAILED;
    }
    if (sub->GetMediaDur() > GetMediaDur())
        sub->SetMediaEnd(GetMediaDur());
    sub->offsetPos = GetMediaPos();
    sub->moviePos = GetMoviePos();
    sub->SetMoviePos(GetMoviePos());
    if (sub->GetMovieEnd() > GetMovieEnd())
        sub->SetMediaEnd(GetMovieEnd() - sub->GetMoviePos());
    subItems.AddTail(sub);
    qmaItemMembershipChanged();
    rec->hItem = sub;
    itemChanged();
    return 0;
}

int CItemVideo::attachSubItem(CItemBase* item, int64_t time)
{
    if (!item || item == this)
        return QMA_ERR_POINTER;
    if (item->itemType == QMA_ITEM_VIDEO)
        return QMA_ERR_POINTER;
    if (item->ownerTrack)
        item->ownerTrack->DelItem(item);
    item->ownerTrack = ownerTrack;
    item->parentItem = this;
    subItems.AddTail(item);
    qmaItemMembershipChanged();
    item->SetMoviePos(time);
    itemChanged();
    return 0;
}

int CItemVideo::setCaption(const char* path)
{
    for (QMA_POSITION pos = subItems.GetHeadPosition(); pos;) {
        CItemBase* sub = subItems.GetNext(pos);
        if (sub && sub->itemType == QMA_ITEM_CAPTION)
            return sub->LoadSubText(path, 0);
    }
    CItemBase* caption = CMovieMng::CreateNewItem(nullptr, QMA_ITEM_CAPTION);
    if (!caption)
        return QMA_ERR_FAILED;
    caption->parentItem = this;
    if (caption->OpenFile(kDefaultCaptionStyle, 0) != 0) {
        delete caption;
        return QMA_ERR_FAILED;
    }
    caption->SetMoviePos(GetMoviePos());
    subItems.AddTail(caption);
    qmaItemMembershipChanged();
    caption->LoadSubText(path, 0);
    if (m_pBaseInst)
        m_pBaseInst->NotifyEvent(QMA_EVENT_LOAD_SUBITEM, 0, 0, caption, 0);
    return 0;
}

void CItemVideo::getRendMat(float aspect, float scaleX, float scaleY, float fitX, float fitY, float posX, float posY,
                            float offX, float offY, float angle, float out[16])
{
    const float a = aspect;
    float m[16];
    // The item projection: x -1..1, y -a..a, near 0.1, far 0.
    qmaMat::identity(m);
    m[5] = 1.0f / a;
    m[10] = 20;
    m[14] = 1;
    qmaMat::translate(m, posX + offX, a * (posY + offY));
    qmaMat::rotateZ(m, angle);
    qmaMat::scaleBy(m, scaleX, scaleY);
    qmaMat::translate(m, -offX, -a * offY);
    qmaMat::scaleBy(m, fitX, a * fitY);
    std::memcpy(out, m, sizeof(m));
}

int CItemVideo::calculateCropOffset(int*, int64_t* time, void* data)
{
    if (!data)
        return QMA_ERR_POINTER;
    const RECTF proposed = *static_cast<const RECTF*>(data);
    float pos[2] = {position.x, position.y};
    float scl[2] = {scale.x, scale.y};
    float deg = static_cast<float>(angle);
    if (time) {
        getKeyPoint(&positionKeys, *time, pos);
        getKeyPoint(&scaleKeys, *time, scl);
        deg = GetAngle(*time);
    }
    const int mw = m_pBaseInst ? m_pBaseInst->m_nMovieWidth : 0, mh = m_pBaseInst ? m_pBaseInst->m_nMovieHeight : 0;
    const float a = mw > 0 && mh > 0 ? float(mh) / float(mw) : 1.0f;
    auto matFor = [&](const RECTF& c, float* out) {
        getRendMat(a, scl[0], scl[1], fitScale.x, fitScale.y, pos[0], -pos[1], (c.left + c.right - 1) * fitScale.x,
                   (c.top + c.bottom - 1) * fitScale.y, deg, out);
    };
    float m1[16], m2[16];
    matFor(cropRect, m1);
    matFor(proposed, m2);
    float* out = static_cast<float*>(data);
    out[0] = m2[12] - m1[12];
    out[1] = m1[13] - m2[13];
    out[2] = 0;
    return 0;
}

void CItemVideo::setupVtxPos()
{
    IItemHost* h = host();
    if (h && !h->VertexUpdate())
        return;
    const float xl = 2 * cropRect.left - 1, xr = 2 * cropRect.right - 1;
    const float yt = 2 * cropRect.top - 1, yb = 2 * cropRect.bottom - 1;
    const float mx = (xl + xr) / 2, my = (yt + yb) / 2;
    const float pts[14][2] = {{xl, yt},
                              {xr, yt},
                              {xr, yb},
                              {xl, yb},
                              {mx, yb + 0.1f * (yb - yt)},
                              {mx, yb + 0.1f * (yb - yt)},
                              {mx - 0.1f, yb},
                              {mx + 0.1f, yb},
                              {xr, my - 0.1f},
                              {xr, my + 0.1f},
                              {mx - 0.1f, yt},
                              {mx + 0.1f, yt},
                              {xl, my - 0.1f},
                              {xl, my + 0.1f}};
    const float* m = transformMatrix;
    for (int i = 0; i < 14; ++i) {
        framePoints[i][0] = m[0] * pts[i][0] + m[4] * pts[i][1] + m[12];
        framePoints[i][1] = m[1] * pts[i][0] + m[5] * pts[i][1] + m[13];
    }
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        cornerPoints[i][0] = m[0] * corners[i][0] + m[4] * corners[i][1] + m[12];
        cornerPoints[i][1] = m[1] * corners[i][0] + m[5] * corners[i][1] + m[13];
    }
}

int CItemVideo::SetPreviewRes(int width, int height, int maxHeight, int& outWidth, int& outHeight)
{
    if (width <= 0 || height <= 0)
        return -1;
    outWidth = static_cast<int>(static_cast<long long>(width) * maxHeight / height);
    outHeight = maxHeight;
    return 0;
}

int CItemVideo::setPositionFlag() const
{
    // rotateAngle is the clockwise turn that shows the picture upright.
    switch (rotateAngle) {
    case 90: return 4;
    case 180: return 5;
    case 270:
    case -90: return 3;
    default: return 0;
    }
}

AVFrame* CItemVideo::bindableFrame(AVFrame* frame)
{
    if (frame->hw_frames_ctx) {
        if (!softFrame)
            softFrame = av_frame_alloc();
        av_frame_unref(softFrame);
        if (!softFrame || av_hwframe_transfer_data(softFrame, frame, 0) < 0 ||
            av_frame_copy_props(softFrame, frame) < 0)
            return nullptr;
        frame = softFrame;
    }
    if (TextureConvert::querryPixfmt(frame->format) == 0)
        return frame;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    const AVPixelFormat target = desc && desc->comp[0].depth > 8 ? AV_PIX_FMT_P010LE : AV_PIX_FMT_NV12;
    if (!convertFrame || convertFrame->width != frame->width || convertFrame->height != frame->height ||
        convertFrame->format != target) {
        av_frame_free(&convertFrame);
        convertFrame = av_frame_alloc();
        if (!convertFrame)
            return nullptr;
        convertFrame->format = target;
        convertFrame->width = frame->width;
        convertFrame->height = frame->height;
        if (av_frame_get_buffer(convertFrame, 32) < 0) {
            av_frame_free(&convertFrame);
            return nullptr;
        }
    }
    if (!converter)
        converter = new CFFMpegResizeCC(m_pBaseInst);
    if (converter->ResizeCC(frame, convertFrame) != 0)
        return nullptr;
    convertFrame->pts = frame->pts;
    convertFrame->color_range = frame->color_range;
    convertFrame->colorspace = frame->colorspace;
    convertFrame->color_primaries = frame->color_primaries;
    convertFrame->color_trc = frame->color_trc;
    return convertFrame;
}

int CItemVideo::rendFrame(AVFrame* frame, int64_t stamp, qmaVideoData* vd, int shrink, bool toCanvas)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || !m_pBaseInst)
        return QMA_ERR_FAILED;
    const int tag = setPositionFlag();
    // The same picture as last time: its texture is still current.
    // A reference to the same decoded picture shares its buffer, not its AVBufferRef.
    const void* buffer = frame->buf[0] ? static_cast<const void*>(frame->buf[0]->buffer) : nullptr;
    if (!toCanvas && frameTexture != 0 && shown.stamp == stamp && shown.data == frame->data[0] &&
        shown.buffer == buffer && shown.pts == frame->pts && shown.width == frame->width &&
        shown.height == frame->height && shown.format == frame->format && shown.tag == tag && shown.shrink == shrink) {
        vd->nTexture = frameTexture;
        vd->nWidth = textureWidth;
        vd->nHeight = textureHeight;
        return 0;
    }
    AVFrame* src = bindableFrame(frame);
    if (!src)
        return QMA_ERR_FAILED;

    // Frames taller than the preview limit are drawn at that height, except in an export.
    int w = src->width, h = src->height;
    const bool exporting = m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING;
    const int limit = m_pBaseInst->m_nPrevwHeightLimit;
    if (!exporting && limit > 0 && h > limit)
        SetPreviewRes(w, h, limit, w, h);
    if (TextureConvert::checkSizeSwapped(tag))
        std::swap(w, h);
    // A picture drawn at a fraction of its size is converted at the
    // matching smaller size (what a mipmap level would give).
    w = std::max(1, w >> shrink);
    h = std::max(1, h >> shrink);
    if (toCanvas) {
        w = vd->nPosW;
        h = vd->nPosH;
    }

    if (!m_pBaseInst->m_pTextureConvert) {
        auto* conv = new TextureConvert();
        if (conv->init() != 0) {
            delete conv;
            return QMA_ERR_FAILED;
        }
        m_pBaseInst->m_pTextureConvert = conv;
    }
    if (!toCanvas) {
        if (frameTexture == 0)
            glGenTextures(1, &frameTexture);
        if (frameFbo == 0)
            glGenFramebuffers(1, &frameFbo);
        if (textureWidth != w || textureHeight != h) {
            qmaTextureStorage(frameTexture, w, h, GL_RGBA8, GL_LINEAR);
            textureWidth = w;
            textureHeight = h;
        }
    }
    for (unsigned& t : planeTextures)
        if (t == 0)
            glGenTextures(1, &t);

    qmaVideoData rec{};
    qmaFrame2VideoData(src, &rec, true);
    rec.nTexture = 0;
    // An untagged picture is read as BT.709, as the engine's software
    // converter reads it, so that an export hands the source's YUV back.
    if (rec.nColorSpace == AVCOL_SPC_UNSPECIFIED || rec.nColorSpace == AVCOL_SPC_RESERVED)
        rec.nColorSpace = AVCOL_SPC_BT709;
    rec.nPosTag = tag;
    rec.fSrcLeft = rec.fSrcTop = 0;
    rec.fSrcRight = rec.fSrcBottom = 1;
    rec.nPosX = rec.nPosY = 0;
    rec.nPosW = w;
    rec.nPosH = h;

    // The item draws into the track's frame buffer afterwards: keep its binding and viewport.
    GLint boundFbo = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLboolean blend = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    if (!toCanvas) {
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTexture, 0);
    }
    // A software rasteriser converts an export's pictures faster on the CPU.
    int r = QMA_ERR_NOTIMPL;
    if (exporting && tag == 0 && TextureConvert::softwareRenderer())
        r = m_pBaseInst->m_pTextureConvert->uploadOnCpu(src, w, h, toCanvas ? vd->nCanvasTex : frameTexture);
    if (r == QMA_ERR_NOTIMPL)
        r = m_pBaseInst->m_pTextureConvert->rend(&rec, planeTextures);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (blend)
        glEnable(GL_BLEND);
    if (toCanvas)
        return r != 0 ? QMA_ERR_FAILED : 0;
    if (r != 0) {
        shown = Shown{};
        return QMA_ERR_FAILED;
    }
    ++conversions;
    shown.stamp = stamp;
    shown.data = frame->data[0];
    shown.buffer = buffer;
    shown.pts = frame->pts;
    shown.width = frame->width;
    shown.height = frame->height;
    shown.format = frame->format;
    shown.tag = tag;
    shown.shrink = shrink;
    vd->nTexture = frameTexture;
    vd->nWidth = textureWidth;
    vd->nHeight = textureHeight;
    return 0;
}

bool CItemVideo::opaqueAt(int64_t t)
{
    // What the frame texture holds: opaque unless the picture has an alpha
    // channel (decoded pictures are known from the first one on).
    const AVFrame* pic = isPicture ? pictureFrame : nullptr;
    const int format = pic ? pic->format : shown.format >= 0 ? shown.format : lastFormat;
    const AVPixFmtDescriptor* d = format >= 0 ? av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format)) : nullptr;
    if (!d || (d->flags & AV_PIX_FMT_FLAG_ALPHA))
        return false;
    return !overlay && GetAlpha(t) == 100 && !HasMaskOrKey();
}

bool CItemVideo::CoversCanvas(int64_t t, int width, int height)
{
    auto full = [](const RECTF& r) { return r.left == 0 && r.top == 0 && r.right == 1 && r.bottom == 1; };
    if (width <= 0 || height <= 0 || videoWidth <= 0 || videoHeight <= 0 || !opaqueAt(t))
        return false;
    if (inAnimation || outAnimation || comboAnimation || anmtItems.GetCount() > 0)
        return false;
    // Placed as fitted, unturned (a half turn keeps the shape), uncropped, at
    // the canvas's shape.
    if (angle != 0 || !angleKeys.Empty() || (rotateAngle != 0 && rotateAngle != 180 && rotateAngle != -180))
        return false;
    if (position.x != 0 || position.y != 0 || scale.x != 1 || scale.y != 1 || !positionKeys.Empty() ||
        !scaleKeys.Empty() || anchor.x != 0 || anchor.y != 0)
        return false;
    if (!full(cropRect) || !(full(rectVideo) || rectVideo.right <= 0) || !videoRectKeys.Empty() ||
        videoRatio[0] != videoRatio[1])
        return false;
    return (long long)videoWidth * height == (long long)videoHeight * width;
}

int CItemVideo::fillItemCanvas(qmaVideoData* vd)
{
    if (!vd)
        return QMA_ERR_POINTER;
    AVFrame* frame = pictureFrame;
    int64_t stamp = -1;
    if (!isPicture) {
        if (!ownerTrack)
            return QMA_ERR_FAILED;
        const bool exporting = m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING;
        CMediaFrame* mf = ownerTrack->GetVideoFrame(this, exporting ? vd->llTime * 1000 : vd->llTime, vd->nMode);
        if (!mf) {
            // Nothing new decoded: the texture of the last frame stays.
            if (frameTexture == 0)
                return QMA_ERR_NODATA;
        } else {
            frame = mf->frame;
            stamp = mf->start;
            lastFormat = frame ? frame->format : -1;
        }
    }
    int r = CItemOpgl::fillItemCanvas(vd);
    if (r != 0)
        return r;
    const bool exportFrame = vd->nMode == QMA_VIDEO_MODE_EXPORT;
    const bool colour = FillPropColor(vd->llTime) == 0;
    if (frame && exportFrame && !colour && flipX == 0 && flipY == 0 && CoversCanvas(vd->llTime, vd->nPosW, vd->nPosH)) {
        // The picture fills the canvas as it is: converted straight into it,
        // with no texture of its own in between.
        return rendFrame(frame, stamp, vd, 0, true);
    }
    if (frame) {
        r = rendFrame(frame, stamp, vd, exportFrame ? shrinkLevel(vd) : 0, false);
        if (r != 0)
            return r;
    } else {
        vd->nTexture = frameTexture;
        vd->nWidth = textureWidth;
        vd->nHeight = textureHeight;
    }
    rendMatting(vd);
    rendColor(vd);
    return rendCanvas(vd);
}

int CItemVideo::rendMatting(qmaVideoData* vd)
{
    auto* matting = dynamic_cast<CItemMatting*>(mattingItem);
    if (!matting || !matting->IsMattingOpened() || vd->nTexture == 0)
        return 0;
    if (matting->FillItemCanvas(vd) != 0 && matting->BuildFailed()) {
        // Keying cannot be built on this GL: the clip goes on unkeyed and
        // reports keying off (the build failure was logged).
        delete matting;
        mattingItem = nullptr;
    }
    return 0;
}

int CItemVideo::rendCanvas(qmaVideoData* vd)
{
    auto* mask = haveMask() ? dynamic_cast<CItemMask*>(maskItem) : nullptr;
    if (vd->nTexture != 0) {
        if (mask)
            mask->FillItemCanvas(vd);
        if (cutoutItem)
            cutoutItem->FillItemCanvas(vd);
    }
    // An opaque picture replaces what lies below: no blending needed.
    const bool opaque = opaqueAt(vd->llTime);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    if (opaque && blend)
        glDisable(GL_BLEND);
    const int r = drawItem(vd);
    if (opaque && blend)
        glEnable(GL_BLEND);
    // While editing, the mask's handles follow the transform just drawn.
    if (mask && m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_EDIT)
        mask->RefreshHandles(vd);
    return r;
}

int CItemVideo::shrinkLevel(const qmaVideoData* vd)
{
    // How many halvings of the picture its drawn size allows: the levels a
    // mipmap would skip.
    FillVtxScl(vd->llTime);
    const float vw = float(vd->nPosW - vd->nPosX), vh = float(vd->nPosH - vd->nPosY);
    const float sx = vw * scale.x * fitScale.x, sy = vh * scale.y * fitScale.y;
    if (videoWidth <= 0 || videoHeight <= 0 || !(sx > 0) || !(sy > 0))
        return 0;
    const float ratio = std::min(float(videoWidth) / sx, float(videoHeight) / sy);
    int k = 0;
    while (k < 4 && ratio >= float(2 << k))
        ++k;
    return k;
}

int CItemVideo::rendColor(qmaVideoData* vd)
{
    if (vd->nTexture == 0 || vd->nWidth <= 0 || vd->nHeight <= 0)
        return 0;
    // Nothing set at this moment: the step is skipped altogether.
    if (FillPropColor(vd->llTime) != 0)
        return 0;
    if (!colorRnd[1]) {
        if (qmaCreateColorRnd(colorRnd, m_pBaseInst) != 0)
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
