// Creation and release of the movie and media managers of an instance. The
// media manager and the texture converter are not part of this build yet:
// their pointers stay null.
#include "base/CBaseInst.h"
#include "movie/CMovieMng.h"

void CBaseInst::createManagers()
{
    if (!m_pMovieMng)
        m_pMovieMng = new CMovieMng(this);
}

void CBaseInst::releaseManagers()
{
    if (m_pMovieMng) {
        // The readiness worker goes first: it walks the tracks.
        m_pMovieMng->StopThread();
        delete m_pMovieMng;
    }
    m_pMediaMng = nullptr;
    m_pMovieMng = nullptr;
    m_pTextureConvert = nullptr;
}
