// Asset and speech previews on the timeline.
#include "BTimeline.h"

#include "BClip.h"

void BTimeline::OnAssetPreview(const AssetItemInfo*, int64_t, int64_t, int64_t) {}

void BTimeline::OnTTSPreview(const AssetItemInfo*, int64_t) {}

void BTimeline::OnAttachDetachVoice(int64_t, int64_t, bool) {}

void BTimeline::ExitPreview() {}

bool BTimeline::IsPreviewing() const
{
    return m_previewClip != nullptr && m_previewStart >= 0;
}

void BTimeline::ClearPreviewClip() {}

void BTimeline::ClearPreviewClipWithoutSeek() {}
