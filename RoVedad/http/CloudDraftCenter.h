// The cloud-draft requests of the member web API and their centre.
//
// CHttpCloudDraftCenter::GetInstance()->registry serves three calls: the
// draft list (GET "x/creative-tool/draft/list"), a rename (POST
// "x/creative-tool/draft/update") and a batch delete (POST
// "x/creative-tool/draft/batch/delete"). The centre keeps the shared HTTP
// client supplied with the profile's login cookies. Rename and delete carry
// the CSRF token "csrf" when the profile has one.
#pragma once

#include "HttpDataComponent.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "SSVCloudDraftInfo.h"

#include <QJsonArray>
#include <QMap>
#include <QStringList>

class CHttpCloudDraftCenter {
public:
    static CHttpCloudDraftCenter* GetInstance();
    static CHttpCloudDraftCenter* CreateInstance();
    // Registers the three request types.
    void Init();

    std::shared_ptr<CHttpDataComponent> registry;

private:
    CHttpCloudDraftCenter();
};

class CReqCloudDraftList : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;

    QString mid;  // sent as given, also when empty
    int type = 1;
};

class CReqCloudDraftRename : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;

    QString mid;
    QString id;
    QString draft_name;
};

class CReqCloudDraftDel : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;

    QString mid;
    QStringList ids;  // sent joined with ","
};

class CRspCloudDraftList : public CHttpResponse {
public:
    void beforeParse() override;
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    QJsonArray getCloudDraftArray() const { return list; }

    QJsonArray list;                         // the answer's drafts as received
    QMap<qint64, SSVCloudDraftInfo> drafts;  // by draft id; a repeated id keeps the later draft
    bool have_draft = false;
};

class CRspCloudDrafRename : public CHttpResponse {
public:
    void beforeParse() override { result = false; }
    void ParseDatainJson(const QJsonObject*, const CHttpRequest*) override { result = true; }
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    bool getRenameResult() const { return result; }

    bool result = false;  // the last answer carried a "data" object
};

class CRspCloudDrafDel : public CHttpResponse {
public:
    void beforeParse() override { result = false; }
    void ParseDatainJson(const QJsonObject*, const CHttpRequest*) override { result = true; }
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    bool getDeleteResult() const { return result; }

    bool result = false;
};
