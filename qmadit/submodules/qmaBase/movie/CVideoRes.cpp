#include "movie/CVideoRes.h"

#include "base/CBaseInst.h"
#include "codec/CFFMpegSource.h"
#include "codec/CFFMpegVideoDec.h"
#include "codec/CFFMpegVideoDecHwd.h"
#include "os/qmaOS.h"
#include "qmaCoreApi.h"

CVideoRes::CVideoRes(CBaseInst* pInst, const char* pFileName)
    : CBaseObject(pInst), m_strFileName(pFileName ? pFileName : "")
{
    SetObjectName("CVideoRes");
}

CVideoRes::~CVideoRes()
{
    delete m_pDecoder;
    if (m_pSource)
        m_pSource->CloseSource();
    delete m_pSource;
}

void CVideoRes::ReleaseDecoder()
{
    delete m_pDecoder;
    m_pDecoder = nullptr;
    m_bHardware = false;
}

int CVideoRes::Open()
{
    if (m_strFileName.empty())
        return QMA_ERR_FAILED;
    long long size = qmaGetFileSize(m_strFileName.c_str());
    if (size <= 0)
        return QMA_ERR_FAILED;
    m_pSource = new CFFMpegSource(m_pBaseInst);
    int r = m_pSource->OpenSource(m_strFileName.c_str(), size, QMA_SOURCE_VIDEO, true);
    if (r != 0)
        return r;
    m_pStream = m_pSource->GetStream(AVMEDIA_TYPE_VIDEO, 0);
    return m_pStream ? 0 : QMA_ERR_FAILED;
}

CFFMpegVideoDec* CVideoRes::TakeSoftDecoder()
{
    if (!m_pDecoder || m_bHardware)
        return nullptr;
    auto* dec = static_cast<CFFMpegVideoDec*>(m_pDecoder);
    m_pDecoder = nullptr;
    return dec;
}

bool CVideoRes::AdoptDecoder(CFFMpegVideoDec** spare)
{
    if (m_pDecoder || !spare || !*spare || !m_pSource)
        return false;
    AVCodecContext* ctx = m_pSource->GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0);
    if (!ctx || !(*spare)->Reuse(ctx))
        return false;
    m_pDecoder = *spare;
    *spare = nullptr;
    m_bHardware = false;
    m_nCodecId = ctx->codec_id;
    return true;
}

int CVideoRes::CreateDecoder()
{
    if (m_pDecoder)
        return 0;
    if (!m_pSource)
        return QMA_ERR_STATUS;
    AVCodecContext* ctx = m_pSource->GetCodecFormat(AVMEDIA_TYPE_VIDEO, 0);
    if (!ctx)
        return QMA_ERR_STATUS;
    bool hwOn = m_pBaseInst == nullptr || m_pBaseInst->m_bHwDecode;
    bool large = static_cast<long long>(ctx->width) * ctx->height > 1920LL * 1080LL;
    int r = QMA_ERR_FAILED;
    if (hwOn && large) {
        auto* hwd = new CFFMpegVideoDecHwd(m_pBaseInst);
        r = hwd->Init(ctx);
        if (r == 0) {
            m_pDecoder = hwd;
            m_bHardware = true;
        } else {
            delete hwd;
        }
    }
    if (!m_pDecoder) {
        m_pDecoder = new CFFMpegVideoDec(m_pBaseInst);
        m_bHardware = false;
        r = m_pDecoder->Init(ctx);
    }
    m_nCodecId = ctx->codec_id;
    return r;
}

long long CVideoRes::GetBaseTime(long long llStamp) const
{
    if (!m_pStream || m_pStream->time_base.den == 0)
        return llStamp;
    return llStamp * m_pStream->time_base.num * 1000000LL / m_pStream->time_base.den;
}
