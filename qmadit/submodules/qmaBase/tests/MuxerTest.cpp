// The muxer writes QuickTime/MP4 files with the index in front, keeps
// rational frame rates, and fails (removing its unfinished file) on write
// errors; the target changes only when the file is whole.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

#include "MediaTestUtil.h"
#include "codec/CFFMpegAudio.h"
#include "codec/CFFMpegMuxer.h"

using namespace mediatest;

namespace {

struct VideoEnc {
    AVCodecContext* ctx = nullptr;
    std::vector<AVPacket*> packets;  // pts/dts in ms
    ~VideoEnc()
    {
        for (AVPacket* p : packets)
            av_packet_free(&p);
        avcodec_free_context(&ctx);
    }
};

// Encodes `frames` grey pictures of 64x64 at rate num/den; packet times in ms.
void Encode(VideoEnc& e, const char* name, AVRational rate, int frames, bool globalHeader = true)
{
    const AVCodec* c = avcodec_find_encoder_by_name(name);
    ASSERT_TRUE(c) << name;
    e.ctx = avcodec_alloc_context3(c);
    e.ctx->width = 64;
    e.ctx->height = 64;
    e.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    e.ctx->time_base = av_inv_q(rate);
    e.ctx->framerate = rate;
    e.ctx->max_b_frames = 0;
    if (globalHeader)
        e.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(e.ctx->priv_data, "preset", "ultrafast", 0);
    if (!strcmp(name, "libx265"))
        av_opt_set(e.ctx->priv_data, "x265-params", "log-level=none", 0);
    ASSERT_EQ(0, avcodec_open2(e.ctx, c, nullptr));
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = f->height = 64;
    av_frame_get_buffer(f, 32);
    for (int i = 0; i <= frames; ++i) {
        if (i < frames) {
            av_frame_make_writable(f);
            for (int p = 0; p < 3; ++p)
                memset(f->data[p], p ? 128 : (i * 7) & 255, (size_t)f->linesize[p] * (p ? 32 : 64));
            f->pts = i;
        }
        ASSERT_EQ(0, avcodec_send_frame(e.ctx, i < frames ? f : nullptr));
        AVPacket* p = av_packet_alloc();
        while (avcodec_receive_packet(e.ctx, p) == 0) {
            av_packet_rescale_ts(p, e.ctx->time_base, AVRational{1, 1000});
            e.packets.push_back(p);
            p = av_packet_alloc();
        }
        av_packet_free(&p);
    }
    av_frame_free(&f);
}

std::string Run(const std::string& cmd) { return CommandOutput(cmd); }

std::string Probe(const std::string& path, const std::string& what)
{
    return Run("ffprobe -v error " + what + " -of default=nw=1:nk=1 '" + path + "' 2>&1");
}

size_t AtomOffset(const std::string& path, const char* atom)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return data.find(atom);
}

bool Exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

}  // namespace

TEST(Muxer, WritesMovWithIndexInFrontWhateverTheExtension)
{
    VideoEnc v;
    Encode(v, "libx264", AVRational{25, 1}, 25);
    CFFMpegAudioEnc a(nullptr);
    ASSERT_EQ(0, a.Init(48000, 2));
    for (const char* ext : {"mp4", "mkv"}) {
        std::string out = TempDir() + "/mux." + ext;
        CFFMpegMuxer m(nullptr);
        ASSERT_EQ(0, m.Open(out.c_str()));
        ASSERT_EQ(0, m.AddStreams(v.ctx, a.GetContext()));
        for (AVPacket* p : v.packets) {
            AVPacket* c = av_packet_clone(p);
            ASSERT_EQ(0, m.WriteVideoBuff(c));
            av_packet_free(&c);
        }
        ASSERT_EQ(0, m.Close());
        EXPECT_NE(std::string::npos, Probe(out, "-show_entries format=format_name").find("mov,mp4"));
        EXPECT_EQ("25\n", Probe(out, "-select_streams v -count_packets -show_entries stream=nb_read_packets"));
        EXPECT_EQ("25/1\n", Probe(out, "-select_streams v -show_entries stream=avg_frame_rate"));
        EXPECT_LT(AtomOffset(out, "moov"), AtomOffset(out, "mdat")) << ext;
    }
}

TEST(Muxer, KeepsRationalRatesAndTagsHevc)
{
    struct Case {
        const char* codec;
        AVRational rate;
        const char* tag;
        const char* fps;
    } cases[] = {
        {"libx264", {30000, 1001}, "avc1", "30000/1001"},
        {"libx264", {24000, 1001}, "avc1", "24000/1001"},
        {"libx265", {25, 1}, "hvc1", "25/1"},
    };
    for (const Case& c : cases) {
        VideoEnc v;
        Encode(v, c.codec, c.rate, 30);
        std::string out = TempDir() + "/rate.mp4";
        CFFMpegMuxer m(nullptr);
        ASSERT_EQ(0, m.Open(out.c_str()));
        ASSERT_EQ(0, m.AddStreams(v.ctx, nullptr));
        for (AVPacket* p : v.packets)
            ASSERT_EQ(0, m.WriteVideoBuff(p));
        ASSERT_EQ(0, m.Close());
        EXPECT_EQ(std::string(c.fps) + "\n", Probe(out, "-select_streams v -show_entries stream=avg_frame_rate"))
            << c.codec;
        EXPECT_EQ(std::string(c.tag) + "\n", Probe(out, "-select_streams v -show_entries stream=codec_tag_string"));
        EXPECT_EQ("30\n", Probe(out, "-select_streams v -count_frames -show_entries stream=nb_read_frames"));
    }
}

TEST(Muxer, HeaderWaitsForParameterSetsWhenTheContextHasNone)
{
    VideoEnc v;
    Encode(v, "libx264", AVRational{25, 1}, 10, /*globalHeader=*/true);
    // A context without extradata: the header comes with the first packet
    // flagged as carrying parameter sets.
    AVCodecContext* bare = avcodec_alloc_context3(nullptr);
    bare->codec_type = AVMEDIA_TYPE_VIDEO;
    bare->codec_id = AV_CODEC_ID_H264;
    bare->width = bare->height = 64;
    bare->time_base = AVRational{1, 25};
    std::string out = TempDir() + "/late.mp4";
    CFFMpegMuxer m(nullptr);
    EXPECT_EQ(QMA_ERR_STATUS, m.AddStreams(bare, nullptr));
    ASSERT_EQ(0, m.Open(out.c_str()));
    ASSERT_EQ(0, m.AddStreams(bare, nullptr));
    EXPECT_EQ(QMA_ERR_STATUS, m.WriteVideoBuff(v.packets[0]));  // no header yet
    AVPacket* params = av_packet_alloc();
    av_new_packet(params, v.ctx->extradata_size);
    memcpy(params->data, v.ctx->extradata, (size_t)v.ctx->extradata_size);
    params->flags |= QMA_PKT_FLAG_PARAMS;
    ASSERT_EQ(0, m.WriteVideoBuff(params));
    for (AVPacket* p : v.packets)
        ASSERT_EQ(0, m.WriteVideoBuff(p));
    ASSERT_EQ(0, m.Close());
    EXPECT_EQ("10\n", Probe(out, "-select_streams v -count_frames -show_entries stream=nb_read_frames"));
    av_packet_free(&params);
    avcodec_free_context(&bare);
}

TEST(Muxer, WriteErrorsFailAndRemoveThePartialFile)
{
    VideoEnc v;
    Encode(v, "libx264", AVRational{25, 1}, 25);
    {
        // A device is no file an export can replace: refused, and the
        // device itself stays.
        CFFMpegMuxer m(nullptr);
        EXPECT_EQ(QMA_ERR_FAILED, m.Open("/dev/full"));
        EXPECT_EQ(0, m.Close());
        EXPECT_TRUE(Exists("/dev/full"));
    }
    {
        // A file that was opened but never got its header is not kept.
        std::string out = TempDir() + "/noheader.mp4";
        CFFMpegMuxer m(nullptr);
        ASSERT_EQ(0, m.Open(out.c_str()));
        EXPECT_EQ(QMA_ERR_FAILED, m.Close());
        EXPECT_FALSE(Exists(out));
    }
    CFFMpegMuxer m(nullptr);
    EXPECT_EQ(QMA_ERR_FAILED, m.Open((TempDir() + "/no/such/folder/x.mp4").c_str()));
}

TEST(Muxer, DiskFullingUpMidwayFailsAndLeavesNoFile)
{
    // A file-size limit stands in for a disk that fills during the export
    // (in a child process, so the limit touches nothing else).
    VideoEnc v;
    Encode(v, "libx264", AVRational{25, 1}, 200);
    const std::string out = TempDir() + "/full.mp4";
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim;
            lim.rlim_cur = lim.rlim_max = 6000;
            setrlimit(RLIMIT_FSIZE, &lim);
            CFFMpegMuxer m(nullptr);
            int code = m.Open(out.c_str()) == 0 ? 0 : 1;
            if (m.AddStreams(v.ctx, nullptr) != 0)
                code |= 2;
            int failed = 0;
            for (AVPacket* p : v.packets)
                failed += m.WriteVideoBuff(p) != 0;
            if (m.Close() != QMA_ERR_FAILED)
                code |= 4;
            if (Exists(out))
                code |= 8;
            _exit(code);  // no exit handlers: they belong to the parent
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(Exists(out));
}

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Names in a folder, "." and ".." left out.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder holding "out.mp4" with the bytes of an earlier export.
std::string FolderWithEarlierExport(const char* name)
{
    const std::string dir = TempDir() + "/" + name;
    mkdir(dir.c_str(), 0700);
    std::ofstream(dir + "/out.mp4") << "earlier export";
    return dir;
}

}  // namespace

TEST(Muxer, TheTargetIsReplacedOnlyByAWholeFile)
{
    VideoEnc v;
    Encode(v, "libx264", AVRational{25, 1}, 25);
    const size_t half = v.packets.size() / 2;
    {
        // The target is renamed away and another file put in its place while
        // the export runs: the finished export takes the name, the renamed
        // earlier file keeps its bytes, and nothing else is left behind.
        const std::string dir = FolderWithEarlierExport("renamed");
        CFFMpegMuxer m(nullptr);
        ASSERT_EQ(0, m.Open((dir + "/out.mp4").c_str()));
        ASSERT_EQ(0, m.AddStreams(v.ctx, nullptr));
        for (size_t i = 0; i < half; ++i)
            ASSERT_EQ(0, m.WriteVideoBuff(v.packets[i]));
        EXPECT_EQ("earlier export", ReadText(dir + "/out.mp4"));
        ASSERT_EQ(0, rename((dir + "/out.mp4").c_str(), (dir + "/moved.mp4").c_str()));
        std::ofstream(dir + "/out.mp4") << "someone else's";
        for (size_t i = half; i < v.packets.size(); ++i)
            ASSERT_EQ(0, m.WriteVideoBuff(v.packets[i]));
        ASSERT_EQ(0, m.Close());
        EXPECT_EQ("25\n",
                  Probe(dir + "/out.mp4", "-select_streams v -count_packets -show_entries stream=nb_read_packets"));
        EXPECT_LT(AtomOffset(dir + "/out.mp4", "moov"), AtomOffset(dir + "/out.mp4", "mdat"));
        EXPECT_EQ("earlier export", ReadText(dir + "/moved.mp4"));
        EXPECT_EQ((std::vector<std::string>{"moved.mp4", "out.mp4"}), Names(dir));
    }
    {
        // An export abandoned midway (the muxer dropped unclosed) leaves the
        // earlier file as it was and no partial file.
        const std::string dir = FolderWithEarlierExport("abandoned");
        {
            CFFMpegMuxer m(nullptr);
            ASSERT_EQ(0, m.Open((dir + "/out.mp4").c_str()));
            ASSERT_EQ(0, m.AddStreams(v.ctx, nullptr));
            for (size_t i = 0; i < half; ++i)
                ASSERT_EQ(0, m.WriteVideoBuff(v.packets[i]));
        }
        EXPECT_EQ("earlier export", ReadText(dir + "/out.mp4"));
        EXPECT_EQ((std::vector<std::string>{"out.mp4"}), Names(dir));
    }
    {
        // The temporary file is swapped for another file midway: the export
        // fails, and neither that file nor the target is touched.
        const std::string dir = FolderWithEarlierExport("swapped");
        CFFMpegMuxer m(nullptr);
        ASSERT_EQ(0, m.Open((dir + "/out.mp4").c_str()));
        ASSERT_EQ(0, m.AddStreams(v.ctx, nullptr));
        for (size_t i = 0; i < half; ++i)
            ASSERT_EQ(0, m.WriteVideoBuff(v.packets[i]));
        std::vector<std::string> names = Names(dir);
        ASSERT_EQ(2u, names.size());
        const std::string temp = dir + "/" + (names[0] == "out.mp4" ? names[1] : names[0]);
        ASSERT_EQ(0, rename(temp.c_str(), (dir + "/taken.part").c_str()));
        std::ofstream(temp) << "not the export";
        for (size_t i = half; i < v.packets.size(); ++i)
            m.WriteVideoBuff(v.packets[i]);
        EXPECT_EQ(QMA_ERR_FAILED, m.Close());
        EXPECT_EQ("earlier export", ReadText(dir + "/out.mp4"));
        EXPECT_EQ("not the export", ReadText(temp));
    }
}
