// Base of every parsed web API answer.
//
// The web API answers with an envelope {"code": number, "message": text,
// "ttl": number, "data": object or array}. Parse reads the envelope and hands
// "data" to the concrete class (ParseDatainJson for an object,
// ParseDatainJsonArray for an array). One object per response type lives in
// the registry for the whole process; every answer of that type is parsed
// into it, on the GUI thread, just before the request signals its caller.
//
// A call succeeded only when the request's SigResponse carried 0 and
// Succeeded() holds (|code| < 1e-5). Each parse, and each answer that is not
// JSON, first resets code to -1, empties message and lets the class empty its
// lists (beforeParse), so an answer that cannot be read never shows the
// previous answer's data.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <string>

class CHttpRequest;

class CHttpResponse {
public:
    CHttpResponse() = default;
    virtual ~CHttpResponse() = default;
    CHttpResponse(const CHttpResponse&) = delete;
    CHttpResponse& operator=(const CHttpResponse&) = delete;

    // Empties what must not outlive an answer; runs first in every parse.
    virtual void beforeParse() {}
    // Reads the envelope of body (JSON text) for the request that received it.
    // Not JSON, not an object, or no numeric "code": code stays -1.
    virtual void Parse(const std::string& body, const CHttpRequest* request);
    virtual void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) = 0;
    virtual void ParseDatainJsonArray(const QJsonArray* data, const CHttpRequest* request) = 0;

    // An answer that was not JSON: code -1, message empty, lists emptied.
    void Reject();
    // A failed call: code = the network error number, message empty; the data
    // of the last answer stays.
    void SetTransportError(int error);
    // The envelope said success (code strictly between -0.00001 and 0.00001).
    bool Succeeded() const;

    // Typed readers. Each returns false, leaving out untouched, when the key is
    // missing (GetStr and GetDouble also when the value has another type).
    // GetInt stores 0 for a value that is not an integral number fitting an
    // int; GetBool stores true only for JSON true; GetLongLong stores the
    // whole number exactly (integers are read as 64-bit, not through double),
    // a fraction rounded, and 0 for a non-number or a value outside the signed
    // 64-bit range.
    static bool GetStr(const QJsonObject* object, const std::string& key, std::string& out);
    static bool GetDouble(const QJsonObject* object, const std::string& key, double& out);
    static bool GetInt(const QJsonObject* object, const std::string& key, int& out);
    static bool GetBool(const QJsonObject* object, const std::string& key, bool& out);
    static bool GetLongLong(const QJsonObject* object, const std::string& key, uint64_t& out);

    // A JSON value as a signed 64-bit number: integers exactly, fractions
    // rounded half away from zero, decimal-digit strings parsed, true as 1,
    // anything else 0.
    static int64_t ToInt64(const QJsonValue& value);
    // The object as compact JSON text, integers written exactly.
    static std::string CompactJson(const QJsonObject& object);

    bool readMessage = false;
    double code = -1.0;
    std::string message;
    int ttl = 0;
};
