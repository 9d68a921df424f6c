// Banner requests of the member site.
//
// CHttpBannerCenter::GetInstance()->m_pDataComponent has CReqBannerPost
// registered as a GET to the member site ("member_site") followed by
// "/x/kivo/banner", answered into one shared CRspBannerGet. The launcher's
// banner area asks with type 0, the export dialog's banner strip with type 1.
// Banner requests carry no login cookies (the cookies belong to the API host).
#pragma once

#include "HttpDataComponent.h"
#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QList>
#include <QMetaType>
#include <string>

class CReqBannerPost : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    // "position", "type" and "ip".
    HttpForm ToForm() override;
    bool withCookies() const override { return false; }

    std::string m_strIp;
    int m_nPosition = 0;
    int m_nType = 0;  // 0 start page, 1 export dialog
};

class CRspBannerGet : public CHttpResponse {
public:
    struct STBannerPre {
        std::string title;
        std::string image;  // picture address (a file path in a local list)
        std::string uri;    // the address a click opens
        int id = 0;
    };

    void beforeParse() override { m_listInSearch.clear(); }
    // {"in_search": [{image, uri}, ...]}: title stays empty, id 0.
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    // [{title, image, uri, id}, ...].
    void ParseDatainJsonArray(const QJsonArray* data, const CHttpRequest* request) override;

    QList<STBannerPre> GetListInSearch() const { return m_listInSearch; }
    STBannerPre GetBannerPre() const { return m_stBannerPre; }

    STBannerPre m_stBannerPre;  // never filled
    QList<STBannerPre> m_listInSearch;
};
Q_DECLARE_METATYPE(CRspBannerGet::STBannerPre)

class CHttpBannerCenter {
public:
    static CHttpBannerCenter* GetInstance();
    static CHttpBannerCenter* CreateInstance();
    // Registers the banner request again; the first registration stays.
    void Init();

    std::shared_ptr<CHttpDataComponent> m_pDataComponent;

private:
    CHttpBannerCenter();
};
