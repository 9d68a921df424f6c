/* The boundary header compiles as plain C, and its records keep their
 * layout (x86-64) for the host, the engine and the effects SDK alike. */
#include <stddef.h>

#include "qmaCoreApi.h"

_Static_assert(sizeof(qmaEngineTable) == 33 * sizeof(void*), "engine table is 33 words");
_Static_assert(offsetof(qmaEngineTable, qma_SetNotify) == 2 * sizeof(void*), "word 2");
_Static_assert(offsetof(qmaEngineTable, qma_GetMediaParam) == 32 * sizeof(void*), "word 32");
#if UINTPTR_MAX == UINT64_MAX
_Static_assert(offsetof(qmaVideoData, nStride) == 32, "qmaVideoData layout");
_Static_assert(offsetof(qmaVideoData, llTime) == 72, "qmaVideoData layout");
_Static_assert(offsetof(qmaVideoData, fSrcLeft) == 92, "qmaVideoData layout");
_Static_assert(offsetof(qmaVideoData, nColorRange) == 144, "qmaVideoData layout");
_Static_assert(offsetof(qmaVideoData, pHwFramesCtx) == 176, "qmaVideoData layout");
_Static_assert(sizeof(qmaVideoData) == 192, "qmaVideoData layout");
_Static_assert(offsetof(qmaAudioData, llTime) == 16 && sizeof(qmaAudioData) == 40, "qmaAudioData layout");
_Static_assert(offsetof(qmaEventItem, pData) == 16 && sizeof(qmaEventItem) == 32, "qmaEventItem layout");
_Static_assert(sizeof(qmaItemMoving) == 40, "qmaItemMoving layout");
#endif

int qmaApiHeaderCompilesAsC(void) { return QMA_ERR_POINTER == (int)0x80100004; }
