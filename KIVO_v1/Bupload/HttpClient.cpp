#include "HttpClient.h"

#include "BasicVariables.h"
#include "KvLocalSettings.h"
#include "ProjectInfo.h"
#include "UserProfile.h"

#include <KivoLog.h>

#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <cstring>

namespace {

// libcurl's write callback: appends to the std::string target.
size_t OnWriteData(void* data, size_t size, size_t count, void* target)
{
    if (!data || !target)
        return static_cast<size_t>(-1);
    static_cast<std::string*>(target)->append(static_cast<const char*>(data), size * count);
    return size * count;
}

size_t DiscardData(void*, size_t size, size_t count, void*) { return size * count; }

// Header lines whose values are secrets.
bool isSecretHeader(const char* line, size_t size)
{
    static const char* const names[] = {"cookie:", "set-cookie:", "x-frix-auth:", "authorization:"};
    for (const char* name : names) {
        const size_t n = std::strlen(name);
        if (size >= n && strncasecmp(line, name, n) == 0)
            return true;
    }
    return false;
}

// libcurl's debug callback: the tagged data on standard output, with the
// values of secret headers replaced.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void*)
{
    static const char* const tags[] = {"[TEXT]", "[HEADER_IN]", "[HEADER_OUT]", "[DATA_IN]", "[DATA_OUT]"};
    if (type > CURLINFO_DATA_OUT)
        return 0;
    std::string text(data, size);
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT) {
        std::string clean;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            end = end == std::string::npos ? text.size() : end + 1;
            const char* line = text.data() + pos;
            if (isSecretHeader(line, end - pos)) {
                const char* colon = static_cast<const char*>(std::memchr(line, ':', end - pos));
                clean.append(line, colon - line + 1);
                clean += " <hidden>\r\n";
            } else {
                clean.append(line, end - pos);
            }
            pos = end;
        }
        text.swap(clean);
    }
    std::fputs(tags[type], stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// The trampoline between libcurl's transfer-information callback and the
// caller's TransferFunction, which gets the ProgressContext.
struct TransferProgress {
    HttpClient::TransferFunction function = nullptr;
    ProgressContext context;
};

int OnTransferInfo(void* p, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto* t = static_cast<TransferProgress*>(p);
    return t->function(&t->context, dlTotal, dlNow, ulTotal, ulNow);
}

// One transfer handle with its header list, released at scope end.
class Transfer {
public:
    Transfer() : m_handle(curl_easy_init()) {}
    ~Transfer()
    {
        if (m_headers)
            curl_slist_free_all(m_headers);
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* handle() const { return m_handle; }
    void setHeaders(const std::vector<std::string>& headers)
    {
        for (const std::string& h : headers)
            m_headers = curl_slist_append(m_headers, h.c_str());
        if (m_headers)
            curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headers);
    }
    long httpCode() const
    {
        long code = -1;
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
    TransferProgress progress;

private:
    CURL* m_handle;
    curl_slist* m_headers = nullptr;
};

// The CA file of a secure transfer: the caller's, else the setting's.
std::string caFileFor(const char* caFile)
{
    if (caFile)
        return caFile;
    KvLocalSettings settings(QStringLiteral("network"));
    return settings.value(QStringLiteral("ca_bundle")).toString().toStdString();
}

void setSecure(CURL* h, const char* caFile)
{
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string ca = caFileFor(caFile);
    if (!ca.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
}

void setCookie(CURL* h, const std::string& cookie)
{
    if (!cookie.empty())
        curl_easy_setopt(h, CURLOPT_COOKIE, cookie.c_str());
}

// Any status but 200 fails (25 when the transfer itself succeeded).
int checkStatus(const Transfer& t, int rc, const std::string& url, std::initializer_list<long> accepted = {200})
{
    const long code = t.httpCode();
    for (long ok : accepted) {
        if (code == ok)
            return rc;
    }
    KLOG_WARN("The unexpected http code is {}, curl's return code is {} request url: {}", code, rc,
              HttpClient::LoggableUrl(url));
    return rc == CURLE_OK ? CURLE_UPLOAD_FAILED : rc;
}

}  // namespace

HttpClient::HttpClient()
{
    m_strUserAgent = "kivo-pc build:" + ProjectInfo::GetProjectBuild().toStdString() +
                     " mid:" + std::to_string(UserProfile::GetProfile()->GetMid());
}

std::string HttpClient::LoggableUrl(const std::string& url)
{
    const QUrl u(QString::fromStdString(url));
    return u.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString().toStdString();
}

int HttpClient::GlobalInit()
{
    KLOG_SCOPE();
    KLOG_INFO("The software version is {}", ProjectInfo::GetProjectVersion().toStdString());
    KLOG_INFO("libcurl will connect to {} without proxy",
              BasicVariables::Host(QStringLiteral("member_site")).toStdString());
    return curl_global_init(CURL_GLOBAL_ALL);
}

void HttpClient::GlobalUnInit()
{
    KLOG_SCOPE();
    curl_global_cleanup();
}

int HttpClient::CheckConnection(const std::string& url, const char* caFile)
{
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardData);
    setSecure(h, caFile);
    return curl_easy_perform(h);
}

namespace {
// Steps 1 to 6 of every request: debug output, URL, user agent, signals off.
void setCommon(CURL* h, const std::string& url, const std::string& agent, bool debug)
{
    if (debug) {
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
    }
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 3L);
}

void setCollect(CURL* h, std::string& response)
{
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWriteData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response);
}

// A secure transfer whose answer is appended to response.
void setSecureCollect(CURL* h, std::string& response, const std::string& cookie, int timeout, const char* caFile)
{
    setCollect(h, response);
    setSecure(h, caFile);
    setCookie(h, cookie);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeout));
}

void setPlain(CURL* h) { curl_easy_setopt(h, CURLOPT_TIMEOUT, 3L); }

// The answer of the PUT forms: to the caller's sink when write data is given.
void setPutSink(CURL* h, void* writeData, HttpClient::WriteFunction writeFunction)
{
    if (writeData) {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeFunction ? writeFunction : OnWriteData);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, writeData);
    } else {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardData);
    }
}

void setTransferProgress(Transfer& t, void* progressData, HttpClient::TransferFunction fn)
{
    if (!fn || !progressData)
        return;
    t.progress.function = fn;
    t.progress.context.handle = t.handle();
    t.progress.context.data = progressData;
    curl_easy_setopt(t.handle(), CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
    curl_easy_setopt(t.handle(), CURLOPT_XFERINFODATA, &t.progress);
    curl_easy_setopt(t.handle(), CURLOPT_NOPROGRESS, 0L);
}

void setPut(CURL* h, const char* data, curl_off_t size, int timeout)
{
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, size);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, data);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 300L);
}
}  // namespace

int HttpClient::Post(const std::string& url, const std::string& body, std::string& response,
                     const std::vector<std::string>& headers)
{
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    setCollect(h, response);
    setPlain(h);
    t.setHeaders(headers);
    return curl_easy_perform(h);
}

int HttpClient::PostJSON(const std::string& url, const std::string& body, std::string& response)
{
    return Post(url, body, response, {"Content-Type:application/json;charset=UTF-8"});
}

int HttpClient::Get(const std::string& url, std::string& response, const std::vector<std::string>& headers)
{
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    setCollect(h, response);
    setPlain(h);
    t.setHeaders(headers);
    return curl_easy_perform(h);
}

int HttpClient::Posts(const std::string& url, const std::string& body, std::string& response,
                      const std::vector<std::string>& headers, const std::string& cookie, int timeout,
                      const char* caFile)
{
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    setSecureCollect(h, response, cookie, timeout, caFile);
    t.setHeaders(headers);
    return checkStatus(t, curl_easy_perform(h), url);
}

int HttpClient::Posts(const std::string& url, const std::string& body, void* writeData, WriteFunction writeFunction,
                      void* progressData, ProgressFunction progressFunction, const std::vector<std::string>& headers,
                      const std::string& cookie, const char* caFile)
{
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeFunction ? writeFunction : OnWriteData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, writeData);
    if (progressFunction && progressData) {
        curl_easy_setopt(h, CURLOPT_PROGRESSFUNCTION, progressFunction);
        curl_easy_setopt(h, CURLOPT_PROGRESSDATA, progressData);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    setSecure(h, caFile);
    setCookie(h, cookie);
    t.setHeaders(headers);
    return checkStatus(t, curl_easy_perform(h), url);
}

int HttpClient::Puts(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                     int timeout, void* writeData, WriteFunction writeFunction, void* progressData,
                     TransferFunction transferFunction, const std::string& cookie, const char* caFile)
{
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    setPut(h, body.data(), static_cast<curl_off_t>(body.size()), timeout);
    setPutSink(h, writeData, writeFunction);
    setTransferProgress(t, progressData, transferFunction);
    setSecure(h, caFile);
    setCookie(h, cookie);
    t.setHeaders(headers);
    return checkStatus(t, curl_easy_perform(h), url);
}

int HttpClient::Puts(const std::string& url, const char* buffer, int size, const std::vector<std::string>& headers,
                     int timeout, void* writeData, WriteFunction writeFunction, void* progressData,
                     TransferFunction transferFunction, const std::string& cookie, const char* caFile)
{
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    setPut(h, buffer, static_cast<curl_off_t>(size > 0 ? size : 0), timeout);
    setPutSink(h, writeData, writeFunction);
    setTransferProgress(t, progressData, transferFunction);
    setSecure(h, caFile);
    setCookie(h, cookie);
    t.setHeaders(headers);
    const int rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        KLOG_WARN("Curl's return code is {}, and http code is {}, request url : {}", rc, t.httpCode(),
                  LoggableUrl(url));
        const char* ip = nullptr;
        curl_easy_getinfo(h, CURLINFO_PRIMARY_IP, &ip);
        KLOG_WARN("The IP address of this request is {}", ip ? ip : "");
    }
    return checkStatus(t, rc, url);
}

int HttpClient::Gets(const std::string& url, std::string& response, const std::string& cookie, int timeout,
                     const char* caFile)
{
    KLOG_INFO("strUrl:{}", LoggableUrl(url));
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    setSecureCollect(h, response, cookie, timeout, caFile);
    return checkStatus(t, curl_easy_perform(h), url);
}

int HttpClient::Gets2(const std::string& url, std::string& response, std::string& redirectUrl,
                      const std::vector<std::string>&, const std::string& cookie, int timeout, const char* caFile)
{
    KLOG_INFO("strUrl:{}", LoggableUrl(url));
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    setSecureCollect(h, response, cookie, timeout, caFile);
    const int rc = checkStatus(t, curl_easy_perform(h), url);
    const char* target = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
        redirectUrl = target;
    return rc;
}

int HttpClient::Deletes(const std::string& url, std::string& response, const std::vector<std::string>& headers,
                        const std::string& cookie, int timeout, const char* caFile)
{
    Transfer t;
    CURL* h = t.handle();
    if (!h)
        return CURLE_FAILED_INIT;
    setCommon(h, url, m_strUserAgent, m_bDebug);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
    setSecureCollect(h, response, cookie, timeout, caFile);
    t.setHeaders(headers);
    return checkStatus(t, curl_easy_perform(h), url, {200, 202, 204});
}
