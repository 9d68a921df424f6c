#include "BDraftClip.h"

#include <cstdio>

#include "BClip.h"

BDraftClip::BDraftClip(BClip* clip)
{
    if (clip && clip->GetClipType() != 0) {
        m_clip = clip;
    }
}

BDraftClip::~BDraftClip() = default;

int BDraftClip::fromJson(const std::string&, QJsonObject& errors)
{
    m_errors = &errors;
    m_errors = nullptr;
    return 0;
}

std::string BDraftClip::toJson() { return "{}"; }

std::string BDraftClip::ToHex(int id)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(id));
    return buf;
}

void BDraftClip::update_error_info(const QString& key, const QString& value)
{
    if (m_errors) {
        m_errors->insert(key, value);
    }
}

bool BDraftClip::IsDBVolume(const Json::Value& root)
{
    return root.isObject() && root.isMember("IsDBVolume") && root["IsDBVolume"].isBool() &&
           root["IsDBVolume"].asBool();
}

QString BDraftClip::GetCapText() { return {}; }
void BDraftClip::ToJsonParams(Json::Value&) {}

int BDraftClip::FromJsonInt(const Json::Value&) { return 0; }
int BDraftClip::FromJsonFloat(const Json::Value&) { return 0; }
int BDraftClip::FromJsonPointF(const Json::Value&) { return 0; }
int BDraftClip::FromJsonVideoRect(const Json::Value&, int) { return 0; }
QList<QPointF> BDraftClip::FromJsonPointFVec(const Json::Value&, int) { return {}; }
int BDraftClip::FromJsonString(const Json::Value&) { return 0; }
int BDraftClip::FromJsonSpeedInfo(const Json::Value&) { return 0; }
int BDraftClip::FromJsonProperty(const Json::Value&) { return 0; }
int BDraftClip::FromJsonCutInfo(const Json::Value&) { return 0; }
int BDraftClip::FromJsonMarkPointInfo(const Json::Value&) { return 0; }
int BDraftClip::FromJsonParams(const Json::Value&) { return 0; }
int BDraftClip::FromJsonMaskInfo(const Json::Value&) { return 0; }
int BDraftClip::FromJosnKeyFrameInfo(const Json::Value&) { return 0; }
int BDraftClip::FromJsonMattingInfo(const Json::Value&) { return 0; }

void BDraftClip::ToJsonInt(Json::Value&) {}
void BDraftClip::ToJsonInt64(Json::Value&) {}
void BDraftClip::ToJsonDouble(Json::Value&) {}
void BDraftClip::ToJsonFloat(Json::Value&) {}
void BDraftClip::ToJsonString(Json::Value&) {}
void BDraftClip::ToJsonVideoRect(Json::Value&, int) {}
void BDraftClip::ToJsonPointF(Json::Value&, int, int) {}
void BDraftClip::ToJsonPointFVec(Json::Value&, const QList<QPointF>&, int) {}
void BDraftClip::ToJsonProperty(Json::Value&) {}
void BDraftClip::ToJsonAssetInfo(Json::Value&) {}
void BDraftClip::ToJsonSpeedInfo(Json::Value&) {}
void BDraftClip::ToJsonMarkPointInfo(Json::Value&) {}
void BDraftClip::ToJsonKeyFrameInfo(Json::Value&) {}
void BDraftClip::ToJsonMaskInfo(Json::Value&) {}
void BDraftClip::ToJsonMattingInfo(Json::Value&) {}
void BDraftClip::ToJsonCutInfo(Json::Value&) {}
