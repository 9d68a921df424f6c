#include "codec/CFFMpegMuxer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "codec/qmaCodecLog.h"

namespace {

int FFMUX_Read(void* o, uint8_t* b, int n) { return ((CFFMpegMuxer*)o)->muxRead(b, n); }
int FFMUX_Write(void* o, uint8_t* b, int n) { return ((CFFMpegMuxer*)o)->muxWrite(b, n); }
int64_t FFMUX_Seek(void* o, int64_t off, int whence) { return ((CFFMpegMuxer*)o)->muxSeek(off, whence); }
int FFOPN_Read(void* o, uint8_t* b, int n) { return ((CFFMpegMuxer*)o)->opnRead(b, n); }
int FFOPN_Write(void* o, uint8_t* b, int n) { return ((CFFMpegMuxer*)o)->opnWrite(b, n); }
int64_t FFOPN_Seek(void* o, int64_t off, int whence) { return ((CFFMpegMuxer*)o)->opnSeek(off, whence); }
int FFMUX_Open(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options)
{
    return ((CFFMpegMuxer*)s->opaque)->opnOpen(s, pb, url, flags, options);
}
// The read-back context lives until Close.
int FFMUX_Close(AVFormatContext*, AVIOContext*) { return 0; }

const char* StripFileScheme(const char* path)
{
    static const char kScheme[] = "file://";
    return strncmp(path, kScheme, sizeof(kScheme) - 1) == 0 ? path + sizeof(kScheme) - 1 : path;
}

// A path that reopens the file of descriptor fd (a new handle with its own
// position), whatever name the file has by now.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Creates a new file ".<name>.<random>.part" beside target (never an existing
// one) for reading and writing; its descriptor, or -1 with errno set.
int CreateTempBeside(const std::string& target, std::string* tempPath)
{
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Room for the dot and the suffix within a file name's 255 bytes.
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
    std::random_device seed;
    std::mt19937_64 random(((uint64_t)seed() << 32) ^ seed() ^ (uint64_t)getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[20];
        snprintf(tag, sizeof(tag), "%012llx", (unsigned long long)(random() & 0xffffffffffffULL));
        const std::string path = dir + "." + name + "." + tag + ".part";
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *tempPath = path;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

}  // namespace

CFFMpegMuxer::CFFMpegMuxer(CBaseInst* inst) : CBaseMuxer(inst) { SetObjectName("CFFMpegMuxer"); }

CFFMpegMuxer::~CFFMpegMuxer() { release(); }

int CFFMpegMuxer::Open(const char* path)
{
    if (!path || !*path)
        return QMA_ERR_POINTER;
    release();
    m_pPath = strdup(StripFileScheme(path));
    m_bFailed = false;
    m_bHeader = false;
    // Only a regular file (or none yet) can be replaced by the export.
    struct stat st;
    if (stat(m_pPath, &st) == 0 && !S_ISREG(st.st_mode)) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d Open File failed, not a regular file. File Path:%s",
                        GetObjectName(), __LINE__, path);
        release();
        return QMA_ERR_FAILED;
    }
    m_nTempFd = CreateTempBeside(m_pPath, &m_strTemp);
    m_pFile = new CFileIO();
    if (m_nTempFd < 0 || m_pFile->Open(DescriptorPath(m_nTempFd).c_str(), 0, 0, QMA_IO_WRITE) != 0) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d Open File failed. File Path:%s", GetObjectName(), __LINE__,
                        path);
        release();
        return QMA_ERR_FAILED;
    }
    m_llWritten = 0;
    int r = avformat_alloc_output_context2(&m_pOutCtx, nullptr, "mov", path);
    if (r < 0 || !m_pOutCtx) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avformat_alloc_output_context2 failed. return %d",
                        GetObjectName(), __LINE__, r);
        release();
        return QMA_ERR_FAILED;
    }
    unsigned char* buf = (unsigned char*)av_malloc(kBufSize);
    m_pIOCtx = buf ? avio_alloc_context(buf, kBufSize, 1, this, FFMUX_Read, FFMUX_Write, FFMUX_Seek) : nullptr;
    if (!m_pIOCtx) {
        av_free(buf);
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avio_alloc_context failed. return NULL", GetObjectName(),
                        __LINE__);
        release();
        return QMA_ERR_FAILED;
    }
    m_pOutCtx->pb = m_pIOCtx;
    m_pOutCtx->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_pOutCtx->io_open = FFMUX_Open;
    m_pOutCtx->io_close2 = FFMUX_Close;
    m_pOutCtx->opaque = this;
    return 0;
}

int CFFMpegMuxer::AddStreams(AVCodecContext* video, AVCodecContext* audio)
{
    if (!m_pOutCtx)
        return QMA_ERR_STATUS;
    if (video) {
        m_pVideo = avformat_new_stream(m_pOutCtx, nullptr);
        if (!m_pVideo) {
            qmaSetErrorText(GetBaseInst(), "Error: %s at %d avformat_new_stream. return NULL", GetObjectName(),
                            __LINE__);
            return QMA_ERR_FAILED;
        }
        m_pVideo->id = (int)m_pOutCtx->nb_streams - 1;
        AVCodecParameters* par = m_pVideo->codecpar;
        if (video->codec || video->extradata) {
            int r = avcodec_parameters_from_context(par, video);
            if (r < 0) {
                qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_parameters_from_context return %d",
                                GetObjectName(), __LINE__, r);
                return QMA_ERR_FAILED;
            }
        } else {
            par->codec_type = AVMEDIA_TYPE_VIDEO;
            par->codec_id = video->codec_id;
            par->width = video->width;
            par->height = video->height;
            par->profile = FF_PROFILE_H264_MAIN;
            par->codec_tag = 0;
        }
        par->bits_per_raw_sample = 8;
        if (par->codec_id == AV_CODEC_ID_HEVC)
            par->codec_tag = MKTAG('h', 'v', 'c', '1');
        // The stream keeps the encoder's rational time base (1001/30000 for
        // 29.97 fps); only a context without one falls back to an integer
        // rate from the instance's frame duration.
        AVRational tb = video->time_base;
        if (tb.num <= 0 || tb.den <= 1) {
            int rate = 25;
            CBaseInst* inst = GetBaseInst();
            if (inst && inst->m_nFrameDuration > 1000)
                rate = 1000000 / inst->m_nFrameDuration;
            tb = AVRational{1, rate};
        }
        m_pVideo->time_base = tb;
        m_videoTb = tb;
        m_pVideo->avg_frame_rate = av_inv_q(video->framerate.num > 0 ? av_inv_q(video->framerate) : tb);
        m_pVideo->r_frame_rate = m_pVideo->avg_frame_rate;
    }
    if (audio) {
        m_pAudio = avformat_new_stream(m_pOutCtx, nullptr);
        if (!m_pAudio) {
            qmaSetErrorText(GetBaseInst(), "Error: %s at %d avformat_new_stream. return NULL", GetObjectName(),
                            __LINE__);
            return QMA_ERR_FAILED;
        }
        m_pAudio->id = (int)m_pOutCtx->nb_streams - 1;
        int r = avcodec_parameters_from_context(m_pAudio->codecpar, audio);
        if (r < 0) {
            qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_parameters_from_context return %d", GetObjectName(),
                            __LINE__, r);
            return QMA_ERR_FAILED;
        }
        m_pAudio->time_base = AVRational{1, audio->sample_rate};
    }
    if (m_pVideo && m_pVideo->codecpar->extradata_size == 0)
        return 0;
    return WriteHeadBuff();
}

int CFFMpegMuxer::WriteHeadBuff()
{
    CAutoLock guard(&m_lock);
    if (!m_pOutCtx)
        return QMA_ERR_STATUS;
    if (m_bHeader)
        return 0;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "movflags", "faststart", 0);
    int r = avformat_write_header(m_pOutCtx, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avformat_write_header failed. return %d", GetObjectName(),
                        __LINE__, r);
        m_bFailed = true;
        return QMA_ERR_FAILED;
    }
    m_bHeader = true;
    return 0;
}

int CFFMpegMuxer::WriteVideoBuff(AVPacket* pkt)
{
    if (!pkt)
        return QMA_ERR_POINTER;
    if (!m_pVideo)
        return QMA_ERR_STATUS;
    if (pkt->flags & QMA_PKT_FLAG_PARAMS) {
        AVCodecParameters* par = m_pVideo->codecpar;
        av_freep(&par->extradata);
        par->extradata_size = 0;
        par->extradata = (uint8_t*)av_mallocz((size_t)pkt->size + AV_INPUT_BUFFER_PADDING_SIZE);
        if (!par->extradata)
            return QMA_ERR_FAILED;
        memcpy(par->extradata, pkt->data, (size_t)pkt->size);
        par->extradata_size = pkt->size;
        WriteHeadBuff();
        return 0;
    }
    CAutoLock guard(&m_lock);
    if (!m_bHeader)
        return QMA_ERR_STATUS;
    const long long dts0 = pkt->dts, pts0 = pkt->pts;
    const int size = pkt->size;
    pkt->pos = -1;
    pkt->stream_index = m_pVideo->index;
    CBaseInst* inst = GetBaseInst();
    if (!inst || inst->m_nEngnState.load() != QMA_STATE_MAKING)
        pkt->dts = pkt->pts;
    // Millisecond times snap to the encoder's frame grid first, so 29.97
    // and 23.976 fps keep exact frame times in the file.
    av_packet_rescale_ts(pkt, AVRational{1, 1000}, m_videoTb);
    if (pkt->duration <= 0 && m_videoTb.num > 1)
        pkt->duration = 1;
    av_packet_rescale_ts(pkt, m_videoTb, m_pVideo->time_base);
    int r = av_interleaved_write_frame(m_pOutCtx, pkt);
    if (r < 0) {
        qmaCodecWarn(GetObjectName(), __LINE__, "av_interleaved_write_frame video return %d.  % 8lld,   % 8lld   % 6d",
                     r, dts0, pts0, size);
        m_bFailed = true;
        return QMA_ERR_FAILED;
    }
    return 0;
}

int CFFMpegMuxer::WriteAudioBuff(AVPacket* pkt)
{
    if (!pkt)
        return QMA_ERR_POINTER;
    if (!m_pAudio)
        return QMA_ERR_STATUS;
    CAutoLock guard(&m_lock);
    if (!m_bHeader)
        return QMA_ERR_STATUS;
    pkt->pos = -1;
    pkt->stream_index = m_pAudio->index;
    av_packet_rescale_ts(pkt, AVRational{1, m_pAudio->codecpar->sample_rate}, m_pAudio->time_base);
    int r = av_interleaved_write_frame(m_pOutCtx, pkt);
    if (r < 0) {
        qmaCodecWarn(GetObjectName(), __LINE__, "av_interleaved_write_frame audio return %d", r);
        m_bFailed = true;
        return QMA_ERR_FAILED;
    }
    return 0;
}

int CFFMpegMuxer::Close()
{
    bool failed = m_bFailed.load();
    const bool wasOpen = m_pOutCtx != nullptr;
    if (m_pOutCtx) {
        if (m_bHeader) {
            int r = av_write_trailer(m_pOutCtx);
            if (r < 0) {
                qmaCodecWarn(GetObjectName(), __LINE__, "av_write_trailer return %d", r);
                failed = true;
            }
        } else {
            failed = true;  // no header: the file is not playable
        }
        if (m_pIOCtx) {
            avio_flush(m_pIOCtx);
            if (m_pIOCtx->error < 0)
                failed = true;
        }
    }
    releaseOutput();
    if (wasOpen && !failed) {
        // The whole file reaches the disk before its name replaces the
        // target; a temporary file renamed or replaced meanwhile is not ours
        // to rename.
        if (m_nTempFd < 0 || fsync(m_nTempFd) != 0 || !tempIsOurs() || rename(m_strTemp.c_str(), m_pPath) != 0) {
            qmaCodecWarn(GetObjectName(), __LINE__, "the finished file could not be put in place: %s",
                         m_pPath ? m_pPath : "");
            failed = true;
        }
    }
    release();
    return wasOpen && failed ? QMA_ERR_FAILED : 0;
}

bool CFFMpegMuxer::tempIsOurs() const
{
    struct stat byName, byFd;
    return m_nTempFd >= 0 && !m_strTemp.empty() && lstat(m_strTemp.c_str(), &byName) == 0 &&
           fstat(m_nTempFd, &byFd) == 0 && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

void CFFMpegMuxer::release()
{
    releaseOutput();
    if (m_nTempFd >= 0) {
        if (tempIsOurs())
            unlink(m_strTemp.c_str());
        close(m_nTempFd);
        m_nTempFd = -1;
    }
    m_strTemp.clear();
    free(m_pPath);
    m_pPath = nullptr;
}

void CFFMpegMuxer::releaseOutput()
{
    if (m_pOutCtx) {
        m_pOutCtx->pb = nullptr;
        avformat_free_context(m_pOutCtx);
        m_pOutCtx = nullptr;
    }
    m_pVideo = m_pAudio = nullptr;
    if (m_pIOCtx) {
        av_freep(&m_pIOCtx->buffer);
        avio_context_free(&m_pIOCtx);
    }
    delete m_pFile;
    m_pFile = nullptr;
    if (m_pReadCtx) {
        av_freep(&m_pReadCtx->buffer);
        avio_context_free(&m_pReadCtx);
    }
    delete m_pReadFile;
    m_pReadFile = nullptr;
    m_bHeader = false;
}

int CFFMpegMuxer::muxRead(uint8_t*, int len) { return len; }

int CFFMpegMuxer::muxWrite(const uint8_t* buf, int len)
{
    if (!m_pFile)
        return len;
    int r = m_pFile->Write(buf, len, -1);
    if (r != len) {
        m_bFailed = true;
        return AVERROR(EIO);
    }
    m_llWritten += len;
    return r;
}

int64_t CFFMpegMuxer::muxSeek(int64_t offset, int origin)
{
    if (origin & AVSEEK_SIZE)
        return -1;
    if (m_pFile) {
        if (origin == SEEK_SET)
            m_llWritten = offset;
        if (m_pFile->SetPos(offset, SEEK_SET) < 0)
            return AVERROR(EIO);
    }
    return offset;
}

int CFFMpegMuxer::opnOpen(AVFormatContext*, AVIOContext** pb, const char*, int, AVDictionary**)
{
    if (!m_pReadCtx) {
        unsigned char* buf = (unsigned char*)av_malloc(kBufSize);
        m_pReadCtx = buf ? avio_alloc_context(buf, kBufSize, 0, this, FFOPN_Read, FFOPN_Write, FFOPN_Seek) : nullptr;
        if (!m_pReadCtx) {
            av_free(buf);
            return AVERROR(ENOMEM);
        }
    }
    if (m_pFile && !m_pReadFile && m_nTempFd >= 0) {
        // The file written, through its descriptor: never whatever has its
        // name now.
        m_pReadFile = new CFileIO();
        if (m_pReadFile->Open(DescriptorPath(m_nTempFd).c_str(), 0, 0, QMA_IO_READ) != 0) {
            delete m_pReadFile;
            m_pReadFile = nullptr;
            return AVERROR(EIO);
        }
    }
    *pb = m_pReadCtx;
    return 0;
}

int CFFMpegMuxer::opnRead(uint8_t* buf, int len)
{
    if (!m_pReadFile)
        return len;
    int r = m_pReadFile->Read(buf, len);
    if (r == QMA_ERR_END || r == 0)
        return AVERROR_EOF;
    if (r < 0)
        return AVERROR(EIO);
    return r;
}

int CFFMpegMuxer::opnWrite(const uint8_t*, int len) { return len; }

int64_t CFFMpegMuxer::opnSeek(int64_t offset, int origin)
{
    if (origin & AVSEEK_SIZE)
        return m_pReadFile ? m_pReadFile->GetSize() : -1;
    if (m_pReadFile && m_pReadFile->SetPos(offset, SEEK_SET) < 0)
        return AVERROR(EIO);
    return offset;
}
