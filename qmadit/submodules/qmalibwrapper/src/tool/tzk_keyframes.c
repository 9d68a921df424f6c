/* Key frames near two-minute marks, the moov box locator and the H.264
 * sequence parameter set reader of the upload media probe. */
#define _FILE_OFFSET_BITS 64
#include "tzk_probe.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>

/* ---------------------------------------------------------------- arrays */

int tzk_key_frames_init(tzk_key_frames* list, int64_t capacity)
{
    if (!list || capacity < 0) {
        return -1;
    }
    list->frames = capacity > 0 ? calloc((size_t)capacity, sizeof(tzk_key_frame)) : NULL;
    list->count = 0;
    list->capacity = list->frames ? capacity : 0;
    return (capacity > 0 && !list->frames) ? -1 : 0;
}

int tzk_key_frames_append(tzk_key_frames* list, const tzk_key_frame* frame)
{
    if (!list || !frame) {
        return -1;
    }
    if (list->count >= list->capacity) {
        int64_t cap = list->capacity > 0 ? list->capacity * 2 : 1;
        tzk_key_frame* grown = realloc(list->frames, (size_t)cap * sizeof(tzk_key_frame));
        if (!grown) {
            return -1;
        }
        memset(grown + list->capacity, 0, (size_t)(cap - list->capacity) * sizeof(tzk_key_frame));
        list->frames = grown;
        list->capacity = cap;
    }
    list->frames[list->count++] = *frame;
    return 0;
}

void tzk_key_frames_free(tzk_key_frames* list)
{
    if (!list) {
        return;
    }
    free(list->frames);
    list->frames = NULL;
    list->count = 0;
    list->capacity = 0;
}

void tzk_key_frames_destroy(tzk_key_frames* list)
{
    tzk_key_frames_free(list);
    free(list);
}

int tzk_array_double_init(tzk_array_double* array, int64_t capacity)
{
    if (!array || capacity < 0) {
        return -1;
    }
    array->values = capacity > 0 ? calloc((size_t)capacity, sizeof(double)) : NULL;
    array->count = 0;
    array->capacity = array->values ? capacity : 0;
    return (capacity > 0 && !array->values) ? -1 : 0;
}

int tzk_array_double_append(tzk_array_double* array, double value)
{
    if (!array) {
        return -1;
    }
    if (array->count >= array->capacity) {
        int64_t cap = array->capacity > 0 ? array->capacity * 2 : 1;
        double* grown = realloc(array->values, (size_t)cap * sizeof(double));
        if (!grown) {
            return -1;
        }
        memset(grown + array->capacity, 0, (size_t)(cap - array->capacity) * sizeof(double));
        array->values = grown;
        array->capacity = cap;
    }
    array->values[array->count++] = value;
    return 0;
}

void tzk_array_double_free(tzk_array_double* array)
{
    if (!array) {
        return;
    }
    free(array->values);
    array->values = NULL;
    array->count = 0;
    array->capacity = 0;
}

/* ---------------------------------------------------------------- predicates */

bool tzk_is_mp4(const AVFormatContext* fmt)
{
    return fmt && fmt->iformat && fmt->iformat->name && strcmp(fmt->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0;
}

static bool codec_named(const AVCodecParameters* par, const char* name)
{
    if (!par) {
        return false;
    }
    const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id);
    return d && d->name && strcmp(d->name, name) == 0;
}

bool tzk_is_h264(const AVCodecParameters* par) { return codec_named(par, "h264"); }

bool tzk_is_hevc(const AVCodecParameters* par) { return codec_named(par, "hevc"); }

bool tzk_video_can_be_mapped(int64_t seconds) { return seconds > 540; }

bool tzk_is_big_endian(void) { return false; }

/* ---------------------------------------------------------------- key frames */

void tzk_get_key_frame_pos(tzk_array_double* positions, int64_t duration, int tb_num, int tb_den)
{
    if (!positions || tb_den == 0) {
        return;
    }
    const int64_t d = duration * tb_num / tb_den;
    if (d <= 119) {
        tzk_array_double_append(positions, 0);
        tzk_array_double_append(positions, (double)d);
        return;
    }
    for (int64_t p = 0; p <= d; p += 120) {
        if (llabs(p - d) <= 1) {
            continue;
        }
        tzk_array_double_append(positions, (double)p);
    }
}

/* Whether a key packet really starts an IDR picture. The payload is a
 * sequence of NAL units with 4-byte big-endian lengths. */
static bool packet_is_idr(const AVPacket* pkt, bool hevc)
{
    const uint8_t* data = pkt->data;
    const int64_t size = pkt->size;
    int64_t off = 0;
    while (off < size && off + 6 <= size) {
        uint32_t len = ((uint32_t)data[off] << 24) | ((uint32_t)data[off + 1] << 16) | ((uint32_t)data[off + 2] << 8) |
                       (uint32_t)data[off + 3];
        if (off + 4 + (int64_t)len > size) {
            break;
        }
        const uint8_t first = data[off + 4];
        if (!hevc) {
            int type = first & 0x1F;
            if (type >= 1 && type <= 5) {
                return type == 5 && (first & 0x60) != 0;
            }
        } else {
            int type = (first >> 1) & 0x3F;
            if (type < 32) {
                return type == 19 || type == 20;
            }
        }
        off += 4 + (int64_t)len;
    }
    return false;
}

static int open_input(AVFormatContext** fmt, const char* path, AVDictionary** opts)
{
    int rc = avformat_open_input(fmt, path, NULL, opts);
    if (rc < 0) {
        av_log(NULL, AV_LOG_ERROR, "avformat_open_input failed\n");
        return rc;
    }
    rc = avformat_find_stream_info(*fmt, NULL);
    if (rc < 0) {
        av_log(NULL, AV_LOG_ERROR, "avformat_find_stream_info failed\n");
    }
    return rc;
}

int tzk_key_frames_from_file(const char* path, tzk_key_frames* list)
{
    AVFormatContext* fmt = NULL;
    AVPacket* pkt = NULL;
    tzk_array_double positions = {0};
    int rc = open_input(&fmt, path, NULL);
    if (rc < 0) {
        avformat_close_input(&fmt);
        return rc;
    }
    if (tzk_is_mp4(fmt)) {
        avformat_close_input(&fmt);
        AVDictionary* opts = NULL;
        av_dict_set(&opts, "ignore_editlist", "1", 0);
        rc = avformat_open_input(&fmt, path, NULL, &opts);
        av_dict_free(&opts);
        if (rc < 0) {
            av_log(NULL, AV_LOG_ERROR, "avformat_open_input failed\n");
            return -1;
        }
        if (avformat_find_stream_info(fmt, NULL) < 0) {
            av_log(NULL, AV_LOG_ERROR, "avformat_find_stream_info failed\n");
        }
    }

    int vidx = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            vidx = (int)i;
            break;
        }
    }
    if (vidx < 0) {
        av_log(NULL, AV_LOG_WARNING, "Video Stream Not Found\n");
        rc = -1;
        goto done;
    }
    AVStream* st = fmt->streams[vidx];
    const AVRational tb = st->time_base;
    const int64_t d = tb.den ? st->duration * tb.num / tb.den : 0;
    const bool hevc = tzk_is_hevc(st->codecpar);
    if (!tzk_is_mp4(fmt) || !tzk_video_can_be_mapped(d) || !(tzk_is_h264(st->codecpar) || hevc)) {
        av_log(NULL, AV_LOG_WARNING, "No Need For Keyframes\n");
        rc = -1;
        goto done;
    }
    tzk_get_key_frame_pos(&positions, st->duration, tb.num, tb.den);
    if (list->capacity == 0 && tzk_key_frames_init(list, 1) < 0) {
        rc = AVERROR(ENOMEM);
        goto done;
    }
    pkt = av_packet_alloc();
    if (!pkt) {
        rc = AVERROR(ENOMEM);
        goto done;
    }
    const int64_t shift = (st->start_time != AV_NOPTS_VALUE && st->start_time < 0) ? -st->start_time : 0;
    for (int64_t k = 0; k < positions.count; ++k) {
        const double p = positions.values[k];
        const int64_t target = (tb.num ? (int64_t)(tb.den / tb.num) : 0) * (int64_t)p;
        if (av_seek_frame(fmt, vidx, target, AVSEEK_FLAG_BACKWARD) < 0) {
            av_log(NULL, AV_LOG_ERROR, "Seek frame failed\n");
            rc = -1;
            goto done;
        }
        double time = 0;
        for (;;) {
            int r = av_read_frame(fmt, pkt);
            if (r < 0) {
                av_log(NULL, AV_LOG_ERROR, "Error in read frame\n");
                rc = -1;
                goto done;
            }
            bool found = false;
            if (pkt->stream_index == vidx) {
                const int64_t spts = pkt->pts + shift;
                time = spts * av_q2d(tb);
                if ((pkt->flags & AV_PKT_FLAG_KEY) && pkt->size >= 5 && packet_is_idr(pkt, hevc)) {
                    tzk_key_frame f = {spts, time, pkt->dts, pkt->dts * av_q2d(tb), pkt->pos};
                    tzk_key_frames_append(list, &f);
                    found = true;
                }
            }
            av_packet_unref(pkt);
            if (found || !(time < p + 1 && p + 1 < (double)d)) {
                break;
            }
        }
    }
    rc = 0;

done:
    av_packet_free(&pkt);
    tzk_array_double_free(&positions);
    avformat_close_input(&fmt);
    return rc;
}

tzk_key_frames* tzk_api_key_frames(const char* path)
{
    tzk_key_frames* list = calloc(1, sizeof(*list));
    if (list) {
        tzk_key_frames_from_file(path, list);
    }
    return list;
}

/* ---------------------------------------------------------------- moov box */

static uint64_t be32(const uint8_t* b)
{
    return ((uint64_t)b[0] << 24) | ((uint64_t)b[1] << 16) | ((uint64_t)b[2] << 8) | (uint64_t)b[3];
}

void tzk_parse_moov_box(const char* path, tzk_moov_box* box)
{
    if (!box) {
        return;
    }
    box->offset = 0;
    box->size = 0;
    FILE* f = path ? fopen(path, "rb") : NULL;
    if (!f) {
        av_log(NULL, AV_LOG_ERROR, "Open file:[%s] failed\n", path ? path : "");
        return;
    }
    if (fseeko(f, 0, SEEK_END) != 0) {
        fclose(f);
        return;
    }
    const off_t end = ftello(f);
    if (end <= 0) {
        fclose(f);
        return;
    }
    const uint64_t fileSize = (uint64_t)end;
    uint64_t offset = 0;
    for (int n = 0; n < 1000; ++n) {
        int rc = fseeko(f, (off_t)offset, SEEK_SET);
        if (rc != 0) {
            av_log(NULL, AV_LOG_ERROR, "seek failed: %d\n", rc);
            break;
        }
        uint8_t hdr[8];
        size_t got = fread(hdr, 1, 8, f);
        if (got != 8) {
            av_log(NULL, AV_LOG_ERROR, "fread fread_header_result fail, result:[%zu]\n", got);
            break;
        }
        uint64_t size = be32(hdr);
        uint64_t headerLen = 8;
        if (size == 1) {
            uint8_t large[8];
            got = fread(large, 1, 8, f);
            if (got != 8) {
                av_log(NULL, AV_LOG_ERROR, "fread fread_large_size fail, result:[%zu]\n", got);
                break;
            }
            size = (be32(large) << 32) | be32(large + 4);
            headerLen = 16;
        }
        if (memcmp(hdr + 4, "moov", 4) == 0) {
            box->offset = offset;
            box->size = size;
            break;
        }
        /* A size below its own header would never advance past this box. */
        if (size == 0 || size < headerLen) {
            av_log(NULL, AV_LOG_ERROR, "parse failed!\n");
            break;
        }
        if (size >= fileSize - offset) {
            break;
        }
        offset += size;
    }
    fclose(f);
}

tzk_moov_box* tzk_api_moov_box(const char* path)
{
    tzk_moov_box* box = calloc(1, sizeof(*box));
    if (box) {
        tzk_parse_moov_box(path, box);
    }
    return box;
}

/* ---------------------------------------------------------------- SPS */

typedef struct bit_reader {
    const uint8_t* data;
    uint64_t bits; /* total bits */
    uint64_t pos;
} bit_reader;

static bool br_ended(const bit_reader* br) { return br->pos >= br->bits; }

static uint32_t br_bit(bit_reader* br)
{
    if (br->pos >= br->bits) {
        br->pos++;
        return 0;
    }
    uint32_t b = (br->data[br->pos >> 3] >> (7 - (br->pos & 7))) & 1u;
    br->pos++;
    return b;
}

static uint32_t br_bits(bit_reader* br, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = (v << 1) | br_bit(br);
    }
    return v;
}

/* Exp-Golomb code with at most 31 leading zero bits; past the end the
 * leading zeros run out at 31 and the value reads as all zeros. */
static uint64_t br_ue(bit_reader* br)
{
    int zeros = 0;
    while (zeros < 31 && br_bit(br) == 0) {
        if (br_ended(br)) {
            return 0;
        }
        ++zeros;
    }
    return ((uint64_t)1 << zeros) - 1 + br_bits(br, zeros);
}

static int64_t br_se(bit_reader* br)
{
    uint64_t k = br_ue(br);
    return (k & 1) ? (int64_t)((k + 1) / 2) : -(int64_t)(k / 2);
}

static int32_t clamp32(int64_t v)
{
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return (int32_t)v;
}

static void skip_scaling_list(bit_reader* br, int size)
{
    int64_t last = 8, next = 8;
    for (int j = 0; j < size && !br_ended(br); ++j) {
        if (next != 0) {
            int64_t delta = br_se(br);
            next = (last + delta + 256) % 256;
        }
        if (next == 0) {
            break; /* the rest of the list repeats the last scale */
        }
        last = next;
    }
}

bool tzk_h264_parse_sps(const uint8_t* data, size_t length, tzk_sps_info* info)
{
    if (!data || length < 3 || !info) {
        return false;
    }
    uint8_t* rbsp = malloc(length);
    if (!rbsp) {
        return false;
    }
    size_t n = 0;
    int zeros = 0;
    for (size_t i = 0; i < length; ++i) {
        if (zeros >= 2 && data[i] == 0x03) {
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        rbsp[n++] = data[i];
    }
    bit_reader br = {rbsp, (uint64_t)n * 8, 0};

    br_bits(&br, 3);
    if (br.bits < 8 || br_bits(&br, 5) != 7) {
        free(rbsp);
        return false;
    }
    const uint32_t profile = br_bits(&br, 8);
    info->profile_idc = (int32_t)profile;
    br_bits(&br, 8); /* constraint flags and reserved bits */
    br_bits(&br, 8); /* level_idc */
    br_ue(&br);      /* seq_parameter_set_id */

    uint64_t chroma = 1;
    switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
        chroma = br_ue(&br);
        if (chroma == 3) {
            br_bit(&br); /* separate_colour_plane_flag */
        }
        br_ue(&br);  /* bit_depth_luma_minus8 */
        br_ue(&br);  /* bit_depth_chroma_minus8 */
        br_bit(&br); /* qpprime_y_zero_transform_bypass_flag */
        if (br_bit(&br)) {
            const int lists = chroma == 3 ? 12 : 8;
            for (int i = 0; i < lists && !br_ended(&br); ++i) {
                if (br_bit(&br)) {
                    skip_scaling_list(&br, i < 6 ? 16 : 64);
                }
            }
        }
        break;
    default: break;
    }

    br_ue(&br); /* log2_max_frame_num_minus4 */
    const uint64_t pocType = br_ue(&br);
    if (pocType == 0) {
        br_ue(&br);
    } else if (pocType == 1) {
        br_bit(&br);
        br_se(&br);
        br_se(&br);
        /* The standard allows at most 255 entries; stop at the data's end. */
        uint64_t cycle = br_ue(&br);
        if (cycle > 255) {
            cycle = 255;
        }
        for (uint64_t i = 0; i < cycle && !br_ended(&br); ++i) {
            br_se(&br);
        }
    }
    if (br_ended(&br)) {
        free(rbsp);
        return true;
    }

    br_ue(&br);  /* max_num_ref_frames */
    br_bit(&br); /* gaps_in_frame_num_value_allowed_flag */
    const uint64_t wMbs = br_ue(&br);
    const uint64_t hMapUnits = br_ue(&br);
    const int64_t frameMbsOnly = br_bit(&br);
    info->frame_mbs_only_flag = (int32_t)frameMbsOnly;
    if (!frameMbsOnly) {
        info->mb_adaptive_frame_field_flag = (int32_t)br_bit(&br);
    }
    int64_t width = ((int64_t)wMbs + 1) * 16;
    int64_t height = (2 - frameMbsOnly) * ((int64_t)hMapUnits + 1) * 16;

    br_bit(&br); /* direct_8x8_inference_flag */
    if (br_bit(&br)) {
        const int64_t left = (int64_t)br_ue(&br), right = (int64_t)br_ue(&br);
        const int64_t top = (int64_t)br_ue(&br), bottom = (int64_t)br_ue(&br);
        const int64_t cropX = (chroma == 1 || chroma == 2) ? 2 : 1;
        const int64_t cropY = (2 - frameMbsOnly) * (chroma == 1 ? 2 : 1);
        width -= cropX * (left + right);
        height -= cropY * (top + bottom);
    }
    info->width = clamp32(width);
    info->height = clamp32(height);
    free(rbsp);
    return true;
}

/* The SPS of an avcC decoder configuration: the record's own SPS table when
 * it is well formed, else the last byte that looks like an SPS header with its
 * length byte before it. The copy always stays inside the extradata. */
static bool find_sps(const uint8_t* ext, int size, const uint8_t** sps, int* len)
{
    if (size >= 8 && ext[0] == 1 && (ext[5] & 0x1F) >= 1) {
        int l = (ext[6] << 8) | ext[7];
        if (l > 0 && 8 + l <= size && (ext[8] & 0x1F) == 7) {
            *sps = ext + 8;
            *len = l;
            return true;
        }
    }
    bool found = false;
    for (int i = 2; i < size; ++i) {
        if ((ext[i] & 0x1F) == 7 && ext[i - 2] == 0) {
            int l = ext[i - 1];
            if (i + l <= size) {
                *sps = ext + i;
                *len = l;
                found = true;
            }
        }
    }
    return found;
}

bool tzk_is_h264_progressive(const AVCodecParameters* par)
{
    tzk_sps_info info;
    memset(&info, 0, sizeof(info));
    const uint8_t* sps = NULL;
    int len = 0;
    if (par && par->extradata && par->extradata_size > 0 && find_sps(par->extradata, par->extradata_size, &sps, &len)) {
        tzk_h264_parse_sps(sps, (size_t)len, &info);
    }
    return info.frame_mbs_only_flag == 1;
}

bool tzk_is_h264_interlaced(const AVCodecParameters* par) { return !tzk_is_h264_progressive(par); }
