// Creation and release of the movie and media managers of an instance. The
// texture converter, made by whoever first needs it, is freed here; the
// engine is released on the thread that holds its GL context.
#include "base/CBaseInst.h"
#include "gl/TextureConvert.h"
#include "movie/CMediaMng.h"
#include "movie/CMovieMng.h"

void CBaseInst::createManagers()
{
    if (!m_pMediaMng)
        m_pMediaMng = new CMediaMng(this);
    if (!m_pMovieMng)
        m_pMovieMng = new CMovieMng(this);
}

void CBaseInst::releaseManagers()
{
    // The thumbnail workers go before the items they look at.
    delete m_pMediaMng;
    m_pMediaMng = nullptr;
    if (m_pMovieMng) {
        // The readiness worker goes first: it walks the tracks.
        m_pMovieMng->StopThread();
        delete m_pMovieMng;
    }
    m_pMovieMng = nullptr;
    delete m_pTextureConvert;
    m_pTextureConvert = nullptr;
}
