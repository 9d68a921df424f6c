// A file the user picked to replace a clip's material, checked before the
// replace preview opens: which kind of material it is, whether it can be
// read, and whether a video lasts at least as long as the clip.
#pragma once

#include <QString>
#include <QStringList>

#include "BAssetInfo.h"

namespace BReplaceFile {

// The extensions offered by the replace-file dialog, in this order (lower
// case). Sound files cannot replace a clip.
extern const QStringList VIDEO_FORMAT;
extern const QStringList IMAGE_FORMAT;

// The dialog's name filter: "Media Files (*.mp4 ... *.png )".
QString NameFilter();

struct Candidate {
    enum Verdict {
        Ignored,   // neither a video nor a picture by its extension
        Refused,   // reason says why; nothing may change
        Accepted,  // asset is the material record for the preview
    };
    Verdict verdict = Ignored;
    BAssetInfo asset;
    QString reason;
};

// The file at path as the new material of a clip clipDurationMs long. A
// picture takes the clip's length, a video keeps its own.
Candidate Check(const QString& path, long long clipDurationMs);

}  // namespace BReplaceFile
