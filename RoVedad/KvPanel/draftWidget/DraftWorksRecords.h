// The records of the start page: one local draft (from "draftInfo.json" and
// the draft folders) and one local work (from "worksInfo.json").
#pragma once

#include <QMap>
#include <QMultiMap>
#include <QPair>
#include <QString>
#include <QtGlobal>

// One local draft.
struct SSVDraftInfo {
    QString id;              // name of the draft's folder in the draft root (a UUID)
    QString name;            // display name
    QString storyLineId;     // the storyline it belongs to; empty when none
    QString cloud_draft_id;  // the cloud text-to-video draft it belongs to; empty when none
    qint64 duration = 0;     // timeline length, microseconds
    qint64 modifyTime = 0;   // last change, milliseconds since the epoch
};

// The drafts list, ordered by modifyTime; drafts with equal times all stay.
using SSVDraftInfoMap = QMultiMap<qint64, SSVDraftInfo>;

// The upload state of a work, as shown and as stored in the works index.
enum EWorksStatus {
    WorksNotUploaded = 0,
    WorksUploading = 1,
    WorksUploaded = 2,
    WorksPaused = 3,
    WorksUploadFailed = 4,
    WorksWaitingUpload = 5,
};

// One local work.
struct SSVWorksInfo {
    QString id;              // a UUID; also the name of its folder "<root>/works/<id>"
    QString name;            // title
    QString filePath;        // absolute path of the video file
    QString draftId;         // the draft it was exported from; empty for a file from disk
    qint64 duration = 0;     // microseconds
    qint64 modifyTime = 0;   // milliseconds since the epoch
    float imageRatio = 1.f;  // width / height
    int status = WorksNotUploaded;
};

// The works list by id; the pair's first element repeats modifyTime.
using SSVWorksInfoMap = QMap<QString, QPair<qint64, SSVWorksInfo>>;
