#include "TtsRequests.h"

#include "MaterialRequests.h"
#include "WebApiHosts.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

using kivo::webapi::ObjectsOf;

void RegisterTtsMetaTypes() { qRegisterMetaType<STTextToSpeechItem>("STTextToSpeechItem"); }

namespace {
HttpForm withCsrf(HttpForm form)
{
    const QString csrf = kivo::webapi::Csrf();
    if (!csrf.isEmpty())
        form[QStringLiteral("csrf")] = csrf;
    return form;
}

// An integral JSON number, exactly; false for anything else.
bool integerOf(const QJsonObject* o, const char* key, int& out)
{
    const QJsonValue v = o->value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || std::floor(d) != d)
        return false;
    out = static_cast<int>(d);
    return true;
}
}  // namespace

HttpForm CReqDeleteTTSClone::ToForm() { return withCsrf({{"id", id}}); }

HttpForm CReqRenameTTSClone::ToForm() { return withCsrf({{"id", id}, {"voice_name", voice_name}}); }

HttpForm CReqTTSCloneTask::ToForm()
{
    return withCsrf({{"material_url", material_url}, {"identity_url", identity_url}, {"read_text", read_text}});
}

HttpForm CReqTTSCloneTaskResult::ToForm() { return withCsrf({{"task_id", task_id}}); }

HttpForm CReqTTSCloneTaskSave::ToForm()
{
    return withCsrf(
        {{"material_url", material_url}, {"identity_url", identity_url}, {"voice", voice}, {"voice_name", voice_name}});
}

void CRspTextToSpeechCategory::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    categories.clear();
    for (const QJsonObject& c : ObjectsOf(*data, "categories")) {
        STTextToSpeechCategory category;
        GetLongLong(&c, "id", category.id);
        GetStr(&c, "title", category.title);
        GetInt(&c, "rank", category.rank);
        for (const QJsonObject& m : ObjectsOf(c, "materials")) {
            STTextToSpeechItem item;
            GetLongLong(&m, "id", item.id);
            GetStr(&m, "name", item.name);
            GetStr(&m, "cover", item.cover);
            GetStr(&m, "voice", item.voice);
            GetStr(&m, "voice_engine", item.voice_engine);
            GetInt(&m, "voice_type", item.voice_type);
            GetInt(&m, "rank", item.rank);
            GetDouble(&m, "gen_volume", item.gen_volume);
            GetDouble(&m, "pre_volume", item.pre_volume);
            GetDouble(&m, "pitch_rate", item.pitch_rate);
            GetDouble(&m, "speech_rate", item.speech_rate);
            GetInt(&m, "max_punctuated_length", item.max_punctuated_length);
            GetInt(&m, "min_punctuated_length", item.min_punctuated_length);
            category.materials.push_back(item);
        }
        categories.push_back(category);
    }
}

void CRspTextToSpeechTimbreCategory::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    list.clear();
    for (const QJsonObject& c : ObjectsOf(*data, "list")) {
        STQmaTextToSpeechTimbreCategory category;
        GetLongLong(&c, "id", category.id);
        GetStr(&c, "name", category.name);
        GetInt(&c, "rank", category.rank);
        for (const QJsonObject& m : ObjectsOf(c, "children")) {
            STQmaTextToSpeechTimbre t;
            GetLongLong(&m, "id", t.id);
            GetStr(&m, "name", t.name);
            GetStr(&m, "cover", t.cover);
            GetStr(&m, "voice", t.voice);
            GetInt(&m, "rank", t.rank);
            GetInt(&m, "voice_type", t.voice_type);
            GetDouble(&m, "gen_volume", t.gen_volume);
            GetDouble(&m, "pre_volume", t.pre_volume);
            GetDouble(&m, "pitch_rate", t.pitch_rate);
            GetDouble(&m, "speech_rate", t.speech_rate);
            category.children.push_back(t);
        }
        list.push_back(category);
    }
}

void CRspTTSCloneList::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    list.clear();
    const QJsonArray groups = data->value(QLatin1String("list")).toArray();
    if (groups.isEmpty() || !groups.first().isObject())
        return;
    std::vector<STTextToSpeechItem> voices;
    for (const QJsonObject& v : ObjectsOf(groups.first().toObject(), "children")) {
        STTextToSpeechItem item;
        item.is_clone_voice = true;
        GetLongLong(&v, "id", item.id);
        GetStr(&v, "name", item.name);
        GetStr(&v, "cover", item.cover);
        GetStr(&v, "voice", item.voice);
        GetStr(&v, "voice_engine", item.voice_engine);
        GetInt(&v, "voice_type", item.voice_type);
        item.gen_volume = 1.0;
        voices.push_back(item);
    }
    list = std::move(voices);
}

void CRspTTSCloneTask::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    GetStr(data, "task_id", task_id);
}

void CRspTTSCloneTaskResult::beforeParse()
{
    state = asr_state = voice_check_state = 1;
    voice_id.clear();
    voice_engine.clear();
}

void CRspTTSCloneTaskResult::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    beforeParse();
    if (!data)
        return;
    if (data->contains(QLatin1String("state")) && !integerOf(data, "state", state))
        state = kStateUnreadable;
    GetInt(data, "asr_state", asr_state);
    GetInt(data, "voice_check_state", voice_check_state);
    GetStr(data, "voice_engine", voice_engine);
    const QJsonValue result = data->value(QLatin1String("voice_result"));
    if (result.isString()) {
        const QJsonDocument doc = QJsonDocument::fromJson(result.toString().toUtf8());
        if (doc.isObject()) {
            const QJsonObject o = doc.object();
            GetStr(&o, "voice_id", voice_id);
        }
    }
}

void CRspTTSCloneTaskSave::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    int code = -1;
    success = integerOf(data, "code", code) && code == 0;
}
