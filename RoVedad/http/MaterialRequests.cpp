#include "MaterialRequests.h"

using R = CHttpResponse;

namespace kivo {
namespace webapi {

std::vector<QJsonObject> ObjectsOf(const QJsonObject& data, const char* key)
{
    std::vector<QJsonObject> out;
    const QJsonValue v = data.value(QLatin1String(key));
    if (!v.isArray())
        return out;
    for (const QJsonValue& e : v.toArray()) {
        if (e.isObject())
            out.push_back(e.toObject());
    }
    return out;
}

bool IsSelfDownloadType(int type)
{
    switch (type) {
    case 0:
    case 2:
    case 7:
    case 8:
    case 17:
    case 21: return true;
    default: return false;
    }
}

void ApplyExtra(const QJsonObject& element, STMaterials& r)
{
    if (!element.contains(QLatin1String("extra_")))
        return;
    const QJsonObject extra = element.value(QLatin1String("extra_")).toObject();
    r.extra = R::CompactJson(extra);
    R::GetLongLong(&extra, "duration", r.duration);
    if (r.duration == 0)
        R::GetLongLong(&element, "duration_ms", r.duration);
    if (r.type == 19) {
        int tp = 0;
        R::GetInt(&extra, "tp", tp);
        if (tp == 1)
            r.type = 102;
    }
    if (IsSelfDownloadType(r.type))
        R::GetStr(&extra, "download_url_self", r.download_url);
}

void ReadCatCover(const QJsonObject& element, STMaterials& record)
{
    if (!element.contains(QLatin1String("cat_infos")) || !record.cover.empty())
        return;
    const QJsonArray infos = element.value(QLatin1String("cat_infos")).toArray();
    if (infos.isEmpty())
        return;
    const QJsonObject first = infos.first().toObject();
    if (first.contains(QLatin1String("cat_cover")))
        R::GetStr(&first, "cat_cover", record.cover);
}

void ReadAuthor(const QJsonObject& element, STAuthor& author, bool withNotice)
{
    const QJsonValue v = element.value(QLatin1String("author"));
    if (!v.isObject())
        return;
    const QJsonObject a = v.toObject();
    R::GetStr(&a, "face", author.face);
    R::GetStr(&a, "name", author.name);
    if (withNotice)
        R::GetStr(&a, "notice", author.notice);
    R::GetInt(&a, "mid", author.mid);
    R::GetInt(&a, "up_from", author.up_from);
}

namespace {
void readCursor(const QJsonObject& data, STKivoCursor& cursor)
{
    const QJsonValue v = data.value(QLatin1String("cursor"));
    if (!v.isObject())
        return;
    const QJsonObject c = v.toObject();
    R::GetInt(&c, "max_rank", cursor.max_rank);
    R::GetInt(&c, "size", cursor.size);
    R::GetInt(&c, "version", cursor.version);
}
}  // namespace

STMaterials ParseMaterial(const QJsonObject& m, MaterialSource source)
{
    STMaterials r;
    const bool list = source == MaterialSource::V2List;
    if (list)
        R::GetInt(&m, "apply_for", r.apply_for);
    R::GetLongLong(&m, "id", r.id);
    R::GetLongLong(&m, "bind_material_id", r.bind_material_id);
    R::GetLongLong(&m, "bind_material_type", r.bind_material_type);
    if (!list && r.bind_material_type == 0)
        R::GetLongLong(&m, "type", r.bind_material_type);
    R::GetStr(&m, "name", r.name);
    R::GetInt(&m, "type", r.type);
    if (list && r.type == 40)
        R::GetInt(&m, "bind_material_type", r.type);
    ApplyExtra(m, r);
    if (r.duration == 0) {
        R::GetLongLong(&m, "duration", r.duration);
        if (r.duration == 0)
            R::GetLongLong(&m, "duration_ms", r.duration);
    }
    R::GetStr(&m, "cover", r.cover);
    ReadCatCover(m, r);
    R::GetStr(&m, "static_cover", r.static_cover);
    R::GetLongLong(&m, "font_id", r.font_id);
    if (r.download_url.empty() && !IsSelfDownloadType(r.type))
        R::GetStr(&m, "download_url", r.download_url);
    R::GetStr(&m, "videopre_url", r.videopre_url);
    ReadAuthor(m, r.author, true);
    return r;
}

}  // namespace webapi
}  // namespace kivo

using namespace kivo::webapi;

namespace {
QString joinIds(const std::vector<uint64_t>& ids)
{
    QStringList parts;
    for (uint64_t id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
}  // namespace

HttpForm CReqKivoPre::ToForm()
{
    return {{"apply_for", QString::number(apply_for)},
            {"tp", QString::number(tp)},
            {"material_id", QString::number(material_id)},
            {"need_category", QString::number(need_category)}};
}

HttpForm CReqKivoV2List::ToForm()
{
    return {{"apply_for", QString::number(apply_for)},
            {"cat_id", QString::number(cat_id)},
            {"tp", QString::number(tp)},
            {"max_rank", QString::number(max_rank)}};
}

HttpForm CReqKivoV2Cats::ToForm() { return {{"apply_for", QString::number(apply_for)}, {"tp", QString::number(tp)}}; }

HttpForm CReqKivoViews::ToForm()
{
    return {{"ids", joinIds(ids)}, {"type", QString::number(type)}, {"apply_for", QString::number(apply_for)}};
}

HttpForm CReqKivoRoraZederList::ToForm() { return {{"clip_id", QString::number(clip_id)}}; }

HttpForm CReqHotwords::ToForm() { return {{"type", QString::number(type)}, {"mid", QString::number(mid)}}; }

HttpForm CReqCollectionView::ToForm() { return {{"type", QString::number(type)}, {"cid", QString::number(cid)}}; }

void CRspKivoPre::beforeParse()
{
    categories.clear();
    materials.clear();
}

void CRspKivoPre::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    beforeParse();
    GetInt(data, "material_category", material_category);
    for (const QJsonObject& c : ObjectsOf(*data, "categories")) {
        STCategories k;
        GetLongLong(&c, "id", k.id);
        GetStr(&c, "name", k.name);
        GetInt(&c, "type", k.type);
        categories.push_back(k);
    }
    for (const QJsonObject& m : ObjectsOf(*data, "materials")) {
        STMaterials r;
        GetLongLong(&m, "id", r.id);
        GetStr(&m, "name", r.name);
        GetInt(&m, "type", r.type);
        GetStr(&m, "cover", r.cover);
        GetStr(&m, "download_url", r.download_url);
        materials.push_back(r);
    }
    readCursor(*data, cursor);
}

void CRspKivoV2List::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    materials.clear();
    for (const QJsonObject& m : ObjectsOf(*data, "materials"))
        materials.push_back(ParseMaterial(m, MaterialSource::V2List));
    readCursor(*data, cursor);
}

void CRspKivoViews::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    materials.clear();
    for (const QJsonObject& m : ObjectsOf(*data, "list"))
        materials.push_back(ParseMaterial(m, MaterialSource::Views));
}

void CRspKivoV2Cats::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    categories.clear();
    for (const QJsonObject& c : ObjectsOf(*data, "categories")) {
        STCategories k;
        GetLongLong(&c, "id", k.id);
        GetStr(&c, "name", k.name);
        GetInt(&c, "type", k.type);
        GetStr(&c, "cover", k.cover);
        GetInt(&c, "pid", k.pid);
        GetInt(&c, "apply_biz", k.apply_biz);
        for (const QJsonObject& h : ObjectsOf(c, "children")) {
            STChildren child;
            GetLongLong(&h, "id", child.id);
            GetStr(&h, "name", child.name);
            GetInt(&h, "type", child.type);
            GetStr(&h, "cover", child.cover);
            GetLongLong(&h, "pid", child.pid);
            GetInt(&h, "apply_biz", child.apply_biz);
            k.children.push_back(child);
        }
        categories.push_back(k);
    }
}

void CRspKivoRoraZederList::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    materials.clear();
    for (const QJsonObject& o : ObjectsOf(*data, "list")) {
        STRoraZederMaterials m;
        GetStr(&o, "id", m.id);
        GetLongLong(&o, "duration", m.duration);
        GetStr(&o, "cover", m.cover);
        GetStr(&o, "url", m.url);
        materials.push_back(m);
    }
}

void CRspHotwords::beforeParse()
{
    in_search.clear();
    not_in_search.clear();
}

void CRspHotwords::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    beforeParse();
    auto read = [](const QJsonObject& data, const char* key, std::vector<STSearch>& out) {
        for (const QJsonObject& o : ObjectsOf(data, key)) {
            STSearch s;
            GetLongLong(&o, "id", s.id);
            GetStr(&o, "name", s.name);
            GetInt(&o, "badge", s.badge);
            GetStr(&o, "icon", s.icon);
            out.push_back(s);
        }
    };
    read(*data, "in_search", in_search);
    read(*data, "not_in_search", not_in_search);
}

void CRspCollectionView::beforeParse()
{
    m_view.pictures.clear();
    m_view.children.clear();
}

void CRspCollectionView::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    beforeParse();
    const QJsonValue v = data->value(QLatin1String("view"));
    if (!v.isObject())
        return;
    const QJsonObject view = v.toObject();
    GetStr(&view, "name", m_view.name);
    GetStr(&view, "cover", m_view.cover);
    GetInt(&view, "rank", m_view.rank);
    GetLongLong(&view, "id", m_view.id);
    GetInt(&view, "type", m_view.type);
    for (const QJsonObject& p : ObjectsOf(view, "pictures")) {
        STPictures pic;
        GetStr(&p, "download_url", pic.download_url);
        GetInt(&p, "rank", pic.rank);
        m_view.pictures.push_back(pic);
    }
    for (const QJsonObject& c : ObjectsOf(view, "children")) {
        STChildren child;
        GetLongLong(&c, "id", child.id);
        GetStr(&c, "name", child.name);
        GetInt(&c, "type", child.type);
        GetStr(&c, "cover", child.cover);
        GetInt(&c, "rank", child.rank);
        GetInt(&c, "bs", child.bs);
        ReadAuthor(c, child.author, false);
        m_view.children.push_back(child);
    }
}
