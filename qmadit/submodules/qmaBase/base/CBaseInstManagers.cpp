// Creation and release of the movie and media managers of an instance. The
// managers and the texture converter are not part of the runtime core yet:
// the pointers stay null.
#include "base/CBaseInst.h"

void CBaseInst::createManagers() {}

void CBaseInst::releaseManagers()
{
    m_pMediaMng = nullptr;
    m_pMovieMng = nullptr;
    m_pTextureConvert = nullptr;
}
