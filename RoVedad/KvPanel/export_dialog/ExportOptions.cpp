#include "ExportOptions.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

const int SHORT_LENGTH[5] = {480, 720, 1080, 1440, 2160};
const int FPS_OPTION[5] = {24, 25, 30, 50, 60};
const int BITRATE_OPTION[3] = {20971520, 26214400, 31457280};
const int QUALITY_OPTION[3] = {40, 60, 80};
const int CODEC_OPTION[2] = {0, 1};

namespace exportoptions {

namespace {

template <size_t N>
int at(const int (&table)[N], int index)
{
    return table[std::clamp(index, 0, int(N) - 1)];
}

}  // namespace

QStringList ResolutionTexts() { return {"480P", "720P", "1080P", "2K", "4K"}; }
QStringList FrameRateTexts() { return {"24fps", "25fps", "30fps", "50fps", "60fps"}; }
QStringList BitRateTexts()
{
    return {QCoreApplication::translate("CBExportDialog", "low"), QCoreApplication::translate("CBExportDialog", "middle"),
            QCoreApplication::translate("CBExportDialog", "high")};
}
QStringList FormatTexts() { return {"mp4", "mov"}; }
QStringList CodecTexts() { return {"H.264", "HEVC"}; }

qma::QmMakeConfig MakeConfigFor(const SReleaseTexportParams& job, float aspectRatio)
{
    qma::QmMakeConfig config;
    const int shortSide = at(SHORT_LENGTH, job.resolutionIndex);
    const float r = aspectRatio > 0 ? aspectRatio : 16.0f / 9.0f;
    if (r >= 1.0f) {
        config.width = static_cast<int32_t>(r * float(shortSide));
        config.height = shortSide;
    } else {
        config.width = shortSide;
        config.height = static_cast<int32_t>(float(shortSide) / r);
    }
    config.fpsNum = at(FPS_OPTION, job.frameRateIndex);
    config.fpsDen = 1;
    config.quality = at(QUALITY_OPTION, job.bitRateIndex);
    config.codec = at(CODEC_OPTION, job.encodeIndex);
    return config;
}

qint64 EstimateSeconds(qint64 durationMs, int resolutionIndex, int frameRateIndex, int bitRateIndex, int codecIndex)
{
    const int pixelRate = at(FPS_OPTION, frameRateIndex) * at(SHORT_LENGTH, resolutionIndex);
    const float perMs = float(pixelRate) / 1000.0f;
    const float weighted = float(at(QUALITY_OPTION, bitRateIndex)) * (float(durationMs) * perMs) / 6000000.0f;
    const double codecFactor = codecIndex == 0 ? 1.0 : 1.45;
    return static_cast<qint64>(codecFactor * double(weighted));
}

QString FormatDuration(qint64 ms)
{
    if (ms < 0)
        return QStringLiteral("00:00");
    const qint64 h = ms / 3600000;
    const qint64 m = (ms / 60000) % 60;
    const qint64 s = (ms / 1000) % 60;
    QString text;
    if (h)
        text += QString::number(h) + QLatin1Char('h');
    if (m)
        text += QString::number(m) + QStringLiteral("min");
    if (s)
        text += QString::number(s) + QLatin1Char('s');
    return text.isEmpty() ? QStringLiteral("0s") : text;
}

QString ClockText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString PartPathOf(const QString& target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    return info.path() + QLatin1Char('/') + base + QStringLiteral(".kivo-part") +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

}  // namespace exportoptions
