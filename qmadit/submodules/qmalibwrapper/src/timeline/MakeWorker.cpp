#include "MakeWorker.h"

#include "BGLContext.h"
#include "KivoLog.h"
#include "NotifyManager.h"
#include "QmEngine.h"

namespace qma {

CMakeWorker::CMakeWorker(BGLContext* context, const std::string& path, QmEngine* engine, QObject* parent)
    : QThread(parent), m_glContext(context), m_makePath(path), m_engine(engine)
{
    m_errCodeTable = {
        {static_cast<int32_t>(0x84000100u), MakeVideoEncodeError},
        {static_cast<int32_t>(0x84000101u), MakeHardwareEncodeError},
        {static_cast<int32_t>(0x84000102u), MakeEncodeStuck},
        {static_cast<int32_t>(0x84000103u), MakeEncodeCrash},
        {static_cast<int32_t>(0x84000104u), MakeNoVideo},
    };
    if (m_glContext) {
        m_glContext->MoveToThread(this);
    }
    KLOG_INFO("move to new make-worker");
}

CMakeWorker::~CMakeWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_cmdMutex);
        if (m_makeCmd != CmdDone) {
            m_makeCmd = CmdStop;
        }
    }
    wait();
    if (m_engine) {
        m_engine->SetMovieParam(QMA_MPARAM_THREAD, 0, 0, nullptr);
    }
}

void CMakeWorker::MakeNext()
{
    std::lock_guard<std::mutex> lock(m_cmdMutex);
    if (m_makeCmd != CmdStop && m_makeCmd != CmdDone) {
        m_makeCmd = CmdMake;
    }
}

void CMakeWorker::MakeDone()
{
    std::lock_guard<std::mutex> lock(m_cmdMutex);
    m_makeCmd = CmdDone;
}

void CMakeWorker::ReviewResult(MakeCmd cmd, int32_t code)
{
    if (cmd == CmdStop) {
        m_makeRes.store(MakeQuit);
    } else if (cmd == CmdDone) {
        m_makeRes.store(MakeSucceeded);
    } else {
        auto it = m_errCodeTable.find(code);
        m_makeRes.store(it == m_errCodeTable.end() ? MakeFailed : it->second);
    }
}

void CMakeWorker::run()
{
    KLOG_INFO("set sdk make thread");
    if (!m_glContext) {
        return;
    }
    if (!m_glContext->LockContext()) {
        m_glContext->UnLockContext();
        return;
    }
    if (m_engine) {
        m_engine->SetMovieParam(QMA_MPARAM_THREAD, 0, 0, nullptr);
    }
    m_glContext->UnLockContext();

    MakeCmd cmd = CmdWait;
    int32_t rc = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_cmdMutex);
            cmd = m_makeCmd;
        }
        if (cmd == CmdStop || cmd == CmdDone) {
            break;
        }
        if (cmd == CmdWait) {
            QThread::msleep(1);
            continue;
        }
        if (!m_glContext->LockContext()) {
            m_glContext->UnLockContext();
            break;
        }
        {
            std::lock_guard<std::mutex> lock(m_cmdMutex);
            rc = m_engine ? m_engine->SetMovieParam(QMA_MPARAM_MAKE_STEP, 0, 0, nullptr) : QMA_ERR_FAILED;
            if (m_makeCmd != CmdStop && m_makeCmd != CmdDone) {
                m_makeCmd = CmdWait;
            }
            cmd = m_makeCmd;
        }
        if (rc < 0) {
            KLOG_INFO("m_makeCmd: {}, nRC: {}", static_cast<int>(cmd), rc);
        }
        m_glContext->UnLockContext();
        if (rc < 0) {
            break;
        }
    }
    KLOG_INFO("move back from make-worker to qApp, lastCmd:{}, lastErrCode:{}", static_cast<int>(cmd), rc);
    m_glContext->MoveToThread(thread());
    ReviewResult(cmd, rc);
    qmaEventItem ev{};
    ev.nEventID = kEventMakeDone;
    ev.nValue = -1;
    ev.llValue = m_makeRes.load();
    ev.nDelay = 0;
    CNotifyManager::notifyEvent(m_engine ? static_cast<IEngineEventSink*>(m_engine) : nullptr, &ev, false);
}

}  // namespace qma
