// Thumbnail strips and audio waveforms of one clip, for the timeline's clip
// widgets and the monitor's material preview.
//
// Ownership and threads. A renderer is made on the GUI thread from an engine
// clip and its probed media record; it copies what it needs (the engine and
// item handle, the source path, the media record) and keeps no pointer to
// the clip, so it may outlive it. Owners hold it by std::shared_ptr and give
// every pool job its own copy; the job that drops the last copy destroys it.
// FillVideoThumb and GetAudioThumb may run on any thread; two calls of the
// same operation into one renderer must not overlap (the clip widgets hold
// a lock around each). Cancel() may be called from any thread.
//
// Video: one engine call renders the cells (60 x 42) of a range. Cells are
// also kept on disk under the cache folder's "thumbs/" (one file per cell,
// named by the source's identity, the interval and the cell's time, written
// atomically), and the engine is asked only for the cells that are missing.
//
// Audio: the wave series has one value per millisecond of the first audio
// stream (the sum of |sample| over all channels). It is kept in memory,
// shared by every renderer of the same file while one of them lives, and on
// disk in LocalAudioDataPos() as "<md5 of WaveCacheKey>.audioData" (binary:
// magic, version, count, then float32 values). The file is written only when
// the series is complete; a file with a bad header or count is computed
// again. One computation runs per file at a time. Media longer than five
// minutes are computed on the renderer's worker thread while GetAudioThumb
// answers with random bars; SigWaveDataReady follows (emitted on the worker).
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "QmMediaUtil.h"
#include "timelineObject/QmClip.h"

namespace qma {
class QmEngine;
}  // namespace qma

namespace wavecache {

// The identity of a source's wave series: path, duration, bit rate, audio
// stream count, modification time (s) and, with audio, the first stream's
// rate, channels and codec, in decimal without separators.
QString Key(const QString& path, const qma::QmMediaInfo& info);
// LocalAudioDataPos() + md5(Key) + ".audioData".
QString FilePath(const QString& path, const qma::QmMediaInfo& info);
// Reads a cache file; false (and values empty) unless the header is ours and
// it holds exactly expected values.
bool Read(const QString& file, long long expected, std::vector<float>& values);
// Writes values atomically; false when the file could not be written.
bool Write(const QString& file, const std::vector<float>& values);

}  // namespace wavecache

class BThumbRender : public QObject {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 60;
    static constexpr int kCellHeight = 42;
    static constexpr long long kWorkerThresholdMs = 300000;

    // clip may be null (every operation then fails).
    BThumbRender(QObject* parent, qma::QmClip* clip, const qma::QmMediaInfo& info);
    // The same from what a clip's owner already knows (no engine read); it
    // sets the engine's thumbnail cell size, which waits for the engine's
    // movie lock, so callers on the GUI thread use the clip form only where
    // the engine is idle. Any thread (the object may then be moved to the
    // GUI thread).
    BThumbRender(QObject* parent, qma::QmEngine* engine, void* item, qma::QmClipType type, const QString& srcFile,
                 const qma::QmMediaInfo& info);
    ~BThumbRender() override;

    // The wave cache file (wavecache::FilePath of the source by default).
    void SetWaveDataPath(const QString& path) { m_waveDataPath = path; }
    QString WaveDataPath() const { return m_waveDataPath; }

    // The strip of source range [start, end) at pxPerMs: one 60 x 42 cell per
    // 60 pixels from start, as a 32-bit RGB image. False for an empty range,
    // media without video, a scale outside (0, 60], or when the engine could
    // not render a missing cell (the strip then comes out black there).
    bool FillVideoThumb(long long start, long long end, double pxPerMs, QImage& strip);
    // Cells are written to disk only once the engine's thumbnails of the
    // source are final: the owner reports each media-ready notice here.
    void NoteEngineThumbsReady() { ++m_engineReadyNotices; }
    // Engine thumbnail calls made by this renderer (tests and benchmarks).
    int EngineThumbCalls() const { return m_engineCalls.load(); }
    // Strips rendered on the GUI thread (the material preview does; the
    // timeline's clip widgets never should).
    int GuiThreadFills() const { return m_guiThreadFills.load(); }

    // Fills out (pre-sized, one value per pixel) with the series resampled
    // by area, and max with the largest value; true when out holds a
    // waveform (real, or random bars while a long series is computed).
    bool GetAudioThumb(std::vector<double>& out, double& max);
    // Whether the real series is in memory.
    bool WaveReady() const { return m_waveReady.load(); }

    // Stops a running computation for good; later requests fail at once.
    void Cancel();

    // out[j] = the area under in (constant per ms) over window j.
    static bool ReSample(const std::vector<float>& in, std::vector<double>& out, double& max,
                         const std::atomic<bool>* stop = nullptr);
    static void GetRandomAudioThumb(std::vector<double>& out, double& max);

signals:
    void SigWaveDataReady();

private:
    struct WaveEntry;
    // Loads or computes the series into m_series; false when stopped or failed.
    bool GetAudioWaveData();
    void AddNewThreadToGetAudioData();
    QString CellFile(long long interval, long long time) const;

    qma::QmEngine* m_engine = nullptr;
    void* m_item = nullptr;
    int m_clipType = 0;
    QString m_srcFile;
    qma::QmMediaInfo m_mediaInfo;
    QString m_waveDataPath;
    QString m_thumbKey;
    long long m_waveLength = 0;
    std::shared_ptr<WaveEntry> m_entry;
    std::shared_ptr<const std::vector<float>> m_series;
    std::thread m_worker;
    std::atomic<bool> m_waveReady{false};
    std::atomic<bool> m_workerIdle{true};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_engineReadyNotices{0};
    std::atomic<int> m_engineCalls{0};
    std::atomic<int> m_guiThreadFills{0};
};
