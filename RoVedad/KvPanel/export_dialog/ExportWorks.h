// A finished export recorded as a local work: its entry in the works index
// of the draft root and its folder "<root>/works/<id>" with the cover, the
// submission analysis, the three-series overlays and the export details
// ("export_info.json"). No widgets; the GUI thread calls it once per
// successful export.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

#include "ExportOptions.h"

// A three-series overlay clip of the exported timeline, sent with the work.
struct ThreeTrip {
    int progress = 0;
    int type = 0;
    float posX = 0;
    float posY = 0;
};

namespace exportworks {

extern const char* const kExportInfoFile;  // "export_info.json"

// What a recorded work came to: its id and folder; indexed is false when
// the works index could not be changed (nothing of the work was written).
struct RecordedWork {
    QString id;
    QString folder;
    bool indexed = false;
};

// Records the export of job from the draft draftId. folder is the work's
// folder when the cover editor already made one ("<root>/works/<id>"),
// else empty and a new upper-case UUID names the work. An entry whose
// "filePath" is the job's file is replaced where it stands (with the new
// id; the old work's folder is removed); otherwise the entry goes first.
// Every file is written atomically; an existing "cover.jpg" is kept.
RecordedWork RecordWork(const QString& draftRoot, const QString& draftId, const SReleaseTexportParams& job,
                        const QJsonObject& analysis, const QList<ThreeTrip>& overlays, const QString& folder = QString());

// Removes the folder of the work id: only an id that is a UUID naming a
// real folder under "<root>/works", with all it holds; never a parent.
// True when no such folder is left.
bool DeleteWorkFolder(const QString& draftRoot, const QString& id);

// The largest centred 16:10 region of a picture of size.
QRect CoverCrop(const QSize& size);

// "export_info.json" in folder: the eight details of job (written
// atomically), and read back into job (keys missing read as empty texts
// and 0). False when the folder is empty or the file is missing, unreadable
// or not an object; job is then unchanged.
bool SaveExportInfo(const QString& folder, const SReleaseTexportParams& job);
bool ReadExportInfo(const QString& folder, SReleaseTexportParams& job);

}  // namespace exportworks
