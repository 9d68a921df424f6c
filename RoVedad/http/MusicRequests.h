// Music requests of the member web API: categories, one category's pages, a
// keyword search, one piece by "sid" and its play address. All GET.
#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <cstdint>
#include <string>
#include <vector>

struct STMusic {
    uint64_t id = 0;
    uint64_t sid = 0;  // what CReqBgmPlay and CReqBgmView send
    std::string name;
    std::string musicians;
    std::string cover;
    std::string waves_url;
    int duration = 0;  // in the service's unit
};

struct STBgmCutList {
    std::vector<STMusic> list;
    int pn = 0;
    int ps = 0;
};

struct STBgmSearch {
    std::vector<STMusic> bgm;
    int num = 0;
    int size = 0;
    int total = 0;
};

class CReqBgmCutPre : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int ps = 0;
    int pn = 0;
    uint64_t tid = 0;
};

class CReqBgmCutList : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int ps = 0;
    int pn = 0;
    uint64_t tid = 0;  // the category id
};

class CReqBgmSearch : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int pn = 1;
    int ps = 20;
    std::string kw;  // UTF-8
};

class CReqBgmView : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    uint64_t sid = 0;
};

class CReqBgmPlay : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    uint64_t sid = 0;
};

class CRspBgmCutPre : public CHttpResponse {
public:
    struct STType {
        uint64_t id = 0;  // sent as CReqBgmCutList::tid
        std::string name;
        int type = 0;
    };
    void beforeParse() override { m_types.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    std::vector<STType> stBgmCutPre() const { return m_types; }

private:
    std::vector<STType> m_types;
};

class CRspBgmCutList : public CHttpResponse {
public:
    void beforeParse() override { m_list.list.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // The paging numbers stay from an earlier answer when this one has no pager.
    STBgmCutList stBgmCutList() const { return m_list; }

private:
    STBgmCutList m_list;
};

class CRspBgmSearch : public CHttpResponse {
public:
    void beforeParse() override { m_search.bgm.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // Replaced by the next search answer.
    const STBgmSearch& stBgmSearch() const { return m_search; }

private:
    STBgmSearch m_search;
};

class CRspBgmView : public CHttpResponse {
public:
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    STMusic music;  // keys missing from an answer keep the earlier values
};

class CRspBgmPlay : public CHttpResponse {
public:
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    std::string playUrl() const { return m_playUrl; }

private:
    std::string m_playUrl;
};
