// Blocking HTTPS client over libcurl's easy interface.
//
// One call is one complete transfer on the calling thread: the operation
// creates a handle, sets its options, performs the transfer and returns
// libcurl's result code (0 for success). Bodies are appended to the caller's
// string (not cleared first) or handed to the caller's write function.
//
// The secure operations (Posts, Puts, Gets, Gets2, Deletes, CheckConnection)
// verify the peer and host against TLS 1.2 or later; a null CA file takes the
// bundle of the setting "network/ca_bundle", and without one the system's
// trust store. Posts, Puts, Gets and Gets2 turn any HTTP status but 200 into
// 25 (CURLE_UPLOAD_FAILED) when the transfer itself succeeded; Deletes accepts
// 200, 202 and 204 and turns anything else into 25. No proxy is set here; no
// redirect is followed. Log lines show a URL's scheme, host and path only,
// and the debug output hides Cookie and authorisation header values.
//
// main calls GlobalInit once at start-up and GlobalUnInit once at exit.
// Objects are cheap; calls on different objects run side by side on any
// thread, and one object may serve several threads while SetDebug is not
// called.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Given as the first argument of a transfer function: the transfer's handle
// (a CURL*, for curl_easy_getinfo) and the caller's progress data.
struct ProgressContext {
    void* handle = nullptr;
    void* data = nullptr;
};

class HttpClient {
public:
    // libcurl's write-callback form: data, size, count, the write data;
    // returns the bytes taken.
    using WriteFunction = size_t (*)(void* data, size_t size, size_t count, void* userData);
    // The older progress form: progress data, total to receive, received,
    // total to send, sent. Non-zero aborts the transfer (42).
    using ProgressFunction = int (*)(void* progressData, double dlTotal, double dlNow, double ulTotal, double ulNow);
    // The transfer-information form: the ProgressContext, then the same four
    // amounts. Non-zero aborts the transfer (42).
    using TransferFunction = int (*)(void* context, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);

    HttpClient();

    static int GlobalInit();
    static void GlobalUnInit();
    // Reachability of url (1 s time-outs); returns libcurl's code.
    static int CheckConnection(const std::string& url, const char* caFile);

    // Plain forms: 3 s time-outs, no status check, no TLS settings of ours.
    int Post(const std::string& url, const std::string& body, std::string& response,
             const std::vector<std::string>& headers);
    int PostJSON(const std::string& url, const std::string& body, std::string& response);
    int Get(const std::string& url, std::string& response, const std::vector<std::string>& headers);

    // Secure forms. timeout is the total time-out in seconds; the connect
    // time-out is 3 s. cookie is the whole Cookie header text (none when empty).
    int Posts(const std::string& url, const std::string& body, std::string& response,
              const std::vector<std::string>& headers, const std::string& cookie, int timeout, const char* caFile);
    // Counted body; the answer goes to writeFunction (or is appended to the
    // std::string writeData points to when writeFunction is null). No total
    // time-out.
    int Posts(const std::string& url, const std::string& body, void* writeData, WriteFunction writeFunction,
              void* progressData, ProgressFunction progressFunction, const std::vector<std::string>& headers,
              const std::string& cookie, const char* caFile);
    // PUT of the body; the answer is collected only when writeData is given.
    // A transfer slower than 1 byte/s for 300 s ends with 28.
    int Puts(const std::string& url, const std::string& body, const std::vector<std::string>& headers, int timeout,
             void* writeData, WriteFunction writeFunction, void* progressData, TransferFunction transferFunction,
             const std::string& cookie, const char* caFile);
    // PUT of size bytes of buffer, sent in place (the buffer must outlive the call).
    int Puts(const std::string& url, const char* buffer, int size, const std::vector<std::string>& headers, int timeout,
             void* writeData, WriteFunction writeFunction, void* progressData, TransferFunction transferFunction,
             const std::string& cookie, const char* caFile);
    int Gets(const std::string& url, std::string& response, const std::string& cookie, int timeout, const char* caFile);
    // As Gets; the target a redirect names is stored in redirectUrl (not
    // followed). headers are not sent.
    int Gets2(const std::string& url, std::string& response, std::string& redirectUrl,
              const std::vector<std::string>& headers, const std::string& cookie, int timeout, const char* caFile);
    int Deletes(const std::string& url, std::string& response, const std::vector<std::string>& headers,
                const std::string& cookie, int timeout, const char* caFile);

    void SetDebug(bool on) { m_bDebug = on; }
    const std::string& UserAgent() const { return m_strUserAgent; }

    // What log lines show of a URL: scheme, host, port and path.
    static std::string LoggableUrl(const std::string& url);

private:
    bool m_bDebug = false;
    std::string m_strUserAgent;
};
