#include "WorksWidget.h"

#include "BDraftManager.h"
#include "BUploadVideoManager.h"
#include "CKvWidgetContainer.h"
#include "DraftWidgetUtils.h"
#include "LocalWorkItem.h"
#include "ProxyStyle.h"
#include "ScrollArea.h"
#include "SuerMessageBox.h"
#include "WorksItem.h"

#include <KivoLog.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool isUploadState(int status)
{
    return status == WorksUploading || status == WorksPaused || status == WorksWaitingUpload;
}

}  // namespace

WorksWidget::WorksWidget(QWidget* parent, SSVWorksInfoMap& works) : QWidget(parent)
{
    setStyle(new ProxyStyle());
    setObjectName(QStringLiteral("worksWidget"));
    m_stack = new QStackedLayout(this);

    auto* placeholder = new QFrame(this);
    placeholder->setObjectName(QStringLiteral("recentNoworksWidget"));
    m_placeholderPage = placeholder;
    auto* placeholderLayout = new QVBoxLayout(placeholder);
    auto* inner = new QWidget(placeholder);
    inner->setObjectName(QStringLiteral("placeholderWidget"));
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->addStretch(1);
    auto* image = new QLabel(inner);
    image->setObjectName(QStringLiteral("placeholderImageLabel"));
    innerLayout->addWidget(image, 0, Qt::AlignCenter);
    auto* text = new QLabel(tr("No work yet. Start your creation."), inner);
    text->setObjectName(QStringLiteral("placeholderTextLabel"));
    innerLayout->addWidget(text, 0, Qt::AlignCenter);
    innerLayout->addStretch(1);
    placeholderLayout->addWidget(inner);
    m_stack->addWidget(placeholder);

    auto* worksPage = new QFrame(this);
    worksPage->setObjectName(QStringLiteral("recentworksShowWidget"));
    m_worksPage = worksPage;
    auto* worksLayout = new QVBoxLayout(worksPage);
    worksLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new ScrollArea(worksPage);
    m_scrollArea->setStyle(new ProxyStyle());
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->horizontalScrollBar()->setEnabled(false);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidgetResizable(true);
    auto* tileArea = new QFrame();
    tileArea->setObjectName(QStringLiteral("recentworksItemsWidget"));
    m_tileArea = tileArea;
    m_grid = new QGridLayout(tileArea);
    m_grid->setVerticalSpacing(38);
    m_grid->setHorizontalSpacing(31);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_scrollArea->setWidget(tileArea);
    worksLayout->addWidget(m_scrollArea);
    m_stack->addWidget(worksPage);
    m_scrollArea->verticalScrollBar()->setSingleStep(30);
    connectScrollBar(true);

    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/works_page.qss"));

    // Uploads that were running when the program last ended continue only
    // on the user's request; their resume records stay usable for two days.
    const QString root = BDraftManager::draftFolderPath();
    const qint64 oldest = qint64(qint32(QDateTime::currentSecsSinceEpoch() - 2 * 24 * 3600));
    auto* queue = BUploadVideoManager::Inst();
    for (auto it = works.begin(); it != works.end(); ++it) {
        SSVWorksInfo& work = it.value().second;
        if (!isUploadState(work.status))
            continue;
        work.status = WorksPaused;
        const QString folder = root + QStringLiteral("/works/") + work.id;
        UploadCacheS cache;
        if (QFileInfo(folder).isDir() && BUploadVideoManager::ReadUploadInfo(folder, cache) &&
            cache.startTime > oldest)
            queue->AddUploadCaches(work.id, cache);
    }

    connect(queue, &BUploadVideoManager::SigSendUploadProgress, this, &WorksWidget::OnSigSendUploadProgress);
    connect(queue, &BUploadVideoManager::SigSendUploadStatus, this, &WorksWidget::OnSigSendUploadStatus);
    connect(queue, &BUploadVideoManager::SigCurUploadItem, this, &WorksWidget::OnSigCurUploadItem);
    connect(queue, &BUploadVideoManager::SigPublishRes, this, &WorksWidget::OnSigPublishRes);
}

WorksWidget::~WorksWidget()
{
    // The queue's registry must never name a tile that is gone.
    auto* queue = BUploadVideoManager::Inst();
    const auto tiles = queue->WorkItems();
    for (auto it = tiles.cbegin(); it != tiles.cend(); ++it)
        if (it.value() && isAncestorOf(qobject_cast<QWidget*>(it.value())))
            queue->DeleteWorkItem(it.key());
}

void WorksWidget::connectScrollBar(bool on)
{
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    if (on)
        connect(bar, &QScrollBar::valueChanged, this, &WorksWidget::OnScrollBarChange, Qt::UniqueConnection);
    else
        disconnect(bar, &QScrollBar::valueChanged, this, &WorksWidget::OnScrollBarChange);
}

LocalWorkItem* WorksWidget::localWorkItem() const { return m_localWork; }

WorksItem* WorksWidget::currentTile() const { return m_current; }

bool WorksWidget::showsWorksPage() const { return m_stack->currentWidget() == m_worksPage; }

WorksItem* WorksWidget::tileOf(const QString& id) const
{
    return qobject_cast<WorksItem*>(BUploadVideoManager::Inst()->WorkItems().value(id));
}

void WorksWidget::InitWorksList(const SSVWorksInfoMap& works)
{
    if (!works.isEmpty() && !m_loading) {
        m_lastScroll = 0;
        m_scrollArea->verticalScrollBar()->setValue(0);
        m_works = works;
        m_nextIndex = 0;
        m_loadLimit = m_pageSize;
        UpdateWorkInfoVec();
        LazyLoading();
    }
    SetNoWorks(false);
}

void WorksWidget::UpdateWorkInfoVec()
{
    m_sorted.clear();
    for (auto it = m_works.cbegin(); it != m_works.cend(); ++it)
        m_sorted.append(it.value());
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const auto& a, const auto& b) {
        return a.second.modifyTime > b.second.modifyTime;
    });
}

void WorksWidget::OnScrollBarChange(int value)
{
    if (value <= m_lastScroll)
        return;
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    if (bar->maximum() != 0 && value == bar->maximum() && !m_loading)
        LazyLoading();
}

void WorksWidget::setCover(WorksItem* tile, const QString& id)
{
    const QString path =
        QDir(BDraftManager::draftFolderPath() + QStringLiteral("/works/") + id).absolutePath() + "/cover.jpg";
    kivo::startpage::ReadCoverLater(tile, path, tile->devicePixelRatioF(),
                                    [tile](const QImage& image) { tile->SetPreviewImage(image); });
}

WorksItem* WorksWidget::makeTile(const SSVWorksInfo& work, bool relayLogin)
{
    auto* tile = new WorksItem(m_tileArea);
    connect(tile, &WorksItem::SigUploadReleaseVideo, this, &WorksWidget::OnUploadVideo, Qt::QueuedConnection);
    connect(tile, &WorksItem::SigUploadRetry, this, &WorksWidget::OnUploadVideo);
    connect(tile, &WorksItem::sigRelease, this, &WorksWidget::OnRelease, Qt::QueuedConnection);
    connect(tile, &WorksItem::sigOpenDraft, this, &WorksWidget::OnOpenDraft, Qt::QueuedConnection);
    connect(tile, &WorksItem::sigRename, this, &WorksWidget::ProcessRename, Qt::QueuedConnection);
    connect(tile, &WorksItem::sigDelete, this, &WorksWidget::OnDelete, Qt::QueuedConnection);
    if (relayLogin)
        connect(tile, &WorksItem::open_login, this, &WorksWidget::open_login);
    tile->set_name(work.name);
    tile->SetFilePath(work.filePath);
    tile->set_last_used_date_time(QDateTime::fromMSecsSinceEpoch(work.modifyTime));
    setCover(tile, work.id);
    tile->setItemID(work.id);
    tile->setItemDraftID(work.draftId);
    tile->setItemStatus(EWorksStatus(work.status), false);
    tile->setDuration(work.duration);
    return tile;
}

void WorksWidget::LazyLoading()
{
    m_lastScroll = m_scrollArea->verticalScrollBar()->value();
    if (m_nextIndex >= m_sorted.size())
        return;
    m_loading = true;
    auto* queue = BUploadVideoManager::Inst();
    for (int j = m_nextIndex; j < m_loadLimit; ++j) {
        if (j >= m_sorted.size()) {
            m_grid->setRowStretch(m_sorted.size() / 2 + 1, 1);
            m_grid->setColumnStretch(2, 1);
            return;
        }
        const SSVWorksInfo& work = m_sorted.at(j).second;
        WorksItem* tile = makeTile(work, true);
        m_grid->addWidget(tile, (j + 1) / 2, (j + 1) % 2);
        tile->show();
        queue->AddWorkItem(work.id, tile);
    }
    m_nextIndex += m_pageSize;
    m_loadLimit += m_pageSize;
    m_loading = false;
}

void WorksWidget::UpdatedWorksListData(const SSVWorksInfoMap& works, const QString& changedId)
{
    auto* queue = BUploadVideoManager::Inst();
    for (auto it = works.cbegin(); it != works.cend(); ++it) {
        const SSVWorksInfo& work = it.value().second;
        WorksItem* tile = tileOf(work.id);
        if (!tile) {
            tile = makeTile(work, true);
            tile->hide();
            queue->AddWorkItem(work.id, tile);
        } else {
            tile->hide();
            if (work.id == changedId) {
                tile->set_name(work.name);
                setCover(tile, work.id);
            }
        }
    }
    UpdatedWorksListUI();
    m_loading = true;
}

void WorksWidget::UpdatedWorksListUI()
{
    connectScrollBar(false);
    const auto registry = BUploadVideoManager::Inst()->WorkItems();
    while (m_grid->count() > 0) {
        QLayoutItem* item = m_grid->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->setParent(nullptr);
            // Widgets the new layout does not take back (the old local
            // publish tile, tiles of deleted works) are disposed of; the
            // current tile pointer is guarded.
            auto* tile = qobject_cast<WorksItem*>(widget);
            if (!tile || registry.value(tile->id()) != tile)
                widget->deleteLater();
        }
        delete item;
    }
    connectScrollBar(true);
    if (!registry.isEmpty()) {
        const int scroll = m_scrollArea->verticalScrollBar()->value();
        QVector<WorksItem*> tiles;
        for (auto it = registry.cbegin(); it != registry.cend(); ++it)
            if (auto* tile = qobject_cast<WorksItem*>(it.value()))
                tiles.append(tile);
        std::stable_sort(tiles.begin(), tiles.end(),
                         [](WorksItem* a, WorksItem* b) { return a->lastUsed() > b->lastUsed(); });
        for (int i = 1; i <= tiles.size(); ++i) {
            WorksItem* tile = tiles.at(i - 1);
            tile->setParent(m_tileArea);
            m_grid->addWidget(tile, i / 2, i % 2);
            tile->show();
        }
        m_grid->setRowStretch(tiles.size() / 2 + 1, 1);
        m_grid->setColumnStretch(2, 1);
        m_scrollArea->verticalScrollBar()->setValue(scroll);
    }
    SetNoWorks(false);
}

void WorksWidget::SetNoWorks(bool)
{
    if (m_localWork && m_grid->indexOf(m_localWork) >= 0) {
        m_stack->setCurrentWidget(m_worksPage);
        return;
    }
    m_localWork = new LocalWorkItem(this);
    m_grid->addWidget(m_localWork, 0, 0);
    connect(m_localWork, &LocalWorkItem::sigReleaseLocalVideo, this, &WorksWidget::sigReleaseLocalWorks);
    m_grid->setRowStretch(1, 1);
    m_grid->setColumnStretch(2, 1);
    m_stack->setCurrentWidget(m_worksPage);
}

void WorksWidget::DeleteWorksListData(const QString& id, const SSVWorksInfoMap& works, bool listChanged)
{
    BUploadVideoManager::Inst()->DeleteWorkItem(id);
    if (!listChanged)
        return;
    m_works = works;
    m_nextIndex = std::max(0, m_nextIndex - 1);
    m_loadLimit -= 1;
    UpdateWorkInfoVec();
}

void WorksWidget::OnUploadVideo(const QString& id, const QString& videoPath)
{
    KLOG_SCOPE();
    auto* queue = BUploadVideoManager::Inst();
    WorksItem* tile = tileOf(id);
    const bool waiting = !queue->WaitingList().isEmpty();
    if (!waiting && !queue->IsUploading()) {
        if (!tile) {
            KLOG_INFO("not find work item");
            return;
        }
        m_current = tile;
        queue->SetCurrentWorkId(id);
        queue->SetUploadVideoPath(videoPath);
        queue->StartUpload();
        return;
    }
    KLOG_INFO(waiting ? "upload queue have data" : "is uploading");
    queue->AddUploadQueue({id, videoPath});
    if (tile)
        tile->setItemStatus(WorksWaitingUpload, true);
}

// The queue's reports name the work they are about; a report reaches only
// that work's tile, never the tile of a work that became current meanwhile.
void WorksWidget::OnSigSendUploadProgress(const QString& id, int progress)
{
    if (WorksItem* tile = tileOf(id))
        tile->SetUploadProgress(progress);
}

void WorksWidget::OnSigSendUploadStatus(const QString& id, int code, const std::string& message, int retryDelayMs)
{
    if (WorksItem* tile = tileOf(id))
        tile->SetUploadStatus(code, message, retryDelayMs);
    else
        KLOG_INFO("upload status {} of work {} without a tile", code, id.toStdString());
}

void WorksWidget::OnSigCurUploadItem(const QString& id)
{
    m_current = tileOf(id);
    if (!m_current)
        KLOG_INFO("work {} became the current upload without a tile", id.toStdString());
}

void WorksWidget::OnSigPublishRes(const QString& id, bool ok, const QString& message)
{
    if (WorksItem* tile = tileOf(id))
        tile->SetPublishRes(ok, message);
    else
        KLOG_INFO("publish result of work {} without a tile", id.toStdString());
}

void WorksWidget::OnDelete(const QString& id, int status)
{
    const bool uploading = isUploadState(status);
    SuerMessageBox box(tr("Are you sure you want to delete the local work?"),
                       uploading ? tr("Upload of works will be cancelled after deletion")
                                 : tr("This operation is irreversible. Please be cautious!"),
                       SuerMessageBox::BoxTypeDeleteWork, CKvWidgetContainer::GetInstance()->startWindow);
    if (box.exec() != 1)
        return;
    auto* queue = BUploadVideoManager::Inst();
    if (!uploading) {
        emit sigDelete(id);
        return;
    }
    if (queue->CurrentWorkId() == id) {
        queue->SetUploadPause();
        emit sigDelete(id);
        queue->SetPauseStatus();
        return;
    }
    const auto waiting = queue->WaitingList();
    if (std::any_of(waiting.cbegin(), waiting.cend(), [&id](const WorkUploadItem& item) { return item.workId == id; }))
        queue->RemoveUploadQueue({id, QString()});
    emit sigDelete(id);
}
