#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <fstream>
#include <iterator>
#include <vector>

#include "QmMediaUtil.h"
#include "TestUtil.h"

using bridge_test::Ffmpeg;
using bridge_test::Probe;
using bridge_test::TempDir;
using qma::QmMediaUtil;

namespace {

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Raw mono float samples of a file at a given rate, decoded by ffmpeg.
std::vector<float> DecodeMono(const std::string& path, int rate)
{
    const std::string raw = path + ".f32";
    EXPECT_TRUE(Ffmpeg("-i '" + path + "' -ac 1 -ar " + std::to_string(rate) + " -f f32le '" + raw + "'"));
    auto bytes = ReadAll(raw);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

double RmsDb(const std::vector<float>& s)
{
    double acc = 0;
    for (float v : s) {
        acc += double(v) * v;
    }
    return 10 * std::log10(acc / std::max<size_t>(1, s.size()));
}

int64_t ProbeMs(const std::string& file, const std::string& select, const std::string& entry)
{
    return std::llround(std::atof(Probe(file, select, entry).c_str()) * 1000);
}

class MediaUtil : public ::testing::Test {
protected:
    void SetUp() override { util.reset(new QmMediaUtil()); }
    std::unique_ptr<QmMediaUtil> util;
    TempDir dir;
};

}  // namespace

TEST(MediaUtilStatic, CodecNamesAndConversions)
{
    EXPECT_EQ(QmMediaUtil::GetCodecName(qma::CodecJPEG), "JPEG");
    EXPECT_EQ(QmMediaUtil::GetCodecName(qma::CodecALAC), "Unknown codec");
    EXPECT_EQ(QmMediaUtil::GetCodecName(static_cast<qma::QmCodec>(35)), "Unknown codec");
    EXPECT_EQ(QmMediaUtil::GetCodecName(qma::CodecH265), "H.265");
    struct {
        int id;
        qma::QmCodec codec;
    } ids[] = {{AV_CODEC_ID_HEVC, qma::CodecH265},      {AV_CODEC_ID_PCM_S24LE, qma::CodecPCM},
               {AV_CODEC_ID_PCM_F24LE, qma::CodecPCM},  {AV_CODEC_ID_WMAPRO, qma::CodecWMA},
               {AV_CODEC_ID_PRORES, qma::CodecUnknown}, {AV_CODEC_ID_MP3, qma::CodecMP3}};
    for (const auto& c : ids) {
        EXPECT_EQ(QmMediaUtil::getCodec(c.id), c.codec) << c.id;
    }
    // Container fallback keeps its milliseconds.
    EXPECT_EQ(QmMediaUtil::getFmpgTime(12345600), 12346);
    EXPECT_EQ(QmMediaUtil::getBaseTime(90000 * 3 + 45, 1, 90000), 3000);
}

TEST_F(MediaUtil, MediaInfoOfRotatedMp4MatchesFfprobe)
{
    const std::string rotated = dir.file("rot.mp4");
    const std::string plain = dir.file("plain.mp4"), ccw = dir.file("ccw.mp4");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=30000/1001:d=2 -f lavfi -i sine=r=48000:d=2 "
                       "-c:v libx264 -preset ultrafast -c:a aac '" +
                       plain + "'"));
    // The rotate tag becomes the display matrix when the muxer writes it.
    ASSERT_TRUE(Ffmpeg("-i '" + plain + "' -c copy -metadata:s:v:0 rotate=90 '" + rotated + "'"));
    ASSERT_TRUE(Ffmpeg("-i '" + plain + "' -c copy -metadata:s:v:0 rotate=270 '" + ccw + "'"));

    qma::QmMediaInfo info;
    ASSERT_EQ(util->GetMediaInfo(rotated, &info), 0);
    EXPECT_EQ(info.nType, 1u);
    EXPECT_EQ(info.nWidth, 320);
    EXPECT_EQ(info.nHeight, 240);
    EXPECT_EQ(info.nFrameRateNum, 30000);
    EXPECT_EQ(info.nFrameRateDen, 1001);
    EXPECT_EQ(info.eVideoCodec, qma::CodecH264);
    // ffprobe gives the matrix's counter-clockwise angle; the record holds
    // the clockwise quarter turns that show the picture upright.
    auto expected = [](const std::string& file) {
        int ccwDegrees = std::atoi(Probe(file, "v:0", "stream_side_data=rotation").c_str());
        return static_cast<qma::QmVideoRatation>((((-ccwDegrees) % 360 + 360) % 360) / 90);
    };
    EXPECT_EQ(info.eRotation, expected(rotated));
    EXPECT_NE(info.eRotation, qma::Rotation0);
    qma::QmMediaInfo other;
    ASSERT_EQ(util->GetMediaInfo(ccw, &other), 0);
    EXPECT_EQ(other.eRotation, expected(ccw));
    EXPECT_NE(other.eRotation, info.eRotation);
    ASSERT_EQ(util->GetMediaInfo(plain, &other), 0);
    EXPECT_EQ(other.eRotation, qma::Rotation0);
    auto p = bridge_test::ProbeAll(rotated);
    EXPECT_NEAR(info.llVideoDuration, std::llround(std::atof(p["streams.stream.0.duration"].c_str()) * 1000), 1);
    EXPECT_EQ(info.nAudioStreams, 1);
    EXPECT_NEAR(info.audios[0].llDuration, std::llround(std::atof(p["streams.stream.1.duration"].c_str()) * 1000), 1);
}

TEST_F(MediaUtil, MediaInfoListsAudioStreamsOfMkvAndMp3)
{
    const std::string mkv = dir.file("three.mkv"), mp3 = dir.file("a.mp3");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=160x120:r=25:d=1.5 -f lavfi -i sine=r=44100:d=1.5 "
                       "-f lavfi -i sine=r=22050:d=1.2 -f lavfi -i sine=r=8000:d=1 -map 0 -map 1 -map 2 -map 3 "
                       "-c:v libx264 -preset ultrafast -c:a libvorbis '" +
                       mkv + "'"));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=r=44100:d=2.5 -c:a libmp3lame '" + mp3 + "'"));

    qma::QmMediaInfo m;
    ASSERT_EQ(util->GetMediaInfo(mkv, &m), 0);
    EXPECT_EQ(m.nAudioStreams, 3);
    EXPECT_EQ(m.audios[0].nSampleRate, 44100);
    EXPECT_EQ(m.audios[1].nSampleRate, 22050);
    EXPECT_EQ(m.audios[2].nSampleRate, 8000);
    EXPECT_EQ(m.audios[0].eCodec, qma::CodecVorbis);
    // Matroska keeps no stream durations: the container's, to the millisecond.
    EXPECT_NEAR(m.llVideoDuration, ProbeMs(mkv, "", "format=duration"), 1);
    EXPECT_EQ(m.llVideoDuration % 1000 != 0, true);

    qma::QmMediaInfo a;
    a.nWidth = 77;
    ASSERT_EQ(util->GetMediaInfo(mp3, &a), 0);
    EXPECT_EQ(a.nType, 2u);
    EXPECT_EQ(a.nVideoStreams, 0);
    EXPECT_EQ(a.nWidth, 77);  // untouched
    EXPECT_EQ(a.nAudioStreams, 1);
    EXPECT_EQ(a.audios[0].eCodec, qma::CodecMP3);
    EXPECT_EQ(a.audios[0].nSampleRate, 44100);
    EXPECT_NEAR(a.llDuration, ProbeMs(mp3, "a:0", "stream=duration"), 1);

    qma::QmMediaInfo untouched;
    untouched.nWidth = 5;
    EXPECT_EQ(util->GetMediaInfo(dir.file("missing.mp4"), &untouched), qma::kMediaErrFailed);
    EXPECT_EQ(untouched.nWidth, 5);
}

TEST_F(MediaUtil, FirstFrameMatchesFfmpegDecode)
{
    const std::string clip = dir.file("c.mp4"), ref = dir.file("ref.rgb");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25:d=1 -c:v libx264 -preset ultrafast '" + clip + "'"));
    ASSERT_TRUE(Ffmpeg("-i '" + clip + "' -frames:v 1 -pix_fmt rgb24 -f rawvideo '" + ref + "'"));
    qma::QmRgbFrame f = util->GetFirstFrame(clip, 10, 10);
    ASSERT_NE(f.rgbData, nullptr);
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 240);
    auto want = ReadAll(ref);
    ASSERT_EQ(want.size(), 320u * 240 * 3);
    double mse = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320 * 3; ++x) {
            double d = double(f.rgbData[y * f.linesize + x]) - want[y * 320 * 3 + x];
            mse += d * d;
        }
    }
    mse /= want.size();
    const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GT(psnr, 40.0);

    const std::string audio = dir.file("a.wav");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=d=0.5 '" + audio + "'"));
    EXPECT_EQ(util->GetFirstFrame(audio).rgbData, nullptr);
    EXPECT_EQ(util->GetFirstFrame(dir.file("missing.mp4")).rgbData, nullptr);
}

TEST_F(MediaUtil, WaveformRisesOnTheMillisecondGrid)
{
    const std::string wav = dir.file("step.wav");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i \"aevalsrc='if(gte(t,5),0.5*sin(2*PI*440*t),0)':s=44100:d=10\" '" + wav + "'"));
    std::atomic<bool> cancel{false};
    std::list<float> values;
    ASSERT_EQ(util->GetAudioWaveData(wav.c_str(), cancel, 10000, values), 0);
    ASSERT_EQ(values.size(), 10000u);
    std::vector<float> v(values.begin(), values.end());
    int rise = -1;
    for (int i = 0; i < 10000; ++i) {
        if (v[i] > 1.0f) {
            rise = i;
            break;
        }
    }
    EXPECT_NEAR(rise, 5000, 5);
    // About 44.1 magnitudes of a 0.5 sine (mean 0.318) per millisecond.
    EXPECT_NEAR(v[9000], 44.1 * 0.5 * 2 / M_PI, 1.5);

    // More points than audio: the tail is zero.
    ASSERT_EQ(util->GetAudioWaveData(wav.c_str(), cancel, 12000, values), 0);
    EXPECT_EQ(values.size(), 12000u);
    EXPECT_EQ(values.back(), 0.0f);

    cancel = true;
    EXPECT_EQ(util->GetAudioWaveData(wav.c_str(), cancel, 10000, values), 0);
    EXPECT_TRUE(values.empty());
}

TEST_F(MediaUtil, WaveformStartsAtTheFirstSampleAtAnyRate)
{
    struct Case {
        const char* name;
        int rate, channels;
        const char* expr;
    } cases[] = {{"stereo 44.1 kHz", 44100, 2, "0.125*sin(2*PI*300*t)|0.125*sin(2*PI*300*t)"},
                 {"mono 8 kHz", 8000, 1, "0.125*sin(2*PI*300*t)"}};
    for (const Case& c : cases) {
        const std::string file = dir.file(std::to_string(c.rate) + ".m4a");
        ASSERT_TRUE(Ffmpeg("-f lavfi -i \"aevalsrc='" + std::string(c.expr) + "':s=" + std::to_string(c.rate) +
                           ":d=2\" -c:a aac '" + file + "'"));
        std::atomic<bool> cancel{false};
        std::list<float> values;
        ASSERT_EQ(util->GetAudioWaveData(file.c_str(), cancel, 1000, values), 0) << c.name;
        ASSERT_EQ(values.size(), 1000u);
        // The first millisecond comes from the first packet, which is decoded.
        const double perPoint = c.rate / 1000.0 * c.channels * 0.125 * 2 / M_PI;
        EXPECT_GT(values.front(), perPoint * 0.2) << c.name;
        double mean = 0;
        for (float v : values) {
            mean += v / values.size();
        }
        EXPECT_NEAR(mean, perPoint, perPoint * 0.1) << c.name;
    }
}

TEST_F(MediaUtil, WaveformAndAacRefuseFilesWithoutAudio)
{
    const std::string video = dir.file("v.mp4");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=64x64:r=10:d=0.5 -c:v libx264 -preset ultrafast '" + video + "'"));
    std::atomic<bool> cancel{false};
    std::list<float> values;
    EXPECT_EQ(util->GetAudioWaveData(video.c_str(), cancel, 100, values), qma::kMediaErrFailed);
    EXPECT_EQ(util->GetAudioWaveData(nullptr, cancel, 100, values), qma::kMediaErrArgument);
    EXPECT_EQ(util->ConvertMediaIntoAAC(video.c_str(), dir.file("o.m4a").c_str(), 0, -1, 1, 16000),
              qma::kMediaErrArgument);
}

TEST_F(MediaUtil, AacExtractIsMono16kWithTheSourceLoudnessAndPitch)
{
    const std::string src = dir.file("src.mp4"), out = dir.file("out.m4a");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=64x64:r=10:d=10 -f lavfi -i sine=f=440:r=48000:d=10 -ac 2 "
                       "-c:v libx264 -preset ultrafast -c:a aac -b:a 128k '" +
                       src + "'"));
    ASSERT_EQ(util->ConvertMediaIntoAAC(src.c_str(), out.c_str(), -1, -1, 1, 16000), 0);
    auto p = bridge_test::ProbeAll(out);
    EXPECT_EQ(p["streams.stream.0.codec_name"], "aac");
    EXPECT_EQ(p["streams.stream.0.channels"], "1");
    EXPECT_EQ(p["streams.stream.0.sample_rate"], "16000");
    EXPECT_NEAR(std::atof(p["streams.stream.0.duration"].c_str()), 10.0, 0.03);

    auto ours = DecodeMono(out, 16000);
    auto theirs = DecodeMono(src, 16000);
    EXPECT_NEAR(RmsDb(ours), RmsDb(theirs), 1.0);
    // Pitch from the zero crossings of the middle 8 s.
    int crossings = 0;
    const size_t from = 16000, to = 16000 * 9;
    for (size_t i = from + 1; i < to && i < ours.size(); ++i) {
        crossings += (ours[i - 1] < 0) != (ours[i] < 0);
    }
    EXPECT_NEAR(crossings / 2.0 / 8.0, 440.0, 5.0);

    // A range converts only its own audio; a low-rate source is not upsampled.
    const std::string part = dir.file("part.m4a"), low = dir.file("low.wav"), lowOut = dir.file("low.m4a");
    ASSERT_EQ(util->ConvertMediaIntoAAC(src.c_str(), part.c_str(), 5000, 8000, 1, 16000), 0);
    EXPECT_NEAR(std::atof(Probe(part, "a:0", "stream=duration").c_str()), 3.0, 0.05);
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=r=8000:d=1 '" + low + "'"));
    ASSERT_EQ(util->ConvertMediaIntoAAC(low.c_str(), lowOut.c_str(), 0, -1, 1, 16000), 0);
    EXPECT_EQ(Probe(lowOut, "a:0", "stream=sample_rate"), "8000");

    // No container for the extension: failure and no file left behind.
    const std::string bad = dir.file("out.unknownext");
    EXPECT_EQ(util->ConvertMediaIntoAAC(src.c_str(), bad.c_str(), 0, -1, 1, 16000), qma::kMediaErrFailed);
    EXPECT_FALSE(std::ifstream(bad).good());
}

TEST_F(MediaUtil, FrameQueriesFailSoftlyWithoutAnOpenMedia)
{
    EXPECT_FALSE(util->QueryFrameData(0));
    util->Close();
    util->Close();
    qmaVideoData empty{};
    EXPECT_EQ(util->ReceiveFrame(&empty), -1);
    EXPECT_EQ(util->ReceiveFrame(nullptr), -1);
}
