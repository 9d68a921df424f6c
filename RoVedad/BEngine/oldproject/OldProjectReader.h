#pragma once
// Reading an earlier-product (Sorvel) XML project into a draft object.
//
// The core here owns no widgets, threads or files: it turns the bytes of an
// "SVProject" document into the top-level draft object ("project.json") or a
// result code. What needs the outside world is given to it in `Services`:
// the material source (blocking, called on the reading thread), the footage
// check, the still maker, the folders and a progress sink. The freeze-frame
// stills it asks for are not made while reading; they come back as jobs and
// the writer (OldProjectWriter.h) makes them before "project.json".
//
// Thread: one call runs on the calling thread; the cancel flag may be set
// from any thread and is read before every XML token and every material.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

namespace oldproject {

// Result codes of a conversion. The negative values the earlier product's
// converter used keep their meaning.
enum Code : int {
    kOk = 0,
    kWriteFailed = -1,          // "project.json", a still or the marker cannot be written
    kUnreadable = -2,           // not a readable, well-formed, complete earlier-product project
    kCancelled = -9,            // the user cancelled; nothing was written
    kMaterialUnavailable = -11, // a material could not be fetched (failure or no answer in 10 s)
    kMissingFile = -14,         // a file the project refers to is missing or not a regular file
    kBadMaterial = -19,         // a footage or material that is not usable media, a bad material id
    kSpeedCurve = -20,          // a clip with a speed curve (not converted)
    kTransition = -22,          // the project uses transitions (not converted)
};

// One text per result code, for the user.
QString ErrorText(int code);

// What the material source delivers for one material id. An empty `path`
// means the request failed and `code` says why (kMaterialUnavailable when
// the source has nothing better).
struct Material {
    QString path;        // the material's main file
    QString assetPath;   // local folder or file of the material's content; empty = `path`
    QString packageUrl;  // address of the material's sub-package; empty = not a usable material
    QString itemName;
    QString displayName;
    QString coverPath;
    QString fontPath;
    int code = kMaterialUnavailable;
};

// A freeze-frame still to be made: the frame at `positionMs` of `source`,
// saved as a JPEG at `path` (inside the draft folder's "upend" folder).
struct StillJob {
    QString source;
    qint64 positionMs = 0;
    QString path;
};

struct Services {
    // Fetches one material by decimal id and category (0 fonts, 2 filters,
    // 7 stickers, 17 effects). Blocks; null answers kMaterialUnavailable.
    std::function<Material(const QString& id, int category)> fetchMaterial;
    // Whether an existing regular file is usable video, audio or picture
    // media. Null: every existing regular file is.
    std::function<bool(const QString& path)> isMediaFile;
    // Makes one still (writer only). Null: stills cannot be made.
    std::function<bool(const StillJob& job)> makeStill;
    // Progress in whole per cent, called only when the value changes.
    std::function<void(int percent)> progress;
    const std::atomic<bool>* cancel = nullptr;
    QString materialDir;  // the material cache folder, ending with "/"
    QString cacheDir;     // the application cache folder, no trailing "/"
    QString resourceDir;  // the editor's built-in resource folder
};

struct Conversion {
    int code = kOk;
    QJsonObject draft;         // the whole draft object when code is kOk
    QVector<StillJob> stills;  // stills the draft refers to
};

// Reads an "SVProject" document. `draftDir` is the folder of the XML file:
// relative media paths are resolved against it and stills are placed in its
// "upend" folder.
Conversion ReadOldProject(const QByteArray& xml, const QString& draftDir, const Services& services);

// The nearest whole millisecond of a microsecond time, computed in single
// precision with halves rounded upward (1500 -> 2, -1500 -> -1, -1600 -> -2).
qint64 MicrosToMs(qint64 micros);

}  // namespace oldproject
