// Trying a material or a synthesized speech on the timeline before it is
// added: a stand-alone preview clip on the engine's preview track, played
// over its range and removed when the preview ends or the next one starts.
#include "BTimeline.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <cmath>

#include "BAssetInfo.h"
#include "BFrameGrid.h"
#include "KivoLog.h"
#include "QmEngine.h"
#include "timelineObject/QmClip.h"

namespace {

// Shown once per run of the program (see the cursor check).
int32_t msgPopCount = 0;

// The engine clip kind a material kind is previewed as; 0 (refused by the
// engine) for kinds that have none.
qma::QmClipType PreviewClipKind(int materialKind)
{
    return static_cast<qma::QmClipType>(ClipKindOfAssetItem(materialKind));
}

// Video and picture materials go after the end of the project, so that the
// project's own frames are not covered; every other kind at the cursor.
// Materials previewed from a media file of any length.
bool OpensMediaFile(int materialKind)
{
    return materialKind == assetItemTypeLocalVideo || materialKind == assetItemTypeLocalAudio;
}

bool PlacedAfterProject(int materialKind)
{
    return materialKind == assetItemTypeLocalVideo || materialKind == assetItemTypeLocalImage ||
           materialKind == assetItemTypeRoraZeder || materialKind == assetItemTypeImageMaterial;
}

// Writes the font and the caption text of a text material into the preview
// clip. Their results are not examined: a material without them previews
// with the engine's defaults.
void ApplyPreviewText(qma::QmClip* clip, const AssetItemInfo& info)
{
    if (!info.fontSrcPath.isEmpty()) {
        QByteArray font = info.fontSrcPath.toUtf8();
        clip->SetMediaParam(qma::MediaParam::FontFile, 0, 0, font.data(), true);
    }
    if (!info.displayName.isEmpty()) {
        QByteArray text = info.displayName.toUtf8();  // keeps its closing zero byte
        clip->SetMediaParam(qma::MediaParam::CaptionText, 0, text.size() + 1, text.data(), true);
    }
}

}  // namespace

void BTimeline::ShowNotice(const QString& text)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&BTimeline::sigNotice))) {
        KLOG_WARN("notice not shown (nothing shows notices): {}", text.toStdString());
        return;
    }
    emit sigNotice(text);
}

void BTimeline::OnAssetPreview(const AssetItemInfo* pInfo, int64_t time, int64_t previewTrimIn, int64_t previewTrimOut)
{
    KIVO_LOG::ScopedFuncLogger scope(KIVO_LOG::gMainLogger, "BTimeline",
                                     "void BTimeline::OnAssetPreview(const AssetItemInfo *, int64_t, int64_t, int64_t)",
                                     456);
    emit sigUnselectAllClip();
    if (!pInfo || pInfo->itemType < assetItemTypeTooLong) {
        return;
    }
    const int kind = pInfo->itemType;
    if (*pInfo == m_previewAsset && m_previewClip && kind != assetItemTypeTransition) {
        PreviewPlay(time);
        return;
    }
    disconnect(this, &BTimeline::sigEnginePreviewEOF, this, &BTimeline::OnPreviewPlayEOF);
    ClearPreviewClipWithoutSeek();
    connect(this, &BTimeline::sigEnginePreviewEOF, this, &BTimeline::OnPreviewPlayEOF, Qt::QueuedConnection);

    if (pInfo->isMissing) {
        emit sigPreviewState(false);
        return;
    }
    if (m_curPos > m_lastDuration && msgPopCount == 0 &&
        (kind == assetItemTypeEffect || kind == assetItemTypeTransition)) {
        ShowNotice(tr("To present best previewing effect, please move the cursor onto any clips."));
        ++msgPopCount;
        emit sigUnselectAllItem();
        emit sigPreviewState(false);
        return;
    }
    KLOG_INFO("Add Media to preview asset, type: {}, name : {}, length: {}, srcPath: {}", kind,
              pInfo->itemName.toStdString(), pInfo->duration, pInfo->srcPath.toStdString());
    long long start = static_cast<long long>(m_curPos);
    if (PlacedAfterProject(kind)) {
        start = GetDuration() + 50;
    }
    const QByteArray path = pInfo->srcPath.toUtf8();
    if (OpensMediaFile(kind) && Engine()) {
        // Opening a long file takes a while: the engine opens it on its own
        // thread and the preview starts when it is open.
        const quint64 ticket = ++m_previewOpenTicket;
        QPointer<BTimeline> self(this);
        qma::QmEngine* engine = Engine();
        const AssetItemInfo info = *pInfo;
        engine->RequestAddMedia(
            nullptr, path.constData(), qma::EngineItemType(PreviewClipKind(kind)), start,
            [=](void* item) {
                QMetaObject::invokeMethod(
                    qApp,
                    [=] {
                        if (self && ticket == self->m_previewOpenTicket && !self->m_previewClip) {
                            // A refused file (no item) gives an invalid clip: the preview ends.
                            self->m_previewClip =
                                new qma::QmPreviewClip(item, path.constData(), PreviewClipKind(kind), self);
                            self->StartPreviewOfClip(info, time, previewTrimIn, previewTrimOut);
                        } else if (item && self) {
                            engine->RemoveMedia(item);  // a newer request or the end of the preview came first
                        }
                    },
                    Qt::QueuedConnection);
            });
        return;
    }
    m_previewClip = new qma::QmPreviewClip(path.constData(), "", PreviewClipKind(kind), start, this);
    StartPreviewOfClip(*pInfo, time, previewTrimIn, previewTrimOut);
}

void BTimeline::StartPreviewOfClip(const AssetItemInfo& info, int64_t time, int64_t previewTrimIn,
                                   int64_t previewTrimOut)
{
    if (m_previewClip->IsValid()) {
        m_posBeforePreview = static_cast<long long>(m_curPos);
        ApplyPreviewText(m_previewClip, info);
        m_previewClip->SetMediaParam(qma::MediaParam::MediaEnd, 0, info.duration, nullptr, true);
        m_previewStart = BFrameGrid::SnapMs(m_previewClip->GetInPoint());
        m_previewEnd = BFrameGrid::SnapMs(m_previewClip->GetOutPoint());
        m_previewAsset = info;
        emit sigPreviewState(true, &m_previewAsset, m_posBeforePreview, m_previewEnd - m_previewStart, m_previewClip,
                             previewTrimIn, previewTrimOut);
        PreviewPlay(time);
        return;
    }
    KLOG_WARN("The preview media is nullptr");
    emit sigUnselectAllItem();
    emit sigPreviewState(false);
    delete m_previewClip;
    m_previewClip = nullptr;
    if (info.itemType == assetItemTypeTransition) {
        ShowNotice(tr("There must be at least two adjacent video/image clip to preview transition."));
    }
}

void BTimeline::OnTTSPreview(const AssetItemInfo* pInfo, int64_t time)
{
    KIVO_LOG::ScopedFuncLogger scope(KIVO_LOG::gMainLogger, "BTimeline",
                                     "void BTimeline::OnTTSPreview(const AssetItemInfo *, int64_t)", 533);
    if (!pInfo) {
        return;
    }
    ClearPreviewClip();
    const int kind = pInfo->itemType;
    KLOG_INFO("Add Media to preview asset, type: {}, name : {}, length: {}", kind, pInfo->itemName.toStdString(),
              pInfo->duration);
    const QByteArray path = pInfo->srcPath.toUtf8();
    m_previewClip =
        new qma::QmPreviewClip(path.constData(), "", PreviewClipKind(kind), static_cast<long long>(m_curPos), this);
    if (m_previewClip->IsValid()) {
        m_posBeforePreview = static_cast<long long>(m_curPos);
        ApplyPreviewText(m_previewClip, *pInfo);
        m_previewStart = BFrameGrid::SnapMs(m_previewClip->GetInPoint());
        m_previewEnd = BFrameGrid::SnapMs(m_previewClip->GetOutPoint());
        m_previewAsset = *pInfo;
        PreviewPlay(time);
        // A speech preview plays without telling the views that the timeline
        // is previewing.
        emit sigPreviewState(false, pInfo, m_posBeforePreview, m_previewEnd - m_previewStart, m_previewClip, 0, 0);
        return;
    }
    delete m_previewClip;
    m_previewClip = nullptr;
    emit sigUnselectAllItem();
    emit sigPreviewState(false);
}

void BTimeline::StopAndRemovePreviewMedia()
{
    ++m_previewOpenTicket;  // an opening still on its way is dropped
    emit sigPlayStoped();
    qma::QmTimeline::Stop();
    SetCurPos(m_curPos, true);
    m_previewAsset = AssetItemInfo();
    if (m_previewClip) {
        KLOG_INFO("Remove preview media");
        delete m_previewClip;
        m_previewClip = nullptr;
    }
}

void BTimeline::ClearPreviewClip()
{
    KLOG_INFO("Stop previewing");
    StopAndRemovePreviewMedia();
    if (m_posBeforePreview != -1) {
        SetCurPos(static_cast<double>(m_posBeforePreview), true);
    }
    m_posBeforePreview = -1;
}

void BTimeline::ClearPreviewClipWithoutSeek()
{
    StopAndRemovePreviewMedia();
    if (m_posBeforePreview != -1) {
        const long long p = BFrameGrid::SnapMs(m_posBeforePreview < 0 ? 0 : m_posBeforePreview);
        if (std::fabs(m_curPos - static_cast<double>(p)) >= 1.0) {
            m_curPos = static_cast<double>(p);
            emit sigCurPos(p);
        }
    }
    m_posBeforePreview = -1;
}

void BTimeline::ExitPreview()
{
    ++m_previewOpenTicket;
    if (!m_previewClip) {
        return;
    }
    ClearPreviewClip();
    emit sigPreviewState(false);
}

bool BTimeline::IsPreviewing() const { return m_previewClip != nullptr && m_previewStart >= 0; }

void BTimeline::OnAttachDetachVoice(int64_t capClipId, int64_t audioClipId, bool bAttach)
{
    // The caption-to-speech link map belongs to the track views, which this
    // model does not reach; nothing in the editor connects to this slot.
    KLOG_INFO("caption speech link not kept here: caption {}, speech {}, attach {}", capClipId, audioClipId, bAttach);
}
