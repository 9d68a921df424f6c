#include "BDraftManager.h"

#include "BookMarkHelper.h"
#include "DraftFiles.h"
#include "DraftIndexFile.h"
#include "KivoLog.h"
#include "OldDraftMigration.h"
#include "KvLocalSettings.h"
#include "PosUtil.h"
#include "ProjectInfo.h"
#include "SensorsDataManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

QString BDraftManager::m_projectStoryUuid;
QString BDraftManager::m_projectTtvUuid;
int BDraftManager::m_edit_from = EditFromDraft;
int BDraftManager::lastCount = 0;
bool BDraftManager::unableToGetThroughPromptOldDraft = false;

namespace {

const char* const kSettingsName = "BDraftManager";
const char* const kRootKey = "floder";
const char* const kIndexFileName = "draftInfo.json";
const char* const kIndexKey = "draftInfos";
const char* const kStorylineFolder = "storyline";
const char* const kStorylineIndexFileName = "stroyDraftInfo.json";
const char* const kStorylineIndexKey = "storyLineInfos";
const char* const kMarkerFileName = "TransformOldDraft.ini";
const char* const kExportedKey = "IsExported";
const char* const kDamagedSuffix = ".damaged";
constexpr int kPruneFrom = 5;     // prune once this many snapshots exist
constexpr int kOldestEvery = 20;  // every 21st pruning removes the oldest
constexpr int kCoverWidth = 1280;
constexpr int kCoverHeight = 720;
// Temporary files of an interrupted index write younger than this may still
// be in use by a save in progress.
constexpr int kStaleTemporarySecs = 60;

BDraftTimelineAccess* gTimelineAccess = nullptr;

// Sends one analytics event of the draft stream; the pairs keep their order.
void sendDraftEvent(const char* eventId, const SensorsDataManager::Pairs& pairs)
{
    SensorsDataManager::GetInstance()->AddEvent(eventId, pairs, true);
}

// Resolves the symbolic links of the part of path that exists and keeps the rest.
QString resolveSymlinks(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf('/');
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical + rest;
}

// The "*.json" regular files of a folder, newest modification first (to the
// nanosecond; ties by name, later names first). Symbolic links are left out:
// nothing is read or deleted through them.
QStringList jsonFilesNewestFirst(const QString& folder)
{
    struct Entry {
        QString path;
        qint64 sec;
        qint64 nsec;
    };
    std::vector<Entry> entries;
    const QStringList names = QDir(folder).entryList({"*.json"}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = folder + "/" + name;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            KLOG_WARN("{} is a symbolic link; left alone", path.toStdString());
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        entries.push_back({path, static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_mtim.tv_nsec)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.sec != b.sec)
            return a.sec > b.sec;
        if (a.nsec != b.nsec)
            return a.nsec > b.nsec;
        return a.path > b.path;
    });
    QStringList paths;
    for (const Entry& e : entries)
        paths << e.path;
    return paths;
}

// The outcome of reading a draft's snapshots, newest first, off the GUI
// thread.
struct SnapshotRead {
    QString path;          // the newest file that reads as a JSON object; empty when none does
    QJsonObject snapshot;  // its content
    QStringList damaged;   // snapshot files newer than it that do not
};

// Reads each file once, within the size limit, until one holds a JSON object.
SnapshotRead readNewestSnapshot(const QStringList& files)
{
    SnapshotRead read;
    for (const QString& path : files) {
        QByteArray bytes;
        const draftfiles::ReadResult result = draftfiles::ReadBounded(path, &bytes);
        if (result == draftfiles::ReadResult::Link)
            continue;  // became a link since it was listed: not ours
        QJsonDocument document;
        if (result == draftfiles::ReadResult::Ok)
            document = QJsonDocument::fromJson(bytes);
        else if (result == draftfiles::ReadResult::TooLarge)
            KLOG_WARN("{} is larger than any draft ({} bytes at most); taken as damaged", path.toStdString(),
                      draftfiles::kMaxFileBytes);
        if (document.isObject()) {
            read.path = QFileInfo(path).absoluteFilePath();
            read.snapshot = document.object();
            return read;
        }
        // Other JSON files of the folder are the user's; they stay where they are.
        if (BDraftManager::isSnapshotFileName(QFileInfo(path).fileName()))
            read.damaged << path;
    }
    return read;
}

}  // namespace

BDraftManager::BDraftManager(QObject* parent) : QObject(parent) { qDebug() << "BDraftManager"; }

BDraftManager::~BDraftManager() { qDebug() << "~BDraftManager"; }

// --- Draft root and ids ------------------------------------------------------

QString BDraftManager::draftFolderPath()
{
    KvLocalSettings settings(kSettingsName);
    const QString root = settings.value(kRootKey, PosUtil::GetDefaultDraftRoot()).toString();
    BookMarkHelper::shared()->RegisterBookmark(root);
    return resolveSymlinks(root);
}

void BDraftManager::setDraftFolderPath(const QString& path)
{
    KvLocalSettings settings(kSettingsName);
    settings.setValue(kRootKey, path);
}

bool BDraftManager::isDraftId(const QString& id)
{
    static const QRegularExpression pattern(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$");
    return id.size() == 36 && pattern.match(id).hasMatch();
}

QString BDraftManager::draftFolderOf(const QString& uid)
{
    if (!isDraftId(uid)) {
        if (!uid.isEmpty())
            KLOG_ERROR("draft id {} is not a UUID", uid.toStdString());
        return QString();
    }
    QString root = QDir::cleanPath(draftFolderPath());
    if (!root.endsWith('/'))
        root += '/';
    const QString folder = QDir::cleanPath(root + uid);
    if (!folder.startsWith(root))
        return QString();
    // A draft folder that is a link may lead anywhere: not ours to use.
    if (!draftfiles::StaysUnder(folder, root))
        return QString();
    return folder;
}

QString BDraftManager::newDraftId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

void BDraftManager::SetTimelineAccess(BDraftTimelineAccess* access) { gTimelineAccess = access; }
BDraftTimelineAccess* BDraftManager::timelineAccess() { return gTimelineAccess; }

// --- Opening -------------------------------------------------------------------

int BDraftManager::initDraftPath(const QString& uid, const QString& name, const QString& flowId)
{
    qDebug() << "initDraftPath" << uid;
    const QString draftName = name.isEmpty() ? QDateTime::currentDateTime().toString("yyyyMMddhhmm") : name;
    setVersion(ProjectInfo::GetProjectVersion());
    if (!uid.isEmpty()) {
        m_uid = uid;
        readDraft(uid, flowId);
        m_draftName = draftName;
    } else {
        // A new draft: its folder and first snapshot come first and its index
        // entry (with its own name) last, so that a draft is never listed
        // without a snapshot to open.
        m_uid = newDraftId();
        m_draftName = draftName;
        QJsonObject empty;
        saveDraft(empty, false);
    }
    return 0;
}

bool BDraftManager::setVersion(const QString& versionText)
{
    QString kept;
    for (const QChar c : versionText) {
        if (c == QLatin1Char('.') || c.isNumber())
            kept.append(c);
    }
    const QStringList parts = kept.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() == 3) {
        bool ok[3] = {false, false, false};
        const int values[3] = {parts[0].toInt(&ok[0], 10), parts[1].toInt(&ok[1], 10), parts[2].toInt(&ok[2], 10)};
        if (ok[0] && ok[1] && ok[2]) {
            m_major = values[0];
            m_minor = values[1];
            m_patch = values[2];
            return true;
        }
    }
    m_major = m_minor = m_patch = 0;
    return false;
}

QString BDraftManager::version() const { return QString("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_patch); }

// --- Class-wide project facts --------------------------------------------------------

QString BDraftManager::generateStorylineid()
{
    return QString("%1_%2").arg(m_projectStoryUuid).arg(QDateTime::currentMSecsSinceEpoch());
}
void BDraftManager::setStorylineId(const QString& id) { m_projectStoryUuid = id; }
QString BDraftManager::getStorylineid() { return m_projectStoryUuid; }
void BDraftManager::resetStorylineId() { m_projectStoryUuid.clear(); }
void BDraftManager::setCloudDraftId(const QString& id) { m_projectTtvUuid = id; }
QString BDraftManager::getCloudDraftId() { return m_projectTtvUuid; }
void BDraftManager::resetCloudDraftId() { m_projectTtvUuid.clear(); }
void BDraftManager::setEditorFrom(EEditFrom from) { m_edit_from = from; }

QString BDraftManager::getEditorFrom()
{
    switch (m_edit_from) {
    case EditFromDraft: return QStringLiteral("draft");
    case EditFromMainButton: return QStringLiteral("mainbutton");
    case EditFromStoryline: return QStringLiteral("storyline");
    case EditFromScreenRecord: return QStringLiteral("screenshot");
    case EditFromNewProject: return QStringLiteral("newproject");
    case EditFromTtv: return QStringLiteral("ttv");
    default: return QString();
    }
}

void BDraftManager::saveOperator(const QString& key) { emit sigSaveOperator(key); }

// --- Snapshots -----------------------------------------------------------------------------

bool BDraftManager::isSnapshotFileName(const QString& fileName)
{
    static const QRegularExpression pattern(
        "^[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{1,3}--"
        "\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}\\.json$");
    return pattern.match(fileName).hasMatch();
}

void BDraftManager::save_draft_log(QString& flowId, const QString& step, const QString& errorMsg)
{
    sendDraftEvent(
        "kivo.pc.draft.save",
        {{"step", step.toStdString()}, {"error_msg", errorMsg.toStdString()}, {"flow_id", flowId.toStdString()}});
}

int BDraftManager::saveDraft(QJsonObject& object, bool makeCover)
{
    QString flowId = QString::number(QDateTime::currentMSecsSinceEpoch());
    save_draft_log(flowId, "start", QString());

    if (!gTimelineAccess) {
        save_draft_log(flowId, "fail", "engine null");
        return -1;
    }
    // A save needs the open draft's folder; without a valid uid there is none.
    const QString folder = draftFolderOf(m_uid);
    if (folder.isEmpty()) {
        KLOG_ERROR("save refused: no valid draft id ({})", m_uid.toStdString());
        save_draft_log(flowId, "fail", "uid invalid");
        return -1;
    }
    // The snapshots of a damaged draft stay as they are until the user decides.
    if (isDamaged(m_uid)) {
        KLOG_WARN("save refused: draft {} is damaged", m_uid.toStdString());
        save_draft_log(flowId, "fail", "draft damaged");
        return -1;
    }
    // Until its snapshot is read, the project on screen is not the draft yet.
    if (m_reading && m_readingUid == m_uid) {
        KLOG_WARN("save refused: draft {} is still being read", m_uid.toStdString());
        save_draft_log(flowId, "fail", "draft loading");
        return -1;
    }

    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (text.isEmpty()) {
        save_draft_log(flowId, "fail", "jsonStr is empty");
        return -1;
    }
    // A snapshot that could not be read back must not push out readable ones.
    if (text.size() > draftfiles::kMaxFileBytes) {
        KLOG_ERROR("save refused: snapshot of {} bytes is beyond the limit of {}", text.size(),
                   draftfiles::kMaxFileBytes);
        save_draft_log(flowId, "fail", "snapshot too large");
        return -1;
    }
    if (!QDir().mkpath(folder)) {
        KLOG_ERROR("draft folder {} cannot be created", folder.toStdString());
        save_draft_log(flowId, "fail", "fopen failed");
        return -1;
    }

    if (makeCover) {
        QImage image;
        const bool rendered = gTimelineAccess->RenderTimelineImage(0, kCoverWidth, kCoverHeight, image);
        KLOG_INFO("get timeline image, ret:{}, path:{}", rendered, folder.toStdString());
        if (rendered && !image.isNull() && !draftfiles::IsSymLink(folder + "/cover.jpg")) {
            QSaveFile cover(folder + "/cover.jpg");
            if (cover.open(QIODevice::WriteOnly)) {
                QImageWriter writer(&cover, "jpg");
                if (writer.write(image))
                    cover.commit();
                else
                    cover.cancelWriting();
            }
        }
    }

    const QString path = QString("%1/%2--%3.json")
                             .arg(folder)
                             .arg(QTime::currentTime().toString("hh-mm-ss-z"))
                             .arg(QUuid::createUuid().toString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        KLOG_ERROR("snapshot {} does not open: {}", path.toStdString(), file.errorString().toStdString());
        save_draft_log(flowId, "fail", "fopen failed");
        return -1;
    }
    const qint64 written = file.write(text);
    if (written != text.size() || !file.commit()) {
        KLOG_ERROR("snapshot {} not written: {}", path.toStdString(), file.errorString().toStdString());
        save_draft_log(flowId, "fail", "save failed");
        return -1;
    }

    prune(folder);

    if (writeDraftInfo() != 0)
        save_draft_log(flowId, "fail", "write draft info failed");
    else
        save_draft_log(flowId, "succ", QString());

    // Opening a linked marker would create or touch the file it leads to.
    QFile marker(folder + "/" + kMarkerFileName);
    if (!draftfiles::IsSymLink(marker.fileName()) && marker.open(QIODevice::ReadWrite))
        marker.close();
    return 0;
}

void BDraftManager::prune(const QString& folder)
{
    // Only snapshot files take part: an index, a converted project or any
    // other JSON file the user keeps in the folder is never deleted here.
    QStringList snapshots;
    for (const QString& path : jsonFilesNewestFirst(folder)) {
        if (isSnapshotFileName(QFileInfo(path).fileName()))
            snapshots << path;
    }
    if (snapshots.size() < kPruneFrom)
        return;
    QString victim;
    if (lastCount == kOldestEvery) {
        lastCount = 0;
        victim = snapshots.last();
    } else {
        victim = snapshots.at(3);
        ++lastCount;
    }
    if (!QFile::remove(victim))
        KLOG_WARN("old snapshot {} could not be removed", victim.toStdString());
}

bool BDraftManager::readDraft(const QString& uid, const QString& flowId)
{
    auto openFailed = [&flowId](const char* message, const char* code) {
        if (flowId.isEmpty())
            return;
        sendDraftEvent(
            "kivo.pc.draft.open",
            {{"step", "fail"}, {"error_msg", message}, {"error_code", code}, {"flow_id", flowId.toStdString()}});
    };
    if (!gTimelineAccess) {
        openFailed("engine null", "6");
        return false;
    }
    if (!gTimelineAccess->HasLiveMainTimeline()) {
        openFailed("timeline null", "7");
        return false;
    }
    const QString folder = draftFolderOf(uid);
    const QStringList files = folder.isEmpty() ? QStringList() : jsonFilesNewestFirst(folder);
    if (files.isEmpty()) {
        openFailed("file list null", "8");
        return false;
    }

    // Reading and parsing may take long for a big draft: off the GUI thread.
    // A later read supersedes this one.
    const quint64 generation = ++m_readGeneration;
    m_reading = true;
    m_readingUid = uid;
    auto* watcher = new QFutureWatcher<SnapshotRead>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, uid, folder, flowId, generation] {
        watcher->deleteLater();
        if (generation != m_readGeneration)
            return;
        m_reading = false;
        m_readingUid.clear();
        const SnapshotRead read = watcher->result();
        if (read.path.isEmpty()) {
            KLOG_ERROR("draft {}: none of its snapshots reads; left untouched", uid.toStdString());
            m_damagedUid = uid;
            emit sigDraftDamaged(uid, folder);
            return;
        }
        // Newer snapshots that do not read are moved out of the way, so that
        // the next save and pruning cannot bury the readable one under them.
        for (const QString& bad : read.damaged) {
            const QString aside = bad + kDamagedSuffix;
            QFile::remove(aside);
            if (QFile::rename(bad, aside))
                KLOG_WARN("snapshot {} does not read, kept as {}", bad.toStdString(), aside.toStdString());
            else
                KLOG_ERROR("snapshot {} does not read and could not be moved aside", bad.toStdString());
        }
        if (m_damagedUid == uid)
            m_damagedUid.clear();
        emit sigReadDraft(read.path, flowId, read.snapshot);
    });
    watcher->setFuture(QtConcurrent::run(readNewestSnapshot, files));
    return true;
}

// --- Index files -----------------------------------------------------------------------------

int BDraftManager::writeDraftInfo()
{
    qint64 durationMs = 0;
    if (gTimelineAccess) {
        const qint64 d = gTimelineAccess->CurrentTimelineDurationMs();
        if (d > 0)
            durationMs = d;
    }
    const QString root = draftFolderPath();
    if (!QDir().mkpath(root)) {
        KLOG_ERROR("draft root {} cannot be created", root.toStdString());
        return -1;
    }
    if (m_uid.isEmpty())
        m_uid = newDraftId();
    if (!isDraftId(m_uid)) {
        KLOG_ERROR("draft index not written: draft id {} is not a UUID", m_uid.toStdString());
        return -1;
    }

    QJsonObject entry;
    entry.insert("id", m_uid);
    entry.insert("storyLineId", m_projectStoryUuid);
    entry.insert("cloud_draft_id", m_projectTtvUuid);
    entry.insert("name", m_draftName);
    entry.insert("duration", durationMs * 1000);
    entry.insert("modifyTime", QDateTime::currentMSecsSinceEpoch());
    const bool ok =
        draftindex::UpdateIndexFile(root + "/" + kIndexFileName, kIndexKey, entry, [root](const QByteArray& damaged) {
            return draftindex::RebuildDraftEntries(root, damaged);
        });
    return ok ? 0 : -1;
}

void BDraftManager::writeStoryDraftInfo(const QString& name, const QString& id, long long durationUs,
                                        int storyboardNums)
{
    if (!id.isEmpty() && !isDraftId(id)) {
        KLOG_ERROR("storyline id {} is not a UUID; nothing written", id.toStdString());
        return;
    }
    const QString root = draftFolderPath();
    const QString storylineRoot = root + "/" + kStorylineFolder;
    const QString storyId = id.isEmpty() ? newDraftId() : id;
    m_projectStoryUuid = storyId;
    const QString storyFolder = storylineRoot + "/" + storyId;
    if (!draftfiles::StaysUnder(storylineRoot, root) || !draftfiles::StaysUnder(storyFolder, root)) {
        KLOG_ERROR("storyline {} not written: its folder leads outside the draft root", storyId.toStdString());
        return;
    }
    QDir().mkpath(storyFolder);

    QJsonObject entry;
    entry.insert("id", storyId);
    entry.insert("name", name);
    entry.insert("duration", static_cast<qint64>(durationUs));
    entry.insert("modifyTime", QDateTime::currentMSecsSinceEpoch());
    entry.insert("storyboardNums", storyboardNums);
    draftindex::UpdateIndexFile(storylineRoot + "/" + kStorylineIndexFileName, kStorylineIndexKey, entry,
                                [storylineRoot](const QByteArray& damaged) {
                                    return draftindex::RebuildStorylineEntries(storylineRoot, damaged);
                                });
}

bool BDraftManager::IsExported()
{
    const QString folder = draftFolderOf(m_uid);
    if (folder.isEmpty())
        return false;
    if (draftfiles::IsSymLink(folder + "/" + kMarkerFileName))
        return false;
    QSettings marker(folder + "/" + kMarkerFileName, QSettings::IniFormat);
    return marker.value(kExportedKey, false).toBool();
}

void BDraftManager::SetExported(bool exported)
{
    const QString folder = draftFolderOf(m_uid);
    if (folder.isEmpty())
        return;
    if (draftfiles::IsSymLink(folder + "/" + kMarkerFileName)) {
        KLOG_WARN("marker of draft {} is a symbolic link; exported flag not written", m_uid.toStdString());
        return;
    }
    QSettings marker(folder + "/" + kMarkerFileName, QSettings::IniFormat);
    marker.setValue(kExportedKey, exported);
    marker.sync();
}

void BDraftManager::tidyDraftRoot()
{
    const QString root = draftFolderPath();
    if (!QFileInfo(root).isDir())
        return;
    const QString index = root + "/" + kIndexFileName;
    draftindex::RemoveStaleTemporaries(index, kStaleTemporarySecs);
    draftindex::RemoveStaleTemporaries(root + "/" + kStorylineFolder + "/" + kStorylineIndexFileName,
                                       kStaleTemporarySecs);
    if (!QFileInfo::exists(index))
        return;
    draftindex::ModifyIndexFile(
        index, kIndexKey,
        [&root](QJsonArray& entries) {
            bool dropped = false;
            for (int i = entries.size() - 1; i >= 0; --i) {
                const QString id = entries.at(i).toObject().value("id").toString();
                // Entries of other forms are not this system's to judge.
                if (!isDraftId(id) || draftindex::HoldsOpenableDraft(root, root + "/" + id))
                    continue;
                KLOG_WARN("draft {} is listed but has no snapshot to open; dropped from the index", id.toStdString());
                entries.removeAt(i);
                dropped = true;
            }
            return dropped;
        },
        [root](const QByteArray& damaged) { return draftindex::RebuildDraftEntries(root, damaged); });
}

QStringList BDraftManager::isHaveOldDraftXmlFile(const QString& uid)
{
    QStringList files;
    const QString folder = draftFolderOf(uid);
    if (folder.isEmpty())
        return files;
    const QFileInfoList found = QDir(folder).entryInfoList(
        {QStringLiteral("*.xml")}, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& file : found)
        files << file.absoluteFilePath();
    return files;
}

namespace {
BDraftManager::OldDraftConverter& oldDraftConverter()
{
    static BDraftManager::OldDraftConverter converter;
    return converter;
}
}  // namespace

void BDraftManager::SetOldDraftConverter(OldDraftConverter converter) { oldDraftConverter() = std::move(converter); }

bool BDraftManager::tryToTransformOldDraft(const QString& uid, QString& failure)
{
    const QStringList xmlFiles = isHaveOldDraftXmlFile(uid);
    if (xmlFiles.isEmpty())
        return true;
    if (!oldDraftConverter()) {
        KLOG_WARN("draft {} is in the earlier product's format; no converter is installed", uid.toStdString());
        failure = QStringLiteral("not available");
        return false;
    }
    const QFileInfo newest(xmlFiles.first());
    return oldDraftConverter()(newest.absolutePath(), newest.fileName(), failure);
}

QString BDraftManager::QuerySVDraftPath()
{
    const oldproject::MigrationResult result = oldproject::MigrateEarlierDrafts(oldproject::DefaultMigrationPaths());
    if (!result.draftRoot.isEmpty())
        setDraftFolderPath(result.draftRoot);
    return result.earlierFolder;
}

bool BDraftManager::UnableToGetThroughPromptOldDraft(const QString&) { return false; }
