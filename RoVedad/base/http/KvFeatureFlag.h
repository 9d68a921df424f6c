// Server feature flags.
//
// showHumanPart starts from the settings "ff" key "showHumanPart" (true when
// missing); newASRSDK is true until the server has answered. The server's
// gray-list answer ("human_type", "asr_sdk") replaces them and is written
// back to "ff". The flags may be read from any thread.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <atomic>
#include <functional>

class KvFeatureFlag : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool ok, const QJsonObject& grayList)>;
    // Sends the gray-list request; installed by the web API layer.
    using Requester = std::function<void(Done)>;

    static KvFeatureFlag* shareInstance();

    std::atomic<bool> showHumanPart{true};
    std::atomic<bool> newASRSDK{true};

    // Requests the flags; the callable (may be empty) gets whether the server
    // answered. Without a requester the defaults stay and it gets false.
    void requestResult(std::function<void(bool)> callback);
    // Takes a gray-list answer (the "data" object or the object holding it).
    void ApplyServerAnswer(const QJsonObject& grayList);

    static void SetRequester(Requester requester);

signals:
    void sigFlagsUpdated();

private:
    KvFeatureFlag();
};
