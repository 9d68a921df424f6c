#include "WebApiServices.h"

#include "BABManager.h"
#include "KvFeatureFlag.h"
#include "MaterialCenter.h"
#include "PCSystemInfo.h"
#include "UserProfile.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

namespace kivo {
namespace webapi {

void InstallServiceRequesters()
{
    KvFeatureFlag::SetRequester([](KvFeatureFlag::Done done) {
        auto registry = CHttpMaterialCenter::GetInstance()->registry;
        auto& req = registry->RequestResolver<CReqGray>();
        QObject::connect(&req, &CHttpRequest::SigResponse, &req, [registry, done](int code, const std::string&) {
            auto rsp = registry->GetResponse<CRspGray>().lock();
            const bool ok = code == 0 && rsp && rsp->Succeeded();
            QJsonObject flags;
            if (ok) {
                flags.insert(QStringLiteral("human_type"), rsp->human_type);
                flags.insert(QStringLiteral("asr_sdk"), rsp->asr_sdk);
            }
            done(ok, flags);
        });
        req.Request();
    });

    BABManager::SetRequester([](const QList<int>& types, BABManager::Done done) {
        auto registry = CHttpMaterialCenter::GetInstance()->registry;
        auto& req = registry->RequestResolver<CReqAB>();
        QStringList keys;
        for (int t : types)
            keys << QString::number(t);
        req.ab_variables = keys.join(QLatin1Char(','));
        req.mid = QString::number(UserProfile::GetProfile()->GetMid());
        req.kuvid = QString::fromStdString(PCSystemInfo().GetKuvid());
        QObject::connect(&req, &CHttpRequest::SigResponse, &req, [registry, done](int code, const std::string&) {
            auto rsp = registry->GetResponse<CRspAB>().lock();
            const bool ok = code == 0 && rsp && rsp->Succeeded();
            done(ok, ok ? rsp->ab_test_map : QJsonObject());
        });
        req.Request();
    });
}

}  // namespace webapi
}  // namespace kivo
