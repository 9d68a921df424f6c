// The draft manager: where drafts live on disk and how the open project is
// attached to one.
//
// A draft is a folder named by its uid (an upper-case UUID) under the draft
// root. Every save writes a new snapshot file "<hh-mm-ss-z>--{uuid}.json" into
// it (atomically), prunes old snapshots and refreshes the draft's entry in the
// draft index "draftInfo.json" of the draft root. Opening a draft reads its
// snapshots off the GUI thread and hands the newest one that holds a JSON
// object, parsed, to the timeline view through sigReadDraft.
//
// Nothing is read, written or deleted through a symbolic link or outside the
// real draft root, and snapshot and index files above 64 MiB count as
// damaged (see DraftFiles.h).
//
// The draft manager never builds a snapshot's content; the timeline view
// does. Everything here runs on the Qt main thread.
#pragma once

#include <functional>

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// How the editor was entered.
enum EEditFrom {
    EditFromDraft = 0,
    EditFromMainButton = 1,
    EditFromStoryline = 2,
    EditFromScreenRecord = 3,
    EditFromNewProject = 4,
    EditFromTtv = 5,
};

// What the draft manager needs of the engine manager that owns it. The engine
// manager installs itself with BDraftManager::SetTimelineAccess while it
// exists; no access installed means "no engine manager".
class BDraftTimelineAccess {
public:
    virtual ~BDraftTimelineAccess() = default;
    // True when the engine manager has a live main timeline.
    virtual bool HasLiveMainTimeline() const = 0;
    // Length of the current timeline in milliseconds; -1 when none is live.
    virtual qint64 CurrentTimelineDurationMs() = 0;
    // Renders the frame at posMs of the main timeline (the current one when no
    // main timeline is live) at width x height. False when nothing was rendered.
    virtual bool RenderTimelineImage(qint64 posMs, int width, int height, QImage& image) = 0;
};

class BDraftManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draftName READ draftName WRITE setDraftName)
    Q_PROPERTY(QString uid READ uid WRITE setUid)
public:
    explicit BDraftManager(QObject* parent = nullptr);
    ~BDraftManager() override;

    // --- Draft root and ids -------------------------------------------------

    // The draft root: setting "floder" of the settings store "BDraftManager",
    // by default "<Movies folder>/Kivo Drafts", returned with symbolic links
    // resolved. Creates nothing.
    static QString draftFolderPath();
    // Stores a new draft root; moves nothing.
    static void setDraftFolderPath(const QString& path);

    // True for a 36-character UUID text (8-4-4-4-12 hexadecimal digits).
    static bool isDraftId(const QString& id);
    // "<draft root>/<uid>" when uid is a UUID whose folder stays under the
    // draft root; empty otherwise.
    static QString draftFolderOf(const QString& uid);
    // A new draft or storyline id: upper-case UUID without braces.
    static QString newDraftId();

    // The process-wide access to the engine manager; null when there is none.
    static void SetTimelineAccess(BDraftTimelineAccess* access);
    static BDraftTimelineAccess* timelineAccess();

    // --- Opening ------------------------------------------------------------

    // Attaches the editor to a draft: an existing one (uid given; its newest
    // readable snapshot is announced through sigReadDraft) or a new one (empty
    // uid; gets a uid, a first empty snapshot and then its index entry). An
    // empty name names the draft after the current minute ("yyyyMMddhhmm").
    int initDraftPath(const QString& uid, const QString& name, const QString& flowId);

    // "major.minor.patch" text of the draft's product version; true when it parsed.
    bool setVersion(const QString& versionText);
    QString version() const;

    QString draftName() const { return m_draftName; }
    QString uid() const { return m_uid; }

    // Paths of materials found missing while the open draft was read (the
    // media bin adds them); nothing else reads or clears them here.
    void addMissingPath(const QString& path) { m_missingPaths.insert(path); }
    const QSet<QString>& missingPaths() const { return m_missingPaths; }

    // --- Class-wide project facts ---------------------------------------------

    static QString generateStorylineid();
    static void setStorylineId(const QString& id);
    static QString getStorylineid();
    static void resetStorylineId();
    static void setCloudDraftId(const QString& id);
    static QString getCloudDraftId();
    static void resetCloudDraftId();
    static void setEditorFrom(EEditFrom from);
    // "draft", "mainbutton", "storyline", "screenshot", "newproject", "ttv";
    // a null string for any other stored value.
    static QString getEditorFrom();

    void saveOperator(const QString& key);

    // --- Snapshots ----------------------------------------------------------

    // Writes the object as a new snapshot of the open draft (with "cover.jpg"
    // when makeCover and a frame could be rendered), prunes, updates the index
    // and the marker file. 0 when the snapshot was written completely; -1 when
    // not, when there is no engine manager, when no draft is open, when the
    // open draft was found damaged (its snapshots are then left untouched) or
    // is still being read, or when the snapshot would exceed 64 MiB.
    int saveDraft(QJsonObject& object, bool makeCover);

    // Lists the snapshots of draft uid and reads them, newest first, on a
    // worker thread; back on this thread it emits sigReadDraft with the
    // newest one that holds a JSON object (each file is read once, within the
    // size limit). Newer snapshot files that do not read are kept aside
    // ("<name>.damaged"). When none reads, nothing is moved, the draft is
    // marked damaged for this manager and sigDraftDamaged is emitted. Saves of
    // the draft are refused until the read is done; a later readDraft
    // supersedes an earlier one still running. True when the read started
    // (sigReadDraft or sigDraftDamaged follows); false when it gave up before
    // trying a file (no engine manager, no main timeline, no snapshot).
    bool readDraft(const QString& uid, const QString& flowId);

    // True when readDraft found no snapshot of this draft that parses.
    bool isDamaged(const QString& uid) const { return !uid.isEmpty() && uid == m_damagedUid; }

    // Sends one "kivo.pc.draft.save" event.
    static void save_draft_log(QString& flowId, const QString& step, const QString& errorMsg);

    // Snapshot file name pattern: "<hh-mm-ss-z>--{<lower-case uuid>}.json".
    static bool isSnapshotFileName(const QString& fileName);

    // Start-up care of the draft root, before the draft list is read: index
    // entries of drafts whose folder holds nothing to open are dropped
    // (logged), and temporary files of interrupted index writes older than a
    // minute are removed.
    static void tidyDraftRoot();

    // --- Index files ----------------------------------------------------------

    // Writes the open draft's entry into "draftInfo.json" (giving the draft a
    // uid when it has none). 0 when written, -1 when the file could not be written.
    int writeDraftInfo();
    // Writes a storyline's entry into "storyline/stroyDraftInfo.json", making
    // a new id when id is empty, and makes it the class-wide storyline id.
    // A non-empty id that is not a UUID is refused (logged, nothing written).
    void writeStoryDraftInfo(const QString& name, const QString& id, long long durationUs, int storyboardNums);
    // --- Drafts of the earlier product -------------------------------------

    // The regular "*.xml" files directly in the folder of draft uid, newest
    // modification first (absolute paths); empty when there is none, or when
    // uid names no folder under the draft root.
    static QStringList isHaveOldDraftXmlFile(const QString& uid);
    // Converts the earlier product's project of draft uid (its newest XML
    // file) with the converter the launcher installed. True when there is
    // nothing to convert or the conversion succeeded; false with a failure
    // text otherwise (without a converter: "not available").
    bool tryToTransformOldDraft(const QString& uid, QString& failure);
    // The converter: folder and file name of the XML project; true on
    // success, else false with the failure text. Installed by the launcher,
    // which owns the progress dialog and the message boxes.
    using OldDraftConverter = std::function<bool(const QString& folder, const QString& xmlName, QString& failure)>;
    static void SetOldDraftConverter(OldDraftConverter converter);
    // Takes over the earlier product's drafts once (see OldDraftMigration.h):
    // copies its drafts, works and index entries into the default draft root,
    // or adopts the folder the user had chosen there, and stores the new
    // draft root. The earlier folder; "" when there is nothing to migrate; a
    // null string when the folder record does not open. Any thread.
    static QString QuerySVDraftPath();
    // Whether a folder of the earlier product holds drafts this version cannot
    // take over; this version takes over none, so always false.
    static bool UnableToGetThroughPromptOldDraft(const QString& folder);
    // Asks the launcher to tell the user once about drafts of the earlier
    // product that cannot be opened; nothing sets it in this version.
    static bool unableToGetThroughPromptOldDraft;

    // The open draft's exported flag, kept in its "TransformOldDraft.ini".
    bool IsExported();
    void SetExported(bool exported);

public slots:
    void setDraftName(const QString& name) { m_draftName = name; }
    void setUid(const QString& uid) { m_uid = uid; }

signals:
    // The snapshot to load: its path and its content, parsed.
    void sigReadDraft(QString jsonfileNamePath, const QString& flow_id, const QJsonObject& snapshot);
    void sigSaveOperator(QString key);
    void sigMakeTimeLineWidgetSaveDraftFile(bool saveCoverImage = true);
    // No snapshot of the draft parses; the user is to be told. Its files stay
    // as they are and saves of this draft are refused.
    void sigDraftDamaged(const QString& uid, const QString& folder);

private:
    void prune(const QString& folder);

    QString m_draftName;
    QString m_uid;
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
    QString m_damagedUid;
    QSet<QString> m_missingPaths;
    // The read of readDraft in progress, if any.
    bool m_reading = false;
    QString m_readingUid;
    quint64 m_readGeneration = 0;

public:
    static QString m_projectStoryUuid;
    static QString m_projectTtvUuid;
    static int m_edit_from;
    // Prunings since the oldest snapshot was last removed (0 to 20).
    static int lastCount;
};
