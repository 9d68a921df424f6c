#pragma once
// Text and subtitle clips: the caption text and the font the caption was
// created with.

#include <QString>

#include "BClip.h"

class BCaptionClip : public BClip {
    Q_OBJECT
public:
    // Reads the caption text from the engine item.
    BCaptionClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent = nullptr);
    ~BCaptionClip() override;

    // Stores the text, writes it to the engine item (raising the clip's
    // media-parameter signals) and into the asset record's content.
    void SetText(const QString& text);
    // The stored copy; not read back from the engine.
    QString GetText() const { return m_text; }
    void SetDefaultFontPath(const QString& path) { m_defaultFontPath = path; }
    QString GetDefaultFontPath() const { return m_defaultFontPath; }
    void SetDefaultFontID(qint64 id) { m_defaultFontId = id; }
    qint64 GetDefaultFontID() const { return m_defaultFontId; }

    void Clone(BClip* other) override;
    // Trim out minus trim in.
    long long GetDuration() override;

private:
    QString m_text;
    QString m_defaultFontPath;
    qint64 m_defaultFontId = 0;
};
