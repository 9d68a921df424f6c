// C entry points of libqmaCore: creation and destruction of engines and the
// list of live engines that proves every handle.
#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/CBaseInst.h"
#include "base/CObjectList.h"
#include "log/qmaLog.h"
#include "os/qmaOS.h"
#include "qmaCoreApi.h"

namespace {

// Live engines, created with the library and destroyed when it unloads.
CObjectList<CBaseInst>* g_qmaListEngn = new CObjectList<CBaseInst>(10);

struct ListOwner {
    ~ListOwner()
    {
        delete g_qmaListEngn;
        g_qmaListEngn = nullptr;
    }
} g_listOwner;

std::once_flag g_logLevelOnce;

bool isLiveEngine(void* hEngine)
{
    if (!hEngine || !g_qmaListEngn)
        return false;
    QMA_POSITION pos = g_qmaListEngn->GetHeadPosition();
    while (pos)
        if (g_qmaListEngn->GetNext(pos) == hEngine)
            return true;
    return false;
}

// 0 when the OpenGL context current on this thread is 3.3 or later and GLEW
// started on it.
int CheckOpenglVer()
{
    glewExperimental = GL_TRUE;
    GLenum rc = glewInit();
    // GLEW built for GLX reports a missing GLX display under an EGL context
    // after it has loaded the GL entry points: that is a success here.
    if (rc != GLEW_OK && rc != GLEW_ERROR_NO_GLX_DISPLAY) {
        QMA_LOGE("CEngnEditor", "glewInit failed: %d", (int)rc);
        return QMA_ERR_OPENGL;
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        QMA_LOGE("CEngnEditor", "no OpenGL version on this thread");
        return QMA_ERR_OPENGL;
    }
    if (major < 3 || (major == 3 && minor < 3)) {
        QMA_LOGE("CEngnEditor", "OpenGL %s is older than 3.3", version);
        return QMA_ERR_OPENGL;
    }
    QMA_LOGI("CEngnEditor", "OpenGL %s", version);
    return 0;
}

}  // namespace

extern "C" {

QMA_API int qmaCreateEngine(qmaEngineTable* pTable)
{
    if (!pTable)
        return QMA_ERR_POINTER;
    std::memset(pTable, 0, sizeof(*pTable));
    std::call_once(g_logLevelOnce, [] { qmaSetLogLevel(3); });
    auto* inst = new CBaseInst();
    inst->CreateInst();
    if (CheckOpenglVer() != 0) {
        delete inst;
        return QMA_ERR_OPENGL;
    }
    pTable->nVersion = QMA_ENGINE_VERSION;
    pTable->hEngine = inst;
    // The table's entry points (words 2 to 32) come with the editor object.
    g_qmaListEngn->AddTail(inst);
    return 0;
}

QMA_API int qmaInitEngine(qmaEngineTable* pTable)
{
    if (!pTable || !pTable->hEngine)
        return QMA_ERR_POINTER;
    if (!isLiveEngine(pTable->hEngine))
        return QMA_ERR_POINTER;
    glewExperimental = GL_TRUE;
    glewInit();
    auto* inst = static_cast<CBaseInst*>(pTable->hEngine);
    return inst->GetPellux() ? 0 : QMA_ERR_FAILED;
}

QMA_API int qmaDestroyEngine(qmaEngineTable* pTable)
{
    if (!pTable || !pTable->hEngine)
        return QMA_ERR_POINTER;
    auto* inst = static_cast<CBaseInst*>(pTable->hEngine);
    // A handle that is no live engine (already destroyed, or foreign) is
    // refused instead of being freed a second time.
    if (!g_qmaListEngn || !g_qmaListEngn->RemoveObject(inst))
        return QMA_ERR_POINTER;
    delete inst;
    pTable->hEngine = nullptr;
    return 0;
}

QMA_API int qma_CheckEngn(void* hEngine, bool bFlag) { return isLiveEngine(hEngine) ? 0 : QMA_ERR_STATUS; }

QMA_API void qmaDebugCheckObjectLeak(void) {}

}  // extern "C"
