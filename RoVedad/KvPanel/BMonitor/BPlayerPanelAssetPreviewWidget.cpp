#include "BPlayerPanelAssetPreviewWidget.h"

#include "ToBAssetInfo.h"

BPlayerPanelAssetPreviewWidget::BPlayerPanelAssetPreviewWidget(QWidget* parent) : QWidget(parent) {}

void BPlayerPanelAssetPreviewWidget::UpdatePreviewAssetItemInfo(const AssetItemInfo* info, int64_t beforePreviewPos,
                                                                int64_t duration, const qma::QmPreviewClip* clip,
                                                                int64_t trimIn, int64_t trimOut)
{
    m_hasMaterial = info != nullptr;
    m_info = info ? *info : AssetItemInfo();
    m_clip = clip;
    m_beforePreviewPos = beforePreviewPos;
    m_duration = duration;
    m_currentTime = 0;
    m_trimIn = trimIn;
    m_trimOut = trimOut;
}

void BPlayerPanelAssetPreviewWidget::SetCurrentTimeForTrim(bool trimIn)
{
    if (!m_hasMaterial) {
        return;
    }
    (trimIn ? m_trimIn : m_trimOut) = m_currentTime;
    emit SignalPreviewAssetTrimChanged(m_trimIn, m_trimOut, true);
}

BAssetInfo BPlayerPanelAssetPreviewWidget::GetPreviewAssetItemInfo() const
{
    BAssetInfo asset;
    if (!m_hasMaterial) {
        return asset;
    }
    ToBAssetInfo(&m_info, asset);
    asset.properties.insert(kTrimInProperty, static_cast<qlonglong>(m_trimIn));
    asset.properties.insert(kTrimOutProperty, static_cast<qlonglong>(m_trimOut));
    return asset;
}

void BPlayerPanelAssetPreviewWidget::OnResetPreviewAssetTrim()
{
    m_trimIn = 0;
    m_trimOut = m_duration;
    emit SignalPreviewAssetTrimChanged(m_trimIn, m_trimOut, true);
}
