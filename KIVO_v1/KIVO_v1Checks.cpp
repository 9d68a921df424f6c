// The launcher's once-per-run start-up work: the upgrade check and the
// identity check against the web API, and the notice about drafts of the
// earlier product.
#include "KIVO_v1.h"

#include "BasicVariables.h"
#include "KvLocalSettings.h"
#include "KvUtils.h"
#include "PCSystemInfo.h"
#include "ProjectInfo.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"
#include "UserProfile.h"
#include "WebApiHosts.h"

#include <KivoLog.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSysInfo>
#include <QUrl>

#include <memory>

namespace {

bool g_upgradeRequested = false;

// Query values are escaped, so a device or system name with "&", "#" or "+"
// reaches the service whole.
QString queryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

void setCommonHeaders(QNetworkRequest& request)
{
    request.setRawHeader("cookie", UserProfile::GetProfile()->GetCookieString().toUtf8());
    request.setRawHeader("Content-Type", "application/json");
}

}  // namespace

QNetworkRequest* KIVO_v1::CreateUpgradeRequest()
{
    QString gpu;
    const auto gpus = system_information::GetGpuInformation();
    if (!gpus.empty())
        gpu = QString::fromStdWString(gpus.front().name);
    const QString text = kivo::webapi::ApiRoot() + QStringLiteral("/x/kivo/pc/upgrade/v2?version=") +
                         queryValue(utils::GetProjectVersion()) + QStringLiteral("&client_type=1&hardware_info=") +
                         queryValue(gpu) + QStringLiteral("&system_info=") +
                         queryValue(QSysInfo::prettyProductName());
    auto* request = new QNetworkRequest(QUrl(text, QUrl::TolerantMode));
    setCommonHeaders(*request);
    request->setRawHeader("kuvid", QByteArray::fromStdString(PCSystemInfo().GetKuvid()));
    return request;
}

void KIVO_v1::ForceUpdateCheck()
{
    if (g_upgradeRequested)
        return;
    g_upgradeRequested = true;
    // Declining the updated user agreement ends the program, once the
    // event has had time to leave.
    connect(UserProfile::GetProfile().get(), &UserProfile::SigOutApp, this, [] {
        SensorsDataManager::GetInstance()->AddEvent("editor.agreement-update.disagree.0.click", false);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(100 - waited.elapsed()));
        QCoreApplication::exit(0);
    });
    QNetworkRequest* request = CreateUpgradeRequest();
    utils::MakeNetworkRequest(*request, [request](QNetworkReply* reply) {
        std::unique_ptr<QNetworkRequest> owned(request);
        utils::CheckUpdate(utils::ParseUpgradeInfoFromServer(reply));
    });
}

void KIVO_v1::userIdentifyCheck()
{
    const QString version = ProjectInfo::GetProjectVersion().section(QLatin1Char('-'), 0, 0);
    auto* request = new QNetworkRequest(
        QUrl(kivo::webapi::ApiRoot() + QStringLiteral("/x/creative-tool/kivo/voice/clone/identity")));
    setCommonHeaders(*request);
    PCSystemInfo info;
    request->setRawHeader("client_app", "pc_kivo");
    request->setRawHeader("app_version", version.toUtf8());
    request->setRawHeader("mid", QByteArray::number(UserProfile::GetProfile()->GetMid()));
    request->setRawHeader("os_version", QByteArray::fromStdString(info.GetOsVersion()));
    request->setRawHeader("kuvid", QByteArray::fromStdString(info.GetKuvid()));
    utils::MakeNetworkRequest(*request, [request](QNetworkReply* reply) {
        std::unique_ptr<QNetworkRequest> owned(request);
        if (reply->error() != QNetworkReply::NoError) {
            KLOG_WARN("identify error");
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        const QJsonValue data = doc.object().value(QStringLiteral("data"));
        if (!doc.isObject() || !data.isObject())
            return;
        const QJsonValue identification = data.toObject().value(QStringLiteral("identification"));
        if (identification.isNull() || identification.isUndefined())
            return;
        UserProfile::GetProfile()->SetIdentification(identification.toInt(0));
    });
}

void KIVO_v1::slot_showUnableToGetThroughPromptOldDraft()
{
    KvLocalSettings settings(QStringLiteral("showUnableToGetThroughPromptOldDraft"));
    if (settings.value(QStringLiteral("value"), false).toBool())
        return;
    SuerMessageBox box(tr("Tip: This version can't view the old draft yet.Please wait for subsequent updates"),
                       tr("You can continue to edit the old draft by downloading the Kivo of version 1.4.3"),
                       SuerMessageBox::BoxTypeCancelConfirm, this);
    if (box.exec() == 0)
        QDesktopServices::openUrl(QUrl(BasicVariables::Host(QStringLiteral("package_download"))));
    settings.setValue(QStringLiteral("value"), true);
    settings.writeNow();
}
