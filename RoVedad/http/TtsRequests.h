// Text-to-speech voices and voice clones of the member web API.
//
// The voice catalogue (CReqTextToSpeechCategory) and the unused timbre
// catalogue (CReqTextToSpeechTimbreCategory) are GET requests. The clone flow:
// CReqTTSCloneTask (POST) starts a clone and gives a task id;
// CReqTTSCloneTaskResult (GET) is polled with it until its state is final; a
// finished clone's voice id is stored under a name with CReqTTSCloneTaskSave
// (POST). CReqTTSCloneList (GET) lists the user's voices, CReqRenameTTSClone
// (POST) and CReqDeleteTTSClone (GET) act on one. Every clone request but the
// list carries the CSRF token "csrf" when the profile has one (also the two
// GETs; their query never reaches a log line).
//
// Success of any call: SigResponse 0 and Succeeded() on the response. The save
// also needs the answer's own data "code" to be the integer 0 (success).
#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QMetaType>
#include <cstdint>
#include <string>
#include <vector>

// One voice.
struct STTextToSpeechItem {
    uint64_t id = 0;  // a cloned voice's id is what rename and delete send
    std::string name;
    std::string cover;
    std::string voice;         // the identifier a synthesis request names
    std::string voice_engine;  // empty when the server names none
    int voice_type = 0;        // engine kind, used when voice_engine is empty
    int rank = 0;
    double gen_volume = 0.0;
    double pre_volume = 0.0;
    double pitch_rate = 0.0;
    double speech_rate = 0.0;
    int max_punctuated_length = 0;
    int min_punctuated_length = 0;
    bool is_clone_voice = false;
};
Q_DECLARE_METATYPE(STTextToSpeechItem)

struct STTextToSpeechCategory {
    uint64_t id = 0;
    std::string title;
    int rank = 0;
    std::vector<STTextToSpeechItem> materials;
};

struct STQmaTextToSpeechTimbre {
    uint64_t id = 0;
    std::string name;
    std::string cover;
    std::string voice;
    int rank = 0;
    int voice_type = 0;
    double gen_volume = 0.0;
    double pre_volume = 0.0;
    double pitch_rate = 0.0;
    double speech_rate = 0.0;
};

struct STQmaTextToSpeechTimbreCategory {
    uint64_t id = 0;
    std::string name;
    int rank = 0;
    std::vector<STQmaTextToSpeechTimbre> children;
};

// Registers STTextToSpeechItem with Qt's meta-type system under its name.
void RegisterTtsMetaTypes();

class CReqTextToSpeechCategory : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override { return HttpForm(); }
};

class CReqTextToSpeechTimbreCategory : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override { return {{QStringLiteral("type"), QStringLiteral("27")}}; }
};

class CReqTTSCloneList : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override { return HttpForm(); }
};

class CReqDeleteTTSClone : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    QString id;
};

class CReqRenameTTSClone : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    QString id;
    QString voice_name;
};

class CReqTTSCloneTask : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    QString material_url;  // the uploaded voice sample
    QString identity_url;  // the uploaded identity video
    QString read_text;     // the text the user read aloud
};

class CReqTTSCloneTaskResult : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    QString task_id;
};

class CReqTTSCloneTaskSave : public CHttpRequest {
    Q_OBJECT
public:
    using CHttpRequest::CHttpRequest;
    HttpForm ToForm() override;
    QString voice;  // the voice id of the finished result
    QString voice_name;
    QString material_url;
    QString identity_url;
};

class CRspTextToSpeechCategory : public CHttpResponse {
public:
    void beforeParse() override { categories.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    std::vector<STTextToSpeechCategory> categories;
};

class CRspTextToSpeechTimbreCategory : public CHttpResponse {
public:
    void beforeParse() override { list.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    std::vector<STQmaTextToSpeechTimbreCategory> list;
};

class CRspTTSCloneList : public CHttpResponse {
public:
    void beforeParse() override { list.clear(); }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // The voices of the first group of the answer; each is_clone_voice with
    // gen_volume 1.0.
    std::vector<STTextToSpeechItem> list;
};

class CRspDeleteTTSClone : public CHttpResponse {
public:
    void ParseDatainJson(const QJsonObject*, const CHttpRequest*) override {}
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
};

class CRspRenameTTSClone : public CHttpResponse {
public:
    void ParseDatainJson(const QJsonObject*, const CHttpRequest*) override {}
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
};

class CRspTTSCloneTask : public CHttpResponse {
public:
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    std::string task_id;  // kept when an answer has none
};

class CRspTTSCloneTaskResult : public CHttpResponse {
public:
    // state: 0 finished (voice_id, voice_engine), 1 waiting, 2 generating,
    // anything else failed (voice_check_state 3: the voice check failed;
    // else asr_state 3: the speech did not match the text). A "state" that is
    // not an integer reads as kStateUnreadable, a failure.
    static constexpr int kStateUnreadable = -1;
    void beforeParse() override;
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    int state = 1;
    int asr_state = 1;
    int voice_check_state = 1;
    std::string voice_id;
    std::string voice_engine;
};

class CRspTTSCloneTaskSave : public CHttpResponse {
public:
    void beforeParse() override { success = false; }
    void ParseDatainJson(const QJsonObject* data, const CHttpRequest* request) override;
    void ParseDatainJsonArray(const QJsonArray*, const CHttpRequest*) override {}
    // The answer's data "code" was the integer 0.
    bool success = false;
};
