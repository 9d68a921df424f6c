#include "KvFeatureFlag.h"

#include "KvLocalSettings.h"

#include <KivoLog.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <mutex>

namespace {
std::mutex g_requesterMutex;
KvFeatureFlag::Requester g_requester;
}  // namespace

KvFeatureFlag* KvFeatureFlag::shareInstance()
{
    static KvFeatureFlag* instance = [] {
        auto* f = new KvFeatureFlag();
        if (QCoreApplication::instance())
            f->moveToThread(QCoreApplication::instance()->thread());
        return f;
    }();
    return instance;
}

KvFeatureFlag::KvFeatureFlag()
{
    KvLocalSettings ff(QStringLiteral("ff"));
    showHumanPart = ff.value(QStringLiteral("showHumanPart"), true).toBool();
}

void KvFeatureFlag::SetRequester(Requester requester)
{
    std::lock_guard<std::mutex> lock(g_requesterMutex);
    g_requester = std::move(requester);
}

void KvFeatureFlag::requestResult(std::function<void(bool)> callback)
{
    Requester requester;
    {
        std::lock_guard<std::mutex> lock(g_requesterMutex);
        requester = g_requester;
    }
    if (!requester) {
        KLOG_INFO("feature flags: no server request available; defaults in use");
        QTimer::singleShot(0, this, [callback] {
            if (callback)
                callback(false);
        });
        return;
    }
    QPointer<KvFeatureFlag> self(this);
    requester([self, callback](bool ok, const QJsonObject& grayList) {
        if (!self)
            return;
        if (ok)
            self->ApplyServerAnswer(grayList);
        else
            KLOG_WARN("feature flags request failed; keeping current values");
        if (callback)
            callback(ok);
    });
}

void KvFeatureFlag::ApplyServerAnswer(const QJsonObject& grayList)
{
    const QJsonObject data = grayList.value(QStringLiteral("data")).isObject()
                                 ? grayList.value(QStringLiteral("data")).toObject()
                                 : grayList;
    KvLocalSettings ff(QStringLiteral("ff"));
    const QJsonValue human = data.value(QStringLiteral("human_type"));
    if (human.isBool()) {
        showHumanPart = human.toBool();
        ff.setValue(QStringLiteral("showHumanPart"), human.toBool());
    }
    const QJsonValue asr = data.value(QStringLiteral("asr_sdk"));
    if (asr.isBool()) {
        newASRSDK = asr.toBool();
        ff.setValue(QStringLiteral("newASRSDK"), asr.toBool());
    }
    KLOG_INFO("feature flags: showHumanPart {} newASRSDK {}", showHumanPart.load(), newASRSDK.load());
    emit sigFlagsUpdated();
}
