// Audio operations of the media utilities: the waveform of a file and the
// extraction of its audio into an AAC file. Every FFmpeg object lives in the
// call, so both may run on several threads at once.
#include "QmMediaUtil.h"

#include <cmath>
#include <cstdio>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "KivoLog.h"

namespace qma {

namespace {

// The chosen audio stream of an input and its opened decoder.
struct AudioSource {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    AVRational tb{0, 1};
    int index = -1;
    bool draining = false;  // end of input reached, decoder being drained
    int sendFailures = 0;   // consecutive refused packets
    ~AudioSource()
    {
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
    }
};

// The resampler with the input format it was set up for.
struct Resampler {
    SwrContext* swr = nullptr;
    int inRate = 0;
    int inChannels = 0;
    ~Resampler() { swr_free(&swr); }
};

// Converted samples of one frame: one plane per output channel (or one
// interleaved plane), allocated per frame.
struct Converted {
    uint8_t** planes = nullptr;
    int samples = 0;
    ~Converted() { release(); }
    void release()
    {
        if (planes) {
            av_freep(&planes[0]);
            av_freep(&planes);
        }
        samples = 0;
    }
};

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

int32_t OpenAudioStream(const char* path, AudioSource& src)
{
    if (avformat_open_input(&src.fmt, path, nullptr, nullptr) < 0) {
        return kMediaErrFailed;
    }
    if (avformat_find_stream_info(src.fmt, nullptr) < 0) {
        return kMediaErrFailed;
    }
    src.index = av_find_best_stream(src.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (src.index < 0) {
        return kMediaErrArgument;
    }
    AVStream* st = src.fmt->streams[src.index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        return kMediaErrFailed;
    }
    src.dec = avcodec_alloc_context3(codec);
    if (!src.dec || avcodec_parameters_to_context(src.dec, st->codecpar) < 0) {
        return kMediaErrFailed;
    }
    src.dec->pkt_timebase = st->time_base;
    if (avcodec_open2(src.dec, codec, nullptr) < 0) {
        return kMediaErrFailed;
    }
    src.tb = st->time_base;
    return 0;
}

// Decodes the next frame of the stream. Packets of other streams are skipped;
// a packet at or after endMs ends the input (the decoder is drained, so
// frames it still holds come out). `finished` is set once the decoder has
// nothing more; a frame is never returned together with `finished`.
int decodeAudioFrame(AVFrame* frame, AudioSource& src, int64_t endMs, bool& dataPresent, bool& finished)
{
    AVPacket* pkt = av_packet_alloc();
    if (!pkt) {
        return AVERROR(ENOMEM);
    }
    int result = 0;
    for (;;) {
        int r = avcodec_receive_frame(src.dec, frame);
        if (r == 0) {
            dataPresent = true;
            break;
        }
        if (r == AVERROR_EOF) {
            finished = true;
            break;
        }
        if (r != AVERROR(EAGAIN)) {
            KLOG_WARN("Could not decode frame");
            result = r;
            break;
        }
        if (src.draining) {
            finished = true;
            break;
        }
        r = av_read_frame(src.fmt, pkt);
        if (r == AVERROR_EOF) {
            src.draining = true;
            avcodec_send_packet(src.dec, nullptr);
            continue;
        }
        if (r < 0) {
            KLOG_WARN("Could not read frame");
            result = r;
            break;
        }
        if (pkt->stream_index != src.index) {
            av_packet_unref(pkt);
            continue;
        }
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (ts != AV_NOPTS_VALUE && av_rescale_q(ts, src.tb, AVRational{1, 1000}) >= endMs) {
            av_packet_unref(pkt);
            src.draining = true;
            avcodec_send_packet(src.dec, nullptr);
            continue;
        }
        r = avcodec_send_packet(src.dec, pkt);
        av_packet_unref(pkt);
        if (r < 0 && r != AVERROR(EAGAIN)) {
            // Skip to the next packet of this same stream.
            if (++src.sendFailures >= 2) {
                KLOG_WARN("Still could not send packet for decoding, exit");
                result = r;
                break;
            }
            KLOG_WARN("Could not send packet for decoding, try read next frame");
            continue;
        }
        src.sendFailures = 0;
    }
    av_packet_free(&pkt);
    return result;
}

int32_t initSwrResampler(Resampler& rs, const AVCodecContext* in, const AVChannelLayout& outLayout,
                         AVSampleFormat outFormat, int outRate)
{
    swr_free(&rs.swr);
    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, in->ch_layout.nb_channels);
    int r = swr_alloc_set_opts2(&rs.swr, const_cast<AVChannelLayout*>(&outLayout), outFormat, outRate, &inLayout,
                                in->sample_fmt, in->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (r < 0 || !rs.swr) {
        KLOG_WARN("Could not allocate resample context");
        return kMediaErrFailed;
    }
    if (swr_init(rs.swr) < 0) {
        KLOG_WARN("Could not open resample context");
        swr_free(&rs.swr);
        return kMediaErrFailed;
    }
    rs.inRate = in->sample_rate;
    rs.inChannels = in->ch_layout.nb_channels;
    return 0;
}

// The samples of `frame` that lie inside [startMs, endMs), as a sample offset
// and count. Samples before the start are dropped, not the whole packet.
void frameRange(const AVFrame* frame, const AudioSource& src, int64_t startMs, int64_t endMs, int& first, int& count)
{
    first = 0;
    count = frame->nb_samples;
    const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : src.dec->sample_rate;
    if (ts == AV_NOPTS_VALUE || rate <= 0) {
        return;
    }
    // Frame start in samples of its own rate.
    const int64_t t0 = av_rescale_q(ts, src.tb, AVRational{1, rate});
    const int64_t startSample = av_rescale(startMs, rate, 1000);
    if (startSample > t0) {
        first = static_cast<int>(std::min<int64_t>(frame->nb_samples, startSample - t0));
    }
    if (endMs != std::numeric_limits<int64_t>::max()) {
        const int64_t endSample = av_rescale(endMs, rate, 1000);
        const int64_t keep = std::max<int64_t>(0, endSample - t0);
        if (keep < frame->nb_samples) {
            count = static_cast<int>(keep);
        }
    }
    count = std::max(0, count - first);
}

// Converts samples [first, first + count) of a decoded frame, setting the
// resampler up again when the input format changed.
int32_t convertFrame(const AVFrame* frame, int first, int count, AudioSource& src, Resampler& rs,
                     const AVChannelLayout& outLayout, AVSampleFormat outFormat, int outRate, Converted& out)
{
    if (src.dec->sample_rate != rs.inRate || src.dec->ch_layout.nb_channels != rs.inChannels) {
        KLOG_INFO("The input audio's sample_rate/channels changes, current sample_rate: {} Hz, channles: {}, "
                  "new sample_rate: {} Hz, channels: {}",
                  rs.inRate, rs.inChannels, src.dec->sample_rate, src.dec->ch_layout.nb_channels);
        if (initSwrResampler(rs, src.dec, outLayout, outFormat, outRate) != 0) {
            KLOG_WARN("Could not reinit swr resampler");
            return kMediaErrFailed;
        }
    }
    const int64_t delay = swr_get_delay(rs.swr, src.dec->sample_rate);
    const int outSamples = static_cast<int>(av_rescale_rnd(delay + count, outRate, src.dec->sample_rate, AV_ROUND_UP));
    out.release();
    if (av_samples_alloc_array_and_samples(&out.planes, nullptr, outLayout.nb_channels, std::max(outSamples, 1),
                                           outFormat, 0) < 0) {
        KLOG_WARN("Could not allocate converted input samples");
        return kMediaErrFailed;
    }
    // Input pointers moved past the dropped samples.
    const int bps = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
    const int inChannels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
    const uint8_t* in[64] = {};
    const int planes = planar ? std::min(inChannels, 64) : 1;
    for (int c = 0; c < planes; ++c) {
        in[c] = frame->extended_data[c] + static_cast<size_t>(first) * bps * (planar ? 1 : inChannels);
    }
    const int got = swr_convert(rs.swr, out.planes, outSamples, in, count);
    if (got < 0) {
        KLOG_WARN("Could not convert input samples");
        return kMediaErrFailed;
    }
    out.samples = got;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- waveform

int32_t QmMediaUtil::GetAudioWaveData(const char* path, std::atomic<bool>& cancel, int count, std::list<float>& values)
{
    if (!path) {
        return kMediaErrArgument;
    }
    values.clear();
    AudioSource src;
    if (OpenAudioStream(path, src) != 0) {
        KLOG_WARN("Failed to open audio stream of file {}", path);
        return kMediaErrFailed;
    }
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        return kMediaErrFailed;
    }
    const int rate = src.dec->sample_rate;
    const int channels = src.dec->ch_layout.nb_channels;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    Resampler rs;
    if (initSwrResampler(rs, src.dec, outLayout, AV_SAMPLE_FMT_FLTP, rate) != 0) {
        KLOG_WARN("Could not reinit swr resampler");
        av_channel_layout_uninit(&outLayout);
        return kMediaErrFailed;
    }

    // Point i covers the samples up to floor((i + 1) * rate / 1000), so the
    // points stay on the millisecond grid at any rate.
    float sum = 0;
    int64_t sampleIndex = 0;
    int64_t point = 0;
    int64_t boundary = static_cast<int64_t>(rate) / 1000;
    int32_t result = 0;
    Converted conv;
    while (static_cast<int>(values.size()) < count) {
        if (cancel.load()) {
            KLOG_WARN("Getting wave data of file {} is stopped by other thread", path);
            av_channel_layout_uninit(&outLayout);
            return 0;
        }
        bool present = false, finished = false;
        if (decodeAudioFrame(frame.get(), src, count, present, finished) < 0) {
            KLOG_WARN("Failed to decode audio frame at {}",
                      av_rescale_q(frame->best_effort_timestamp, src.tb, AVRational{1, 1000}));
            result = kMediaErrFailed;
            break;
        }
        if (!present || frame->nb_samples <= 0) {
            if (finished) {
                break;
            }
            continue;
        }
        int first = 0, n = 0;
        frameRange(frame.get(), src, 0, count, first, n);
        if (n > 0) {
            if (convertFrame(frame.get(), first, n, src, rs, outLayout, AV_SAMPLE_FMT_FLTP, rate, conv) != 0) {
                result = kMediaErrFailed;
                break;
            }
            for (int s = 0; s < conv.samples && static_cast<int>(values.size()) < count; ++s) {
                for (int c = 0; c < channels; ++c) {
                    sum += std::fabs(reinterpret_cast<const float*>(conv.planes[c])[s]);
                }
                ++sampleIndex;
                if (sampleIndex >= boundary) {
                    values.push_back(sum);
                    sum = 0;
                    ++point;
                    boundary = (point + 1) * rate / 1000;
                }
            }
            conv.release();
        }
        av_frame_unref(frame.get());
    }
    av_channel_layout_uninit(&outLayout);
    if (result != 0) {
        return result;
    }
    while (static_cast<int>(values.size()) < count) {
        if (sum > 0) {
            values.push_back(sum);
            sum = 0;
        } else {
            values.push_back(0);
        }
    }
    return 0;
}

// ---------------------------------------------------------------- AAC

namespace {

struct AacTarget {
    AVFormatContext* out = nullptr;
    AVCodecContext* enc = nullptr;
    AVAudioFifo* fifo = nullptr;
    int64_t samplesSent = 0;
    bool headerWritten = false;
    ~AacTarget()
    {
        av_audio_fifo_free(fifo);
        avcodec_free_context(&enc);
        if (out) {
            avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
};

int32_t OpenOutputAACFile(const char* path, int inRate, int channels, int wantedRate, AacTarget& t)
{
    AVIOContext* io = nullptr;
    int r = avio_open(&io, path, AVIO_FLAG_WRITE);
    if (r < 0) {
        KLOG_WARN("Could not open output file '{}' (nRC '{}')", path, r);
        return kMediaErrFailed;
    }
    t.out = avformat_alloc_context();
    if (!t.out) {
        KLOG_WARN("Could not allocate output format context");
        avio_closep(&io);
        return kMediaErrFailed;
    }
    t.out->pb = io;
    t.out->oformat = av_guess_format(nullptr, path, nullptr);
    if (!t.out->oformat) {
        KLOG_WARN("Could not find output file format");
        return kMediaErrFailed;
    }
    t.out->url = av_strdup(path);
    if (!t.out->url) {
        KLOG_WARN("Could not allocate url.");
        return kMediaErrFailed;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        KLOG_WARN("Could not find an AAC encoder.");
        return kMediaErrFailed;
    }
    AVStream* st = avformat_new_stream(t.out, nullptr);
    if (!st) {
        KLOG_WARN("Could not create new stream");
        return kMediaErrFailed;
    }
    t.enc = avcodec_alloc_context3(codec);
    if (!t.enc) {
        KLOG_WARN("Could not allocate an encoding context");
        return kMediaErrFailed;
    }
    av_channel_layout_default(&t.enc->ch_layout, channels);
    t.enc->sample_rate = std::min(wantedRate, inRate);
    t.enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    t.enc->bit_rate = 96000;
    t.enc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    t.enc->time_base = AVRational{1, t.enc->sample_rate};
    st->time_base = t.enc->time_base;
    if (t.out->oformat->flags & AVFMT_GLOBALHEADER) {
        t.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    r = avcodec_open2(t.enc, codec, nullptr);
    if (r < 0) {
        KLOG_WARN("Could not open output codec (nRC '{}')", r);
        return kMediaErrFailed;
    }
    if (avcodec_parameters_from_context(st->codecpar, t.enc) < 0) {
        KLOG_WARN("Could not initialize stream parameters");
        return kMediaErrFailed;
    }
    return 0;
}

// Sends a frame (or, with none, the end of the stream) and writes every
// packet the encoder has ready; with none it drains the encoder to its end.
int encodeAudioFrame(AVFrame* frame, AacTarget& t)
{
    if (frame) {
        frame->pts = t.samplesSent;
        t.samplesSent += frame->nb_samples;
    }
    int r = avcodec_send_frame(t.enc, frame);
    if (r < 0 && r != AVERROR_EOF) {
        KLOG_WARN("Could not send packet for encoding");
        return r;
    }
    AVPacket* pkt = av_packet_alloc();
    if (!pkt) {
        return AVERROR(ENOMEM);
    }
    int result = 0;
    for (;;) {
        r = avcodec_receive_packet(t.enc, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
            break;
        }
        if (r < 0) {
            KLOG_WARN("Could not encode frame");
            result = r;
            break;
        }
        pkt->stream_index = 0;
        av_packet_rescale_ts(pkt, t.enc->time_base, t.out->streams[0]->time_base);
        r = av_write_frame(t.out, pkt);
        av_packet_unref(pkt);
        if (r < 0) {
            KLOG_WARN("Could not write frame, return code {}", r);
            result = r;
            break;
        }
    }
    av_packet_free(&pkt);
    return result;
}

int encodeAndWrite(AacTarget& t)
{
    const int n = std::min(t.enc->frame_size > 0 ? t.enc->frame_size : 1024, av_audio_fifo_size(t.fifo));
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        return AVERROR(ENOMEM);
    }
    frame->nb_samples = n;
    av_channel_layout_copy(&frame->ch_layout, &t.enc->ch_layout);
    frame->format = t.enc->sample_fmt;
    frame->sample_rate = t.enc->sample_rate;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        KLOG_WARN("Could not allocate output frame samples");
        return AVERROR(ENOMEM);
    }
    if (av_audio_fifo_read(t.fifo, reinterpret_cast<void**>(frame->data), n) < n) {
        KLOG_WARN("Could not read data from FIFO");
        return AVERROR_EXIT;
    }
    return encodeAudioFrame(frame.get(), t);
}

}  // namespace

int32_t QmMediaUtil::ConvertMediaIntoAAC(const char* input, const char* output, int64_t startMs, int64_t endMs,
                                         int channels, int sampleRate)
{
    if (!input || !output) {
        return kMediaErrArgument;
    }
    if (startMs < 0) {
        startMs = 0;
    }
    if (endMs < 0) {
        endMs = std::numeric_limits<int64_t>::max();
    }
    AudioSource src;
    int32_t rc = OpenAudioStream(input, src);
    if (rc != 0) {
        return rc;
    }
    bool created = false;
    int32_t result = kMediaErrFailed;
    {
        AacTarget t;
        rc = OpenOutputAACFile(output, src.dec->sample_rate, channels, sampleRate, t);
        created = t.out != nullptr || rc == 0;
        if (rc != 0) {
            result = rc;
        } else {
            Resampler rs;
            FramePtr frame(av_frame_alloc());
            Converted conv;
            bool failed = false;
            if (initSwrResampler(rs, src.dec, t.enc->ch_layout, t.enc->sample_fmt, t.enc->sample_rate) != 0) {
                KLOG_WARN("Could not reinit swr resampler");
                failed = true;
            } else if (!(t.fifo = av_audio_fifo_alloc(t.enc->sample_fmt, t.enc->ch_layout.nb_channels, 1))) {
                KLOG_WARN("Could not allocate FIFO");
                failed = true;
            } else if (avformat_write_header(t.out, nullptr) < 0) {
                KLOG_WARN("Could not write output file header");
                failed = true;
            }
            t.headerWritten = !failed;
            const int frameSize = t.enc->frame_size > 0 ? t.enc->frame_size : 1024;
            bool finished = false;
            while (!failed && !finished) {
                // Fill the FIFO up to one encoder frame.
                while (!failed && av_audio_fifo_size(t.fifo) < frameSize) {
                    bool present = false;
                    if (decodeAudioFrame(frame.get(), src, endMs, present, finished) < 0) {
                        failed = true;
                        break;
                    }
                    if (finished) {
                        break;
                    }
                    if (!present || frame->nb_samples <= 0) {
                        continue;
                    }
                    int first = 0, n = 0;
                    frameRange(frame.get(), src, startMs, endMs, first, n);
                    if (n > 0) {
                        if (convertFrame(frame.get(), first, n, src, rs, t.enc->ch_layout, t.enc->sample_fmt,
                                         t.enc->sample_rate, conv) != 0) {
                            failed = true;
                            break;
                        }
                        if (av_audio_fifo_realloc(t.fifo, av_audio_fifo_size(t.fifo) + conv.samples) < 0) {
                            KLOG_WARN("Could not reallocate FIFO");
                            failed = true;
                            break;
                        }
                        if (av_audio_fifo_write(t.fifo, reinterpret_cast<void**>(conv.planes), conv.samples) <
                            conv.samples) {
                            failed = true;
                            break;
                        }
                        conv.release();
                    }
                    av_frame_unref(frame.get());
                }
                if (failed) {
                    break;
                }
                const int need = finished ? 1 : frameSize;
                while (av_audio_fifo_size(t.fifo) >= need) {
                    if (encodeAndWrite(t) < 0) {
                        failed = true;
                        break;
                    }
                }
            }
            if (!failed && encodeAudioFrame(nullptr, t) < 0) {
                failed = true;
            }
            if (!failed) {
                if (av_write_trailer(t.out) < 0) {
                    KLOG_WARN("Could not write output file trailer");
                    failed = true;
                }
            }
            if (!failed && t.out->pb && t.out->pb->error < 0) {
                KLOG_WARN("Could not write output file {}", output);
                failed = true;
            }
            result = failed ? kMediaErrFailed : 0;
        }
    }
    // A failed conversion leaves no partial file behind.
    if (result != 0 && created) {
        std::remove(output);
    }
    return result;
}

}  // namespace qma
