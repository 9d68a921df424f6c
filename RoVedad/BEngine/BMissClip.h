#pragma once
// A clip whose media file is missing. It keeps the kind, file and duration of
// the clip it stands for, so the timeline shows and saves it unchanged until
// the file is found again. The file is BClip's OriginSrcFile.

#include "BClip.h"

class BMissClip : public BClip {
    Q_OBJECT
    Q_PROPERTY(int originClipType READ OriginClipType WRITE SetOriginClipType)
    Q_PROPERTY(QString originSrcFile READ OriginSrcFile WRITE SetOriginSrcFile)
    Q_PROPERTY(qint64 originDuration READ OriginDuration WRITE SetOriginDuration)
public:
    BMissClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent = nullptr);
    ~BMissClip() override;

    int OriginClipType() const { return m_originClipType; }
    void SetOriginClipType(int type) { m_originClipType = type; }
    qint64 OriginDuration() const { return m_originDuration; }
    void SetOriginDuration(qint64 duration) { m_originDuration = duration; }

    void Clone(BClip* other) override;
    // True when the clip stood for a video or a picture.
    bool CanBeSwitched() override;
    // The origin duration, whatever the engine item's length.
    long long GetDuration() override;

private:
    int32_t m_originClipType = 0;
    int64_t m_originDuration = 0;
};
