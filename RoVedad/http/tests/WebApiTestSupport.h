// Shared pieces of the web API tests: the application, the loopback
// platform server and a blocking call helper.
#pragma once

#include "HttpDataComponent.h"
#include "HttpRequest.h"
#include "KvPlatformServer.h"
#include "testsupport/KvTestApp.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <memory>

namespace webapitest {

// The application and the platform server, once per test program.
inline KvPlatformServer& Server()
{
    kivotest::App();
    KvPlatformServer& server = KvPlatformServer::Instance();
    EXPECT_TRUE(server.IsRunning());
    return server;
}

struct Outcome {
    int code = -12345;
    int signalCount = 0;
    qint64 elapsedMs = 0;
};

// Resolves a request of type Req from the registry, lets fill set it up,
// sends it and waits for its SigResponse.
template <typename Req>
Outcome Call(CHttpDataComponent& registry, const std::function<void(Req&)>& fill = {}, int timeoutMs = 15000)
{
    auto state = std::make_shared<Outcome>();
    QElapsedTimer timer;
    Req& req = registry.RequestResolver<Req>();
    if (fill)
        fill(req);
    QObject::connect(&req, &CHttpRequest::SigResponse, [state, timer](int code, const std::string&) {
        state->code = code;
        ++state->signalCount;
        state->elapsedMs = timer.elapsed();
    });
    timer.start();
    req.Request();
    kivotest::WaitFor([state] { return state->signalCount > 0; }, timeoutMs);
    // Let a second (wrong) signal and the deferred delete happen.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return *state;
}

// The last request the server saw for a path.
inline QJsonObject LastRequest(const QString& path)
{
    const QJsonArray log = KvPlatformServer::Instance().Log(path);
    return log.isEmpty() ? QJsonObject() : log.last().toObject();
}

// One value of a query or form map of the server log ({"k": ["v"]}).
inline QString Field(const QJsonObject& entry, const char* map, const char* key)
{
    return entry.value(QLatin1String(map)).toObject().value(QLatin1String(key)).toArray().at(0).toString();
}

inline QJsonObject Envelope(double code, const QJsonValue& data = QJsonValue())
{
    QJsonObject o{{"code", code}, {"message", "m"}, {"ttl", 1}};
    if (!data.isUndefined() && !data.isNull())
        o.insert("data", data);
    return o;
}

}  // namespace webapitest
