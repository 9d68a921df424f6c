#include "CrashReportText.h"

#include <QFile>

#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace kivo {
namespace crashtext {

QString DeviceInfoLabel(int type)
{
    switch (type) {
    case SystemVersion: return QStringLiteral("system info: ");
    case Processor: return QStringLiteral("CPU info: ");
    case GraphicsAdapter: return QStringLiteral("GPU info: ");
    case GraphicsDriver: return QStringLiteral("GPU Driver info: ");
    default: return QString();
    }
}

QString TimelineText(int state)
{
    static const struct {
        int bit;
        const char* word;
    } kWords[] = {{2, " edit "},        {4, " playing "}, {8, " paused "},
                  {16, " previewing "}, {32, " making "}, {64, " cover edit "}};
    QString text = QStringLiteral("timeline current state:");
    for (const auto& w : kWords) {
        if (state & w.bit)
            text += QLatin1String(w.word);
    }
    return text;
}

std::string DateText()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm local;
    localtime_r(&tv.tv_sec, &local);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
    return buf;
}

ReportInfo FromStateValues(const crash::StateValues& values)
{
    ReportInfo info;
    info.timelineState = values.timelineState;
    info.hasFileInfo = values.hasFileInfo != 0;
    info.previewHeight = values.previewHeight;
    info.previewRatio = values.previewRatio;
    info.hardwareDecode = values.hardwareDecode != 0;
    info.hardwareEncode = values.hardwareEncode != 0;
    for (int k = 0; k < 4; ++k) {
        if (!(values.deviceMask & (1u << k)))
            continue;
        const char* text = values.device[k];
        info.device[k] = QString::fromUtf8(text, static_cast<int>(strnlen(text, sizeof values.device[k])));
    }
    return info;
}

QByteArray FormatReportBlock(const ReportInfo& info, const std::function<std::string()>& date)
{
    QByteArray out;
    auto line = [&out](const QString& text) {
        out += text.toUtf8();
        out += '\n';
    };
    auto dated = [&date](const char* text) {
        return QStringLiteral("[") + QString::fromStdString(date()) + QStringLiteral("]") + QLatin1String(text);
    };
    line(dated("=========================================. Crash happened . "));
    line(dated("========== device info =========="));
    for (const auto& entry : info.device)
        line(DeviceInfoLabel(entry.first) + entry.second);
    line(dated("========== timeline state =========="));
    line(TimelineText(info.timelineState));
    if (info.hasFileInfo && (info.timelineState == 16 || info.timelineState == 32)) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%g", static_cast<double>(info.previewRatio));
        line(QStringLiteral("Preview size: ratio %1, height %2").arg(QLatin1String(ratio)).arg(info.previewHeight));
    }
    line(dated("========== hardware state =========="));
    line(QStringLiteral("Hardware decode sate %1, encode sate %2")
             .arg(info.hardwareDecode ? 1 : 0)
             .arg(info.hardwareEncode ? 1 : 0));
    return out;
}

bool AppendReportBlock(const QString& path, const ReportInfo& info)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block = FormatReportBlock(info);
    const bool ok = file.write(block) == block.size();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

QString DeviceInfoLogPath(const QString& logFolder)
{
    return logFolder + QStringLiteral("/kivo-pc-win-device-info.log");
}

}  // namespace crashtext
}  // namespace kivo
