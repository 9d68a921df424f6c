// The import roads of the media bin: the import dialog and page drops
// (importFiles), recordings and captures, storyline and text-to-video clips,
// drops on the timeline and the entries of a reopened draft. Every road is a
// job of the import queue: its files are probed on the page's pool and the
// results applied here, on the GUI thread, in the job's order.
#include "CKvPageAsset.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QListView>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTimer>
#include <QTreeView>

#include <mutex>
#include <optional>
#include <set>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BMediaSingleton.h"
#include "CKvWidgetContainer.h"
#include "FSMonitor.h"
#include "KivoLog.h"
#include "KvLoadingWidget.h"
#include "KvTabButton.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"

namespace {
constexpr int kApplySliceMs = 8;

const char* kFailedText =
    QT_TRANSLATE_NOOP("CKvPageAsset", "Failed to import files %1, please check if this file is intact or the "
                                      "encode format of this file is supported");
const char* kTooLongText = QT_TRANSLATE_NOOP(
    "CKvPageAsset", "Failed to import files %1, could not import media files whose duration is longer than 8 hours");
const char* kTooShortText = QT_TRANSLATE_NOOP(
    "CKvPageAsset", "Failed to import files %1, could not import media files whose duration is shorter than 1 second");

bool IsTileKind(int kind)
{
    return kind == assetItemTypeLocalVideo || kind == assetItemTypeLocalAudio || kind == assetItemTypeLocalImage;
}

// A file inside the system's temporary folder (or a "TemporaryItems"
// folder) may vanish at any time.
bool IsTemporaryPath(const QString& path)
{
    if (path.contains(QLatin1String("TemporaryItems")))
        return true;
    const QString temp = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).canonicalPath();
    const QString dir = QFileInfo(path).absoluteDir().canonicalPath();
    return !temp.isEmpty() && !dir.isEmpty() && (dir == temp || dir.startsWith(temp + QLatin1Char('/')));
}
}  // namespace

// ---- probe and records -----------------------------------------------------

QPixmap CKvPageAsset::audioCover()
{
    static const QPixmap pixmap = [] {
        QImage image(72, 72, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        QSvgRenderer(QStringLiteral(":/res/svg/browser/icon_audio_72x72.svg")).render(&painter);
        painter.end();
        return QPixmap::fromImage(image);
    }();
    return pixmap;
}

QPixmap CKvPageAsset::lostCover()
{
    static const QPixmap pixmap =
        QPixmap(QStringLiteral(":/res/svg/browser/icon_file_lost.svg")).scaledToHeight(80, Qt::SmoothTransformation);
    return pixmap;
}

AssetItemInfo CKvPageAsset::withPixmaps(const KvProbeResult& probe)
{
    AssetItemInfo info = probe.info;
    if (info.itemType == assetItemTypeLocalImage || !probe.cover.isNull())
        info.coverPixmap = QPixmap::fromImage(probe.cover);
    else if (info.itemType == assetItemTypeLocalAudio)
        info.coverPixmap = audioCover();
    return info;
}

AssetItemInfo CKvPageAsset::GetItemInfo(const QString& path, bool recorded, const QString& from)
{
    return withPixmaps(KvProbeMediaFile(path, recorded, from));
}

void CKvPageAsset::markMissingInDraft(const QString& path)
{
    BEngineManager* engine = BEngineManager::Inst();
    if (engine && engine->getDraftManager())
        engine->getDraftManager()->addMissingPath(path);
}

QString CKvPageAsset::CopyTemporaryFileToDraft(const QString& path)
{
    if (path.isEmpty() || !IsTemporaryPath(path))
        return path;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
                           QStringLiteral("/Kivo Drafts") + QDir::separator() + QStringLiteral("TemporaryFiles");
    if (!QDir(folder).exists())
        KLOG_INFO("Create Res : {}", QDir().mkpath(folder));
    // A name already taken gets a numbered one, so a second file of that
    // name never turns into the first one's copy.
    const QFileInfo source(path);
    QString destination = folder + QDir::separator() + source.fileName();
    for (int n = 1; QFileInfo::exists(destination); ++n)
        destination = folder + QDir::separator() + source.completeBaseName() + QStringLiteral(" (%1)").arg(n) +
                      (source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix());
    const bool ok = KvIsRegularFile(path) && QFile::copy(path, destination);
    KLOG_INFO("Copy File {}, to {} succ : {}", path.toStdString(), destination.toStdString(), ok);
    if (!ok) {
        QFile::remove(destination);
        return QString();  // refused: the probe reports a missing file
    }
    return destination;
}

// ---- the queue ---------------------------------------------------------------

void CKvPageAsset::enqueue(std::shared_ptr<ImportJob> job)
{
    m_jobs.push_back(std::move(job));
    if (!m_jobRunning)
        startNextJob();
}

void CKvPageAsset::startNextJob()
{
    if (m_jobRunning || m_jobs.empty())
        return;
    m_jobRunning = true;
    m_job = m_jobs.front();
    m_jobs.pop_front();
    m_job->steps = m_job->build();
    auto state = std::make_shared<ProbeState>();
    state->results.resize(m_job->steps.size());
    m_job->state = state;
    for (size_t i = 0; i < m_job->steps.size(); ++i) {
        const ImportStep& step = m_job->steps[i];
        if (step.probePath.isEmpty())
            continue;
        const QString path = step.probePath;
        const bool recorded = step.recorded;
        const QString from = step.from;
        m_probePool.start([this, state, i, path, recorded, from] {
            KvLowerThreadPriority();
            if (state->cancelled)
                return;
            KvProbeResult result = KvProbeMediaFile(path, recorded, from);
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->results[i] = std::move(result);
            }
            QMetaObject::invokeMethod(
                this, [this] { schedulePump(); }, Qt::QueuedConnection);
        });
    }
    pumpJob();
}

// One slice at a time: each probe that ends asks for a pump, and a slice
// that runs out of time asks for the next, but only one is pending. Running a
// slice per finished probe would run many slices back to back, all in one
// pass of the posted events, and stall the GUI for all of them.
void CKvPageAsset::schedulePump()
{
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_pumpScheduled = false;
        pumpJob();
    });
}

void CKvPageAsset::pumpJob()
{
    if (!m_job)
        return;
    QElapsedTimer slice;
    slice.start();
    std::shared_ptr<ImportJob> job = m_job;
    // The job's tiles are placed and the progress shows the steps made once
    // per slice (or less often), not per step.
    m_listWidget->openBatch();
    struct Progress {
        CKvPageAsset* page;
        std::shared_ptr<ImportJob> job;
        ~Progress()
        {
            page->m_listWidget->placeBatch(false);
            if (job->cancellable && page->m_loadingWidget)
                page->m_loadingWidget->setValue(int(job->next));
        }
    } progress{this, job};
    while (job->next < job->steps.size()) {
        if (job->cancellable && !m_loadingWidget->isContinue()) {
            finishJob(true);
            return;
        }
        ImportStep& step = job->steps[job->next];
        KvProbeResult result;
        if (!step.probePath.isEmpty()) {
            std::lock_guard<std::mutex> lock(job->state->mutex);
            std::optional<KvProbeResult>& slot = job->state->results[job->next];
            if (!slot)
                return;  // the next result in order is not there yet
            result = std::move(*slot);
            slot.reset();
        }
        ++job->next;
        if (step.apply)
            step.apply(result);
        if (m_job != job)
            return;  // finished or cancelled inside the step
        if (slice.elapsed() >= kApplySliceMs && job->next < job->steps.size()) {
            schedulePump();
            return;
        }
    }
    finishJob(false);
}

void CKvPageAsset::finishJob(bool cancelled)
{
    m_listWidget->closeBatch();
    std::shared_ptr<ImportJob> job = std::move(m_job);
    m_job.reset();
    if (!job)
        return;
    job->state->cancelled = true;  // probes not started are dropped
    if (job->finish)
        job->finish(cancelled);
    m_jobRunning = false;
    if (!m_jobs.empty())
        QTimer::singleShot(0, this, [this] { startNextJob(); });
}

// ---- the per-file step -------------------------------------------------------

int CKvPageAsset::doImportAsset(const QString& path, const KvProbeResult& probe, bool countUse, bool recentlyUsed)
{
    AssetItemInfo info = withPixmaps(probe);
    if (isAssetExisted(path))
        return assetItemTypeDefault;
    switch (info.itemType) {
    case assetItemTypeLocalVideo:
    case assetItemTypeLocalAudio:
    case assetItemTypeLocalImage: break;
    case assetItemTypeTooShort: m_tooShortFiles.append(path); return assetItemTypeDefault;
    case assetItemTypeTooLong: m_tooLongFiles.append(path); return assetItemTypeDefault;
    default: m_failedFiles.append(path); return assetItemTypeDefault;
    }
    holdFileHandle(path);
    info.importTime = QDateTime::currentDateTime();
    if (recentlyUsed)
        info.recentlyUsedTime = info.importTime;
    watchPath(path);
    // One record per path: a file re-imported at the path of a lost record
    // brings that record back instead of adding a second one.
    const int lost = firstRecordOf(path, true);
    if (lost >= 0) {
        m_assetList[lost] = info;
        UpdateIconItem(info, path);
        if (CKvIconItem* tile = tileOf(path); tile && countUse)
            tile->updateRefCount(true);
        emit SigPutbackAsset(path);
    } else {
        addListWidgetItem(info, countUse);
    }
    return info.itemType;
}

CKvPageAsset::ImportStep CKvPageAsset::importStep(const QString& path, bool recorded, bool countUse, bool recentlyUsed,
                                                  const QString& from, std::function<void(int)> done)
{
    ImportStep step;
    step.recorded = recorded;
    step.from = from;
    KLOG_INFO("Import local asset from file path: {}", path.toStdString());
    if (isAssetExisted(path)) {
        step.apply = [done](const KvProbeResult&) {
            if (done)
                done(assetItemTypeDefault);
        };
        return step;
    }
    step.probePath = path;
    step.apply = [this, path, countUse, recentlyUsed, done](const KvProbeResult& probe) {
        const int kind = doImportAsset(path, probe, countUse, recentlyUsed);
        if (done)
            done(kind);
    };
    return step;
}

// ---- the import dialog and page drops -------------------------------------

void CKvPageAsset::on_assetImport()
{
    emit signalExitPreview();
    KLOG_INFO("---- start import asset");
    try {
        auto* dialog = new QFileDialog(this, QString(), QString(), QString());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setWindowTitle(tr("Open Asset"));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        QString patterns;
        for (const QStringList* list : {&VIDEO_FORMAT, &AUDIO_FORMAT, &IMAGE_FORMAT})
            for (const QString& ext : *list)
                patterns += QStringLiteral("*.") + ext + QLatin1Char(' ');
        dialog->setNameFilter(QStringLiteral("Media Files (%1)").arg(patterns));
        dialog->setLabelText(QFileDialog::Accept, tr("ok"));
        dialog->setLabelText(QFileDialog::Reject, tr("cancel"));
        if (auto* list = dialog->findChild<QListView*>(QStringLiteral("listView")))
            list->setSelectionMode(QAbstractItemView::MultiSelection);
        if (auto* tree = dialog->findChild<QTreeView*>())
            tree->setSelectionMode(QAbstractItemView::MultiSelection);
        dialog->setDirectory(m_importPath);
        KLOG_INFO("---- start exec dialog");
        connect(dialog, &QFileDialog::filesSelected, this, &CKvPageAsset::onFilesSelected);
        dialog->open();
        KLOG_INFO("---- dialog exec end");
    } catch (...) {
        KLOG_INFO("catch exception when importing asset");
    }
}

void CKvPageAsset::onFilesSelected(const QStringList& files)
{
    if (!files.isEmpty()) {
        emit signalImportFile();
        m_importPath = QFileInfo(files.first()).absolutePath();
        KLOG_INFO("Change the location of importing file dialog to {}", m_importPath.toStdString());
    }
    importFiles(files);
}

void CKvPageAsset::importFiles(QStringList filePaths_)
{
    if (auto* dialog = qobject_cast<QFileDialog*>(sender()))
        dialog->hide();
    // Names a page drop refused before the batch (reported with it).
    const QStringList refused = std::exchange(m_refusedDropNames, {});
    if (filePaths_.isEmpty() && refused.isEmpty())
        return;
    struct Counts {
        int videos = 0, audios = 0, pictures = 0, others = 0;
        QStringList videoPaths;
    };
    auto counts = std::make_shared<Counts>();
    auto job = std::make_shared<ImportJob>();
    job->cancellable = true;
    job->build = [this, filePaths_, counts, refused] {
        m_failedFiles = refused;
        m_tooLongFiles.clear();
        m_tooShortFiles.clear();
        const int n = filePaths_.size();
        m_loadingWidget->setRange(0, n);
        m_loadingWidget->setContinue(true);
        m_loadingWidget->setValue(0);
        const int known = int(std::count_if(filePaths_.begin(), filePaths_.end(),
                                            [this](const QString& p) { return isAssetExisted(p); }));
        if (known < n)
            m_loadingWidget->show();
        std::vector<ImportStep> steps;
        for (const QString& original : filePaths_) {
            const QString path = CopyTemporaryFileToDraft(original);
            steps.push_back(importStep(path.isEmpty() ? original : path, false, false, false,
                                       QStringLiteral("user_action"), [counts, path](int kind) {
                                           if (kind == assetItemTypeLocalVideo) {
                                               ++counts->videos;
                                               counts->videoPaths.append(path);
                                           } else if (kind == assetItemTypeLocalAudio) {
                                               ++counts->audios;
                                           } else if (kind == assetItemTypeLocalImage) {
                                               ++counts->pictures;
                                           } else {
                                               ++counts->others;
                                           }
                                       }));
            if (path.isEmpty()) {  // a temporary file that could not be copied
                steps.back().probePath.clear();
                steps.back().apply = [this, original](const KvProbeResult&) { m_failedFiles.append(original); };
            }
        }
        return steps;
    };
    job->finish = [this, counts](bool cancelled) {
        if (cancelled)
            return;
        updateValue();
        m_loadingWidget->hide();
        m_filterButtons[0]->click();
        showImportResults();
        std::set<QString> widths, heights, rates;
        for (const QString& path : counts->videoPaths) {
            qma::QmMediaInfo media;
            if (BMediaSingleton::instance())
                BMediaSingleton::instance()->GetMediaInfo(path, media);
            widths.insert(QString::number(media.nWidth));
            heights.insert(QString::number(media.nHeight));
            const float rate = media.nFrameRateDen ? float(media.nFrameRateNum) / float(media.nFrameRateDen) : 0.f;
            rates.insert(QString::number(rate, 'f', 1));
        }
        auto join = [](const std::set<QString>& values) {
            return QStringList(values.begin(), values.end()).join(QLatin1Char(',')).toStdString();
        };
        SensorsDataManager::GetInstance()->AddEvent("editor.editor.local-material.add.click",
                                                    {{"picture_count", std::to_string(counts->pictures)},
                                                     {"music_count", std::to_string(counts->audios)},
                                                     {"video_count", std::to_string(counts->videos)},
                                                     {"resolution_width", join(widths)},
                                                     {"resolution_height", join(heights)},
                                                     {"frame_rate", join(rates)}},
                                                    false);
    };
    enqueue(job);
}

void CKvPageAsset::showImportResults()
{
    QWidget* parent = CKvWidgetContainer::GetInstance()->mainEditWindow.data();
    if (!parent)
        parent = this;
    QFont font(QStringLiteral("PingFang SC"));
    const QFontMetrics metrics(font);
    const QList<QPair<QStringList*, const char*>> lists = {
        {&m_failedFiles, kFailedText}, {&m_tooLongFiles, kTooLongText}, {&m_tooShortFiles, kTooShortText}};
    for (const auto& entry : lists) {
        const QStringList paths = *entry.first;
        entry.first->clear();
        for (const QString& path : paths) {
            QPointer<SuerMessageBox> box = new SuerMessageBox(
                tr("Failed to import files"), tr(entry.second).arg(metrics.elidedText(path, Qt::ElideMiddle, 800)),
                SuerMessageBox::BoxTypeWideNotice, parent);
            box->setObjectName(QStringLiteral("ImportFailedBox"));
            box->exec();
            delete box.data();
        }
    }
}

// ---- recordings, storyline and text-to-video clips, timeline drops -----------

void CKvPageAsset::onAutoAddAsset(QString filePath, bool bRecord, bool bAutoAddTimeline)
{
    filePath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    auto job = std::make_shared<ImportJob>();
    job->build = [this, filePath, bRecord, bAutoAddTimeline] {
        const QString path = CopyTemporaryFileToDraft(filePath);
        std::vector<ImportStep> steps{
            importStep(path.isEmpty() ? filePath : path, bRecord, bAutoAddTimeline, false, QStringLiteral("record"))};
        return steps;
    };
    job->finish = [this](bool) { updateValue(); };
    enqueue(job);
}

void CKvPageAsset::onImportFromStoryline(BAssetInfo assetInfo) { importClip(assetInfo, false); }

void CKvPageAsset::onImportFromTtv(BAssetInfo assetInfo) { importClip(assetInfo, true); }

void CKvPageAsset::importClip(const BAssetInfo& clip, bool fromTtv)
{
    auto job = std::make_shared<ImportJob>();
    job->build = [this, clip, fromTtv] {
        const QString path = clip.srcPath;
        std::vector<ImportStep> steps;
        const bool present = KvIsRegularFile(path);
        if (!present)
            markMissingInDraft(path);
        if (isAssetExisted(path) || firstRecordOf(path, true) >= 0)
            return steps;
        ImportStep step;
        if (present)
            step.probePath = path;
        step.apply = [this, clip, fromTtv, path, present](const KvProbeResult& probe) {
            if (isAssetExisted(path) || firstRecordOf(path, true) >= 0)
                return;
            AssetItemInfo info = withPixmaps(probe);
            if (IsTileKind(info.itemType)) {
                holdFileHandle(path);
                watchPath(path);
            }
            info.srcPath = path;
            if (!present) {
                const int kind = clip.type;
                if (!fromTtv) {
                    info.itemType = kind == 3 ? assetItemTypeLocalImage : assetItemTypeLocalVideo;
                    info.width = 1920;
                    info.height = 1080;
                } else if (kind == 2) {
                    info.itemType = assetItemTypeLocalAudio;
                } else {
                    info.itemType = kind == 3 ? assetItemTypeLocalImage : assetItemTypeLocalVideo;
                    if (kind == 1 || kind == 3) {
                        info.width = 1920;
                        info.height = 1080;
                    }
                }
                info.duration = clip.duration;
                info.itemName = QFileInfo(path).fileName();
                info.displayName = KvNameOfFileName(info.itemName);
                info.isMissing = true;
                info.lostPath = path;
                info.coverPixmap = lostCover();
                info.durationText = KvDurationText(info.duration);
                info.importTime = QDateTime::currentDateTime();
                watchPath(path);
            }
            addListWidgetItem(info, true);
        };
        steps.push_back(step);
        return steps;
    };
    job->finish = [this](bool) { updateValue(); };
    enqueue(job);
}

void CKvPageAsset::slot_timelineWidget_dropinFiles(QList<QString> list)
{
    qDebug() << "CKvPageAsset::slot_timelineWidget_dropinFiles" << list.size();
    if (list.isEmpty())
        return;
    auto paths = std::make_shared<QStringList>(list);
    auto job = std::make_shared<ImportJob>();
    job->cancellable = true;
    job->build = [this, paths] {
        m_loadingWidget->setRange(0, paths->size());
        m_loadingWidget->setContinue(true);
        m_loadingWidget->setValue(0);
        m_loadingWidget->show();
        std::vector<ImportStep> steps;
        for (int i = 0; i < paths->size(); ++i) {
            const QString path = paths->at(i);
            if (isAssetExisted(path)) {
                steps.push_back(ImportStep());
                continue;
            }
            const QString copied = CopyTemporaryFileToDraft(path);
            const int at = paths->indexOf(path);
            if (!copied.isEmpty())
                (*paths)[at] = copied;
            steps.push_back(importStep(copied.isEmpty() ? path : copied, false, false, true, QString()));
        }
        return steps;
    };
    job->finish = [this, paths](bool) {
        updateValue();
        QList<AssetItemInfo> infos;
        for (const AssetItemInfo& info : m_assetList)
            if (paths->contains(info.srcPath))
                infos.append(info);
        m_loadingWidget->hide();
        showImportResults();
        emit signalAssetAdds(infos);
    };
    enqueue(job);
}

// ---- the draft ---------------------------------------------------------------

void CKvPageAsset::initListByDraft(QJsonArray& array)
{
    QList<AssetItemInfo> stored;
    for (const QJsonValue& value : array) {
        const QJsonObject o = value.toObject();
        m_pendingDraftEntries.push_back(o);
        AssetItemInfo info;
        info.srcPath = o.value("srcPath").toString();
        info.itemType = AssetItemType(o.contains("itemType") ? o.value("itemType").toInt() : -1);
        info.duration = o.contains("duration") ? o.value("duration").toString().toLongLong(nullptr, 10) : -1;
        info.height = o.contains("height") ? o.value("height").toInt() : -1;
        info.width = o.contains("width") ? o.value("width").toInt() : -1;
        info.frameRateNum = o.contains("frameRateNum") ? o.value("frameRateNum").toInt() : -1;
        info.frameRateDen = o.contains("frameRateDen") ? o.value("frameRateDen").toInt() : -1;
        info.importTime = QDateTime::fromString(o.value("importTime").toString("-1"), Qt::TextDate);
        info.recentlyUsedTime = QDateTime::fromString(o.value("recentlyUsedTime").toString("-1"), Qt::TextDate);
        stored.append(info);
    }
    // Entries of this draft whose tiles are not made yet.
    auto unmade = std::make_shared<size_t>(size_t(stored.size()));
    auto job = std::make_shared<ImportJob>();
    job->build = [this, stored, unmade] {
        std::vector<ImportStep> steps;
        for (const AssetItemInfo& info : stored) {
            ImportStep step;
            const bool present = KvIsRegularFile(info.srcPath);
            if (!present)
                markMissingInDraft(info.srcPath);
            else if (!isAssetExisted(info.srcPath))
                step.probePath = info.srcPath;
            step.apply = [this, info, unmade](const KvProbeResult& probe) {
                if (*unmade > 0 && !m_pendingDraftEntries.empty()) {
                    m_pendingDraftEntries.pop_front();
                    --*unmade;
                }
                doImportAssetFromInfo(info, probe);
            };
            steps.push_back(step);
        }
        return steps;
    };
    job->finish = [this, unmade](bool) {
        // A cancelled job drops what it did not make.
        const size_t drop = std::min(*unmade, m_pendingDraftEntries.size());
        m_pendingDraftEntries.erase(m_pendingDraftEntries.begin(), m_pendingDraftEntries.begin() + drop);
        *unmade = 0;
        on_sortTypeChange(KvStoryPanelMaterialSortMenu::SORT_TYPE(260));
        updateValue();
    };
    enqueue(job);
}

void CKvPageAsset::doImportAssetFromInfo(AssetItemInfo stored, const KvProbeResult& probe)
{
    KIVO_LOG::ScopedFuncLogger scope(KIVO_LOG::gMainLogger, __FILE__,
                                     "void CKvPageAsset::doImportAssetFromInfo(AssetItemInfo)", __LINE__);
    KLOG_INFO("Import local asset from AssetItemInfo, file path: {}", stored.srcPath.toStdString());
    const QString path = stored.srcPath;
    // One record per path, lost or not.
    if (path.isEmpty() || firstRecordOf(path, true) >= 0)
        return;
    watchPath(path);
    AssetItemInfo probed = withPixmaps(probe);
    if (!probe.info.srcPath.isEmpty() && isSameInfo(stored, probed)) {
        probed.importTime = stored.importTime;
        probed.recentlyUsedTime = stored.recentlyUsedTime;
        stored = probed;
        holdFileHandle(path);
    } else {
        stored.itemName = QFileInfo(path).fileName();
        stored.displayName = KvNameOfFileName(stored.itemName);
        stored.isMissing = true;
        stored.lostPath = path;
        stored.coverPixmap = lostCover();
        stored.durationText = KvDurationText(stored.duration);
    }
    addListWidgetItem(stored, false);
}
