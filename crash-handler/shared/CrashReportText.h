// The texts of a crash report's information block, shared by the editor's
// crash-report manager and the crash handler program, so both append the
// same block to the device-information log
// "<local data>/log/kivo-pc-win-device-info.log".
#pragma once

#include "crash_protocol.h"

#include <QString>
#include <functional>
#include <map>
#include <string>

namespace kivo {
namespace crashtext {

// Kinds of device information and their labels in the log.
enum DeviceInfoType : int32_t {
    SystemVersion = 0,    // "system info: "
    Processor = 1,        // "CPU info: "
    GraphicsAdapter = 2,  // "GPU info: "
    GraphicsDriver = 3,   // "GPU Driver info: "
};

// The label of a device kind; empty for any other value.
QString DeviceInfoLabel(int type);

// "timeline current state:" followed by the words of the set bits 2, 4, 8,
// 16, 32 and 64 in that order (" edit ", " playing ", " paused ",
// " previewing ", " making ", " cover edit "); bit 1 and higher bits add
// nothing. 34 gives "timeline current state: edit  making ".
QString TimelineText(int state);

// Local time as "%04d-%02d-%02d %02d:%02d:%02d.%03d".
std::string DateText();

// What the block describes.
struct ReportInfo {
    int timelineState = 1;
    bool hasFileInfo = false;
    int previewHeight = 0;
    float previewRatio = 0.f;
    bool hardwareDecode = false;
    bool hardwareEncode = false;
    std::map<int, QString> device;  // by DeviceInfoType, ascending
};

ReportInfo FromStateValues(const crash::StateValues& values);

// The block's text, one "\n"-ended UTF-8 line each: the crash banner, the
// device lines, the timeline text, the preview size (only for the states 16
// and 32), the hardware line. `date` gives the text inside each "[...]".
QByteArray FormatReportBlock(const ReportInfo& info, const std::function<std::string()>& date = DateText);

// Appends the block to the file, creating it when missing; never truncates.
// False when the file cannot be opened or written.
bool AppendReportBlock(const QString& path, const ReportInfo& info);

// "<log folder>/kivo-pc-win-device-info.log".
QString DeviceInfoLogPath(const QString& logFolder);

}  // namespace crashtext
}  // namespace kivo
