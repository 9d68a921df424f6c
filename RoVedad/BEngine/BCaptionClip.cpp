#include "BCaptionClip.h"

#include <QByteArray>

BCaptionClip::BCaptionClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent)
    : BClip(item, type, name, track, parent)
{
    const char* text = nullptr;
    if (GetMediaParam(qma::MediaParam::CaptionText, nullptr, nullptr, &text) == 0 && text) {
        m_text = QString::fromUtf8(text);
    }
}

BCaptionClip::~BCaptionClip() = default;

void BCaptionClip::SetText(const QString& text)
{
    m_text = text;
    QByteArray utf8 = text.toUtf8();
    SetMediaParam(qma::MediaParam::CaptionText, 0, 0, utf8.data(), true);
    m_assetInfo.content = text;
}

void BCaptionClip::Clone(BClip* other)
{
    BClip::Clone(other);
    if (auto* caption = qobject_cast<BCaptionClip*>(other)) {
        m_defaultFontPath = caption->m_defaultFontPath;
        m_defaultFontId = caption->m_defaultFontId;
    }
}

long long BCaptionClip::GetDuration() { return GetTrimOut() - GetTrimIn(); }
