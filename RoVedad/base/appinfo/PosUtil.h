// Per-user folders of the editor.
//
// Local data folder: <generic data location>/Kivo (~/.local/share/Kivo), with
// config/, log/ and log/dump/ below it. Cache: <generic cache location>/Kivo
// (~/.cache/Kivo). Draft root: <Movies location>/Kivo Drafts (~/Videos).
// Each folder is computed once per process; XDG_* variables are honoured.
#pragma once

#include <QString>

class PosUtil {
public:
    // The local data folder, without a trailing slash; not created here.
    static QString GetLocalDataPos();
    // <local data>/config, <local data>/log and <local data>/log/dump.
    static QString GetConfigPos();
    static QString GetLogPos();
    static QString GetDumpPos();
    // The cache folder, without a trailing slash; not created here.
    static QString GetCachePos();
    // The default draft root "Kivo Drafts" in the user's Movies folder.
    static QString GetDefaultDraftRoot();
};
