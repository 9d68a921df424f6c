#include "CloudDraftCenter.h"

#include "CSingleton.h"
#include "UserProfile.h"
#include "WebApiHosts.h"

#include <KivoLog.h>

#include <QJsonDocument>

CHttpCloudDraftCenter* CHttpCloudDraftCenter::GetInstance()
{
    return CSingleton<CHttpCloudDraftCenter>::GetInstance(std::function<CHttpCloudDraftCenter*()>(CreateInstance));
}

CHttpCloudDraftCenter* CHttpCloudDraftCenter::CreateInstance()
{
    auto* center = new CHttpCloudDraftCenter();
    center->Init();
    return center;
}

CHttpCloudDraftCenter::CHttpCloudDraftCenter() : registry(std::make_shared<CHttpDataComponent>())
{
    kivo::webapi::RefreshCookies();
    auto profile = UserProfile::GetProfile();
    QObject::connect(profile.get(), &UserProfile::SigCookieReady, profile.get(), &kivo::webapi::RefreshCookies,
                     Qt::DirectConnection);
}

void CHttpCloudDraftCenter::Init()
{
    const std::string root = kivo::webapi::ApiRoot().toStdString() + "/";
    registry->RegisterRequest<CReqCloudDraftList, CRspCloudDraftList>(root + "x/creative-tool/draft/list", false);
    registry->RegisterRequest<CReqCloudDraftRename, CRspCloudDrafRename>(root + "x/creative-tool/draft/update", true);
    registry->RegisterRequest<CReqCloudDraftDel, CRspCloudDrafDel>(root + "x/creative-tool/draft/batch/delete", true);
}

namespace {
void addCsrf(HttpForm& form)
{
    const QString csrf = kivo::webapi::Csrf();
    if (!csrf.isEmpty())
        form[QStringLiteral("csrf")] = csrf;
}
}  // namespace

HttpForm CReqCloudDraftList::ToForm()
{
    return {{QStringLiteral("mid"), mid}, {QStringLiteral("type"), QString::number(type)}};
}

HttpForm CReqCloudDraftRename::ToForm()
{
    HttpForm form{{QStringLiteral("mid"), mid}, {QStringLiteral("id"), id}, {QStringLiteral("draft_name"), draft_name}};
    addCsrf(form);
    return form;
}

HttpForm CReqCloudDraftDel::ToForm()
{
    QString joined;
    for (const QString& id : ids) {
        if (!joined.isEmpty())
            joined += QLatin1Char(',');
        joined += id;
    }
    HttpForm form{{QStringLiteral("mid"), mid}, {QStringLiteral("ids"), joined}};
    addCsrf(form);
    return form;
}

void CRspCloudDraftList::beforeParse()
{
    list = QJsonArray();
    drafts.clear();
    have_draft = false;
}

void CRspCloudDraftList::ParseDatainJson(const QJsonObject* data, const CHttpRequest*)
{
    beforeParse();
    const auto it = data->constFind(QStringLiteral("ttv-draft"));
    if (it == data->constEnd())
        return;
    const QJsonObject ttv = it.value().toObject();
    KLOG_DEBUG("CRspCloudDraftList::ParseDatainJson {}", CompactJson(ttv));
    if (ttv.contains(QStringLiteral("have_draft"))) {
        const QJsonValue v = ttv.value(QStringLiteral("have_draft"));
        have_draft = v.isDouble() && v.toDouble() == 1.0;
    }
    if (!ttv.contains(QStringLiteral("list")))
        return;
    list = ttv.value(QStringLiteral("list")).toArray();
    for (const QJsonValue& element : list) {
        const QJsonObject o = element.toObject();
        const qint64 id = ToInt64(o.value(QStringLiteral("id")));
        SSVCloudDraftInfo info;
        info.id = QString::number(id);
        info.draft_name = o.value(QStringLiteral("draft_name")).toString();
        info.draft_url = o.value(QStringLiteral("draft_url")).toString();
        info.cover = o.value(QStringLiteral("cover")).toString();
        info.mtime = ToInt64(o.value(QStringLiteral("mtime")));
        info.video_duration = ToInt64(o.value(QStringLiteral("video_duration")));
        info.file_size = ToInt64(o.value(QStringLiteral("file_size")));
        drafts.insert(id, info);
    }
}
