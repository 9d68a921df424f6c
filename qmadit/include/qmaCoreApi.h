/*
 * qmaCoreApi.h - the boundary of the engine library libqmaCore.
 *
 * Plain C, fixed-width types. The editor, the engine and the effects SDK all
 * include this one header for the records that cross the engine boundary:
 * frame, audio, event, file and move records, item kinds, result codes,
 * event identifiers, pixel-format codes and the engine function table.
 *
 * Ownership: the host owns the function table and every record it passes in;
 * the engine only reads or fills them during the call. Records the engine
 * hands to a callback are valid only during that callback.
 *
 * Threads: qmaCreateEngine / qmaDestroyEngine are called from the thread that
 * owns the engine's OpenGL 3.3 core context (the host's canvas thread). The
 * host must not create or destroy an engine while another thread is inside
 * an entry point.
 */
#ifndef QMA_CORE_API_H
#define QMA_CORE_API_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Marks a function that libqmaCore exports (the rest stays hidden). */
#if defined(__GNUC__)
#define QMA_API __attribute__((visibility("default")))
#else
#define QMA_API
#endif

/* ------------------------------------------------------------------------ */
/* Result codes (32-bit, returned as int). 0 is success.                    */
/* ------------------------------------------------------------------------ */
#define QMA_OK               0
#define QMA_ERR_FAILED       ((int)0x80100001) /* the operation failed */
#define QMA_ERR_THREAD       ((int)0x80100002) /* a thread could not be created */
#define QMA_ERR_NOTIMPL      ((int)0x80100003) /* not provided by a base class */
#define QMA_ERR_POINTER      ((int)0x80100004) /* missing argument or unknown handle */
#define QMA_ERR_STATUS       ((int)0x80100008) /* engine or object in the wrong state */
#define QMA_ERR_OPENGL       ((int)0x8010000b) /* OpenGL too old or GLEW could not start */
#define QMA_ERR_UPEND        ((int)0x8010000d) /* reversed-clip job or texture format failure */
#define QMA_ERR_END          ((int)0x80000001) /* end of media, or position past its end */
#define QMA_ERR_RETRY        ((int)0x80000002) /* nothing available now, call again */
#define QMA_ERR_NEEDMORE     ((int)0x80000005) /* more input is needed */
#define QMA_ERR_NODATA       ((int)0x80000007) /* nothing there */
#define QMA_ERR_MAKE_STUCK   ((int)0x84000102) /* export step made no progress */
#define QMA_ERR_MAKE_EMPTY   ((int)0x84000104) /* nothing to export */

/* Times. Every time an entry point takes (positions, trims, in and out
 * points, key-frame times, the time of a frame or audio block asked for, the
 * export and board ranges) is in milliseconds and lies within
 * +/-QMA_TIME_LIMIT (2^40 ms, about 34 years), beyond anything a timeline
 * reaches. A time outside that range changes nothing and is answered with
 * QMA_ERR_POINTER (-1 by qma_SetMoviePos, NULL by qma_AddMedia), so that no
 * sum of times inside the engine can overflow. Negative times that mean
 * "keep" (a move to position -1) stay allowed within the range. */
#define QMA_TIME_LIMIT       ((int64_t)1 << 40)

/* Version word stored in word 0 of the engine table. */
#define QMA_ENGINE_VERSION   0x10000000u

/* Engine states kept by the engine instance. */
#define QMA_STATE_EDIT       2
#define QMA_STATE_PLAYING    3
#define QMA_STATE_MAKING     4
#define QMA_STATE_DESTROYING 100

/* ------------------------------------------------------------------------ */
/* Event identifiers sent to the host's notify callback.                    */
/* ------------------------------------------------------------------------ */
#define QMA_EVENT_ITEM_CHANGED     0x12000003 /* an item or the canvas changed; data: item or NULL */
#define QMA_EVENT_PLAY_POS         0x12000004 /* playback: after a seek, or end of movie reached */
#define QMA_EVENT_MEDIA_READY      0x1300000a /* a media item is ready; value: ready flag */
#define QMA_EVENT_UPEND_PROGRESS   0x15000000 /* reversed clip: value percent (100 at the end) */
#define QMA_EVENT_UPEND_FAILED     0x15000001 /* reversed clip failed: value QMA_ERR_UPEND */
#define QMA_EVENT_MAKE_PROGRESS    0x16000000 /* export progress: value percent, llValue position */
#define QMA_EVENT_MAKE_FAILED      0x16000001 /* export failed: value the failure code; the file is removed */
#define QMA_EVENT_MAKE_FINISHED    0x16000002 /* export finished: the file is complete */
#define QMA_EVENT_LOAD_START       0x20000000 /* project loading started; data: movie manager */
#define QMA_EVENT_LOAD_TRACK       0x20000001 /* a track was read; value: track number; data: track */
#define QMA_EVENT_LOAD_ITEM        0x20000002 /* an item was read or copied; data: item */
#define QMA_EVENT_LOAD_SUBITEM     0x20000003 /* a sub-item was read; data: item */
#define QMA_EVENT_MEDIA_STATE      0x20000004 /* media state changed; value 1 or 0 */
#define QMA_EVENT_LOAD_FINISHED    0x20000010 /* project loading finished */
#define QMA_EVENT_PREVIEW_FILL     0x20000102 /* preview track fills a frame or audio block */

/* ------------------------------------------------------------------------ */
/* Item kinds given to qma_AddMedia.                                        */
/* ------------------------------------------------------------------------ */
typedef int32_t QMA_ITEM;
#define QMA_ITEM_VIDEO       1
#define QMA_ITEM_AUDIO       2
#define QMA_ITEM_IMAGE       3
#define QMA_ITEM_CAPTION     4
#define QMA_ITEM_FILTER      5
#define QMA_ITEM_EFFECT      6
#define QMA_ITEM_TRANSITION  7
#define QMA_ITEM_COLOR       8

/* Item kind of qma_AddMedia for an item described by JSON text (no item is made). */
#define QMA_ITEM_JSON        200

/* ------------------------------------------------------------------------ */
/* Movie parameters (qma_SetMovieParam / qma_GetMovieParam). "int" is the   */
/* int argument, "ll" the long long one, "data" the pointer.                */
/* ------------------------------------------------------------------------ */
#define QMA_MPARAM_WIDTH          1    /* int: movie width, rounded toward zero to even */
#define QMA_MPARAM_HEIGHT         2    /* int: movie height, rounded the same way */
#define QMA_MPARAM_FRAME_DUR      3    /* set: int n > 0, ll t > 0 -> frame duration t / n us (1 to INT_MAX); get: int us, ll 1000000 */
#define QMA_MPARAM_BITRATE_LEVEL  4    /* int: export bit-rate level */
#define QMA_MPARAM_SAMPLE_RATE    5    /* int: audio sample rate */
#define QMA_MPARAM_CHANNELS       6    /* int: audio channel count */
#define QMA_MPARAM_THUMB_WIDTH    7    /* int */
#define QMA_MPARAM_THUMB_HEIGHT   8    /* int */
#define QMA_MPARAM_PREVW_WIDTH    9    /* int */
#define QMA_MPARAM_PREVW_HEIGHT   10   /* int */
#define QMA_MPARAM_HOST_FLAG      11   /* int: the host's whole-movie mute (stored only) */
#define QMA_MPARAM_MOVIE_SIZE     12   /* set: int w, ll h (low 32 bits), both made even */
#define QMA_MPARAM_PREVW_SIZE     13   /* set: int w, ll h (low 32 bits) */
#define QMA_MPARAM_CODEC          14   /* int: export codec, 0 H.264, 1 HEVC */
#define QMA_MPARAM_THREAD         15   /* set: the calling thread becomes the engine's creating thread */
#define QMA_MPARAM_PLAY_SPEED     16   /* data: double* playback speed */
#define QMA_MPARAM_CANVAS_COLOR   17   /* ll: canvas colour 0xRRGGBB */
#define QMA_MPARAM_HW_DECODE      18   /* int: hardware decoding on/off */
#define QMA_MPARAM_HW_ENCODE      19   /* int: hardware encoding on/off */
#define QMA_MPARAM_BOARD_START    33   /* ll */
#define QMA_MPARAM_BOARD_END      34   /* ll */
#define QMA_MPARAM_BOARD_SCALE    35   /* data: double* */
#define QMA_MPARAM_CUR_POS        37   /* get ll: current movie position */
#define QMA_MPARAM_MOVIE_DUR      38   /* get ll: movie duration (recomputed first) */
#define QMA_MPARAM_QUICK_MODE     41   /* int */
#define QMA_MPARAM_MEDIA_ROOT     48   /* data: text of at most 1023 characters */
#define QMA_MPARAM_DRAFT_FOLDER   49   /* data: text of at most 1023 characters */
#define QMA_MPARAM_DEFAULT_FONT   50   /* data: text */
#define QMA_MPARAM_SDK_RES_FOLDER 51   /* data: text, required */
#define QMA_MPARAM_TRACK_INDEX    90   /* data: track; set int: its new number (re-sorts the tracks); get int */
#define QMA_MPARAM_COPY_ITEM      96   /* data: pointer to an item handle, replaced by the copy; ll position; int track number */
#define QMA_MPARAM_HOLD_ITEM      97   /* data: item the host keeps a handle to */
#define QMA_MPARAM_RELEASE_ITEM   98   /* data: item the host lets go of */
#define QMA_MPARAM_TRACK_ITEMS    99   /* get; data: pointer to a track handle (track parameter 0x63); int: item count */
#define QMA_MPARAM_PLAY_TIME      256  /* get ll: the playback clock's time */
#define QMA_MPARAM_MAKE_STEP      257  /* set; data: long long* export position (may be NULL) */
#define QMA_MPARAM_MAKE_START     258  /* ll */
#define QMA_MPARAM_MAKE_END       259  /* ll */
#define QMA_MPARAM_RELEASE        288  /* set: release the movie and free the media list */
#define QMA_MPARAM_RESET          289  /* set: release the movie, keep the media list */
#define QMA_MPARAM_PAUSE          290  /* set: toggle pause (data int* playing); get int: clock running */
#define QMA_MPARAM_SORT_ADJUST    291  /* set: re-sort the tracks and lay out their items */
#define QMA_MPARAM_ITEM_JSON      324  /* set data: JSON text (adds an item); get int id, data: item slot */
#define QMA_MPARAM_MOD_JSON       325  /* set data: JSON text (changes an item) */
#define QMA_MPARAM_POS_SWITCH     326  /* int */
#define QMA_MPARAM_KEY_SYNC_HOLD  0x146 /* int */
#define QMA_MPARAM_SEARCH_ID      336  /* int: the editor's search identifier */
#define QMA_MPARAM_TRACK_AUDIO    0x1001 /* data: track; int: audio block rule */
#define QMA_MPARAM_TRACK_VIDEO    0x1002 /* data: track; int: video block rule (0 always, 2 not while exporting, 3 only while exporting, other never) */
#define QMA_MPARAM_LOAD_NEXT      0x50000 /* data: item whose resources to load, or NULL */
#define QMA_MPARAM_LOAD_DONE      0x50001

/* Media parameters answered by the entry points themselves (the rest go to
 * the item). */
#define QMA_IPARAM_CLOCK_RATE     260     /* set: engine clock rate = int / ll */
#define QMA_IPARAM_KIND           0x10000 /* get int: QMA_ITEM */
#define QMA_IPARAM_NAME           0x10001 /* get data: char** */
#define QMA_IPARAM_MEDIA_DUR      0x10002 /* get ll */
#define QMA_IPARAM_VIDEO_WIDTH    0x10003 /* get int */
#define QMA_IPARAM_VIDEO_HEIGHT   0x10004 /* get int */
#define QMA_IPARAM_FRAME_RATE     0x10005 /* get int rate value, ll 1000 */
#define QMA_IPARAM_SRC_PATH       0x10006 /* get data: char** */
#define QMA_IPARAM_ITEM_ID        0x10007 /* get int */
#define QMA_IPARAM_THUMBS         0x10008 /* set: ll start (low 32) / end (high 32), data: qmaVideoData* */
#define QMA_IPARAM_SAMPLE_RATE    0x1000a /* get int */
#define QMA_IPARAM_CHANNELS       0x1000b /* get int */
#define QMA_IPARAM_MOD_JSON       0x10030 /* set data: JSON text */
#define QMA_IPARAM_MOVIE_RECT     0x10032 /* data: four floats */
#define QMA_IPARAM_MOVIE_RECT_IN  0x10034 /* get data: four floats */
#define QMA_IPARAM_FLIP_X         0x10041 /* int */
#define QMA_IPARAM_FLIP_Y         0x10042 /* int */
#define QMA_IPARAM_SPEED          0x10044 /* data: double*, a finite factor in (1e-6, 1e6] */
#define QMA_IPARAM_UPEND          0x10045 /* set int: reversed playback on/off */
#define QMA_IPARAM_MOVE_TO_TRACK  0x1004f /* set data: track */
#define QMA_IPARAM_COLOR_PROP     0x10050 /* data: 44-byte colour record */
#define QMA_IPARAM_FACE_PROP      0x1005c /* data: 20-byte record */
#define QMA_IPARAM_TIMING         0x10090 /* set: item's own, then the movie duration is recomputed */
#define QMA_IPARAM_PARENT         0x20103 /* get data: void** */
#define QMA_IPARAM_MEDIA_POS      0x30011 /* get ll: trim in */
#define QMA_IPARAM_MEDIA_END      0x30012 /* get ll: trim out */
#define QMA_IPARAM_MOVIE_POS      0x30021 /* get ll: in point */
#define QMA_IPARAM_MOVIE_END      0x30022 /* get ll: out point */
#define QMA_IPARAM_VIDEO_TIME     0x30023 /* get ll in/out: movie time -> media time */
#define QMA_IPARAM_SPEED_TIME     0x30024 /* get ll in/out: movie time -> speed-mapped time */
#define QMA_IPARAM_SELECT         0x4004a /* set int; get: result is 1 or 0 */
#define QMA_IPARAM_SEND_KEY       0x4004b
#define QMA_IPARAM_MOUSE_DOWN     0x4004c
#define QMA_IPARAM_SEND_CHAR      0x4004d
#define QMA_IPARAM_KEY_TIMES      0x21670 /* get data: qmaKeyTimes* (below) */

/* The times of one key-frame list of an item, read with QMA_IPARAM_KEY_TIMES.
 * The host sets nKeyId to a key-frame parameter (0x21502-0x21507,
 * 0x21550-0x21558, 0x21600), pTimes to a buffer of nCapacity entries. The
 * engine writes min(nCapacity, key count) key times, ascending, on the
 * item's media axis (trim-in + time into the clip), and sets nCount to the
 * number of keys in the list, which may exceed nCapacity: the host then asks
 * again with more room. pTimes may be NULL when nCapacity is 0. Results: 0,
 * QMA_ERR_POINTER without a record, QMA_ERR_FAILED for an id that names no
 * key-frame list of the item. The list is a snapshot taken during the call. */
typedef struct qmaKeyTimes {
    int32_t nKeyId;     /* in: key-frame parameter id */
    int32_t nCapacity;  /* in: entries pTimes has room for */
    int32_t nCount;     /* out: keys in the list */
    int32_t nReserved;  /* zero */
    int64_t* pTimes;    /* in: caller's buffer; out: key times (ms) */
} qmaKeyTimes;

/* Picture kind of qma_GetVideoData (the engine ignores it). */
typedef int32_t QMA_VIDEO;
#define QMA_VIDEO_FRAME      0

/* Orientation tag of a frame record. */
typedef int32_t QMA_POS_TAG;

/* ------------------------------------------------------------------------ */
/* Engine pixel formats (the engine's own codes; mapped to FFmpeg by name). */
/* ------------------------------------------------------------------------ */
typedef int32_t QMA_PIXFMT;
#define QMA_PIXFMT_NONE        0
#define QMA_PIXFMT_YUV420P     1
#define QMA_PIXFMT_NV12        2
#define QMA_PIXFMT_YUVJ420P    3   /* full range */
#define QMA_PIXFMT_YUV444P     5
#define QMA_PIXFMT_YUVJ444P    6   /* full range */
#define QMA_PIXFMT_YUV420P10   10
#define QMA_PIXFMT_RGBA        30
#define QMA_PIXFMT_BGRA        31
#define QMA_PIXFMT_RGB24       32
#define QMA_PIXFMT_BGR24       33
#define QMA_PIXFMT_YUV420P16   47
#define QMA_PIXFMT_YUV444P16   51
#define QMA_PIXFMT_YUV444P10   70
#define QMA_PIXFMT_CUDA        119 /* hardware surface */
#define QMA_PIXFMT_P010        161
#define QMA_PIXFMT_P016        172
#define QMA_PIXFMT_D3D11       174 /* hardware surface */

/* Request mode the host puts into qmaVideoData.nMode to ask for a texture. */
#define QMA_VIDEO_MODE_TEXTURE 3
/* Mode of the frames an export renders (set by the engine itself). */
#define QMA_VIDEO_MODE_EXPORT  4

/* ------------------------------------------------------------------------ */
/* Movie parameter identifiers (qma_SetMovieParam / qma_GetMovieParam).     */
/* Values travel in the int, long long and data slots as noted.             */
/* ------------------------------------------------------------------------ */
#define QMA_MOVIE_WIDTH            1     /* int: output width (rounded to even) */
#define QMA_MOVIE_HEIGHT           2     /* int: output height (rounded to even) */
#define QMA_MOVIE_FRAME_DURATION   3     /* set: int fps n, long long t -> t/n us; get: int us */
#define QMA_MOVIE_BITRATE_LEVEL    4     /* int: percent scaling the encoders' bit rates */
#define QMA_MOVIE_SAMPLE_RATE      5     /* int */
#define QMA_MOVIE_CHANNELS         6     /* int */
#define QMA_MOVIE_THUMB_WIDTH      7     /* int */
#define QMA_MOVIE_THUMB_HEIGHT     8     /* int */
#define QMA_MOVIE_PREVIEW_WIDTH    9     /* int */
#define QMA_MOVIE_PREVIEW_HEIGHT   10    /* int */
#define QMA_MOVIE_HOST_FLAG        11    /* int: the host's whole-movie mute, stored only */
#define QMA_MOVIE_SIZE             12    /* int w, long long h: movie size */
#define QMA_MOVIE_PREVIEW_SIZE     13    /* int w, long long h: preview size */
#define QMA_MOVIE_CODEC            14    /* int: 0 H.264, 1 HEVC */
#define QMA_MOVIE_CREATE_THREAD    15    /* set: the calling thread becomes the creating thread */
#define QMA_MOVIE_PLAY_SPEED       16    /* data double* */
#define QMA_MOVIE_CANVAS_COLOR     17    /* long long */
#define QMA_MOVIE_HW_DECODE        18    /* int: 0 or 1 */
#define QMA_MOVIE_HW_ENCODE        19    /* int: 0 or 1 */
#define QMA_MOVIE_BOARD_START      33    /* long long */
#define QMA_MOVIE_BOARD_END        34    /* long long */
#define QMA_MOVIE_BOARD_SCALE      35    /* data double* */
#define QMA_MOVIE_CUR_POS          37    /* get: long long current position (ms) */
#define QMA_MOVIE_DURATION         38    /* get: long long movie duration (ms) */
#define QMA_MOVIE_QUICK_MODE       41    /* int */
#define QMA_MOVIE_MEDIA_ROOT       48    /* data: text of at most 1023 characters */
#define QMA_MOVIE_DRAFT_FOLDER     49    /* data: text of at most 1023 characters */
#define QMA_MOVIE_DEFAULT_FONT     50    /* data: text */
#define QMA_MOVIE_SDK_RES_FOLDER   51    /* data: text (required) */
#define QMA_MOVIE_TRACK_NUMBER     90    /* data: track; int: its number */
#define QMA_MOVIE_COPY_ITEM        96    /* data: pointer to an item handle, replaced by its copy */
#define QMA_MOVIE_KEEP_ITEM        97    /* data: item */
#define QMA_MOVIE_UNKEEP_ITEM      98    /* data: item */
#define QMA_MOVIE_TRACK_PARAM      99    /* get: data pointer to a track handle */
#define QMA_MOVIE_PLAY_TIME        256   /* get: long long play time of playback (ms) */
#define QMA_MOVIE_MAKE_STEP        257   /* set: one export step; data long long* receives the position */
#define QMA_MOVIE_MAKE_START       258   /* long long */
#define QMA_MOVIE_MAKE_END         259   /* long long */
#define QMA_MOVIE_RELEASE          288   /* set: free the media list and release the movie */
#define QMA_MOVIE_RESET            289   /* set: reset the movie */
#define QMA_MOVIE_PAUSE_TOGGLE     290   /* set: toggle playback pause; get: int 1 while playing */
#define QMA_MOVIE_SORT_ADJUST      291   /* set: re-sort and adjust tracks */
#define QMA_MOVIE_ITEM_BY_JSON     324   /* set: add an item from JSON; get: item by identifier */
#define QMA_MOVIE_MOD_BY_JSON      325   /* set: modify an item from JSON */
#define QMA_MOVIE_POS_SWITCH       326   /* int */
#define QMA_MOVIE_SEARCH_ID        336   /* int: the editor's search identifier */
#define QMA_MOVIE_TRACK_AUDIO      0x1001 /* data: track; block or mute its audio */
#define QMA_MOVIE_TRACK_VIDEO      0x1002 /* data: track; block its video */
#define QMA_MOVIE_LOAD_NEXT        0x50000 /* set: load an item's resources, read the next project part */
#define QMA_MOVIE_LOAD_END         0x50001 /* set: end the project loader */

/* Media (item) parameter identifiers (qma_SetMediaParam / qma_GetMediaParam). */
#define QMA_MEDIA_KIND             0x10000 /* get int: QMA_ITEM */
#define QMA_MEDIA_NAME             0x10001 /* get data char**: item name */
#define QMA_MEDIA_DURATION         0x10002 /* get long long: media duration */
#define QMA_MEDIA_WIDTH            0x10003 /* get int */
#define QMA_MEDIA_HEIGHT           0x10004 /* get int */
#define QMA_MEDIA_FRAME_RATE       0x10005 /* get int rate value, long long 1000 */
#define QMA_MEDIA_PATH             0x10006 /* get data char**: source path */
#define QMA_MEDIA_ID               0x10007 /* get int: item identifier */
#define QMA_MEDIA_THUMBS           0x10008 /* set: fill thumbnails (long long: start low, end high 32 bits) */
#define QMA_MEDIA_SAMPLE_RATE      0x1000a /* get int */
#define QMA_MEDIA_CHANNELS         0x1000b /* get int */
#define QMA_MEDIA_DETACH_AUDIO     0x1000d
#define QMA_MEDIA_MOD_BY_JSON      0x10030 /* set data: JSON text */
#define QMA_MEDIA_MOVIE_RECT       0x10032 /* data: four floats */
#define QMA_MEDIA_MOVIE_RECT_IN    0x10034 /* get data: inner movie rectangle */
#define QMA_MEDIA_CORNERS          0x10035
#define QMA_MEDIA_POSITION         0x10037
#define QMA_MEDIA_SCALE            0x10038
#define QMA_MEDIA_UNCROPPED_RECT   0x1003d
#define QMA_MEDIA_CROP_RECT        0x1003f
#define QMA_MEDIA_ROTATION         0x10040
#define QMA_MEDIA_VALUE_A          0x10041 /* int stored as it comes */
#define QMA_MEDIA_VALUE_B          0x10042 /* int stored as it comes */
#define QMA_MEDIA_SPEED            0x10044 /* data double*: constant speed factor */
#define QMA_MEDIA_REVERSE          0x10045 /* set int: reversed playback on/off */
#define QMA_MEDIA_PREV_ITEM        0x1004d
#define QMA_MEDIA_NEXT_ITEM        0x1004e
#define QMA_MEDIA_MOVE_TO_TRACK    0x1004f /* set data: target track */
#define QMA_MEDIA_RECORD44         0x10050 /* data: 44-byte item record */
#define QMA_MEDIA_RECORD20         0x1005c /* data: 20-byte item record */
#define QMA_MEDIA_FONT_FILE        0x10081
#define QMA_MEDIA_ITEM_PARAM       0x10090 /* set: item parameter, then the duration is recomputed */
#define QMA_MEDIA_SPEED_CURVE      0x10200
#define QMA_MEDIA_VOLUME           0x10301
#define QMA_MEDIA_CHROMA_ON        0x10700
#define QMA_MEDIA_CHROMA_COLOR     0x10701
#define QMA_MEDIA_CHROMA_TOLERANCE 0x10702
#define QMA_MEDIA_CHROMA_SOFTNESS  0x10703
#define QMA_MEDIA_CHROMA_RADIUS    0x10704
#define QMA_MEDIA_LINKED_OBJECT    0x20103 /* get data void**: linked object */
#define QMA_MEDIA_CLOCK_RATE       260     /* set: engine clock rate = int / long long */
#define QMA_MEDIA_TRIM_IN          0x30011 /* long long: media start */
#define QMA_MEDIA_TRIM_OUT         0x30012 /* long long: media end */
#define QMA_MEDIA_MOVIE_IN         0x30021 /* long long: movie position */
#define QMA_MEDIA_MOVIE_OUT        0x30022 /* long long: movie end */
#define QMA_MEDIA_VIDEO_TIME       0x30023 /* in/out long long: movie time -> media time */
#define QMA_MEDIA_SPEED_TIME       0x30024 /* in/out long long: movie time -> speed-mapped time */
#define QMA_MEDIA_HOLD_FRAME       0x40049
#define QMA_MEDIA_SELECT           0x4004a /* set int > 0 selects; get: result is the state */
#define QMA_MEDIA_SEND_KEY         0x4004b
#define QMA_MEDIA_MOUSE_DOWN       0x4004c
#define QMA_MEDIA_SEND_CHAR        0x4004d

/* ------------------------------------------------------------------------ */
/* Records.                                                                 */
/* ------------------------------------------------------------------------ */

/* One frame. The host allocates it and the engine fills it. */
typedef struct qmaVideoData {
    uint8_t* pData[4];        /* pixel data of planes 0..2; [3] unused by the engine */
    int32_t nStride[4];       /* line strides in bytes of planes 0..2; [3] unused */
    QMA_PIXFMT nPixFmt;       /* engine pixel format */
    uint32_t nTexture;        /* GL texture of the frame, written when rendered into a texture */
    int32_t nMode;            /* host: QMA_VIDEO_MODE_TEXTURE asks for a texture; export: frame buffer name */
    int32_t nWidth;           /* frame width in pixels */
    int32_t nHeight;          /* frame height in pixels */
    int64_t llTime;           /* time of the frame in movie milliseconds */
    int64_t llRendData;       /* used only by the engine's effect and caption renderers */
    int32_t nRendData;        /* used only by the engine's effect and caption renderers */
    float fSrcLeft, fSrcTop, fSrcRight, fSrcBottom; /* source rectangle in texture coordinates; right <= 0: whole frame */
    float fDrwLeft, fDrwTop, fDrwRight, fDrwBottom; /* second rectangle used by the item renderers */
    int32_t nPosX, nPosY;     /* placement rectangle origin */
    int32_t nPosW, nPosH;     /* placement size; the host puts its canvas size here */
    int32_t nReserved;        /* not used by the engine */
    int32_t nColorRange;      /* FFmpeg numbering: colour range */
    int32_t nColorPrimaries;  /* FFmpeg numbering: primaries */
    int32_t nColorTrc;        /* FFmpeg numbering: transfer characteristic */
    int32_t nColorSpace;      /* FFmpeg numbering: matrix */
    uint32_t nCanvasTex;      /* movie canvas render texture, filled by the movie renderer */
    uint32_t nCanvasFbo;      /* movie canvas frame buffer, filled by the movie renderer */
    int32_t nFFPixFmt;        /* FFmpeg pixel format of the source frame */
    void* pHwFramesCtx;       /* FFmpeg hardware frames context (AVBufferRef*) of a hardware frame, or NULL */
    QMA_POS_TAG nPosTag;      /* orientation tag */
} qmaVideoData;

/* One block of audio: 1024 frames of planar 32-bit float, channel 0 first. */
typedef struct qmaAudioData {
    void* pBuff;              /* sample buffer, owned by the caller (required) */
    int32_t nSize;            /* size of the buffer in bytes */
    int64_t llTime;           /* movie time in ms of the block's first sample */
    int32_t nReserved;        /* not used by the engine */
    int32_t nSampleRate;      /* samples per second */
    int32_t nChannels;        /* channel count */
} qmaAudioData;

/* What the notify callback receives. Valid only during the callback. */
typedef struct qmaEventItem {
    int32_t nEventID;         /* QMA_EVENT_* */
    int32_t nValue;           /* event's int value */
    int64_t llValue;          /* event's 64-bit value */
    void* pData;              /* event's data (item, record or NULL) */
    int32_t nDelay;           /* delay in ms; negative: handle at once */
} qmaEventItem;

/* Record of the file callback; the engine stores the callback and never calls it. */
typedef struct qmaFileData {
    int32_t nSize;            /* size of this record in bytes */
    int32_t nFlags;           /* reserved, 0 */
    const char* pPath;        /* file path (UTF-8) */
    void* pReserved;          /* reserved, NULL */
} qmaFileData;

/* Media parameters 0x10060, 0x10061, 0x10062 of a video clip (in, out and
 * combined animation): the effect package that animates the clip. */
typedef struct qmaAnimationData {
    intptr_t nReserved;       /* not read by the engine */
    const char* pPath;        /* effect package folder (UTF-8) */
} qmaAnimationData;

/* Media parameter 0x20100 of a video clip: adds a sub-item of nKind (2 audio,
 * 3 image, 4 caption, 5 filter, 6 effect) opened on pPath; the engine writes
 * the new item's handle into hItem. The clip owns the sub-item. */
typedef struct qmaSubItemData {
    int32_t nReserved;        /* not read by the engine */
    int32_t nKind;            /* item kind, 2 to 6 */
    const char* pPath;        /* file or package to open (UTF-8) */
    void* hItem;              /* out: the new sub-item */
} qmaSubItemData;

/* One entry of a group move (qma_MovMovieItems). */
typedef struct qmaItemMoving {
    void* pItem;              /* the item handle */
    void* pTrack;             /* the target track handle */
    int64_t llPos;            /* new movie position in ms; negative: keep the position */
    int64_t llReserved[2];    /* not read by the engine */
} qmaItemMoving;

/* ------------------------------------------------------------------------ */
/* Host callbacks. Each gets the host's user data, the record and a flag.   */
/* They may be called from any engine thread.                               */
/* ------------------------------------------------------------------------ */
/* bNow is true exactly when the event's delay is negative. Result ignored. */
typedef int (*qmaNotifyCallback)(void* pUser, qmaEventItem* pItem, bool bNow);
typedef int (*qmaFileCallback)(void* pUser, qmaFileData* pData, bool bFlag);
typedef int (*qmaVideoCallback)(void* pUser, qmaVideoData* pData, bool bFlag);
typedef int (*qmaAudioCallback)(void* pUser, qmaAudioData* pData, bool bFlag);

/* ------------------------------------------------------------------------ */
/* Entry points of the engine table. Handles: engine, track and item        */
/* handles are opaque; acting entry points refuse unknown handles.          */
/* ------------------------------------------------------------------------ */
typedef void* QMA_ENGINE;
typedef void* QMA_TRACK;
typedef void* QMA_MEDIA;

typedef int (*qma_SetNotify_t)(QMA_ENGINE h, void* pUser, qmaNotifyCallback fNotify, qmaFileCallback fFile);
typedef int (*qma_SetRender_t)(QMA_ENGINE h, void* pUser, qmaVideoCallback fVideo, qmaAudioCallback fAudio);
typedef int (*qma_OpenFile_t)(QMA_ENGINE h, const char* pPath);
typedef int (*qma_SaveFile_t)(QMA_ENGINE h, const char* pPath);
typedef QMA_TRACK (*qma_CreateTrack_t)(QMA_ENGINE h, int nTrackNum);
typedef int (*qma_RemoveTrack_t)(QMA_ENGINE h, QMA_TRACK hTrack);
typedef QMA_MEDIA (*qma_AddMedia_t)(QMA_ENGINE h, QMA_TRACK hTrack, const char* pPathOrJson, QMA_ITEM nKind, long long llPos);
typedef int (*qma_DelMovieItem_t)(QMA_ENGINE h, QMA_MEDIA hItem);
typedef int (*qma_MovMovieItem_t)(QMA_ENGINE h, QMA_MEDIA hItem, QMA_TRACK hTrack, long long llPos);
typedef int (*qma_CutMovieItem_t)(QMA_ENGINE h, QMA_MEDIA hItem, long long llPos, int nMode, void** ppNewItem);
typedef int (*qma_MovMovieItems_t)(QMA_ENGINE h, qmaItemMoving* pItems, int nCount, int nOption);
typedef long long (*qma_GetMoviePos_t)(QMA_ENGINE h);
typedef long long (*qma_SetMoviePos_t)(QMA_ENGINE h, long long llPos);
typedef long long (*qma_GetMovieDur_t)(QMA_ENGINE h);
typedef int (*qma_GetVideoData_t)(QMA_ENGINE h, long long llPos, QMA_VIDEO nKind);
typedef int (*qma_GetAudioData_t)(QMA_ENGINE h, long long llPos, int nValue);
typedef int (*qma_RendVideoData_t)(QMA_ENGINE h, long long llPos, int nOpt1, int nOpt2, int nOpt3);
typedef int (*qma_FillVideoData_t)(QMA_ENGINE h, qmaVideoData* pData);
typedef int (*qma_FillAudioData_t)(QMA_ENGINE h, qmaAudioData* pData);
typedef int (*qma_Play_t)(QMA_ENGINE h);
typedef int (*qma_Make_t)(QMA_ENGINE h, const char* pOutPath);
typedef int (*qma_Stop_t)(QMA_ENGINE h);
typedef int (*qma_GetTrackNum_t)(QMA_ENGINE h);
typedef QMA_TRACK (*qma_GetTrackObj_t)(QMA_ENGINE h, int nIndex, int* pTrackNum);
typedef int (*qma_GetTrackItemNum_t)(QMA_ENGINE h, QMA_TRACK hTrack);
typedef QMA_MEDIA (*qma_GetTrackItemObj_t)(QMA_ENGINE h, QMA_TRACK hTrack, int nIndex);
typedef int (*qma_SetMovieParam_t)(QMA_ENGINE h, int nId, int nValue, long long llValue, void* pData);
typedef int (*qma_GetMovieParam_t)(QMA_ENGINE h, int nId, int* pValue, long long* pllValue, void* pData);
typedef int (*qma_FillThumbData_t)(QMA_MEDIA hItem, long long llStart, long long llEnd, int nCount, qmaVideoData* pData);
typedef int (*qma_SetMediaParam_t)(QMA_MEDIA hItem, int nId, int nValue, long long llValue, void* pData);
typedef int (*qma_GetMediaParam_t)(QMA_MEDIA hItem, int nId, int* pValue, long long* pllValue, void* pData);

/* The engine table: 33 pointer-size words owned by the caller. */
typedef struct qmaEngineTable {
    uintptr_t nVersion;                      /* 0: QMA_ENGINE_VERSION (upper half 0) */
    QMA_ENGINE hEngine;                      /* 1: engine handle */
    qma_SetNotify_t qma_SetNotify;           /* 2 */
    qma_SetRender_t qma_SetRender;           /* 3 */
    qma_OpenFile_t qma_OpenFile;             /* 4 */
    qma_SaveFile_t qma_SaveFile;             /* 5 */
    qma_CreateTrack_t qma_CreateTrack;       /* 6 */
    qma_RemoveTrack_t qma_RemoveTrack;       /* 7 */
    qma_AddMedia_t qma_AddMedia;             /* 8 */
    qma_DelMovieItem_t qma_DelMovieItem;     /* 9 */
    qma_MovMovieItem_t qma_MovMovieItem;     /* 10 */
    qma_CutMovieItem_t qma_CutMovieItem;     /* 11 */
    qma_MovMovieItems_t qma_MovMovieItems;   /* 12 */
    qma_GetMoviePos_t qma_GetMoviePos;       /* 13 */
    qma_SetMoviePos_t qma_SetMoviePos;       /* 14 */
    qma_GetMovieDur_t qma_GetMovieDur;       /* 15 */
    qma_GetVideoData_t qma_GetVideoData;     /* 16 */
    qma_GetAudioData_t qma_GetAudioData;     /* 17 */
    qma_RendVideoData_t qma_RendVideoData;   /* 18 */
    qma_FillVideoData_t qma_FillVideoData;   /* 19 */
    qma_FillAudioData_t qma_FillAudioData;   /* 20 */
    qma_Play_t qma_Play;                     /* 21 */
    qma_Make_t qma_Make;                     /* 22 */
    qma_Stop_t qma_Stop;                     /* 23 */
    qma_GetTrackNum_t qma_GetTrackNum;       /* 24 */
    qma_GetTrackObj_t qma_GetTrackObj;       /* 25 */
    qma_GetTrackItemNum_t qma_GetTrackItemNum; /* 26 */
    qma_GetTrackItemObj_t qma_GetTrackItemObj; /* 27 */
    qma_SetMovieParam_t qma_SetMovieParam;   /* 28 */
    qma_GetMovieParam_t qma_GetMovieParam;   /* 29 */
    qma_FillThumbData_t qma_FillThumbData;   /* 30 */
    qma_SetMediaParam_t qma_SetMediaParam;   /* 31 */
    qma_GetMediaParam_t qma_GetMediaParam;   /* 32 */
} qmaEngineTable;

#define QMA_ENGINE_TABLE_WORDS 33

/* ------------------------------------------------------------------------ */
/* Exported engine entry points (resolve by name after dlopen).             */
/* ------------------------------------------------------------------------ */

/* Creates an engine on the OpenGL 3.3+ core context current on the calling
 * thread. Zeroes all 33 words of *pTable, then fills word 0 (version) and
 * word 1 (handle). Returns 0; QMA_ERR_POINTER for a NULL table;
 * QMA_ERR_OPENGL (table left zero) when the context is older than 3.3 or
 * missing. */
QMA_API int qmaCreateEngine(qmaEngineTable* pTable);
typedef int (*qmaCreateEngine_t)(qmaEngineTable* pTable);

/* Binds the effects SDK for the engine of pTable. 0 when the SDK engine is
 * available, QMA_ERR_FAILED when not, QMA_ERR_POINTER for a NULL table or
 * handle. Call on the engine's GL thread. */
QMA_API int qmaInitEngine(qmaEngineTable* pTable);
typedef int (*qmaInitEngine_t)(qmaEngineTable* pTable);

/* Destroys the engine of pTable and clears word 1. QMA_ERR_POINTER for a NULL
 * table or handle, or a handle that is not a live engine. The caller frees
 * the table. Call on the engine's GL thread. */
QMA_API int qmaDestroyEngine(qmaEngineTable* pTable);
typedef int (*qmaDestroyEngine_t)(qmaEngineTable* pTable);

/* Handle checks: 0 when the handle belongs to a live engine, else
 * QMA_ERR_STATUS. The bool argument has no effect. */
QMA_API int qma_CheckEngn(void* hEngine, bool bFlag);

/* 0 when some live engine holds the track (a null track counts as held),
 * or the item; else QMA_ERR_STATUS. The bool argument has no effect. */
QMA_API int qma_CheckTrack(void* hTrack, bool bFlag);
QMA_API int qma_CheckItem(void* hItem, bool bFlag);

/* Kept for hosts that call it; does nothing. */
QMA_API void qmaDebugCheckObjectLeak(void);

#ifdef __cplusplus
}
#endif

#endif /* QMA_CORE_API_H */
