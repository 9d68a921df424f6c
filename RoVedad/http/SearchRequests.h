// Keyword searches of the material service (GET): video materials
// (CReqVideoSearch) and materials of one kind by tags (CReqTagsSearch, the
// editor searches sound effects with type 20).
#pragma once

#include "MaterialRequests.h"

class CReqVideoSearch : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int pn = 1;  // page, from 1
    int ps = 40;
    std::string kw;  // UTF-8
};

class CReqTagsSearch : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int pn = 1;
    int ps = 40;
    int type = 20;
    std::string kw;
};

class CRspVideoSearch : public CHttpResponse {
public:
    void beforeParse() override { materials.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // Replaced by the next answer of this type.
    const std::vector<STMaterials>& stVideoSearch() const { return materials; }

    std::vector<STMaterials> materials;
    int num = 0;
    int size = 0;
    int total = 0;
};

class CRspTagsSearch : public CHttpResponse {
public:
    void beforeParse() override { materials.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    const std::vector<STMaterials>& stVideoSearch() const { return materials; }

    std::vector<STMaterials> materials;
    int num = 0;
    int size = 0;
    int total = 0;
};
