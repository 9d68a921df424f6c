#include "BannerCenter.h"

#include "CSingleton.h"
#include "MaterialRequests.h"
#include "WebApiHosts.h"

HttpForm CReqBannerPost::ToForm()
{
    return {{"position", QString::number(m_nPosition)},
            {"type", QString::number(m_nType)},
            {"ip", QString::fromStdString(m_strIp)}};
}

void CRspBannerGet::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    m_listInSearch.clear();
    for (const QJsonObject& o : kivo::webapi::ObjectsOf(*data, "in_search")) {
        STBannerPre banner;
        GetStr(&o, "image", banner.image);
        GetStr(&o, "uri", banner.uri);
        m_listInSearch.append(banner);
    }
}

void CRspBannerGet::ParseDatainJsonArray(const QJsonArray* data, const CHttpRequest*)
{
    m_listInSearch.clear();
    for (const QJsonValue& e : *data) {
        if (!e.isObject())
            continue;
        const QJsonObject o = e.toObject();
        STBannerPre banner;
        GetStr(&o, "title", banner.title);
        GetStr(&o, "image", banner.image);
        GetStr(&o, "uri", banner.uri);
        GetInt(&o, "id", banner.id);
        m_listInSearch.append(banner);
    }
}

CHttpBannerCenter* CHttpBannerCenter::GetInstance()
{
    return CSingleton<CHttpBannerCenter>::GetInstance(std::function<CHttpBannerCenter*()>(CreateInstance));
}

CHttpBannerCenter* CHttpBannerCenter::CreateInstance()
{
    qRegisterMetaType<CRspBannerGet::STBannerPre>("CRspBannerGet::STBannerPre");
    auto* center = new CHttpBannerCenter();
    center->Init();
    return center;
}

CHttpBannerCenter::CHttpBannerCenter() : m_pDataComponent(std::make_shared<CHttpDataComponent>()) {}

void CHttpBannerCenter::Init()
{
    m_pDataComponent->RegisterRequest<CReqBannerPost, CRspBannerGet>(
        kivo::webapi::MemberSite().toStdString() + "/x/kivo/banner", false);
}
