// Audio decoding, AAC encoding and resampling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MediaTestUtil.h"
#include "codec/CFFMpegAudio.h"
#include "codec/CFFMpegSource.h"

using namespace mediatest;

namespace {

AVFrame* NewAudio(AVSampleFormat fmt, const AVChannelLayout& layout, int rate, int samples)
{
    AVFrame* f = av_frame_alloc();
    f->format = fmt;
    av_channel_layout_copy(&f->ch_layout, &layout);
    f->sample_rate = rate;
    f->nb_samples = samples;
    EXPECT_EQ(0, av_frame_get_buffer(f, 0));
    return f;
}

// Frequency with the most energy, searched coarsely and then finely.
double PeakFrequency(const std::vector<float>& x, int rate)
{
    auto power = [&](double hz, size_t n) {
        double re = 0, im = 0, w = 2 * M_PI * hz / rate;
        for (size_t i = 0; i < n; ++i) {
            re += x[i] * cos(w * i);
            im += x[i] * sin(w * i);
        }
        return re * re + im * im;
    };
    double best = 0, bestHz = 0;
    size_t coarseN = std::min<size_t>(x.size(), 4096);
    for (double hz = 50; hz < rate / 2; hz += 10) {
        double p = power(hz, coarseN);
        if (p > best)
            best = p, bestHz = hz;
    }
    double centre = bestHz;
    best = 0;
    size_t fineN = std::min<size_t>(x.size(), size_t(rate));
    for (double hz = centre - 20; hz <= centre + 20; hz += 0.5) {
        double p = power(hz, fineN);
        if (p > best)
            best = p, bestHz = hz;
    }
    return bestHz;
}

}  // namespace

TEST(CodecAudio, AacDecodedAndResampledTo44100PlanarFloat)
{
    std::string path = AacSine();
    ASSERT_FALSE(path.empty());
    CFFMpegSource src(nullptr);
    ASSERT_EQ(0, src.OpenSource(path.c_str(), 0, QMA_SOURCE_AUDIO, false));
    CFFMpegAudioDec dec(nullptr);
    ASSERT_EQ(0, dec.Init(src.GetCodecFormat(AVMEDIA_TYPE_AUDIO, 0)));
    EXPECT_EQ(48000, dec.GetContext()->sample_rate);

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVFrame* out = NewAudio(AV_SAMPLE_FMT_FLTP, stereo, 44100, 1024);
    EXPECT_EQ(4096, out->linesize[0]);
    CFFMpegResample rs(nullptr);
    std::vector<float> left;
    auto take = [&] {
        const float* p = reinterpret_cast<const float*>(out->data[0]);
        left.insert(left.end(), p, p + out->nb_samples);
    };
    for (;;) {
        AVPacket* pkt = src.ReadPacket(AVMEDIA_TYPE_AUDIO);
        AVFrame* f = dec.GetFrame(pkt);
        while (f) {
            ASSERT_EQ(0, rs.Resample(f, out));
            EXPECT_LE(out->nb_samples, 1024);
            take();
            f = dec.GetFrame(nullptr);
        }
        if (!pkt)
            break;
    }
    int r;
    while ((r = rs.Resample(nullptr, out)) == 0)
        take();
    EXPECT_EQ(QMA_ERR_RETRY, r);
    EXPECT_NEAR(88200.0, double(left.size()), 2048.0);
    EXPECT_NEAR(1000.0, PeakFrequency(left, 44100), 11.0);
    av_frame_free(&out);
}

TEST(CodecAudio, ResamplerKeepsContextUntilADescriptionChanges)
{
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    AVFrame* in = NewAudio(AV_SAMPLE_FMT_S16, stereo, 48000, 480);
    memset(in->data[0], 0, in->linesize[0]);
    AVFrame* out = NewAudio(AV_SAMPLE_FMT_FLTP, mono, 44100, 1024);
    CFFMpegResample rs(nullptr);
    EXPECT_EQ(QMA_ERR_STATUS, rs.Resample(nullptr, out));
    ASSERT_EQ(0, rs.Resample(in, out));
    SwrContext* first = rs.Context();
    ASSERT_EQ(0, rs.Resample(in, out));
    EXPECT_EQ(first, rs.Context());
    in->sample_rate = 32000;
    ASSERT_EQ(0, rs.Resample(in, out));
    EXPECT_TRUE(rs.HasContext());
    rs.Flush();
    EXPECT_FALSE(rs.HasContext());
    ASSERT_EQ(0, rs.Resample(in, out));
    while (rs.Resample(nullptr, out) == 0) {
    }
    EXPECT_EQ(QMA_ERR_RETRY, rs.Resample(nullptr, out));

    // Packed float stereo: the capacity is what the buffer holds (8 bytes a
    // sample frame), never linesize / 4.
    AVFrame* packed = NewAudio(AV_SAMPLE_FMT_FLT, stereo, 48000, 256);
    AVFrame* big = NewAudio(AV_SAMPLE_FMT_FLT, stereo, 48000, 4096);
    memset(big->data[0], 0, big->linesize[0]);
    ASSERT_EQ(0, rs.Resample(big, packed));
    EXPECT_LE(packed->nb_samples * 8, packed->linesize[0]);
    av_frame_free(&in);
    av_frame_free(&out);
    av_frame_free(&packed);
    av_frame_free(&big);
}

TEST(CodecAudio, AacEncoderBitRateFollowsMovieSize)
{
    const struct {
        int w, h, rate;
    } cases[] = {{1920, 1080, 400000}, {1280, 720, 256000}, {1280, 719, 128000}, {0, 0, 128000}};
    for (const auto& c : cases) {
        CBaseInst inst;
        inst.m_nMovieWidth = c.w;
        inst.m_nMovieHeight = c.h;
        CFFMpegAudioEnc enc(&inst);
        ASSERT_EQ(0, enc.Init(44100, 2));
        EXPECT_EQ(c.rate, enc.GetContext()->bit_rate) << c.w << "x" << c.h;
    }
}

TEST(CodecAudio, EncodedSineDecodesBack)
{
    CFFMpegAudioEnc enc(nullptr);
    ASSERT_EQ(0, enc.Init(44100, 2));
    AVCodecContext* ctx = enc.GetContext();
    AVFrame* f = NewAudio(AV_SAMPLE_FMT_FLTP, ctx->ch_layout, 44100, ctx->frame_size);
    std::vector<std::vector<uint8_t>> packets;
    long long lastPts = -1000000;
    AVPacket* pkt = nullptr;
    for (int i = 0; i < 44; ++i) {
        for (int c = 0; c < 2; ++c) {
            float* p = reinterpret_cast<float*>(f->data[c]);
            for (int s = 0; s < f->nb_samples; ++s)
                p[s] = 0.5f * sinf(2 * M_PI * 1000 * (i * f->nb_samples + s) / 44100.0);
        }
        f->pts = i * f->nb_samples;
        ASSERT_EQ(0, enc.EncodeFrame(f));
        while (enc.GetPacket(&pkt) == 0) {
            EXPECT_GT(pkt->pts, lastPts);
            lastPts = pkt->pts;
            packets.emplace_back(pkt->data, pkt->data + pkt->size);
        }
        EXPECT_EQ(nullptr, pkt);
    }
    ASSERT_EQ(0, enc.EncodeFrame(nullptr));
    int r;
    while ((r = enc.GetPacket(&pkt)) == 0)
        packets.emplace_back(pkt->data, pkt->data + pkt->size);
    EXPECT_EQ(AVERROR_EOF, r);
    EXPECT_GE(packets.size(), 44u);

    CFFMpegAudioDec dec(nullptr);
    ASSERT_EQ(0, dec.Init(ctx));
    std::vector<float> left;
    for (auto& data : packets) {
        AVPacket* in = av_packet_alloc();
        ASSERT_EQ(0, av_new_packet(in, int(data.size())));
        memcpy(in->data, data.data(), data.size());
        for (AVFrame* o = dec.GetFrame(in); o; o = dec.GetFrame(nullptr)) {
            const float* p = reinterpret_cast<const float*>(o->data[0]);
            left.insert(left.end(), p, p + o->nb_samples);
        }
        av_packet_free(&in);
    }
    EXPECT_GT(left.size(), 40000u);
    EXPECT_NEAR(1000.0, PeakFrequency(left, 44100), 11.0);
    av_frame_free(&f);
}

TEST(CodecAudio, DecoderOpenFailures)
{
    CBaseInst inst;
    CFFMpegAudioDec dec(&inst);
    EXPECT_EQ(QMA_ERR_POINTER, dec.Init(nullptr));
    AVCodecContext* ctx = avcodec_alloc_context3(nullptr);
    EXPECT_EQ(QMA_ERR_FAILED, dec.Init(ctx));
    EXPECT_EQ(nullptr, dec.GetFrame(nullptr));
    avcodec_free_context(&ctx);
}
