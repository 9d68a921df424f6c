// Exported entry points of the media tool.
#include "mediatool/CMediaTool.h"
#include "qmaMediaToolApi.h"

extern "C" {

QMA_API int qmaCreateMediaTool(qmaMediaToolTable** ppTable) { return qmaMediaToolCreateTable(ppTable); }

QMA_API int qmaDestroyMediaTool(qmaMediaToolTable* pTable) { return qmaMediaToolDestroyTable(pTable); }

}  // extern "C"
