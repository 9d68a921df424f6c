#include "BMissClip.h"

BMissClip::BMissClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent)
    : BClip(item, type, name, track, parent)
{}

BMissClip::~BMissClip() = default;

void BMissClip::Clone(BClip* other)
{
    if (auto* miss = qobject_cast<BMissClip*>(other)) {
        m_originClipType = miss->m_originClipType;
        SetOriginSrcFile(miss->OriginSrcFile());
        m_originDuration = miss->m_originDuration;
    }
    BClip::Clone(other);
}

bool BMissClip::CanBeSwitched() { return m_originClipType == qma::ClipVideo || m_originClipType == qma::ClipPicture; }

long long BMissClip::GetDuration() { return m_originDuration; }
