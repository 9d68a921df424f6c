#pragma once
// Writes one timeline clip into the draft as a JSON object and restores it
// from one. Almost everything lives in the engine item behind the clip, so
// the writer reads it through the engine clip and the reader puts it back.
// Drafts are outside input: the reader checks every member before use.

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <json/json.h>

#include <string>

class BClip;

class BDraftClip {
public:
    // Keeps the clip when it is given and of a known kind.
    explicit BDraftClip(BClip* clip);
    virtual ~BDraftClip();

    // 0 for success, 1 for failure; failures are recorded in errors.
    virtual int fromJson(const std::string& json, QJsonObject& errors);
    // The clip object as indented JSON text; "{}" without a clip or without
    // its engine item.
    virtual std::string toJson();

    // Member name of a media parameter: lowercase hex without prefix.
    static std::string ToHex(int id);

    void update_error_info(const QString& key, const QString& value);
    static bool IsDBVolume(const Json::Value& root);
    QString GetCapText();
    void ToJsonParams(Json::Value& root);

    // Section readers: 0 for success, non-zero for failure.
    // Reversed playback (0x10045), read before the speed.
    int FromJsonInt(const Json::Value& root);
    // The volume "10301" in decibels.
    int FromJsonFloat(const Json::Value& root);
    // Position "10037", then scale "10038".
    int FromJsonPointF(const Json::Value& root);
    int FromJsonVideoRect(const Json::Value& root, int paramId);
    // The corner points "10035" taken in pairs (empty when the member is
    // absent or not an array of numbers, which is recorded).
    QList<QPointF> FromJsonPointFVec(const Json::Value& root, int paramId);
    int FromJsonString(const Json::Value& root);
    int FromJsonSpeedInfo(const Json::Value& root);
    int FromJsonProperty(const Json::Value& root);
    int FromJsonCutInfo(const Json::Value& root);
    int FromJsonMarkPointInfo(const Json::Value& root);
    int FromJsonParams(const Json::Value& root);
    int FromJsonMaskInfo(const Json::Value& root);
    int FromJosnKeyFrameInfo(const Json::Value& root);
    int FromJsonMattingInfo(const Json::Value& root);

    // Section writers.
    void ToJsonInt(Json::Value& root);
    void ToJsonInt64(Json::Value& root);
    void ToJsonDouble(Json::Value& root);
    void ToJsonFloat(Json::Value& root);
    void ToJsonString(Json::Value& root);
    void ToJsonVideoRect(Json::Value& root, int paramId);
    void ToJsonPointF(Json::Value& root, int count, int paramId);
    void ToJsonPointFVec(Json::Value& root, const QList<QPointF>& points, int paramId);
    void ToJsonProperty(Json::Value& root);
    void ToJsonAssetInfo(Json::Value& root);
    void ToJsonSpeedInfo(Json::Value& root);
    void ToJsonMarkPointInfo(Json::Value& root);
    void ToJsonKeyFrameInfo(Json::Value& root);
    void ToJsonMaskInfo(Json::Value& root);
    void ToJsonMattingInfo(Json::Value& root);
    void ToJsonCutInfo(Json::Value& root);

private:
    // Readers of one parameter member. An absent member fails without an
    // entry; a member of the wrong type or range, or a refused engine call,
    // is recorded under the id.
    int ReadIntParam(const Json::Value& root, int paramId);
    int ReadFloatParam(const Json::Value& root, int paramId);
    int ReadPairParam(const Json::Value& root, int paramId);
    // The volume of drafts without "IsDBVolume": percent, converted to dB.
    int ReadPercentVolume(const Json::Value& root);
    int ReadPoints(const Json::Value& root, int paramId, QList<QPointF>& points);
    int ReadRect(const Json::Value& root, const char* member, const char* const keys[4], int paramId);
    // Records code under the parameter id in decimal.
    void RecordCode(int paramId, int code);

    BClip* m_clip = nullptr;
    QJsonObject* m_errors = nullptr;
};
