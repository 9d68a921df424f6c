// Creation and release of the movie and media managers of an instance. The
// media manager is not part of this build yet: its pointer stays null. The
// texture converter, made by whoever first needs it, is freed here; the
// engine is released on the thread that holds its GL context.
#include "base/CBaseInst.h"
#include "gl/TextureConvert.h"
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
    delete m_pTextureConvert;
    m_pTextureConvert = nullptr;
}
