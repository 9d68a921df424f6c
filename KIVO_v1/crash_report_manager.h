// kivo::BCrashReportInfoManager: what a crash report says about the machine
// and about what the user was doing, and the upload of logs and dumps that a
// crash left behind.
//
// State: the device information (gathered once, at construction), the
// timeline state bits with the preview size that goes with them, and the
// hardware decoding and encoding switches. Every update is also published to
// the page shared with the crash handler, which writes the same block to the
// device-information log after a crash.
//
// Upload (UploadDumpLogFile, on the launcher's first show): when the marker
// "<local data>/log/notUpload.ini" exists and one of the hour's automatic
// sends is free, the dump folder is pruned to five loose files, the log
// folder is packed on a worker thread into "<local data>/zip/<archive name>"
// and posted with the signed crash and log upload request. A good answer (2xx,
// code 0, a download address) fills the results with that address under the
// keys 0, 1 and 2; then SigUploadDumpLogFileFinish is emitted and the
// results are emptied. Anything else ends the run with empty results and
// leaves the marker for the next start.
//
// Threads: the GUI thread, which runs the event loop.
#pragma once

#include "Bupload/CrashUploadTransport.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <string>

namespace kivo {

// Kinds of device information.
enum BReportDeviceInfoType : int32_t {
    SystemVersion = 0,
    ProcessorInfo = 1,
    GraphicsAdapter = 2,
    GraphicsDriver = 3,
};

// The preview size that goes with a timeline state.
struct BReportFileInfo {
    int32_t height = 0;
    float ratio = 0.f;  // width / height
};

class BCrashReportInfoManager : public QObject {
    Q_OBJECT
public:
    // The process-wide instance, made on first use and never destroyed.
    static BCrashReportInfoManager* Inst();

    // Timeline state bits: 1 << engine state (0 idle, 1 edit, 2 playing,
    // 3 paused, 4 previewing, 5 making), plus 64 while the cover editor or the
    // export preview is open. Taken as given.
    void UpdateReportTimelineState(int const& state, BReportFileInfo const& info);
    // Negative leaves a switch as it is; 0 turns it off, anything else on.
    void UpdateReportHardwareState(int encode, int decode);

    void GetDeviceInfo();
    static QString ConvertDeviceInfoToString(BReportDeviceInfoType const& type);
    static QString ConvertTimlineTypeToString(int const& state);
    static std::string GetDateStr();
    // Appends the crash-report block to "<local data>/log/kivo-pc-win-device-info.log";
    // false when the file cannot be written.
    bool ReportInfoToLog();

    void UploadDumpLogFile();
    void UploadCrashFile_mirel(QString const& archivePath, QString const& archiveName);
    void OnUploadReply_mirel(int index, UploadAnswer const& answer);
    void UploadDumpLogFileFinish();
    QMap<int, QString> ReportingDumpLogFileRet() const;

    int TimelineState() const { return m_timelineState; }
    BReportFileInfo FileInfo() const { return m_fileInfo; }
    bool HardwareDecode() const { return m_hardwareDecode; }
    bool HardwareEncode() const { return m_hardwareEncode; }
    QMap<BReportDeviceInfoType, QString> DeviceInfo() const { return m_deviceInfo; }

signals:
    void SigUploadDumpLogFileFinish();

private:
    BCrashReportInfoManager();
    void publish();

    static BCrashReportInfoManager* inst_;

    QMap<int, QString> m_results;
    int32_t m_pending = 0;
    bool m_hardwareDecode = false;
    bool m_hardwareEncode = false;
    int32_t m_timelineState = 1;
    BReportFileInfo m_fileInfo;
    bool m_hasFileInfo = false;
    QMap<BReportDeviceInfoType, QString> m_deviceInfo;
    bool m_running = false;  // an upload run has not ended yet
};

// The launcher's part once a run has ended: with three results it records
// the analytics event "editor.crash.crash.other" and deletes the marker;
// otherwise the marker stays for the next start.
void OnUploadDumpLogFileFinish();

// The launcher's first show: connects the finish signal to
// OnUploadDumpLogFileFinish (once) and starts the upload.
void UploadDumpLogFileOnFirstShow(QObject* launcher);

}  // namespace kivo
