// The upload queue of the publishing client: the works waiting for upload,
// the work whose upload runs, the tiles that show the works, the resume
// records of interrupted uploads, and the publish request that follows a
// finished upload.
//
// Stand-in until the chunked uploader and the publish client land: nothing is
// sent. Starting or resuming an upload makes the work current and puts the
// uploader in its first state (1, probing); from there on the uploader's
// reports come through ReportUploadStatus, ReportUploadProgress and
// ReportPublishResult (the uploader will call them; tests do now). Every
// report carries the id of the work it is about, so a report that arrives
// late never lands on the work that became current meanwhile.
//
// Status codes of the uploader: 1 line probing, 2 pre-upload, 3 upload
// initialisation, 4 uploading the parts, 5 merging, 6 finished, 7
// interrupted with a new attempt due after the reported delay, 8 failed for
// good; 0 idle. Progress: thousandths, or -1 while a resumed upload catches
// up.
//
// Reports may be made on any thread (the uploader's); the signals are then
// delivered to GUI receivers through their automatic connections. Everything
// else runs on the GUI thread.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <mutex>
#include <string>

// One waiting upload.
struct WorkUploadItem {
    QString workId;
    QString videoPath;
};

// The resume record of a work's upload ("upload.data": {"release": {...}}).
struct UploadCacheS {
    int status = 0;
    qint64 videoSize = 0;
    QString uploadId;
    qint64 finishedSize = 0;
    qint64 startTime = 0;  // "start_time": seconds since the epoch
    QJsonObject fields;    // every key of the record, as read
};

class BUploadVideoManager : public QObject {
    Q_OBJECT
public:
    // The process-wide queue, made on first use; never null.
    static BUploadVideoManager* Inst();

    // --- Tiles ---------------------------------------------------------------

    // Registers the tile that shows the work (an earlier one is replaced).
    void AddWorkItem(const QString& workId, QObject* tile);
    // Forgets the work's tile; the tile itself is not touched.
    void DeleteWorkItem(const QString& workId);
    // The registered tiles that still exist, by work id.
    QMap<QString, QObject*> WorkItems() const;

    // --- Queue ---------------------------------------------------------------

    // Appends a waiting work (no check for duplicates).
    void AddUploadQueue(const WorkUploadItem& item);
    // Removes the first waiting entry of the item's work id; always true.
    bool RemoveUploadQueue(const WorkUploadItem& item);
    QList<WorkUploadItem> WaitingList() const { return m_waiting; }

    // The work whose upload runs or ran last.
    QString CurrentWorkId() const { return m_currentWorkId; }
    void SetCurrentWorkId(const QString& workId) { m_currentWorkId = workId; }

    // True while an upload runs: started and not idle, finished or failed
    // for good (an interrupted upload waiting for its new attempt runs).
    bool IsUploading() const;
    // True while an upload runs or works wait.
    bool IsUploadingOrQueue() const;
    // The uploader's last status code (0 idle).
    int UploadStatus() const;

    // The video of the next upload.
    void SetUploadVideoPath(const QString& path) { m_videoPath = path; }
    QString UploadVideoPath() const { return m_videoPath; }
    // Starts the upload of the current work after the login check; without a
    // login (or its CSRF cookie) a box says so and nothing starts.
    void StartUpload();
    // Makes the work current and resumes it from its resume record (status 4
    // or 5, login checked) or starts it anew.
    void SetUploadResume(const QString& workId, const QString& videoPath);
    // Takes the first waiting work, if any, and resumes or starts it; does not
    // look at whether an upload runs.
    void UploadQueue();
    // Pauses the running upload.
    void SetUploadPause();
    // Puts the uploader back to idle and starts the next waiting work.
    void SetPauseStatus();

    // --- Resume records --------------------------------------------------------

    // Reads "<folder>/upload.data"; false unless it parses into an object
    // whose "release" is an object.
    static bool ReadUploadInfo(const QString& workFolder, UploadCacheS& out);
    void AddUploadCaches(const QString& workId, const UploadCacheS& cache);
    void RemoveUploadCaches(const QString& workId);
    bool HasUploadCache(const QString& workId) const { return m_caches.contains(workId); }
    // Writes the resume state of the work's upload as "<folder>/upload.data"
    // (atomically): its cached record, with the current status and time.
    void SaveUploadInfo(const QString& workId, const QString& workFolder);

    // --- Publishing ------------------------------------------------------------

    // Asks the platform to publish the uploaded work from
    // "<folder>/publish.data". False, sending nothing, when that file exists
    // but cannot be read as a JSON object. The result comes later as
    // SigPublishRes with the work id.
    bool PublishVideo(const QString& workId, const QString& workFolder);

    // --- The uploader's reports ----------------------------------------------

    // A status report of the current work's upload.
    void ReportUploadStatus(int code, const std::string& message, int retryDelayMs);
    // A progress report of the current work's upload.
    void ReportUploadProgress(int progress);
    // The platform's answer to the publish request of the work.
    void ReportPublishResult(const QString& workId, bool ok, const QString& text);

    // Forgets the queue, the tiles, the records and the uploader's state (tests).
    void Reset();

signals:
    void SigSendUploadStatus(const QString& workId, int code, const std::string& message, int retryDelayMs);
    void SigSendUploadProgress(const QString& workId, int progress);
    // Another work became the current upload.
    void SigCurUploadItem(const QString& workId);
    void SigPublishRes(const QString& workId, bool ok, const QString& text);
    // An upload was started (resumed true: from its resume record).
    void uploadStarted(const QString& workId, bool resumed);

private:
    BUploadVideoManager() = default;
    bool loginPasses(bool prompt) const;
    void startCurrent(bool resume);

    QMap<QString, QPointer<QObject>> m_tiles;
    QList<WorkUploadItem> m_waiting;
    QMap<QString, UploadCacheS> m_caches;
    QString m_currentWorkId;
    QString m_videoPath;
    mutable std::mutex m_statusMutex;
    bool m_hasUploader = false;
    int m_status = 0;
    QString m_reportWorkId;  // the work the uploader reports about
};
