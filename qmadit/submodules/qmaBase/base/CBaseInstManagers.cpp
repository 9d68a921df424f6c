// Creation and release of the movie and media managers of an instance. The
// texture converter, the colour renderer and the chroma-key pool, made by
// whoever first needs them, are freed here; the engine is released on the
// thread that holds its GL context.
#include "base/CBaseInst.h"
#include "effect/CItemColorRnd.h"
#include "gl/TextureConvert.h"
#include "movie/chromakey/SharedData.h"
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
    delete m_pColorRnd;
    m_pColorRnd = nullptr;
    // After the items: their keying filters lend from this pool.
    delete m_pChromaPool;
    m_pChromaPool = nullptr;
}
