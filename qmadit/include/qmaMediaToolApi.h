/*
 * qmaMediaToolApi.h - the media tool of libqmaCore: single video frames of a
 * media file at given times, as upright 32-bit RGBA pictures, independently
 * of any engine.
 *
 * Use: resolve qmaCreateMediaTool / qmaDestroyMediaTool by name, create a
 * table, open a file with qma_OpenMedia, ask for times with qma_GetFrameData
 * and receive the pictures on the tool's own thread through the callback;
 * qma_CloseMedia ends the tool.
 */
#ifndef QMA_MEDIA_TOOL_API_H
#define QMA_MEDIA_TOOL_API_H

#include "qmaCoreApi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void* QMA_MEDIA_TOOL;

/* Receives one picture: pData[0] (RGBA bytes), nStride[0], nWidth, nHeight
 * of the upright picture and llTime, the time that was asked for; every other
 * field is zero. Called on the tool's thread; the record and its pixels are
 * valid only during the call. The callback must not close its own tool. The
 * result is ignored. */
typedef int (*qmaMediaToolCallback)(const qmaVideoData* pData, void* pUser);

/* Opens the video of pPath. Returns the tool handle, or NULL when the file is
 * empty or missing, has no video stream or its decoder cannot start. Any
 * thread. */
typedef QMA_MEDIA_TOOL (*qma_OpenMedia_t)(const char* pPath, qmaMediaToolCallback fCallback, void* pUser);
/* Queues a request for the frame at or after llTime (ms); the picture comes
 * later through the callback, in request order. 0; QMA_ERR_POINTER for a NULL
 * tool or a negative time; QMA_ERR_STATUS when the tool is closing or found
 * no first frame; QMA_ERR_END for a time beyond the duration. Any thread. */
typedef int (*qma_GetFrameData_t)(QMA_MEDIA_TOOL hTool, long long llTime);
/* Stops the tool's thread, drops queued requests (no callback follows) and
 * frees the tool. NULL does nothing. Not from the tool's own callback. */
typedef void (*qma_CloseMedia_t)(QMA_MEDIA_TOOL hTool);

/* Three pointer-size words, allocated by qmaCreateMediaTool. */
typedef struct qmaMediaToolTable {
    qma_OpenMedia_t qma_OpenMedia;
    qma_GetFrameData_t qma_GetFrameData;
    qma_CloseMedia_t qma_CloseMedia;
} qmaMediaToolTable;

/* Stores a new table through ppTable. 0, or QMA_ERR_POINTER for NULL. */
QMA_API int qmaCreateMediaTool(qmaMediaToolTable** ppTable);
typedef int (*qmaCreateMediaTool_t)(qmaMediaToolTable** ppTable);
/* Frees a table made by qmaCreateMediaTool; open tools are not affected.
 * 0, or QMA_ERR_POINTER for NULL. */
QMA_API int qmaDestroyMediaTool(qmaMediaToolTable* pTable);
typedef int (*qmaDestroyMediaTool_t)(qmaMediaToolTable* pTable);

#ifdef __cplusplus
}
#endif

#endif /* QMA_MEDIA_TOOL_API_H */
