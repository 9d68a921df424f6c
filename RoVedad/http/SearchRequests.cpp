#include "SearchRequests.h"

using namespace kivo::webapi;

namespace {
void readPage(const QJsonObject& data, const char* key, int& num, int& size, int& total)
{
    const QJsonValue v = data.value(QLatin1String(key));
    if (!v.isObject())
        return;
    const QJsonObject p = v.toObject();
    CHttpResponse::GetInt(&p, "num", num);
    CHttpResponse::GetInt(&p, "size", size);
    CHttpResponse::GetInt(&p, "total", total);
}
}  // namespace

HttpForm CReqVideoSearch::ToForm()
{
    return {{"ps", QString::number(ps)}, {"pn", QString::number(pn)}, {"kw", QString::fromStdString(kw)}};
}

HttpForm CReqTagsSearch::ToForm()
{
    return {{"ps", QString::number(ps)},
            {"pn", QString::number(pn)},
            {"type", QString::number(type)},
            {"kw", QString::fromStdString(kw)}};
}

void CRspVideoSearch::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    materials.clear();
    for (const QJsonObject& m : ObjectsOf(*data, "materials")) {
        STMaterials r;
        GetLongLong(&m, "id", r.id);
        GetLongLong(&m, "bind_material_id", r.bind_material_id);
        GetStr(&m, "name", r.name);
        GetInt(&m, "type", r.type);
        GetLongLong(&m, "duration", r.duration);
        ApplyExtra(m, r);
        GetStr(&m, "cover", r.cover);
        ReadCatCover(m, r);
        GetLongLong(&m, "font_id", r.font_id);
        GetStr(&m, "download_url", r.download_url);
        GetStr(&m, "videopre_url", r.videopre_url);
        ReadAuthor(m, r.author, true);
        materials.push_back(r);
    }
    readPage(*data, "cursor", num, size, total);
}

void CRspTagsSearch::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    materials.clear();
    for (const QJsonObject& m : ObjectsOf(*data, "materials")) {
        STMaterials r;
        GetLongLong(&m, "id", r.id);
        GetStr(&m, "name", r.name);
        GetInt(&m, "type", r.type);
        if (m.contains(QLatin1String("extra_"))) {
            const QJsonObject extra = m.value(QLatin1String("extra_")).toObject();
            GetLongLong(&extra, "duration", r.duration);
        }
        if (r.duration == 0)
            GetLongLong(&m, "duration", r.duration);
        GetStr(&m, "cover", r.cover);
        ReadCatCover(m, r);
        GetStr(&m, "download_url", r.download_url);
        materials.push_back(r);
    }
    readPage(*data, "page", num, size, total);
}
