// A second way of running an export: a thread that borrows an off-screen GL
// context, records itself as the engine's thread (movie parameter 15) and
// performs one export step per MakeNext from its owner. The editor's exports
// run in the canvas worker's make state; this worker is kept for hosts that
// want to pace the steps themselves.
#pragma once

#include <QThread>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "CanvasWorker.h"

namespace qma {

class BGLContext;
class QmEngine;

class CMakeWorker : public QThread {
public:
    enum MakeCmd : int32_t {
        CmdMake = 0,
        CmdWait = 1,
        CmdStop = 2,
        CmdDone = 3,
    };

    // The context is borrowed: it belongs to this worker's thread until run
    // ends, and the owner must not make it current meanwhile.
    CMakeWorker(BGLContext* context, const std::string& path, QmEngine* engine, QObject* parent = nullptr);
    ~CMakeWorker() override;

    void MakeNext();
    void MakeDone();
    void ReviewResult(MakeCmd cmd, int32_t code);
    QmMakeRes MakeRes() const { return static_cast<QmMakeRes>(m_makeRes.load()); }
    const std::string& MakePath() const { return m_makePath; }

protected:
    void run() override;

private:
    std::map<int32_t, QmMakeRes> m_errCodeTable;
    BGLContext* m_glContext;
    std::string m_makePath;
    QmEngine* m_engine;
    std::mutex m_cmdMutex;
    MakeCmd m_makeCmd = CmdWait;
    std::atomic<int32_t> m_makeRes{MakeFailed};
};

}  // namespace qma
