// Sending the logs and dumps on demand: from the feedback page once the user
// has confirmed it, and from the uploaders of published works after an
// upload that ended badly.
//
// ZipLogDumpAndUpload may be called from any thread (a destructor included):
// the work is queued to the GUI thread, the packing runs on the packing
// worker, and the request is posted from the GUI thread. Each call takes the
// current archive name and renews it, so the next upload of any kind gets a
// new one. Nothing is sent when the packing or the archive fails. Static
// functions only.
#pragma once

#include "CrashUploadTransport.h"

#include <QString>

class UploadLog {
public:
    static void ZipLogDumpAndUpload();
    // Deletes the loose files of the folder that sort lowest, keeping `keep`.
    static void RemoveOldDumpFiles(QString folder, int keep);
    // Posts the archive with the signed request; returns at once. In a
    // development build nothing is sent.
    static void UploadCrashFile(QString archivePath, QString archiveName);
    static void OnUploadReply(const kivo::UploadAnswer& answer);
    // Makes sure the marker "<local data>/log/notUpload.ini" exists; an
    // existing one keeps its content. Not installed as a crash hook.
    static void WriteDumpAndUpload(void* exceptionInformation);

private:
    static void zipAndUploadOnGuiThread();
};
