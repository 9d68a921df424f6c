// Fonts (CReqFontMaterial), gray-release switches (CReqGray) and A/B
// experiment values (CReqAB) of the member web API; all GET.
#pragma once

#include "MaterialRequests.h"

#include <QJsonObject>

class CReqFontMaterial : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override { return {{QStringLiteral("type"), QStringLiteral("1")}}; }
};

class CReqGray : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override { return HttpForm(); }
};

class CReqAB : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    QString ab_variables;  // experiment keys joined with ","
    QString mid;           // replaces the common "mid", also when empty
    QString ab_extra;
    QString kuvid;  // replaces the common "kuvid", also when empty
};

class CRspFontMaterial : public CHttpResponse {
public:
    void beforeParse() override { materials.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // Storage addresses ("frix://...") are turned into https addresses under
    // the static storage root.
    std::vector<STMaterials> materials;
};

class CRspGray : public CHttpResponse {
public:
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // Keys missing from an answer keep their earlier values.
    bool human_type = true;
    bool asr_sdk = true;
};

class CRspAB : public CHttpResponse {
public:
    void beforeParse() override { ab_test_map = QJsonObject(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    QJsonObject ab_test_map;
};
