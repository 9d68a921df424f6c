// The export job and what its option indices mean: the option tables, the
// engine's make configuration computed from them, the estimate of the
// settings dialog and the one duration formatter of the export dialogs.
// No widgets; any thread.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "QmEngine.h"

// Short side of the picture in pixels, by resolution index (480P .. 4K).
extern const int SHORT_LENGTH[5];
// Frames per second, by frame-rate index.
extern const int FPS_OPTION[5];
// Bits per second, by bit-rate index (low, middle, high).
extern const int BITRATE_OPTION[3];
// The engine's quality value, by bit-rate index; also the estimate's weight.
extern const int QUALITY_OPTION[3];
// The engine's codec id (0 H.264, 1 HEVC), by codec index.
extern const int CODEC_OPTION[2];

// One export, as the settings dialog fills it and the release dialog runs it.
// A default record has the indices 0, empty texts and a null image; a
// record of an already exported work has the indices -1.
struct SReleaseTexportParams {
    int frameRateIndex = 0;
    QString frameRate;  // "24fps" .. "60fps"
    int bitRateIndex = 0;
    QString encode;  // "H.264" or "HEVC"
    int encodeIndex = 0;
    QString bitRate;  // translated "low", "middle" or "high"
    int resolutionIndex = 0;
    QString resolution;  // "480P" .. "4K"
    QString format;      // "mp4" or "mov"
    qint64 duration = 0;  // milliseconds
    QString exportPath;   // the output file
    QString workName;     // its file name
    QImage firstFrame;    // a frame of the timeline, the fallback cover
};

namespace exportoptions {

// The texts of the options, in index order (the bit-rate texts are
// translated in the context "CBExportDialog").
QStringList ResolutionTexts();
QStringList FrameRateTexts();
QStringList BitRateTexts();
QStringList FormatTexts();
QStringList CodecTexts();

// The make configuration of a job on a timeline of aspect ratio (width /
// height): the short side from the resolution index, the other side from
// the ratio (single precision, truncated toward zero), frame rate, quality and codec from their indices. Indices out of
// range are clamped.
qma::QmMakeConfig MakeConfigFor(const SReleaseTexportParams& job, float aspectRatio);

// Estimated export time in whole seconds of a timeline of durationMs.
qint64 EstimateSeconds(qint64 durationMs, int resolutionIndex, int frameRateIndex, int bitRateIndex, int codecIndex);

// The duration text of the dialogs: "1h2min5s", "45s", "0s" below a second,
// "00:00" for a negative value.
QString FormatDuration(qint64 ms);

// A clock text "HH:mm:ss" of a number of seconds; hours go on past 24
// ("25:00:00"), a negative value gives "00:00:00".
QString ClockText(qint64 seconds);

// Where an export to target is written until it is whole:
// "<folder>/<name>.kivo-part.<ext>" beside it.
QString PartPathOf(const QString& target);

}  // namespace exportoptions
