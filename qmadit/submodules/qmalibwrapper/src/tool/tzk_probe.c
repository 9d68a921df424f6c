/* The upload media probe: container, first video and first audio stream,
 * packet statistics and the verdict the platform receives. */
#include "tzk_probe.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>

#define TZK_NEED_TO_EXIT 9

typedef struct tzk_input_stream {
    AVStream* st;
    AVCodecContext* dec_ctx;
} tzk_input_stream;

typedef struct tzk_input_file {
    AVFormatContext* fmt_ctx;
    tzk_input_stream* streams;
    int nb_streams;
} tzk_input_file;

/* One stream's packet statistics. */
typedef struct tzk_walk {
    int index;
    bool audio;
    AVRational tb;
    int64_t count, bytes;
    double tmin, tmax, last;
    bool any;
    /* video only */
    int key_count;
    double win_start, win_bytes, win_max;
    /* jump test */
    int64_t n;
    double prev, before;
    bool jump_recorded;
} tzk_walk;

/* ---------------------------------------------------------------- fields */

static const struct {
    const char* group;
    const char* key;
} kFields[TZK_FIELD_COUNT] = {
    {"container_meta", "format_name"},
    {"container_meta", "size"},
    {"container_meta", "container_duration"},
    {"container_meta", "duration"},
    {"container_meta", "start_time"},
    {"container_meta", "av_delta"},
    {"audio_meta", "bit_rate"},
    {"audio_meta", "channels"},
    {"audio_meta", "codec_name"},
    {"audio_meta", "duration"},
    {"audio_meta", "frame_count"},
    {"audio_meta", "profile"},
    {"audio_meta", "r_frame_rate"},
    {"audio_meta", "sample_rate"},
    {"audio_meta", "start_time"},
    {"audio_meta", "stream_size"},
    {"video_meta", "avg_frame_rate"},
    {"video_meta", "avg_frame_rate_num"},
    {"video_meta", "avg_frame_rate_den"},
    {"video_meta", "bit_rate"},
    {"video_meta", "bits_per_raw_sample"},
    {"video_meta", "codec_name"},
    {"video_meta", "codec_tag_string"},
    {"video_meta", "color_primaries"},
    {"video_meta", "color_range"},
    {"video_meta", "color_space"},
    {"video_meta", "color_transfer"},
    {"video_meta", "display_aspect_ratio"},
    {"video_meta", "display_aspect_ratio_num"},
    {"video_meta", "display_aspect_ratio_den"},
    {"video_meta", "duration"},
    {"video_meta", "frame_count"},
    {"video_meta", "field_order"},
    {"video_meta", "has_b_frames"},
    {"video_meta", "hdr_format"},
    {"video_meta", "hdr_format_compatibility"},
    {"video_meta", "hdr_format_level"},
    {"video_meta", "hdr_format_profile"},
    {"video_meta", "hdr_format_settings"},
    {"video_meta", "hdr_format_version"},
    {"video_meta", "height"},
    {"video_meta", "interlaced"},
    {"video_meta", "is_dts_cfr"},
    {"video_meta", "is_pts_cfr"},
    {"video_meta", "is_spherical"},
    {"video_meta", "key_count"},
    {"video_meta", "lack_intra"},
    {"video_meta", "level"},
    {"video_meta", "max_dts_gop_size"},
    {"video_meta", "max_pts_gop_size"},
    {"video_meta", "max_rate"},
    {"video_meta", "pass_video_decoding_trial"},
    {"video_meta", "pix_fmt"},
    {"video_meta", "profile"},
    {"video_meta", "pts_disorder"},
    {"video_meta", "r_frame_rate"},
    {"video_meta", "rotate"},
    {"video_meta", "rotation"},
    {"video_meta", "scan_order"},
    {"video_meta", "scan_type"},
    {"video_meta", "start_time"},
    {"video_meta", "stream_size"},
    {"video_meta", "width"},
    {"spherical_meta", "spherical_mapping"},
    {"spherical_meta", "stereo_3D"},
    {NULL, "video_jump_start"},
    {NULL, "video_jump_end"},
    {NULL, "audio_jump_start"},
    {NULL, "audio_jump_end"},
    {NULL, "audio_length_ratio"},
    {NULL, "video_audio_length_ratio"},
};

const char* tzk_probe_field_group(int field)
{
    return (field >= 0 && field < TZK_FIELD_COUNT) ? kFields[field].group : NULL;
}

const char* tzk_probe_field_key(int field)
{
    return (field >= 0 && field < TZK_FIELD_COUNT) ? kFields[field].key : NULL;
}

void probe_field_assign(char* field, const char* format, ...)
{
    char buf[TZK_FIELD_SIZE];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    memcpy(field, buf, TZK_FIELD_SIZE - 1);
    field[TZK_FIELD_SIZE - 1] = '\0';
}

bool tzk_equal_double(double a, double b) { return a - b < 0.00001; }

bool tzk_is_empty_char_array(const char* text) { return !text || text[0] == '\0'; }

#define F(r, i) ((r)->fields[(i)])

static void tzk_print_error(const char* path, int err)
{
    char buf[128];
    const char* text = buf;
    if (av_strerror(err, buf, sizeof(buf)) < 0) {
        text = strerror(AVUNERROR(err));
    }
    av_log(NULL, AV_LOG_ERROR, "%s: %s\n", path, text);
}

/* ---------------------------------------------------------------- input */

static void tzk_close_input_file(tzk_input_file* ifile)
{
    for (int i = 0; i < ifile->nb_streams; ++i) {
        avcodec_free_context(&ifile->streams[i].dec_ctx);
    }
    av_freep(&ifile->streams);
    ifile->nb_streams = 0;
    avformat_close_input(&ifile->fmt_ctx);
}

static int tzk_open_input_file(tzk_input_file* ifile, const char* path)
{
    memset(ifile, 0, sizeof(*ifile));
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) {
        tzk_print_error(path, AVERROR(ENOMEM));
        return TZK_NEED_TO_EXIT;
    }
    /* Each open has its own option dictionary, so probes may run at once. */
    AVDictionary* opts = NULL;
    av_dict_set(&opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
    int err = avformat_open_input(&fmt, path, NULL, &opts);
    if (err < 0) {
        tzk_print_error(path, err);
        av_dict_free(&opts);
        return err;
    }
    ifile->fmt_ctx = fmt;
    const AVDictionaryEntry* t = NULL;
    while ((t = av_dict_get(opts, "", t, AV_DICT_IGNORE_SUFFIX))) {
        if (strcmp(t->key, "scan_all_pmts") != 0) {
            av_log(NULL, AV_LOG_WARNING, "Option %s skipped - not known to dem uxer.\n", t->key);
        }
    }
    av_dict_free(&opts);

    err = avformat_find_stream_info(fmt, NULL);
    if (err < 0) {
        tzk_print_error(path, err);
        return err;
    }
    av_dump_format(fmt, 0, path, 0);

    ifile->streams = av_calloc(fmt->nb_streams ? fmt->nb_streams : 1, sizeof(*ifile->streams));
    if (!ifile->streams) {
        return TZK_NEED_TO_EXIT;
    }
    ifile->nb_streams = (int)fmt->nb_streams;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVStream* st = fmt->streams[i];
        ifile->streams[i].st = st;
        if (st->codecpar->codec_id == AV_CODEC_ID_PROBE) {
            av_log(NULL, AV_LOG_WARNING, "Failed to probe codec for input stream %u\n", i);
            continue;
        }
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec) {
            av_log(NULL, AV_LOG_WARNING, "Unsupported codec with id %d for input stream %u\n", st->codecpar->codec_id,
                   i);
            continue;
        }
        AVCodecContext* dec = avcodec_alloc_context3(codec);
        if (!dec) {
            return TZK_NEED_TO_EXIT;
        }
        ifile->streams[i].dec_ctx = dec;
        if (avcodec_parameters_to_context(dec, st->codecpar) < 0) {
            return TZK_NEED_TO_EXIT;
        }
        dec->pkt_timebase = st->time_base;
        if (avcodec_open2(dec, codec, NULL) < 0) {
            av_log(NULL, AV_LOG_WARNING, "Could not open codec for input stream %u\n", i);
            return TZK_NEED_TO_EXIT;
        }
    }
    return 0;
}

static int find_stream(AVFormatContext* fmt, const char* spec, int* index)
{
    *index = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        int r = avformat_match_stream_specifier(fmt, fmt->streams[i], spec);
        if (r < 0) {
            return r;
        }
        if (r > 0) {
            *index = (int)i;
            break;
        }
    }
    return 0;
}

/* ---------------------------------------------------------------- stream fields */

static const char* aac_profile_name(int profile)
{
    switch (profile) {
    case 1: return "LC";
    case 4: return "HE-AAC";
    case 22: return "LD";
    case 28: return "HE-AACv2";
    case 38: return "ELD";
    default: return NULL;
    }
}

static void codec_name_field(char* field, const AVCodecParameters* par)
{
    const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id);
    if (d && d->name) {
        probe_field_assign(field, "%s", d->name);
    }
}

static void name_field(char* field, const char* name, bool unspecified)
{
    if (!unspecified && name) {
        probe_field_assign(field, "%s", name);
    }
}

/* Writes the audio stream's fields; true when it is an audio stream. */
static bool audio_fields(tzk_probe_result* r, tzk_input_file* in, int idx)
{
    AVStream* st = in->fmt_ctx->streams[idx];
    const AVCodecParameters* par = st->codecpar;
    codec_name_field(F(r, TZK_A_CODEC_NAME), par);
    const char* prof = avcodec_profile_name(par->codec_id, par->profile);
    if (!prof && par->codec_id == AV_CODEC_ID_AAC) {
        prof = aac_profile_name(par->profile);
    }
    if (prof) {
        probe_field_assign(F(r, TZK_A_PROFILE), "%s", prof);
    }
    bool isAudio = par->codec_type == AVMEDIA_TYPE_AUDIO;
    if (isAudio) {
        probe_field_assign(F(r, TZK_A_SAMPLE_RATE), "%d", par->sample_rate);
        probe_field_assign(F(r, TZK_A_CHANNELS), "%d", par->ch_layout.nb_channels);
    }
    probe_field_assign(F(r, TZK_A_START_TIME), "%lld", (long long)st->start_time);
    return isAudio;
}

static const char* field_order_name(int order)
{
    switch (order) {
    case AV_FIELD_PROGRESSIVE: return "progressive";
    case AV_FIELD_TT: return "tt";
    case AV_FIELD_BB: return "bb";
    case AV_FIELD_TB: return "tb";
    case AV_FIELD_BT: return "bt";
    default: return NULL;
    }
}

/* Writes the video stream's fields; true when it is a video stream. */
static bool video_fields(tzk_probe_result* r, tzk_input_file* in, int idx)
{
    AVStream* st = in->fmt_ctx->streams[idx];
    const AVCodecParameters* par = st->codecpar;
    codec_name_field(F(r, TZK_V_CODEC_NAME), par);
    probe_field_assign(F(r, TZK_V_BIT_RATE), "%lld", (long long)(par->bit_rate < 0 ? 0 : par->bit_rate));
    const char* prof = avcodec_profile_name(par->codec_id, par->profile);
    if (prof) {
        probe_field_assign(F(r, TZK_V_PROFILE), "%s", prof);
    } else if (par->profile != FF_PROFILE_UNKNOWN) {
        probe_field_assign(F(r, TZK_V_PROFILE), "%d", par->profile);
    }
    probe_field_assign(F(r, TZK_V_LEVEL), "%f", par->level / 10.0);
    probe_field_assign(F(r, TZK_V_AVG_FRAME_RATE_NUM), "%d", st->avg_frame_rate.num);
    probe_field_assign(F(r, TZK_V_AVG_FRAME_RATE_DEN), "%d", st->avg_frame_rate.den);
    probe_field_assign(F(r, TZK_V_AVG_FRAME_RATE), "%d/%d", st->avg_frame_rate.num, st->avg_frame_rate.den);
    if (st->avg_frame_rate.den != 0) {
        probe_field_assign(F(r, TZK_V_R_FRAME_RATE), "%d/%d", st->r_frame_rate.num, st->r_frame_rate.den);
    } else {
        probe_field_assign(F(r, TZK_V_R_FRAME_RATE), "%d/%d", 0, 1);
    }
    const AVCodecContext* dec = in->streams[idx].dec_ctx;
    probe_field_assign(F(r, TZK_V_BITS_PER_RAW_SAMPLE), "%d",
                       (dec && dec->bits_per_raw_sample > 0) ? dec->bits_per_raw_sample : 0);
    probe_field_assign(F(r, TZK_V_DURATION), "%lld", (long long)st->duration);

    if (par->codec_type != AVMEDIA_TYPE_VIDEO) {
        return false;
    }
    probe_field_assign(F(r, TZK_V_WIDTH), "%d", par->width);
    probe_field_assign(F(r, TZK_V_HEIGHT), "%d", par->height);
    probe_field_assign(F(r, TZK_V_HAS_B_FRAMES), "%d", par->video_delay);
    AVRational sar = av_guess_sample_aspect_ratio(in->fmt_ctx, st, NULL);
    if (sar.num) {
        AVRational dar;
        av_reduce(&dar.num, &dar.den, (int64_t)par->width * sar.num, (int64_t)par->height * sar.den, 1024 * 1024);
        probe_field_assign(F(r, TZK_V_DISPLAY_ASPECT_RATIO_NUM), "%d", dar.num);
        probe_field_assign(F(r, TZK_V_DISPLAY_ASPECT_RATIO_DEN), "%d", dar.den);
        probe_field_assign(F(r, TZK_V_DISPLAY_ASPECT_RATIO), "%d:%d", dar.num, dar.den);
    } else {
        probe_field_assign(F(r, TZK_V_DISPLAY_ASPECT_RATIO_NUM), "%d", 0);
        probe_field_assign(F(r, TZK_V_DISPLAY_ASPECT_RATIO_DEN), "%d", 0);
    }
    if (par->codec_id == AV_CODEC_ID_H264) {
        probe_field_assign(F(r, TZK_V_INTERLACED), "%d", tzk_is_h264_interlaced(par) ? 1 : 0);
    }
    probe_field_assign(F(r, TZK_V_START_TIME), "%lld", (long long)st->start_time);
    name_field(F(r, TZK_V_COLOR_RANGE), av_color_range_name(par->color_range),
               par->color_range == AVCOL_RANGE_UNSPECIFIED);
    name_field(F(r, TZK_V_COLOR_SPACE), av_color_space_name(par->color_space),
               par->color_space == AVCOL_SPC_UNSPECIFIED);
    name_field(F(r, TZK_V_COLOR_PRIMARIES), av_color_primaries_name(par->color_primaries),
               par->color_primaries == AVCOL_PRI_UNSPECIFIED);
    name_field(F(r, TZK_V_COLOR_TRANSFER), av_color_transfer_name(par->color_trc),
               par->color_trc == AVCOL_TRC_UNSPECIFIED);
    name_field(F(r, TZK_V_PIX_FMT), av_get_pix_fmt_name(par->format), false);
    name_field(F(r, TZK_V_FIELD_ORDER), field_order_name(par->field_order), false);

    double theta = 0;
    const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, NULL);
    if (matrix) {
        theta = -av_display_rotation_get((const int32_t*)matrix);
        if (isnan(theta)) {
            theta = 0;
        }
    }
    theta -= 360 * floor(theta / 360 + 0.0025);
    const int rotation = (int)theta;
    probe_field_assign(F(r, TZK_V_ROTATION), "%d", rotation);
    probe_field_assign(F(r, TZK_V_ROTATE), "%d", rotation / 90 - (rotation / 180) * 2);
    return true;
}

/* ---------------------------------------------------------------- packet walk */

static void walk_init(tzk_walk* w, AVStream* st, bool audio)
{
    memset(w, 0, sizeof(*w));
    w->index = st->index;
    w->audio = audio;
    w->tb = st->time_base;
    w->n = 1;
}

static void walk_packet(tzk_probe_result* r, tzk_walk* w, const AVPacket* pkt, double threshold)
{
    const double tb = av_q2d(w->tb);
    const double t = pkt->dts * tb;
    if (!w->any) {
        w->tmin = w->tmax = t;
        w->any = true;
    }
    if (t < w->tmin) {
        w->tmin = t;
    }
    if (t > w->tmax) {
        w->tmax = t;
    }
    w->bytes += pkt->size;
    w->count++;
    w->last = pkt->duration * tb;
    if (!w->audio) {
        if (t - w->win_start < 1) {
            w->win_bytes += pkt->size;
        } else {
            w->win_bytes = pkt->size;
            w->win_start = t;
        }
        if (w->win_bytes > w->win_max) {
            w->win_max = w->win_bytes;
        }
        if (pkt->flags & AV_PKT_FLAG_KEY) {
            w->key_count++;
        }
    }
    if (w->audio || !w->jump_recorded) {
        if (w->n == 2) {
            w->before = w->prev;
        } else if (w->n >= 3) {
            const double p1 = w->prev;
            if ((long long)((t - p1) - (p1 - w->before)) > threshold) {
                probe_field_assign(F(r, w->audio ? TZK_CHECK_AUDIO_JUMP_START : TZK_CHECK_VIDEO_JUMP_START), "%f", p1);
                probe_field_assign(F(r, w->audio ? TZK_CHECK_AUDIO_JUMP_END : TZK_CHECK_VIDEO_JUMP_END), "%f", t);
                if (!w->audio) {
                    w->jump_recorded = true;
                }
            }
            w->before = p1;
        }
    }
    w->prev = t;
    w->n++;
}

static void walk_finish(tzk_probe_result* r, const tzk_walk* w)
{
    const double duration = (w->tmax - w->tmin) + w->last;
    if (w->audio) {
        probe_field_assign(F(r, TZK_A_FRAME_COUNT), "%lld", (long long)w->count);
        probe_field_assign(F(r, TZK_A_DURATION), "%f", duration);
        probe_field_assign(F(r, TZK_A_BIT_RATE), "%f", w->bytes * 8 / duration);
        probe_field_assign(F(r, TZK_A_R_FRAME_RATE), "%f", w->count / duration);
        probe_field_assign(F(r, TZK_A_STREAM_SIZE), "%lld", (long long)w->bytes);
    } else {
        probe_field_assign(F(r, TZK_V_KEY_COUNT), "%d", w->key_count);
        probe_field_assign(F(r, TZK_V_DURATION), "%f", duration);
        probe_field_assign(F(r, TZK_V_LACK_INTRA), "%d", duration / (w->key_count + 0.0001) > 10 ? 1 : 0);
        probe_field_assign(F(r, TZK_V_STREAM_SIZE), "%lld", (long long)w->bytes);
        probe_field_assign(F(r, TZK_V_BIT_RATE), "%f", w->bytes * 8 / duration);
        probe_field_assign(F(r, TZK_V_FRAME_COUNT), "%lld", (long long)w->count);
        probe_field_assign(F(r, TZK_V_MAX_RATE), "%f", w->win_max * 8);
    }
}

/* Reads every packet once and feeds the walks of the streams it belongs to;
 * every other stream is discarded at the demuxer. */
static int packet_walk(tzk_probe_result* r, tzk_input_file* in, tzk_walk* walks, int nwalks)
{
    AVFormatContext* fmt = in->fmt_ctx;
    av_log(NULL, AV_LOG_VERBOSE, "id:%d start:N/A end->N/A\n", 0);
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        bool wanted = false;
        for (int k = 0; k < nwalks; ++k) {
            wanted |= walks[k].index == (int)i;
        }
        fmt->streams[i]->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (!pkt || !frame) {
        av_log(NULL, AV_LOG_ERROR, "Could not read packets in interval id:%d start:N/A end->N/A\n", 0);
        av_packet_free(&pkt);
        av_frame_free(&frame);
        return AVERROR(ENOMEM);
    }
    double threshold = (double)(long long)(atoll(F(r, TZK_C_CONTAINER_DURATION)) / 1000000.0 / 10);
    if (threshold < 6) {
        threshold = 5;
    }
    while (av_read_frame(fmt, pkt) >= 0) {
        for (int k = 0; k < nwalks; ++k) {
            if (pkt->stream_index == walks[k].index) {
                walk_packet(r, &walks[k], pkt, threshold);
            }
        }
        av_packet_unref(pkt);
    }
    for (int k = 0; k < nwalks; ++k) {
        walk_finish(r, &walks[k]);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    return 0;
}

/* ---------------------------------------------------------------- probe */

static void aac_length_check(tzk_probe_result* r)
{
    if (strcmp(F(r, TZK_A_CODEC_NAME), "aac") != 0 || atoi(F(r, TZK_A_SAMPLE_RATE)) == 0) {
        return;
    }
    const float perFrame = strstr(F(r, TZK_A_PROFILE), "HE") ? 2048.0f : 1024.0f;
    const float length = (perFrame * (float)atoll(F(r, TZK_A_FRAME_COUNT))) / (float)atoi(F(r, TZK_A_SAMPLE_RATE));
    double ratio = atof(F(r, TZK_A_DURATION)) / length;
    if (ratio > 1.2) {
        probe_field_assign(F(r, TZK_CHECK_AUDIO_LENGTH_RATIO), "%f", ratio);
    } else {
        probe_field_assign(F(r, TZK_CHECK_AUDIO_LENGTH_RATIO), "0");
    }
    if (!tzk_is_empty_char_array(F(r, TZK_V_CODEC_NAME))) {
        ratio = atof(F(r, TZK_V_DURATION)) / length;
        if (ratio > 1.2) {
            probe_field_assign(F(r, TZK_CHECK_VIDEO_AUDIO_LENGTH_RATIO), "%f", ratio);
        } else {
            probe_field_assign(F(r, TZK_CHECK_VIDEO_AUDIO_LENGTH_RATIO), "0");
        }
    }
}

int tzk_xcode_probe_ex(tzk_probe_result* r, const char* path, bool two_pass)
{
    tzk_input_file in;
    int vidx = -1, aidx = -1;
    int err = tzk_open_input_file(&in, path);
    av_log(NULL, AV_LOG_WARNING, "tzk_open_input_file\n");
    if (err != 0) {
        goto end;
    }
    AVFormatContext* fmt = in.fmt_ctx;
    probe_field_assign(F(r, TZK_C_FORMAT_NAME), "%s", fmt->iformat->name);
    probe_field_assign(F(r, TZK_C_CONTAINER_DURATION), "%lld", (long long)fmt->duration);
    probe_field_assign(F(r, TZK_C_SIZE), "%lld", (long long)(fmt->pb ? avio_size(fmt->pb) : 0));

    err = find_stream(fmt, "v:0", &vidx);
    av_log(NULL, AV_LOG_WARNING, "Stream Index[v:0]: %d\n", vidx);
    if (err < 0) {
        goto end;
    }
    tzk_walk walks[2];
    int nwalks = 0;
    if (vidx >= 0 && video_fields(r, &in, vidx)) {
        walk_init(&walks[nwalks++], fmt->streams[vidx], false);
    }
    if (two_pass) {
        err = packet_walk(r, &in, walks, nwalks);
        if (err < 0) {
            goto end;
        }
        nwalks = 0;
        tzk_close_input_file(&in);
        err = tzk_open_input_file(&in, path);
        if (err != 0) {
            goto end;
        }
        fmt = in.fmt_ctx;
    }
    err = find_stream(fmt, "a:0", &aidx);
    av_log(NULL, AV_LOG_WARNING, "Stream Index[a:0]: %d\n", aidx);
    if (err < 0) {
        goto end;
    }
    if (aidx >= 0 && audio_fields(r, &in, aidx)) {
        walk_init(&walks[nwalks++], fmt->streams[aidx], true);
    }
    err = packet_walk(r, &in, walks, nwalks);
    if (err < 0) {
        goto end;
    }

    {
        double v = atof(F(r, TZK_V_DURATION)), a = atof(F(r, TZK_A_DURATION));
        probe_field_assign(F(r, TZK_C_DURATION), "%f", v > a ? v : a);
        long long vs = atoi(F(r, TZK_V_START_TIME)), as = atoi(F(r, TZK_A_START_TIME));
        probe_field_assign(F(r, TZK_C_START_TIME), "%lld", vs > as ? vs : as);
    }
    aac_length_check(r);

end:
    r->version = TZK_VERSION;
    r->ffmpeg_version = av_version_info();
    tzk_close_input_file(&in);
    return err;
}

int tzk_xcode_probe(tzk_probe_result* r, const char* path) { return tzk_xcode_probe_ex(r, path, false); }

/* ---------------------------------------------------------------- verdict */

static bool near_zero(const char* f) { return tzk_equal_double(atof(f), 0); }

static bool near_zero_or_empty(const char* f) { return near_zero(f) || tzk_is_empty_char_array(f); }

void tzk_xcode_probe_check_through(tzk_probe_result* r)
{
    const bool video = !tzk_is_empty_char_array(F(r, TZK_V_CODEC_NAME));
    const bool audio = !tzk_is_empty_char_array(F(r, TZK_A_CODEC_NAME));
    const char* vdur = F(r, TZK_V_DURATION);
    const char* adur = F(r, TZK_A_DURATION);
    const double cdur = atof(F(r, TZK_C_DURATION));
    const double w = atof(F(r, TZK_V_WIDTH)), h = atof(F(r, TZK_V_HEIGHT));
    const double m = (w < h ? w : h) / 360;
    uint32_t code = 0;

    if (!video && !audio)
        code = 3;
    else if (video && near_zero_or_empty(F(r, TZK_V_STREAM_SIZE)))
        code = 4;
    else if (video && near_zero_or_empty(vdur))
        code = 5;
    else if (video && strcmp(F(r, TZK_V_COLOR_SPACE), "smpte2085") == 0)
        code = 6;
    else if (video && (strcmp(F(r, TZK_V_COLOR_TRANSFER), "bt1361e") == 0 ||
                       strcmp(F(r, TZK_V_COLOR_TRANSFER), "smpte428") == 0))
        code = 7;
    else if (audio && near_zero_or_empty(F(r, TZK_A_STREAM_SIZE)))
        code = 8;
    else if (audio && near_zero_or_empty(adur))
        code = 9;
    else if (near_zero_or_empty(F(r, TZK_V_STREAM_SIZE)) || near_zero_or_empty(vdur))
        code = 10;
    else if (cdur > 36000)
        code = 11;
    else if (cdur < 1)
        code = 12;
    else if (atof(F(r, TZK_CHECK_VIDEO_JUMP_START)) != 0 || atof(F(r, TZK_CHECK_VIDEO_JUMP_END)) != 0 ||
             atof(F(r, TZK_CHECK_AUDIO_JUMP_START)) != 0 || atof(F(r, TZK_CHECK_AUDIO_JUMP_END)) != 0)
        code = 13;
    else if (atof(F(r, TZK_CHECK_AUDIO_LENGTH_RATIO)) != 0 || atof(F(r, TZK_CHECK_VIDEO_AUDIO_LENGTH_RATIO)) != 0)
        code = 14;
    else if (h == 0)
        code = 15;
    else if (w == 0)
        code = 16;
    else if ((long long)(w * m) == 0)
        code = 16;
    else if ((long long)(h * m) == 0)
        code = 15;
    else if (atoi(F(r, TZK_V_R_FRAME_RATE)) == 0)
        code = 17;
    else if (!tzk_is_empty_char_array(vdur) && atof(vdur) >= 36000)
        code = 11;
    else if (!tzk_is_empty_char_array(vdur) && atof(vdur) <= 1)
        code = 12;
    else if (!tzk_is_empty_char_array(adur) && atof(adur) >= 36000)
        code = 11;
    else if (!tzk_is_empty_char_array(adur) && atof(adur) <= 1)
        code = 12;
    r->code = code;
}

tzk_probe_result* tzk_api_xcode_probe(const char* path)
{
    tzk_probe_result* r = calloc(1, sizeof(*r));
    if (!r) {
        return NULL;
    }
    tzk_xcode_probe(r, path);
    tzk_xcode_probe_check_through(r);
    return r;
}
