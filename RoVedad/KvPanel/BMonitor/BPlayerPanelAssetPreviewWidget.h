// The monitor's material-preview panel (trim bar under the picture). This
// version keeps the previewed material, its times and its trim as it is given
// them, and builds the asset record of the trimmed material.
#pragma once

#include <QWidget>

#include <cstdint>

#include "BAssetInfo.h"
#include "KvRecords.h"

namespace qma {
class QmPreviewClip;
}

class BPlayerPanelAssetPreviewWidget : public QWidget {
    Q_OBJECT
public:
    // Extra-property keys of the asset record: trim in and trim out (ms).
    static constexpr int kTrimInProperty = 1001;
    static constexpr int kTrimOutProperty = 1002;

    explicit BPlayerPanelAssetPreviewWidget(QWidget* parent = nullptr);

    // A null material clears it.
    void UpdatePreviewAssetItemInfo(const AssetItemInfo* info, int64_t beforePreviewPos, int64_t duration,
                                    const qma::QmPreviewClip* clip, int64_t trimIn, int64_t trimOut);
    void UpdatePreviewAssetCurrentTime(int64_t time) { m_currentTime = time; }
    // Sets the trim in (true) or out (false) at the current time.
    void SetCurrentTimeForTrim(bool trimIn);
    // The previewed material as an asset record, its trim in the extra
    // properties.
    BAssetInfo GetPreviewAssetItemInfo() const;

    bool HasMaterial() const { return m_hasMaterial; }
    int64_t CurrentTime() const { return m_currentTime; }
    int64_t TrimIn() const { return m_trimIn; }
    int64_t TrimOut() const { return m_trimOut; }
    int64_t PreviewDuration() const { return m_duration; }

public slots:
    void OnResetPreviewAssetTrim();

signals:
    void SignalPreviewAssetTimeChanged(int64_t current_time, bool is_record_status, bool is_recover_play);
    void SignalPreviewAssetSeekTimeChanged(int64_t current_time);
    void SignalPreviewAssetTrimChanged(int64_t trim_in, int64_t trim_out, bool is_emit_sig);

private:
    AssetItemInfo m_info;
    bool m_hasMaterial = false;
    const qma::QmPreviewClip* m_clip = nullptr;
    int64_t m_beforePreviewPos = 0;
    int64_t m_duration = 0;
    int64_t m_currentTime = 0;
    int64_t m_trimIn = 0;
    int64_t m_trimOut = 0;
};
