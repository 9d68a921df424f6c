// Base of every web API request.
//
// A concrete request (CReq...) adds its input fields and turns them into a
// form (ToForm). Request() adds the common query keys of every call ("mid",
// "kuvid", "kivo_platform", "kivo_build", "client_app", "app_version",
// "sdk_version", "os_version"; a key the form sets itself is kept) and the
// five headers "Version", "Agent", "Agent-Name", "Device-Id", "Device-Name"
// (empty unless customHeader() replaces them), then sends the call through the
// shared HTTP client: a GET carries the form in its query; a POST carries it
// only in an "application/x-www-form-urlencoded" body, keys and values
// percent-encoded. Every call has the time-out of the setting
// "network/web_api_timeout_ms" (30000 ms by default).
//
// The answer is parsed into the registry's response object of the type and
// SigResponse is emitted once: 0 when an answer arrived (a body that is not
// JSON leaves the response's code at -1), otherwise the network error number.
// Right after the signal the registry forgets the request and deletes it
// later; receivers may not keep it. Requests live on the GUI thread.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <unordered_map>

#include "KvHttp.h"

class CHttpDataComponent;

// Hash for the form maps keyed by QString.
struct QStringStdHash {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};
using HttpForm = std::unordered_map<QString, QString, QStringStdHash>;

// The value of "client_app" in every call.
extern const std::string kMobiApp;

class CHttpRequest : public QObject {
    Q_OBJECT
public:
    CHttpRequest(const std::string& url, bool post, std::weak_ptr<CHttpDataComponent> dataComponent,
                 QObject* parent = nullptr);
    ~CHttpRequest() override;

    // Sends the call; once per request, after its fields are set and
    // SigResponse is connected.
    void Request();

    // The request's own form.
    virtual HttpForm ToForm() = 0;
    // Headers to add or replace; none by default.
    virtual HttpForm customHeader();
    // Whether the call carries the login cookies (true by default).
    virtual bool withCookies() const { return true; }

    const std::string& Url() const { return url; }
    bool IsPost() const { return post; }

    // The form with the common keys added (what Request() sends).
    HttpForm FullForm();

    // The time-out of web API calls: the setting, or 30000 ms.
    static int TimeoutMs();

signals:
    void SigResponse(int code, const std::string& text);

public slots:
    void SltFulfilled(const kivo::Http::Response& response);
    void SltRejected(const kivo::Http::Error& error);

protected:
    std::string headerVersion;
    std::string headerAgent;
    std::string headerDeviceId;
    std::string headerAgentName;
    std::string headerDeviceName;
    std::string url;
    bool post = false;
    std::weak_ptr<CHttpDataComponent> dataComponent;

private:
    void finish(int code);
    bool m_sent = false;
};
