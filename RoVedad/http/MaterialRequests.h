// Material library requests of the member web API (all GET): a kind's
// categories with the first page (CReqKivoPre), a category's pages
// (CReqKivoV2List), the category tree (CReqKivoV2Cats), materials by id
// (CReqKivoViews), the recommended video materials of a clip
// (CReqKivoRoraZederList), the search hot words (CReqHotwords) and a
// collection view (CReqCollectionView).
#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <cstdint>
#include <string>
#include <vector>

struct STAuthor {
    std::string face;  // avatar address
    std::string name;
    std::string notice;
    int mid = 0;
    int up_from = 0;
};

// One material; the font, search and library answers fill it.
struct STMaterials {
    int apply_for = 0;
    uint64_t id = 0;
    std::string str_id;  // the id when the service sends it as text (fonts)
    std::string name;
    int type = 0;
    std::string cover;
    std::string static_cover;
    std::string download_url;  // package address
    std::string videopre_url;  // preview video
    std::string extra;         // the "extra_" object as compact JSON
    uint64_t duration = 0;
    uint64_t font_id = 0;
    uint64_t bind_material_id = 0;
    uint64_t bind_material_type = 0;
    STAuthor author;
};

struct STKivoCursor {
    int max_rank = 0;  // sent as the next page's "max_rank"
    int size = 0;
    int version = 0;
};

struct STRoraZederMaterials {
    std::string id;  // empty unless the answer gives a string id
    uint64_t duration = 0;
    std::string cover;
    std::string url;  // the video's address
};

class CReqKivoPre : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int apply_for = 0;
    int tp = 0;
    int material_id = 0;
    int need_category = 1;
};

class CReqKivoV2List : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int apply_for = 0;
    uint64_t cat_id = 0;
    int tp = 0;
    int max_rank = 0;
};

class CReqKivoV2Cats : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int apply_for = 0;
    int tp = 0;
};

class CReqKivoViews : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    std::vector<uint64_t> ids;  // sent joined with ","
    int type = 0;
    int apply_for = 0;
};

class CReqKivoRoraZederList : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    HttpForm customHeader() override { return HttpForm(); }
    uint64_t clip_id = 0;
};

class CReqHotwords : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int type = 0;
    int mid = 0;  // sent instead of the profile's member id
};

class CReqCollectionView : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    int type = 0;
    int cid = 0;
};

class CRspKivoPre : public CHttpResponse {
public:
    struct STCategories {
        uint64_t id = 0;
        std::string name;
        int type = 0;
    };
    struct STKivoPre {
        int material_category = 0;
        std::vector<STCategories> categories;
        std::vector<STMaterials> materials;
        STKivoCursor cursor;
    };
    void beforeParse() override;
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    STKivoPre stKivoPre() const { return {material_category, categories, materials, cursor}; }

    int material_category = 0;
    std::vector<STCategories> categories;
    std::vector<STMaterials> materials;
    STKivoCursor cursor;
};

class CRspKivoV2List : public CHttpResponse {
public:
    struct STKivoV2List {
        std::vector<STMaterials> materials;
        STKivoCursor cursor;
    };
    void beforeParse() override { materials.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    STKivoV2List stKivoV2List() const { return {materials, cursor}; }

    std::vector<STMaterials> materials;
    STKivoCursor cursor;
};

class CRspKivoV2Cats : public CHttpResponse {
public:
    struct STChildren {
        std::string name;
        std::string cover;
        int apply_biz = 0;
        uint64_t id = 0;
        int type = 0;
        uint64_t pid = 0;
    };
    struct STCategories {
        std::string name;
        std::string cover;
        int apply_biz = 0;
        uint64_t id = 0;
        int type = 0;
        int pid = 0;
        std::vector<STChildren> children;
    };
    void beforeParse() override { categories.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    std::vector<STCategories> vecCategories() const { return categories; }

    std::vector<STCategories> categories;
};

class CRspKivoViews : public CHttpResponse {
public:
    void beforeParse() override { materials.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // Replaced by the next answer of this type.
    const std::vector<STMaterials>& stKivoViews() const { return materials; }

    std::vector<STMaterials> materials;
};

class CRspKivoRoraZederList : public CHttpResponse {
public:
    CRspKivoRoraZederList() { readMessage = true; }
    void beforeParse() override { materials.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    std::vector<STRoraZederMaterials> stKivoRoraZederList() const { return materials; }

    std::vector<STRoraZederMaterials> materials;
};

class CRspHotwords : public CHttpResponse {
public:
    struct STSearch {
        uint64_t id = 0;
        std::string name;
        int badge = 0;
        std::string icon;
    };
    void beforeParse() override;
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    std::vector<STSearch> vecInSearch() const { return in_search; }
    std::vector<STSearch> vecNotInSearch() const { return not_in_search; }

    std::vector<STSearch> in_search;
    std::vector<STSearch> not_in_search;
};

class CRspCollectionView : public CHttpResponse {
public:
    struct STChildren {
        std::string name;
        std::string cover;
        int rank = 0;
        uint64_t id = 0;
        int type = 0;
        int bs = 0;
        STAuthor author;
    };
    struct STPictures {
        std::string download_url;
        int rank = 0;
    };
    struct STView {
        std::string name;
        std::string cover;
        int rank = 0;
        uint64_t id = 0;
        int type = 0;
        std::vector<STChildren> children;
        std::vector<STPictures> pictures;
    };
    void beforeParse() override;
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // The head fields keep earlier values for keys an answer leaves out.
    STView view() const { return m_view; }

private:
    STView m_view;
};

namespace kivo {
namespace webapi {
// Which answer a material object comes from: the rules differ slightly.
enum class MaterialSource { V2List, Views };
// The full material parse of the library answers.
STMaterials ParseMaterial(const QJsonObject& object, MaterialSource source);
// When the element has "extra_": extra becomes that object as compact JSON;
// duration from its "duration" (else the element's "duration_ms"); type 19
// with "tp" 1 becomes 102; the self-download types take "download_url_self".
void ApplyExtra(const QJsonObject& element, STMaterials& record);
// The "cat_infos" fallback: the first category's "cat_cover" while cover is empty.
void ReadCatCover(const QJsonObject& element, STMaterials& record);
// The "author" object of an element, when it is one ("notice" only withNotice).
void ReadAuthor(const QJsonObject& element, STAuthor& author, bool withNotice);
// The material types whose package address is "download_url_self" of "extra_".
bool IsSelfDownloadType(int type);
// The objects of data[key] when it is an array, in order.
std::vector<QJsonObject> ObjectsOf(const QJsonObject& data, const char* key);
}  // namespace webapi
}  // namespace kivo
