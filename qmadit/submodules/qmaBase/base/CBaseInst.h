// The engine instance: one per engine, shared by all of its objects. Holds
// the movie and export settings of the numbered parameters, the engine state,
// the host's callbacks, the movie and media managers, the effects SDK binding
// and the per-thread nesting counter of scope logging.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/CBaseObject.h"
#include "qmaCoreApi.h"

class CEngnEditor;
class CMediaMng;
class CMovieMng;
class TextureConvert;
class CItemColorRnd;
class SharedDataManager;
namespace pellux {
struct PelluxEngineInterface;
}

// Application folder (ends in "/"), written by every instance's constructor.
extern char g_szWorkPath[1024];

class CBaseInst {
public:
    CBaseInst();
    virtual ~CBaseInst();

    CBaseInst(const CBaseInst&) = delete;
    CBaseInst& operator=(const CBaseInst&) = delete;

    // Creates the media manager, then the movie manager. Called once by the
    // editor object right after construction.
    void CreateInst();

    // Sends an event to the host's notify callback (from any thread).
    // QMA_ERR_STATUS while the engine is being destroyed, else 0.
    int NotifyEvent(int nEventID, int nValue, long long llValue, void* pData, int nDelay);

    // The effects SDK engine of this instance, binding it on first use; null
    // when the SDK is not available (tried again on the next call while the
    // library could not be loaded).
    pellux::PelluxEngineInterface* GetPellux();
    // 0 when the engine's OpenGL context is current and checked; an engine
    // whose host makes the context late has it made now. Without an engine
    // (a bare instance) 0: the caller's context is taken as it is.
    int EnsureOpenGL() { return m_pEnsureGL ? m_pEnsureGL(m_pEnsureGLUser) : 0; }
    int (*m_pEnsureGL)(void*) = nullptr;
    void* m_pEnsureGLUser = nullptr;

    // Scope-logging depth of the calling thread.
    virtual int StartLogFunc();
    virtual int LeaveLogFunc();
    virtual int ResetLogFunc();

    // ---- Fields: engine state and the settings of the numbered parameters ----
    int m_nReserved = 8;
    char* m_pErrorText = nullptr;  // 1028 bytes; codec opening errors from byte 4 on
    char m_szBaseFolder[1024];     // folder for relative paths of the project
    char m_szMediaRoot[1024];      // stripped from the front of item paths
    char m_szDraftFolder[1024];    // reversed-clip files go here
    std::atomic<int> m_nEngnState{QMA_STATE_EDIT};
    int m_nPosSwitch = 0;
    int m_nQuickMode = 0;
    int m_nHostFlag = 1;
    std::atomic<long long> m_llCurPos{0};
    std::atomic<long long> m_llMovieDur{0};
    long long m_llMakeStart = 0;
    long long m_llMakeEnd = 0;
    double m_dBoardScale = 11.0;
    long long m_llBoardStart = 0;
    long long m_llBoardEnd = 0;
    int m_nThumbWidth = 48;
    int m_nThumbHeight = 36;
    int m_nPrevwWidth = 0;
    int m_nPrevwHeight = 0;
    double m_dPlaySpeed = 1.0;
    long long m_llCanvasColor = 0;
    int m_nPrevwHeightLimit = 1080;
    std::atomic<int> m_nFrameOption{1};
    int m_nFrameDuration = 1;  // microseconds
    int m_nBitrateLevel = 60;  // percent
    int m_nMovieWidth = 0;
    int m_nMovieHeight = 0;
    int m_nSampleRate = 44100;
    int m_nChannels = 2;
    float m_fClockRate = 40.0f;
    std::atomic<int> m_nRenderedFrames{0};
    int m_nCodec = 0;  // 0 H.264 until movie parameter 14 says otherwise
    bool m_bHwEncode = true;
    bool m_bHwDecode = true;
    CEngnEditor* m_pEditor = nullptr;
    CMediaMng* m_pMediaMng = nullptr;
    CMovieMng* m_pMovieMng = nullptr;
    TextureConvert* m_pTextureConvert = nullptr;
    CItemColorRnd* m_pColorRnd = nullptr;        // colour correction on this engine's GL context
    SharedDataManager* m_pChromaPool = nullptr;  // chroma-key kit's pooled GL objects on that context
    std::atomic<bool> m_bRebuild1{false};
    std::atomic<bool> m_bRebuild2{false};
    std::atomic<void*> m_pUserData{nullptr};
    std::atomic<qmaNotifyCallback> m_fNotify{nullptr};
    qmaVideoCallback m_fVideo = nullptr;
    qmaAudioCallback m_fAudio = nullptr;
    qmaFileCallback m_fFile = nullptr;
    CMutexLock* m_pLogFuncLock = nullptr;
    unsigned int m_aLogThread[256];
    unsigned int m_aLogDepth[256];
    void* m_hPelluxLib = nullptr;
    pellux::PelluxEngineInterface* m_pPellux = nullptr;
    std::string m_strSdkResFolder;
    std::string m_strDefaultFont;

private:
    // Creation and release of the two managers (kept apart so that the
    // managers' owners can supply them).
    void createManagers();
    void releaseManagers();
    void releasePellux();
};
