#include "FontGrayAbRequests.h"

#include "WebApiHosts.h"

using namespace kivo::webapi;

HttpForm CReqAB::ToForm()
{
    return {{"ab_variables", ab_variables}, {"mid", mid}, {"ab_extra", ab_extra}, {"kuvid", kuvid}};
}

void CRspFontMaterial::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    materials.clear();
    for (const QJsonObject& m : ObjectsOf(*data, "list")) {
        STMaterials r;
        GetLongLong(&m, "id", r.id);
        GetStr(&m, "id", r.str_id);  // a text id leaves id 0
        GetStr(&m, "name", r.name);
        GetInt(&m, "type", r.type);
        GetStr(&m, "cover", r.cover);
        GetStr(&m, "download_url", r.download_url);
        if (m.contains(QLatin1String("extra_data"))) {
            const QJsonObject extra = m.value(QLatin1String("extra_data")).toObject();
            r.extra = CompactJson(extra);
            GetLongLong(&extra, "font_id", r.font_id);
        }
        r.cover = ResolveStorageUrl(r.cover);
        r.download_url = ResolveStorageUrl(r.download_url);
        materials.push_back(r);
    }
}

void CRspGray::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    GetBool(data, "human_type", human_type);
    GetBool(data, "asr_sdk", asr_sdk);
}

void CRspAB::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    const QJsonValue v = data->value(QLatin1String("ab_test_map"));
    ab_test_map = v.isObject() ? v.toObject() : QJsonObject();
}
