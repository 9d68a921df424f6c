#include "MusicRequests.h"

#include "MaterialRequests.h"

namespace {
QString num(uint64_t v) { return QString::number(v); }

void readMusic(const QJsonObject* o, STMusic& m)
{
    CHttpResponse::GetLongLong(o, "id", m.id);
    CHttpResponse::GetLongLong(o, "sid", m.sid);
    CHttpResponse::GetStr(o, "name", m.name);
    CHttpResponse::GetStr(o, "musicians", m.musicians);
    CHttpResponse::GetStr(o, "cover", m.cover);
    CHttpResponse::GetStr(o, "waves_url", m.waves_url);
    CHttpResponse::GetInt(o, "duration", m.duration);
}

std::vector<STMusic> readMusicArray(const QJsonObject* data, const char* key)
{
    std::vector<STMusic> out;
    for (const QJsonObject& o : kivo::webapi::ObjectsOf(*data, key)) {
        STMusic m;
        readMusic(&o, m);
        out.push_back(m);
    }
    return out;
}
}  // namespace

HttpForm CReqBgmCutPre::ToForm()
{
    return {{"ps", QString::number(ps)}, {"pn", QString::number(pn)}, {"tid", num(tid)}};
}

HttpForm CReqBgmCutList::ToForm()
{
    return {{"ps", QString::number(ps)}, {"pn", QString::number(pn)}, {"tid", num(tid)}};
}

HttpForm CReqBgmSearch::ToForm()
{
    return {{"ps", QString::number(ps)}, {"pn", QString::number(pn)}, {"kw", QString::fromStdString(kw)}};
}

HttpForm CReqBgmView::ToForm() { return {{"sid", num(sid)}}; }

HttpForm CReqBgmPlay::ToForm() { return {{"sid", num(sid)}}; }

void CRspBgmCutPre::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    m_types.clear();
    for (const QJsonObject& o : kivo::webapi::ObjectsOf(*data, "typelist")) {
        STType t;
        GetLongLong(&o, "id", t.id);
        GetStr(&o, "name", t.name);
        GetInt(&o, "type", t.type);
        m_types.push_back(t);
    }
}

void CRspBgmCutList::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    m_list.list = readMusicArray(data, "list");
    const QJsonValue pager = data->value(QLatin1String("pager"));
    if (pager.isObject()) {
        const QJsonObject p = pager.toObject();
        GetInt(&p, "pn", m_list.pn);
        GetInt(&p, "ps", m_list.ps);
    }
}

void CRspBgmSearch::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    m_search.bgm = readMusicArray(data, "bgm");
    const QJsonValue pager = data->value(QLatin1String("pager"));
    if (pager.isObject()) {
        const QJsonObject p = pager.toObject();
        GetInt(&p, "num", m_search.num);
        GetInt(&p, "size", m_search.size);
        GetInt(&p, "total", m_search.total);
    }
}

void CRspBgmView::ParseDatainJson(const QJsonObject* data, const CHttpRequest*) { readMusic(data, music); }

void CRspBgmPlay::ParseDatainJson(const QJsonObject* data, const CHttpRequest*) { GetStr(data, "play_url", m_playUrl); }
