#include "BTimelineWidgetJsonHelper.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtConcurrent>

#include "BClip.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BMiddleTrackWidget.h"
#include "BSnapshotValues.h"
#include "BTimeLineRuler.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTtvShotControl.h"
#include "JsonHelper.h"
#include "KivoLog.h"
#include "KvDevTools.h"
#include "QmParams.h"
#include "SensorsDataManager.h"
#include "clipwidget/BClipWidget.h"
#include "clipwidget/BMediaSingleton.h"

namespace {

const QString kModifyTime = QStringLiteral("modifyTime");

QPointer<BTimeline> CurrentTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

QByteArray Md5Hex(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

// The files a snapshot's clips name (sources and lost sources).
QStringList MediaFilesOf(const QJsonObject& snapshot)
{
    QSet<QString> files;
    for (const QJsonValue& track : snapshot.value(QStringLiteral("tracks")).toArray()) {
        for (const QJsonValue& clip : track.toObject().value(QStringLiteral("clips")).toArray()) {
            const QJsonObject asset = clip.toObject().value(QStringLiteral("AssetInfo")).toObject();
            for (const char* key : {"srcPath", "originSrcFile"}) {
                const QString path = asset.value(QLatin1String(key)).toString();
                if (!path.isEmpty()) {
                    files.insert(path);
                }
            }
        }
    }
    return files.values();
}

// The property names a snapshot may set on the timeline: none.
const QStringList kTimelineProperties;

}  // namespace

BTimelineWidgetJsonHelper::BTimelineWidgetJsonHelper(QObject* timelineWidget)
    : QObject(nullptr), m_widget(qobject_cast<BTimelineWidget*>(timelineWidget)), m_saveTimer(this)
{
    m_current = -1;
    m_saveTimer.setInterval(15000);
    connect(&m_saveTimer, &QTimer::timeout, this, &BTimelineWidgetJsonHelper::slot_saveDraftTimer_timeout);
    m_saveTimer.start();
    Record(QStringLiteral("start"));

    BEngineManager* manager = BEngineManager::Inst();
    if (manager && manager->getDraftManager()) {
        BDraftManager* drafts = manager->getDraftManager();
        connect(drafts, &BDraftManager::sigReadDraft, this, &BTimelineWidgetJsonHelper::OnReadDraft,
                Qt::QueuedConnection);
        connect(drafts, &BDraftManager::sigSaveOperator, this,
                &BTimelineWidgetJsonHelper::slot_draftManager_saveOperator);
        connect(drafts, &BDraftManager::sigMakeTimeLineWidgetSaveDraftFile, this, &BTimelineWidgetJsonHelper::saveDraft,
                Qt::QueuedConnection);
    }
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        connect(timeline, &BTimeline::sigTimelineInfo, this,
                &BTimelineWidgetJsonHelper::slot_bengineManager_sigTimelineInfo, Qt::DirectConnection);
        connect(timeline, &BTimeline::sigGetTimelineValueUid, this,
                &BTimelineWidgetJsonHelper::slot_btimeline_sigGetTimelineValueUid);
    }
}

BTimelineWidgetJsonHelper::~BTimelineWidgetJsonHelper()
{
    m_saveTimer.stop();
    m_history.clear();
}

// ------------------------------------------------------------------ snapshot

QJsonObject BTimelineWidgetJsonHelper::toJson()
{
    BEngineManager* manager = BEngineManager::Inst();
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!manager || !timeline || !m_widget) {
        return QJsonObject();
    }
    QJsonObject object = JsonHelper::object2Json(timeline.data(), false);
    object.insert(QStringLiteral("ruler"), m_widget->ruler()->toJson());
    object.insert(kModifyTime, QDateTime::currentDateTime().toString(Qt::TextDate));
    object.insert(QStringLiteral("needlePos"), timeline->GetCurPos());

    float ratio = 16.0f / 9.0f;
    int height = 360;
    timeline->GetPreviewSize(ratio, height);
    object.insert(QStringLiteral("ratio"), static_cast<double>(ratio));
    object.insert(QStringLiteral("height"), height);
    object.insert(QStringLiteral("aspect_type"), timeline->GetPreviewAspectRatioType());
    KLOG_INFO("Save preview height {} and ratio {} into draft", height, ratio);

    BTimelineWidgetConfig* config = m_widget->Config();
    object.insert(QStringLiteral("MainTrackMute"), config && config->mainTrackMute());
    QJsonObject& flags = m_widget->usageFlags();
    for (const char* key : {"audio_record", "screen_record", "rotate"}) {
        object.insert(QLatin1String(key), flags[QLatin1String(key)]);
    }
    object.insert(QStringLiteral("magnetSwitchStatus"), m_widget->magnetSwitch()->isChecked());
    JsonHelper::insertJsonListToJson(m_widget->trackList()->toJson(), QStringLiteral("tracks"), object);
    emit m_widget->sigSaveDraft(object);
    return object;
}

int BTimelineWidgetJsonHelper::fromJson(QJsonObject& snapshot, QJsonObject& errors)
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (!timeline || !m_widget) {
        return 0;
    }
    BTrackListWidget* list = m_widget->trackList();
    BTimelineWidgetConfig* config = m_widget->Config();

    QSet<long long> selected;
    for (const QPointer<BClipWidget>& w : list->GetSelectClipWidgets()) {
        if (w && w->GetClip()) {
            selected.insert(w->GetClip()->GetId());
        }
    }
    config->setAllClipWidgetSelect(false);
    list->resetTracks();

    snapvalue::ApplyListedProperties(snapshot, timeline.data(), kTimelineProperties);
    const QJsonObject ruler = snapshot.value(QStringLiteral("ruler")).toObject();
    QJsonObject& flags = m_widget->usageFlags();
    for (const char* key : {"audio_record", "screen_record", "rotate"}) {
        flags.insert(QLatin1String(key), snapshot.value(QLatin1String(key)).toBool());
    }

    const int height = snapshot.value(QStringLiteral("height")).toInt();
    float ratio = 16.0f / 9.0f;
    int aspectType = 0;
    if (snapshot.contains(QStringLiteral("ratio"))) {
        ratio = static_cast<float>(snapshot.value(QStringLiteral("ratio")).toDouble());
        KLOG_INFO("The draft contains ratio {} and height {}", ratio, height);
    } else if (snapshot.contains(QStringLiteral("width")) && height > 0) {
        const int width = snapshot.value(QStringLiteral("width")).toInt();
        ratio = static_cast<float>(width) / static_cast<float>(height);
        KLOG_INFO("The draft contains width {} and height {}, the caculated ratio: {}", width, height, ratio);
    }
    if (snapshot.contains(QStringLiteral("aspect_type"))) {
        aspectType = snapshot.value(QStringLiteral("aspect_type")).toInt();
        KLOG_INFO("The draft contains aspect_type {}", aspectType);
    }
    timeline->SetPreviewSize(ratio, height);
    timeline->SetPreviewAspectRatioType(aspectType);

    QJsonObject rulerErrors;
    m_widget->ruler()->fromJson(ruler, &rulerErrors);
    int result = 0;
    if (!rulerErrors.isEmpty()) {
        errors.insert(QStringLiteral("ruler"), rulerErrors);
        result = 1;
    }
    if (snapshot.contains(QStringLiteral("tracks"))) {
        QJsonArray tracks = snapshot.value(QStringLiteral("tracks")).toArray();
        QJsonObject trackErrors;
        if (list->fromJson(snapshot, tracks, trackErrors) != 0) {
            result = 1;
        }
        for (auto it = trackErrors.begin(); it != trackErrors.end(); ++it) {
            errors.insert(it.key(), it.value());
        }
    }

    config->setSelectBegin(true);
    for (const QPointer<BClipWidget>& w : list->GetAllClipWidgetList()) {
        if (w) {
            w->SetSelected(&selected);
        }
    }
    config->setSelectBegin(false);
    config->slot_clipWidget_sigSelectedChange(true);

    const bool mute = snapshot.value(QStringLiteral("MainTrackMute")).toBool();
    if (m_widget->muteButton()->isChecked() != mute) {
        m_widget->muteButton()->setChecked(mute);
    }
    emit timeline->sigChangePreviewSize(ratio, height);
    emit timeline->sigAspectTypeChanged(aspectType);
    return result;
}

// ------------------------------------------------------------------- opening

void BTimelineWidgetJsonHelper::OnReadDraft(const QString& path, const QString& flowId, const QJsonObject& snapshot)
{
    if (!BMediaSingleton::instance()) {
        BMediaSingleton::setInstance(new BMediaSingleton(BEngineManager::Inst()));
    }
    BMediaSingleton* cache = BMediaSingleton::instance();
    const QStringList files = MediaFilesOf(snapshot);
    const int generation = ++m_openGeneration;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, path, flowId, generation] {
        watcher->deleteLater();
        if (generation == m_openGeneration) {
            emit sigDraftOpened(readDraft(path, flowId));
        }
    });
    // The cache is locked; the rebuild then finds every file probed.
    watcher->setFuture(QtConcurrent::run([cache, files] {
        for (const QString& file : files) {
            qma::QmMediaInfo info;
            cache->GetMediaInfo(file, info);
        }
    }));
}

void BTimelineWidgetJsonHelper::SendOpenEvent(const char* step, const QString& message, const char* code,
                                              const QString& flowId)
{
    SensorsDataManager::GetInstance()->AddEvent(
        "kivo.pc.draft.open",
        {{"step", step}, {"error_msg", message.toStdString()}, {"error_code", code}, {"flow_id", flowId.toStdString()}},
        true);
}

int BTimelineWidgetJsonHelper::readDraft(QString fileNamePath, const QString& flowId)
{
    JsonHelper file(fileNamePath);
    const QJsonDocument document = file.rootDocument();
    if (document.isNull() || !m_widget) {
        SendOpenEvent("fail", QStringLiteral("json 不正确"), "9", flowId);
        m_autoSaveHeld = true;
        if (m_widget) {
            m_widget->ShowNotice(tr("The draft could not be read. It is left as it is on disk."));
        }
        return 1;
    }
    QJsonObject snapshot = document.object();
    emit m_widget->sigReadDraft(snapshot);
    m_widget->magnetSwitch()->setChecked(snapshot.value(QStringLiteral("magnetSwitchStatus")).toBool());
    QJsonObject errors;
    const int result = fromJson(snapshot, errors);
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        timeline->SetCurPos(0, true);
    }
    Record(QStringLiteral("BTimelineWidget Start"));
    if (m_history.size() > 1) {
        m_history.removeFirst();
        --m_current;
    }
    updateUndoRedoState();
    m_widget->on_btn_expandAll_clicked();
    const QString errorText = QString::fromUtf8(QJsonDocument(errors).toJson(QJsonDocument::Compact));
    SendOpenEvent(result != 0 ? "fail" : "succ", errorText, result != 0 ? "10" : "0", flowId);
    if (result != 0) {
        // Auto-save would store the reduced timeline and prune the complete
        // snapshots; it waits for the user's first edit.
        m_autoSaveHeld = true;
        m_widget->ShowNotice(tr("Some parts of this draft could not be opened. The draft is saved again only "
                                "after your next edit."));
    }
    return result;
}

// -------------------------------------------------------------------- saving

int BTimelineWidgetJsonHelper::saveDraft(bool makeCover)
{
    QJsonObject snapshot = toJson();
    BEngineManager* manager = BEngineManager::Inst();
    if (!manager || !manager->getDraftManager()) {
        return -1;
    }
    return manager->getDraftManager()->saveDraft(snapshot, makeCover);
}

void BTimelineWidgetJsonHelper::slot_saveDraftTimer_timeout()
{
    if (m_autoSaveHeld || !m_widget) {
        return;
    }
    const QPointer<BTimeline> timeline = CurrentTimeline();
    if (BEngineManager::Inst() && timeline && timeline->CurState() == 5) {
        return;
    }
    BTimelineWidgetConfig* config = m_widget->Config();
    if (config && (config->trimingClipWidget() != 0 || config->movingClipWidget() || config->previewingClipWidget() ||
                   config->dragMaterial())) {
        return;
    }
    emit m_widget->sigAutoSaveDraft(saveDraft(false));
}

QString BTimelineWidgetJsonHelper::slot_bengineManager_sigTimelineInfo()
{
    if (!m_widget) {
        return QString();
    }
    QJsonObject& flags = m_widget->usageFlags();
    const bool recorded = flags[QStringLiteral("audio_record")].toBool();
    // The tracks' feature summary comes with the timeline statistics.
    QJsonObject summary;
    if (summary.contains(QStringLiteral("audio_record_t"))) {
        summary.remove(QStringLiteral("audio_record_t"));
    } else {
        flags.remove(QStringLiteral("audio_record"));
    }
    const QJsonObject info{{QStringLiteral("timeline"), flags}, {QStringLiteral("tracks"), summary}};
    if (recorded) {
        flags.insert(QStringLiteral("audio_record"), true);
    }
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}

void BTimelineWidgetJsonHelper::slot_btimeline_sigGetTimelineValueUid(QString& value)
{
    // The timeline as it is shown now, so an undo changes the uid back.
    QJsonObject snapshot = toJson();
    snapshot.insert(kModifyTime, QString());
    value = QString::fromLatin1(Md5Hex(JsonHelper::jsonValue2String(snapshot)));
}

QByteArray BTimelineWidgetJsonHelper::BlankedText(QJsonObject snapshot)
{
    snapshot.insert(kModifyTime, QString());
    return QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
}

// ------------------------------------------------------------------- history

void BTimelineWidgetJsonHelper::Record(const QString& name)
{
    const QJsonObject snapshot = toJson();
    const QByteArray key = Md5Hex(BlankedText(snapshot));
    if (m_current >= 0 && m_current < m_history.size() && m_history.at(m_current).key == key) {
        return;
    }
    while (!m_history.isEmpty() && m_current != m_history.size() - 1) {
        m_history.removeLast();
    }
    OperatorInfo step;
    step.time = QDateTime::currentDateTime().toString(QStringLiteral("MM.dd  hh:mm:ss.zzz"));
    step.operation = name;
    step.snapshot = QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
    step.key = key;
    m_history.append(step);
    m_current = m_history.size() - 1;
    updateUndoRedoState();
}

void BTimelineWidgetJsonHelper::slot_draftManager_saveOperator(QString key)
{
    Record(key);
    m_autoSaveHeld = false;
}

void BTimelineWidgetJsonHelper::updateUndoRedoState()
{
    if (!m_widget) {
        return;
    }
    m_widget->undoButton()->setEnabled(!m_history.isEmpty() && m_current > 0);
    m_widget->redoButton()->setEnabled(m_current < m_history.size() - 1);
}

void BTimelineWidgetJsonHelper::reinitialize()
{
    m_history.clear();
    m_current = -1;
    if (m_widget) {
        m_widget->undoButton()->setEnabled(false);
        m_widget->redoButton()->setEnabled(false);
    }
    Record(QStringLiteral("story_line or ttv start"));
}

void BTimelineWidgetJsonHelper::undo() { Request(true); }

void BTimelineWidgetJsonHelper::redo() { Request(false); }

void BTimelineWidgetJsonHelper::Request(bool isUndo)
{
    if (!m_widget) {
        return;
    }
    const QList<QPointer<BClipWidget>> selected = m_widget->trackList()->GetSelectClipWidgets();
    if (!selected.isEmpty() && selected.first() && !selected.first()->isVisible()) {
        return;
    }
    BTimelineWidgetConfig* config = m_widget->Config();
    if (config->movingClipWidget()) {
        return;
    }
    if (isUndo ? m_current <= 0 : m_current >= m_history.size() - 1) {
        qWarning() << (isUndo ? "undo: nothing to undo" : "redo: nothing to redo");
        return;
    }
    bool& scheduled = isUndo ? undoShecduled : redoShecduled;
    if (isUndo) {
        config->setUndoing(true);
        --m_current;
    } else {
        config->setRedoing(true);
        ++m_current;
    }
    if (!scheduled) {
        scheduled = true;
        QTimer::singleShot(0, this, [this, isUndo] { Restore(isUndo); });
    }
}

void BTimelineWidgetJsonHelper::Restore(bool isUndo)
{
    const QString name = isUndo ? QStringLiteral("undo") : QStringLiteral("redo");
    LogTimer timing(name);
    if (!m_widget) {
        return;
    }
    BTimelineWidgetConfig* config = m_widget->Config();
    config->m_engineItemKeys.clear();
    for (const QPointer<BClipWidget>& w : m_widget->trackList()->GetAllClipWidgetList()) {
        if (w && w->GetClip()) {
            int key = 0;
            w->GetClip()->GetMediaParam(qma::MediaParam::ItemId, &key, nullptr, nullptr);
            config->m_engineItemKeys.insert(w->GetClip()->GetId(), key);
        }
    }
    BEngineManager* manager = BEngineManager::Inst();
    const QPointer<BTimeline> main = manager ? manager->MainTimeline() : QPointer<BTimeline>();
    const qma::MovieParam begin = isUndo ? qma::MovieParam::UndoBegin : qma::MovieParam::RedoBegin;
    const qma::MovieParam end = isUndo ? qma::MovieParam::UndoEnd : qma::MovieParam::RedoEnd;
    if (main) {
        main->SetMovieParam(qma::ParamId(begin), 0, 0, nullptr);
    }
    const OperatorInfo step = m_history.value(m_current);
    BTtvShotControl::instance()->StartTtvShotOperation(name);
    QJsonObject snapshot = QJsonDocument::fromJson(step.snapshot).object();
    QJsonObject errors;
    fromJson(snapshot, errors);
    BTtvShotControl::instance()->EndTtvShotOperation(name);

    updateUndoRedoState();
    if (isUndo) {
        undoShecduled = false;
    } else {
        redoShecduled = false;
    }
    m_widget->UpdateScrollView();
    if (isUndo) {
        config->setUndoing(false);
    } else {
        config->setRedoing(false);
    }
    if (main) {
        main->SetMovieParam(qma::ParamId(end), 0, 0, nullptr);
        main->UpdateTimelineWidth();
        main->Seek(main->GetCurSeekPos());
    }
}
