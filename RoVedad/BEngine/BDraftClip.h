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

#include <functional>
#include <string>

#include "BDraftJson.h"
#include "QmParams.h"

class BClip;

class BDraftClip {
public:
    // Keeps the clip when it is given and of a known kind.
    explicit BDraftClip(BClip* clip);
    virtual ~BDraftClip();

    // 0 for success, 1 for failure; failures are recorded in errors.
    virtual int fromJson(const std::string& json, QJsonObject& errors);
    // The clip object as compact JSON text; "{}" without a clip or without
    // its engine item.
    virtual std::string toJson();
    // The same object without going through its text (empty where toJson
    // gives "{}"): what the timeline's snapshot takes for every clip.
    QJsonObject toJsonObject();

    // Member name of a media parameter: lowercase hex without prefix.
    static std::string ToHex(int id);

    void update_error_info(const QString& key, const QString& value);
    // The clip object; needs a valid clip.
    Json::Value BuildRecord();
    static bool IsDBVolume(const Json::Value& root);
    QString GetCapText();

    // The members named after a media parameter, as the parameter table
    // lists them for the clip's kind: integers, the 64-bit and double copies,
    // the volume, texts, corner points, position and scale, the video
    // rectangle and the crop ("cutInfo").
    void ToJsonParams(Json::Value& root);

    // Section readers: 0 for success, non-zero for failure.
    // Reversed playback, read before the speed.
    int FromJsonInt(const Json::Value& root);
    // The table's integer members and the volume (in decibels, or in
    // percent in drafts without "IsDBVolume").
    int FromJsonParams(const Json::Value& root);
    // Position, then scale.
    int FromJsonPointF(const Json::Value& root);
    int FromJsonVideoRect(const Json::Value& root);
    // The corner points taken in pairs; a member that is not an array of
    // numbers is recorded.
    int FromJsonPointFVec(const Json::Value& root);
    int FromJsonString(const Json::Value& root);
    int FromJsonSpeedInfo(const Json::Value& root);
    int FromJsonProperty(const Json::Value& root);
    int FromJsonCutInfo(const Json::Value& root);
    int FromJsonMarkPointInfo(const Json::Value& root);
    int FromJsonMaskInfo(const Json::Value& root);
    int FromJosnKeyFrameInfo(const Json::Value& root);
    int FromJsonMattingInfo(const Json::Value& root);

    // Section writers.
    void ToJsonString(Json::Value& root);
    void ToJsonProperty(Json::Value& root);
    void ToJsonAssetInfo(Json::Value& root);
    void ToJsonSpeedInfo(Json::Value& root);
    void ToJsonMarkPointInfo(Json::Value& root);
    void ToJsonKeyFrameInfo(Json::Value& root);
    void ToJsonMaskInfo(Json::Value& root);
    void ToJsonMattingInfo(Json::Value& root);

private:
    // Writers of one member named after a parameter.
    void ToJsonInt(Json::Value& root, const qma::MediaParamInfo& row);
    void ToJsonRect(Json::Value& root, const qma::MediaParamInfo& row, const char* const keys[4]);
    void ToJsonPointF(Json::Value& root, int count, const qma::MediaParamInfo& row);
    void ToJsonPointFVec(Json::Value& root, const QList<QPointF>& points, const qma::MediaParamInfo& row);

    // Whether the clip's kind keeps the section object that holds param (the
    // mask's, the chroma key's), and that object when the draft has it.
    bool SectionKept(qma::MediaParam param) const;
    const Json::Value* Section(const Json::Value& root, qma::MediaParam param) const;

    // Readers of one member named after a parameter. An absent integer or
    // float member fails without an entry; other absent members keep the
    // clip's value. A member of the wrong type or range, or a refused
    // engine call, is recorded under the id.
    int ApplyMember(const qma::MediaParamInfo& row, BDraftJson::Read read, int absent, const std::function<int()>& set);
    int ReadIntParam(const Json::Value& root, const qma::MediaParamInfo& row);
    int ReadFloatParam(const Json::Value& root, const qma::MediaParamInfo& row);
    int ReadPercentVolume(const Json::Value& root, const qma::MediaParamInfo& row);
    int ReadPairParam(const Json::Value& root, const qma::MediaParamInfo& row);
    int ReadPoints(const Json::Value& root, const qma::MediaParamInfo& row, QList<QPointF>& points);
    int ReadRect(const Json::Value& root, const qma::MediaParamInfo& row, const char* const keys[4]);
    // Records code under the parameter id in decimal.
    void RecordCode(int paramId, int code);

    BClip* m_clip = nullptr;
    QJsonObject* m_errors = nullptr;
};
