/*
 * tzk_probe.h - the upload media probe: a plain C module on FFmpeg that
 * describes a finished file before the quick uploader sends it.
 *
 *   tzk_api_xcode_probe  container, first video and first audio stream,
 *                        packet statistics and a verdict code (0 = passes)
 *   tzk_api_key_frames   real key frames near every two-minute mark of long
 *                        MP4 videos (H.264 / HEVC)
 *   tzk_api_moov_box     offset and size of the top-level "moov" box
 *
 * Every function keeps its state in the call and may run on several threads
 * at once. Diagnostics go through FFmpeg's logging (av_log, no context).
 * Records returned by the tzk_api_* functions are allocated with malloc and
 * owned by the caller (tzk_probe_result_free / tzk_key_frames_destroy / free).
 */
#ifndef TZK_PROBE_H
#define TZK_PROBE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct AVCodecParameters;
struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVRational;

#define TZK_VERSION "v1.0.7"
#define TZK_FIELD_SIZE 129 /* 128 characters and the terminating NUL */

/* Indices of the probe record's text fields. */
enum tzk_field {
    TZK_C_FORMAT_NAME = 0,
    TZK_C_SIZE,
    TZK_C_CONTAINER_DURATION,
    TZK_C_DURATION,
    TZK_C_START_TIME,
    TZK_C_AV_DELTA,
    TZK_A_BIT_RATE = 6,
    TZK_A_CHANNELS,
    TZK_A_CODEC_NAME,
    TZK_A_DURATION,
    TZK_A_FRAME_COUNT,
    TZK_A_PROFILE,
    TZK_A_R_FRAME_RATE,
    TZK_A_SAMPLE_RATE,
    TZK_A_START_TIME,
    TZK_A_STREAM_SIZE,
    TZK_V_AVG_FRAME_RATE = 16,
    TZK_V_AVG_FRAME_RATE_NUM,
    TZK_V_AVG_FRAME_RATE_DEN,
    TZK_V_BIT_RATE,
    TZK_V_BITS_PER_RAW_SAMPLE,
    TZK_V_CODEC_NAME,
    TZK_V_CODEC_TAG_STRING,
    TZK_V_COLOR_PRIMARIES,
    TZK_V_COLOR_RANGE,
    TZK_V_COLOR_SPACE,
    TZK_V_COLOR_TRANSFER,
    TZK_V_DISPLAY_ASPECT_RATIO,
    TZK_V_DISPLAY_ASPECT_RATIO_NUM,
    TZK_V_DISPLAY_ASPECT_RATIO_DEN,
    TZK_V_DURATION,
    TZK_V_FRAME_COUNT,
    TZK_V_FIELD_ORDER,
    TZK_V_HAS_B_FRAMES,
    TZK_V_HDR_FORMAT,
    TZK_V_HDR_FORMAT_COMPATIBILITY,
    TZK_V_HDR_FORMAT_LEVEL,
    TZK_V_HDR_FORMAT_PROFILE,
    TZK_V_HDR_FORMAT_SETTINGS,
    TZK_V_HDR_FORMAT_VERSION,
    TZK_V_HEIGHT,
    TZK_V_INTERLACED,
    TZK_V_IS_DTS_CFR,
    TZK_V_IS_PTS_CFR,
    TZK_V_IS_SPHERICAL,
    TZK_V_KEY_COUNT,
    TZK_V_LACK_INTRA,
    TZK_V_LEVEL,
    TZK_V_MAX_DTS_GOP_SIZE,
    TZK_V_MAX_PTS_GOP_SIZE,
    TZK_V_MAX_RATE,
    TZK_V_PASS_VIDEO_DECODING_TRIAL,
    TZK_V_PIX_FMT,
    TZK_V_PROFILE,
    TZK_V_PTS_DISORDER,
    TZK_V_R_FRAME_RATE,
    TZK_V_ROTATE,
    TZK_V_ROTATION,
    TZK_V_SCAN_ORDER,
    TZK_V_SCAN_TYPE,
    TZK_V_START_TIME,
    TZK_V_STREAM_SIZE,
    TZK_V_WIDTH,
    TZK_V_SPHERICAL_MAPPING = 63,
    TZK_V_STEREO_3D,
    TZK_CHECK_VIDEO_JUMP_START = 65,
    TZK_CHECK_VIDEO_JUMP_END,
    TZK_CHECK_AUDIO_JUMP_START,
    TZK_CHECK_AUDIO_JUMP_END,
    TZK_CHECK_AUDIO_LENGTH_RATIO,
    TZK_CHECK_VIDEO_AUDIO_LENGTH_RATIO,
    TZK_FIELD_COUNT = 71
};

/* The probe record: one allocation, fields as text (empty when not filled). */
typedef struct tzk_probe_result {
    char fields[TZK_FIELD_COUNT][TZK_FIELD_SIZE];
    const char* version;        /* TZK_VERSION */
    const char* ffmpeg_version; /* FFmpeg's own version text */
    uint32_t code;              /* verdict: 0 passes, else the first failed check */
} tzk_probe_result;

/* Group ("container_meta", "video_meta", "audio_meta", "spherical_meta", or
 * NULL for check-only fields) and key of a field, for the meta document. */
const char* tzk_probe_field_group(int field);
const char* tzk_probe_field_key(int field);

/* Probes path; never NULL unless the allocation fails. Free with free(). */
tzk_probe_result* tzk_api_xcode_probe(const char* path);
/* Fills the fields; 0, an FFmpeg error code or 9 (allocation failures).
 * Walks the packets of both streams in one read of the file. */
int tzk_xcode_probe(tzk_probe_result* result, const char* path);
/* As tzk_xcode_probe; two_pass reads the file once per stream (the older
 * way, kept for the benchmark). The fields are the same either way. */
int tzk_xcode_probe_ex(tzk_probe_result* result, const char* path, bool two_pass);
/* Sets result->code from the fields alone. */
void tzk_xcode_probe_check_through(tzk_probe_result* result);

/* Writes printf-formatted text into a field, cut to 128 characters. */
void probe_field_assign(char* field, const char* format, ...);
/* a - b < 0.00001 (one-sided). */
bool tzk_equal_double(double a, double b);
bool tzk_is_empty_char_array(const char* text);

/* ---- key frames, moov box, SPS ---------------------------------------- */

typedef struct tzk_key_frame {
    int64_t pts;     /* stream time base, shifted by a negative start time */
    double pts_time; /* seconds */
    int64_t dts;     /* as read */
    double dts_time; /* seconds */
    int64_t pos;     /* byte position, -1 when unknown */
} tzk_key_frame;

typedef struct tzk_key_frames {
    tzk_key_frame* frames;
    int64_t count;
    int64_t capacity;
} tzk_key_frames;

typedef struct tzk_array_double {
    double* values;
    int64_t count;
    int64_t capacity;
} tzk_array_double;

typedef struct tzk_moov_box {
    uint64_t offset; /* of the box header from the file start; 0 when none */
    uint64_t size;   /* header included; 0 when none */
} tzk_moov_box;

typedef struct tzk_sps_info {
    int32_t profile_idc;
    int32_t width;  /* luma samples after cropping */
    int32_t height; /* after cropping */
    int32_t frame_mbs_only_flag;
    int32_t mb_adaptive_frame_field_flag;
} tzk_sps_info;

int tzk_key_frames_init(tzk_key_frames* list, int64_t capacity);
int tzk_key_frames_append(tzk_key_frames* list, const tzk_key_frame* frame);
void tzk_key_frames_free(tzk_key_frames* list);
/* Frees the array and the list made by tzk_api_key_frames. */
void tzk_key_frames_destroy(tzk_key_frames* list);

int tzk_array_double_init(tzk_array_double* array, int64_t capacity);
int tzk_array_double_append(tzk_array_double* array, double value);
void tzk_array_double_free(tzk_array_double* array);

/* New list (possibly empty); caller frees with tzk_key_frames_destroy. */
tzk_key_frames* tzk_api_key_frames(const char* path);
/* 0 when the search ran to the end, else -1 or an FFmpeg error; entries
 * found before a failure stay. */
int tzk_key_frames_from_file(const char* path, tzk_key_frames* list);
/* Search positions in seconds for a stream of `duration` units of time_base. */
void tzk_get_key_frame_pos(tzk_array_double* positions, int64_t duration, int tb_num, int tb_den);

/* New record; {0, 0} when no moov box was found. Caller frees with free(). */
tzk_moov_box* tzk_api_moov_box(const char* path);
void tzk_parse_moov_box(const char* path, tzk_moov_box* box);

/* Parses an H.264 SPS NAL unit (header byte first). True when it is an SPS
 * with at least its type bits; fields not reached stay as they were (zero
 * them first). Never reads outside data[0..length). */
bool tzk_h264_parse_sps(const uint8_t* data, size_t length, tzk_sps_info* info);
bool tzk_is_h264_progressive(const struct AVCodecParameters* par);
bool tzk_is_h264_interlaced(const struct AVCodecParameters* par);

bool tzk_is_mp4(const struct AVFormatContext* fmt);
bool tzk_is_h264(const struct AVCodecParameters* par);
bool tzk_is_hevc(const struct AVCodecParameters* par);
bool tzk_video_can_be_mapped(int64_t seconds);
bool tzk_is_big_endian(void);

#ifdef __cplusplus
}
#endif

#endif /* TZK_PROBE_H */
