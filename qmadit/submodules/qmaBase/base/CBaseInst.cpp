#include "base/CBaseInst.h"

#include <cstring>

#include "PelluxSDK.h"
#include "log/qmaLog.h"
#include "os/qmaOS.h"

char g_szWorkPath[1024];

namespace {
using pellux::PelluxCreateEngineFn;
using pellux::PelluxDestroyEngineFn;
}  // namespace

CBaseInst::CBaseInst()
{
    m_pErrorText = new char[1028];
    std::memset(m_pErrorText, 0, 1028);
    m_pLogFuncLock = new CMutexLock(this);
    ResetLogFunc();
    char app[1024];
    qmaGetAppPath(nullptr, app, sizeof(app));
    std::memcpy(m_szBaseFolder, app, sizeof(app));
    std::memcpy(m_szMediaRoot, app, sizeof(app));
    std::memcpy(m_szDraftFolder, app, sizeof(app));
    std::memcpy(g_szWorkPath, app, sizeof(app));
}

CBaseInst::~CBaseInst()
{
    releaseManagers();
    delete m_pLogFuncLock;
    m_pLogFuncLock = nullptr;
    releasePellux();
    delete[] m_pErrorText;
    m_pErrorText = nullptr;
}

void CBaseInst::CreateInst() { createManagers(); }

int CBaseInst::NotifyEvent(int nEventID, int nValue, long long llValue, void* pData, int nDelay)
{
    if (m_nEngnState.load() == QMA_STATE_DESTROYING)
        return QMA_ERR_STATUS;
    qmaEventItem item;
    item.nEventID = nEventID;
    item.nValue = nValue;
    item.llValue = llValue;
    item.pData = pData;
    item.nDelay = nDelay;
    qmaNotifyCallback fNotify = m_fNotify.load();
    if (fNotify)
        fNotify(m_pUserData.load(), &item, nDelay < 0);
    return 0;
}

pellux::PelluxEngineInterface* CBaseInst::GetPellux()
{
    if (!m_hPelluxLib) {
        m_hPelluxLib = qmaLibLoad("PelluxSDKStudio", 0);
        if (!m_hPelluxLib)
            return m_pPellux;
    }
    if (m_pPellux)
        return m_pPellux;
    // The SDK starts its renderers on the engine's context.
    if (EnsureOpenGL() != 0)
        return nullptr;
    auto fCreate = reinterpret_cast<PelluxCreateEngineFn>(qmaLibGetAddr(m_hPelluxLib, "PelluxCreateEngine", 0));
    auto fDestroy = reinterpret_cast<PelluxDestroyEngineFn>(qmaLibGetAddr(m_hPelluxLib, "PelluxDestroyEngine", 0));
    if (!fCreate || !fDestroy)
        return nullptr;
    m_pPellux = fCreate();
    if (!m_pPellux)
        return nullptr;
    pellux::PelluxEngineInterface* table = m_pPellux;
    if (!table->Initialise || !table->Initialise(table->engine, m_strSdkResFolder.c_str())) {
        QMA_LOGI("CItemPellux", "Initialise PelluxEngine Failed.");
        fDestroy(&m_pPellux);
        m_pPellux = nullptr;
        return nullptr;
    }
    if (table->SetRenderSize)
        table->SetRenderSize(table->engine, (uint32_t)m_nMovieWidth, (uint32_t)m_nMovieHeight);
    return m_pPellux;
}

void CBaseInst::releasePellux()
{
    if (m_pPellux && m_hPelluxLib) {
        auto fDestroy = reinterpret_cast<PelluxDestroyEngineFn>(qmaLibGetAddr(m_hPelluxLib, "PelluxDestroyEngine", 0));
        if (fDestroy)
            fDestroy(&m_pPellux);
    }
    m_pPellux = nullptr;
    if (m_hPelluxLib) {
        qmaLibFree(m_hPelluxLib, 0);
        m_hPelluxLib = nullptr;
    }
}

int CBaseInst::StartLogFunc()
{
    CAutoLock lock(m_pLogFuncLock);
    const unsigned int self = (unsigned int)qmaThreadGetCurrentID();
    int freeSlot = -1;
    for (int i = 0; i < 256; ++i) {
        if (m_aLogThread[i] == self)
            return (int)++m_aLogDepth[i];
        if (freeSlot < 0 && m_aLogThread[i] == 0)
            freeSlot = i;
    }
    if (freeSlot < 0)
        return 1;
    m_aLogThread[freeSlot] = self;
    return (int)++m_aLogDepth[freeSlot];
}

int CBaseInst::LeaveLogFunc()
{
    CAutoLock lock(m_pLogFuncLock);
    const unsigned int self = (unsigned int)qmaThreadGetCurrentID();
    for (int i = 0; i < 256; ++i) {
        if (m_aLogThread[i] != self)
            continue;
        if (m_aLogThread[i] == 0)
            return -1;
        if (m_aLogDepth[i] > 0)
            m_aLogDepth[i]--;
        if (m_aLogDepth[i] == 0)
            m_aLogThread[i] = 0;
        return (int)m_aLogDepth[i];
    }
    return 1;
}

int CBaseInst::ResetLogFunc()
{
    CAutoLock lock(m_pLogFuncLock);
    std::memset(m_aLogThread, 0, sizeof(m_aLogThread));
    std::memset(m_aLogDepth, 0, sizeof(m_aLogDepth));
    return 0;
}
