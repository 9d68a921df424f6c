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

#include "qmaParamTable.h"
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
#define QMA_OK 0
#define QMA_ERR_FAILED ((int)0x80100001)     /* the operation failed */
#define QMA_ERR_THREAD ((int)0x80100002)     /* a thread could not be created */
#define QMA_ERR_NOTIMPL ((int)0x80100003)    /* not provided by a base class */
#define QMA_ERR_POINTER ((int)0x80100004)    /* missing argument or unknown handle */
#define QMA_ERR_STATUS ((int)0x80100008)     /* engine or object in the wrong state */
#define QMA_ERR_OPENGL ((int)0x8010000b)     /* OpenGL too old or GLEW could not start */
#define QMA_ERR_UPEND ((int)0x8010000d)      /* reversed-clip job or texture format failure */
#define QMA_ERR_END ((int)0x80000001)        /* end of media, or position past its end */
#define QMA_ERR_RETRY ((int)0x80000002)      /* nothing available now, call again */
#define QMA_ERR_NEEDMORE ((int)0x80000005)   /* more input is needed */
#define QMA_ERR_NODATA ((int)0x80000007)     /* nothing there */
#define QMA_ERR_MAKE_STUCK ((int)0x84000102) /* export step made no progress */
#define QMA_ERR_MAKE_EMPTY ((int)0x84000104) /* nothing to export */

/* Times. Every time an entry point takes (positions, trims, in and out
 * points, key-frame times, the time of a frame or audio block asked for, the
 * export and board ranges) is in milliseconds and lies within
 * +/-QMA_TIME_LIMIT (2^40 ms, about 34 years), beyond anything a timeline
 * reaches. A time outside that range changes nothing and is answered with
 * QMA_ERR_POINTER (-1 by qma_SetMoviePos, NULL by qma_AddMedia), so that no
 * sum of times inside the engine can overflow. Negative times that mean
 * "keep" (a move to position -1) stay allowed within the range. */
#define QMA_TIME_LIMIT ((int64_t)1 << 40)

/* Version word stored in word 0 of the engine table. */
#define QMA_ENGINE_VERSION 0x10000000u

/* Engine states kept by the engine instance. */
#define QMA_STATE_EDIT 2
#define QMA_STATE_PLAYING 3
#define QMA_STATE_MAKING 4
#define QMA_STATE_DESTROYING 100

/* ------------------------------------------------------------------------ */
/* Event identifiers sent to the host's notify callback.                    */
/* ------------------------------------------------------------------------ */
#define QMA_EVENT_ITEM_CHANGED 0x12000003   /* an item or the canvas changed; data: item or NULL */
#define QMA_EVENT_PLAY_POS 0x12000004       /* playback: after a seek, or end of movie reached */
#define QMA_EVENT_ITEM_REMOVED 0x13000002   /* an item is gone; data: item. The host drops queued events about it */
#define QMA_EVENT_ITEM_UPDATED 0x13000003   /* an item's media changed; the host redraws */
#define QMA_EVENT_TEXT 0x13000005           /* data: a C string, valid during the call */
#define QMA_EVENT_MEDIA_READY 0x1300000a    /* a media item is ready; value: ready flag */
#define QMA_EVENT_CANVAS_CHANGED 0x14000000 /* the canvas changed; the host redraws */
#define QMA_EVENT_UPEND_PROGRESS 0x15000000 /* reversed clip: value percent (100 at the end) */
#define QMA_EVENT_UPEND_FAILED 0x15000001   /* reversed clip failed: value QMA_ERR_UPEND */
#define QMA_EVENT_MAKE_PROGRESS 0x16000000  /* export progress: value percent, llValue position */
#define QMA_EVENT_MAKE_FAILED                                                                                          \
    0x16000001                             /* export failed: value the failure code; the file is removed.              \
                                            * The host's canvas worker posts it too, with value -1 and                 \
                                            * llValue its own export result */
#define QMA_EVENT_MAKE_FINISHED 0x16000002 /* export finished: the file is complete */
#define QMA_EVENT_LOAD_START 0x20000000    /* project loading started; data: movie manager */
#define QMA_EVENT_LOAD_TRACK 0x20000001    /* a track was read; value: track number; data: track */
#define QMA_EVENT_LOAD_ITEM 0x20000002     /* an item was read or copied; data: item */
#define QMA_EVENT_LOAD_SUBITEM 0x20000003  /* a sub-item was read; data: item */
#define QMA_EVENT_MEDIA_STATE 0x20000004   /* media state changed; value 1 or 0 */
#define QMA_EVENT_LOAD_FINISHED 0x20000010 /* project loading finished */
#define QMA_EVENT_PREVIEW_FILL 0x20000102  /* preview track fills a frame or audio block */

/* ------------------------------------------------------------------------ */
/* Item kinds given to qma_AddMedia.                                        */
/* ------------------------------------------------------------------------ */
typedef int32_t QMA_ITEM;
#define QMA_ITEM_VIDEO 1
#define QMA_ITEM_AUDIO 2
#define QMA_ITEM_IMAGE 3
#define QMA_ITEM_CAPTION 4
#define QMA_ITEM_FILTER 5
#define QMA_ITEM_EFFECT 6
#define QMA_ITEM_TRANSITION 7
#define QMA_ITEM_COLOR 8

/* Item kind of qma_AddMedia for an item described by JSON text (no item is made). */
#define QMA_ITEM_JSON 200

/* ------------------------------------------------------------------------ */
/* Movie parameters (qma_SetMovieParam / qma_GetMovieParam) and media       */
/* parameters (qma_SetMediaParam / qma_GetMediaParam): QMA_MPARAM_<NAME>    */
/* and QMA_IPARAM_<NAME>, one per row of qmaParamTable.h, which says for    */
/* each what it carries and which items answer it. Media parameters that    */
/* the entry points do not answer themselves go to the item.                */
/* ------------------------------------------------------------------------ */
#define QMA_PARAM_ENUM_MOVIE_(name, cpp, id, ...) QMA_MPARAM_##name = (id),
#define QMA_PARAM_ENUM_MEDIA_(name, cpp, id, ...) QMA_IPARAM_##name = (id),
enum qmaMovieParamId { QMA_MOVIE_PARAM_TABLE(QMA_PARAM_ENUM_MOVIE_) };
enum qmaMediaParamId { QMA_MEDIA_PARAM_TABLE(QMA_PARAM_ENUM_MEDIA_) };
#undef QMA_PARAM_ENUM_MOVIE_
#undef QMA_PARAM_ENUM_MEDIA_

/* The times of one key-frame list of an item, read with QMA_IPARAM_KEY_TIMES.
 * The host sets nKeyId to a key-frame parameter (QMA_IPARAM_KEY_VIDEO_RECT
 * to QMA_IPARAM_KEY_VOLUME), pTimes to a buffer of nCapacity entries. The
 * engine writes min(nCapacity, key count) key times, ascending, on the
 * item's media axis (trim-in + time into the clip), and sets nCount to the
 * number of keys in the list, which may exceed nCapacity: the host then asks
 * again with more room. pTimes may be NULL when nCapacity is 0. Results: 0,
 * QMA_ERR_POINTER without a record, QMA_ERR_FAILED for an id that names no
 * key-frame list of the item. The list is a snapshot taken during the call. */
typedef struct qmaKeyTimes {
    int32_t nKeyId;    /* in: key-frame parameter id */
    int32_t nCapacity; /* in: entries pTimes has room for */
    int32_t nCount;    /* out: keys in the list */
    int32_t nReserved; /* zero */
    int64_t* pTimes;   /* in: caller's buffer; out: key times (ms) */
} qmaKeyTimes;

/* Picture kind of qma_GetVideoData (the engine ignores it). */
typedef int32_t QMA_VIDEO;
#define QMA_VIDEO_FRAME 0

/* Orientation tag of a frame record. */
typedef int32_t QMA_POS_TAG;

/* ------------------------------------------------------------------------ */
/* Engine pixel formats (the engine's own codes; mapped to FFmpeg by name). */
/* ------------------------------------------------------------------------ */
typedef int32_t QMA_PIXFMT;
#define QMA_PIXFMT_NONE 0
#define QMA_PIXFMT_YUV420P 1
#define QMA_PIXFMT_NV12 2
#define QMA_PIXFMT_YUVJ420P 3 /* full range */
#define QMA_PIXFMT_YUV444P 5
#define QMA_PIXFMT_YUVJ444P 6 /* full range */
#define QMA_PIXFMT_YUV420P10 10
#define QMA_PIXFMT_RGBA 30
#define QMA_PIXFMT_BGRA 31
#define QMA_PIXFMT_RGB24 32
#define QMA_PIXFMT_BGR24 33
#define QMA_PIXFMT_YUV420P16 47
#define QMA_PIXFMT_YUV444P16 51
#define QMA_PIXFMT_YUV444P10 70
#define QMA_PIXFMT_CUDA 119 /* hardware surface */
#define QMA_PIXFMT_P010 161
#define QMA_PIXFMT_P016 172
#define QMA_PIXFMT_D3D11 174 /* hardware surface */

/* Request mode the host puts into qmaVideoData.nMode to ask for a texture. */
#define QMA_VIDEO_MODE_TEXTURE 3
/* Mode of the frames an export renders (set by the engine itself). */
#define QMA_VIDEO_MODE_EXPORT 4

/* ------------------------------------------------------------------------ */
/* Records.                                                                 */
/* ------------------------------------------------------------------------ */

/* One frame. The host allocates it and the engine fills it. */
typedef struct qmaVideoData {
    uint8_t* pData[4];  /* pixel data of planes 0..2; [3] unused by the engine */
    int32_t nStride[4]; /* line strides in bytes of planes 0..2; [3] unused */
    QMA_PIXFMT nPixFmt; /* engine pixel format */
    uint32_t nTexture;  /* GL texture of the frame, written when rendered into a texture */
    int32_t nMode;      /* host: QMA_VIDEO_MODE_TEXTURE asks for a texture; export: frame buffer name */
    int32_t nWidth;     /* frame width in pixels */
    int32_t nHeight;    /* frame height in pixels */
    int64_t llTime;     /* time of the frame in movie milliseconds */
    int64_t llRendData; /* used only by the engine's effect and caption renderers */
    int32_t nRendData;  /* used only by the engine's effect and caption renderers */
    float fSrcLeft, fSrcTop, fSrcRight,
        fSrcBottom; /* source rectangle in texture coordinates; right <= 0: whole frame */
    float fDrwLeft, fDrwTop, fDrwRight, fDrwBottom; /* second rectangle used by the item renderers */
    int32_t nPosX, nPosY;                           /* placement rectangle origin */
    int32_t nPosW, nPosH;                           /* placement size; the host puts its canvas size here */
    int32_t nReserved;                              /* not used by the engine */
    int32_t nColorRange;                            /* FFmpeg numbering: colour range */
    int32_t nColorPrimaries;                        /* FFmpeg numbering: primaries */
    int32_t nColorTrc;                              /* FFmpeg numbering: transfer characteristic */
    int32_t nColorSpace;                            /* FFmpeg numbering: matrix */
    uint32_t nCanvasTex;                            /* movie canvas render texture, filled by the movie renderer */
    uint32_t nCanvasFbo;                            /* movie canvas frame buffer, filled by the movie renderer */
    int32_t nFFPixFmt;                              /* FFmpeg pixel format of the source frame */
    void* pHwFramesCtx;  /* FFmpeg hardware frames context (AVBufferRef*) of a hardware frame, or NULL */
    QMA_POS_TAG nPosTag; /* orientation tag */
} qmaVideoData;

/* One block of audio: 1024 frames of planar 32-bit float, channel 0 first. */
typedef struct qmaAudioData {
    void* pBuff;         /* sample buffer, owned by the caller (required) */
    int32_t nSize;       /* size of the buffer in bytes */
    int64_t llTime;      /* movie time in ms of the block's first sample */
    int32_t nReserved;   /* not used by the engine */
    int32_t nSampleRate; /* samples per second */
    int32_t nChannels;   /* channel count */
} qmaAudioData;

/* What the notify callback receives. Valid only during the callback. */
typedef struct qmaEventItem {
    int32_t nEventID; /* QMA_EVENT_* */
    int32_t nValue;   /* event's int value */
    int64_t llValue;  /* event's 64-bit value */
    void* pData;      /* event's data (item, record or NULL) */
    int32_t nDelay;   /* delay in ms; negative: handle at once */
} qmaEventItem;

/* Record of the file callback; the engine stores the callback and never calls it. */
typedef struct qmaFileData {
    int32_t nSize;     /* size of this record in bytes */
    int32_t nFlags;    /* reserved, 0 */
    const char* pPath; /* file path (UTF-8) */
    void* pReserved;   /* reserved, NULL */
} qmaFileData;

/* Media parameters QMA_IPARAM_ANIM_IN, _OUT and _COMBO of a video clip (in,
 * out and combined animation): the effect package that animates the clip. */
typedef struct qmaAnimationData {
    intptr_t nReserved; /* not read by the engine */
    const char* pPath;  /* effect package folder (UTF-8) */
} qmaAnimationData;

/* Media parameter QMA_IPARAM_SUB_ADD of a video clip: adds a sub-item of nKind (2 audio,
 * 3 image, 4 caption, 5 filter, 6 effect) opened on pPath; the engine writes
 * the new item's handle into hItem. The clip owns the sub-item. */
typedef struct qmaSubItemData {
    int32_t nReserved; /* not read by the engine */
    int32_t nKind;     /* item kind, 2 to 6 */
    const char* pPath; /* file or package to open (UTF-8) */
    void* hItem;       /* out: the new sub-item */
} qmaSubItemData;

/* One entry of a group move (qma_MovMovieItems). */
typedef struct qmaItemMoving {
    void* pItem;           /* the item handle */
    void* pTrack;          /* the target track handle */
    int64_t llPos;         /* new movie position in ms; negative: keep the position */
    int64_t llReserved[2]; /* not read by the engine */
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
typedef QMA_MEDIA (*qma_AddMedia_t)(QMA_ENGINE h, QMA_TRACK hTrack, const char* pPathOrJson, QMA_ITEM nKind,
                                    long long llPos);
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
typedef int (*qma_FillThumbData_t)(QMA_MEDIA hItem, long long llStart, long long llEnd, int nCount,
                                   qmaVideoData* pData);
typedef int (*qma_SetMediaParam_t)(QMA_MEDIA hItem, int nId, int nValue, long long llValue, void* pData);
typedef int (*qma_GetMediaParam_t)(QMA_MEDIA hItem, int nId, int* pValue, long long* pllValue, void* pData);

/* The engine table: 33 pointer-size words owned by the caller. */
typedef struct qmaEngineTable {
    uintptr_t nVersion;                        /* 0: QMA_ENGINE_VERSION (upper half 0) */
    QMA_ENGINE hEngine;                        /* 1: engine handle */
    qma_SetNotify_t qma_SetNotify;             /* 2 */
    qma_SetRender_t qma_SetRender;             /* 3 */
    qma_OpenFile_t qma_OpenFile;               /* 4 */
    qma_SaveFile_t qma_SaveFile;               /* 5 */
    qma_CreateTrack_t qma_CreateTrack;         /* 6 */
    qma_RemoveTrack_t qma_RemoveTrack;         /* 7 */
    qma_AddMedia_t qma_AddMedia;               /* 8 */
    qma_DelMovieItem_t qma_DelMovieItem;       /* 9 */
    qma_MovMovieItem_t qma_MovMovieItem;       /* 10 */
    qma_CutMovieItem_t qma_CutMovieItem;       /* 11 */
    qma_MovMovieItems_t qma_MovMovieItems;     /* 12 */
    qma_GetMoviePos_t qma_GetMoviePos;         /* 13 */
    qma_SetMoviePos_t qma_SetMoviePos;         /* 14 */
    qma_GetMovieDur_t qma_GetMovieDur;         /* 15 */
    qma_GetVideoData_t qma_GetVideoData;       /* 16 */
    qma_GetAudioData_t qma_GetAudioData;       /* 17 */
    qma_RendVideoData_t qma_RendVideoData;     /* 18 */
    qma_FillVideoData_t qma_FillVideoData;     /* 19 */
    qma_FillAudioData_t qma_FillAudioData;     /* 20 */
    qma_Play_t qma_Play;                       /* 21 */
    qma_Make_t qma_Make;                       /* 22 */
    qma_Stop_t qma_Stop;                       /* 23 */
    qma_GetTrackNum_t qma_GetTrackNum;         /* 24 */
    qma_GetTrackObj_t qma_GetTrackObj;         /* 25 */
    qma_GetTrackItemNum_t qma_GetTrackItemNum; /* 26 */
    qma_GetTrackItemObj_t qma_GetTrackItemObj; /* 27 */
    qma_SetMovieParam_t qma_SetMovieParam;     /* 28 */
    qma_GetMovieParam_t qma_GetMovieParam;     /* 29 */
    qma_FillThumbData_t qma_FillThumbData;     /* 30 */
    qma_SetMediaParam_t qma_SetMediaParam;     /* 31 */
    qma_GetMediaParam_t qma_GetMediaParam;     /* 32 */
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

/* Makes the host's OpenGL 3.3+ core context current on the calling thread
 * and keeps it current there for the engine's life; 0 on success. */
typedef int (*qmaMakeGLCurrent_t)(void* pUser);

/* Like qmaCreateEngine for a host that makes its context only when the
 * engine first draws: no context need be current now. The engine calls
 * pMakeCurrent(pUser) once, on its GL thread, before its first drawing (a
 * rendered frame, or an export frame that is composed; an export whose every
 * frame goes straight to the encoder never calls it), then checks the
 * version; when either fails, drawing answers QMA_ERR_OPENGL. Returns 0, or
 * QMA_ERR_POINTER for a NULL table or function. */
QMA_API int qmaCreateEngineDeferredGL(qmaEngineTable* pTable, qmaMakeGLCurrent_t pMakeCurrent, void* pUser);
typedef int (*qmaCreateEngineDeferredGL_t)(qmaEngineTable* pTable, qmaMakeGLCurrent_t pMakeCurrent, void* pUser);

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
