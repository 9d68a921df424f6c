#include "BThumbRender.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QThread>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <list>
#include <map>
#include <mutex>

#include "BEngineManager.h"
#include "KivoLog.h"
#include "KvUtils.h"
#include "QmEngine.h"
#include "QmParams.h"
#include "timelineObject/QmClip.h"

namespace {

constexpr quint32 kWaveMagic = 0x4B574156;  // "KWAV"
constexpr quint32 kWaveVersion = 1;
constexpr quint32 kCellMagic = 0x4B544842;  // "KTHB"
constexpr int kCellBytes = BThumbRender::kCellWidth * BThumbRender::kCellHeight * 4;

QString Md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

}  // namespace

// ------------------------------------------------------------------ wave cache

namespace wavecache {

QString Key(const QString& path, const qma::QmMediaInfo& info)
{
    QString key = path + QString::number(info.llDuration) + QString::number(info.llBitrate) +
                  QString::number(info.nAudioStreams) +
                  QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch());
    if (info.nAudioStreams > 0) {
        key += QString::number(info.audios[0].nSampleRate) + QString::number(info.audios[0].nChannels) +
               QString::number(static_cast<int>(info.audios[0].eCodec));
    }
    return key;
}

QString FilePath(const QString& path, const qma::QmMediaInfo& info)
{
    return utils::LocalAudioDataPos() + Md5Hex(Key(path, info)) + QStringLiteral(".audioData");
}

bool Read(const QString& file, long long expected, std::vector<float>& values)
{
    values.clear();
    QFile in(file);
    if (expected <= 0 || !in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 header = 16;
    if (in.size() != header + expected * 4) {
        return false;
    }
    QDataStream stream(&in);
    stream.setByteOrder(QDataStream::LittleEndian);
    quint32 magic = 0, version = 0;
    quint64 count = 0;
    stream >> magic >> version >> count;
    if (magic != kWaveMagic || version != kWaveVersion || count != static_cast<quint64>(expected)) {
        return false;
    }
    values.resize(static_cast<size_t>(expected));
    const qint64 bytes = expected * 4;
    if (in.read(reinterpret_cast<char*>(values.data()), bytes) != bytes) {
        values.clear();
        return false;
    }
    for (float& v : values) {
        if (!std::isfinite(v) || v < 0) {
            values.clear();
            return false;
        }
    }
    return true;
}

bool Write(const QString& file, const std::vector<float>& values)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        KLOG_WARN("Failed to open audio data for writing, file path: {}", file.toStdString());
        return false;
    }
    QDataStream stream(&out);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << kWaveMagic << kWaveVersion << static_cast<quint64>(values.size());
    const qint64 bytes = static_cast<qint64>(values.size()) * 4;
    if (out.write(reinterpret_cast<const char*>(values.data()), bytes) != bytes || !out.commit()) {
        KLOG_WARN("Failed to write audio data, file path: {}", file.toStdString());
        return false;
    }
    return true;
}

}  // namespace wavecache

// One source file's series, shared by every renderer of that file.
struct BThumbRender::WaveEntry {
    std::mutex mutex;
    std::condition_variable done;
    bool computing = false;
    std::shared_ptr<const std::vector<float>> series;
};

namespace {

std::mutex g_entriesMutex;
std::map<QString, std::weak_ptr<void>> g_entries;

}  // namespace

// ------------------------------------------------------------------ renderer

BThumbRender::BThumbRender(QObject* parent, qma::QmClip* clip, const qma::QmMediaInfo& info)
    : BThumbRender(parent, clip ? clip->Engine() : nullptr, clip ? clip->Item() : nullptr,
                   clip ? clip->Type() : qma::QmClipType(), clip && clip->GetSrcFile() ? QString::fromUtf8(clip->GetSrcFile()) : QString(),
                   info)
{
}

BThumbRender::BThumbRender(QObject* parent, qma::QmEngine* engine, void* item, qma::QmClipType type,
                           const QString& srcFile, const qma::QmMediaInfo& info)
    : QObject(parent), m_mediaInfo(info)
{
    if (!engine && !item && srcFile.isEmpty()) {
        return;
    }
    m_engine = engine;
    m_item = item;
    m_clipType = type;
    m_srcFile = srcFile;
    m_waveDataPath = wavecache::FilePath(m_srcFile, m_mediaInfo);
    const QFileInfo file(m_srcFile);
    m_thumbKey = Md5Hex(m_srcFile + QString::number(file.size()) +
                        QString::number(file.lastModified().toMSecsSinceEpoch()));
    if (m_engine && m_clipType == qma::ClipVideo && BEngineManager::Inst()) {
        m_engine->SetMovieParam(qma::ParamId(qma::MovieParam::ThumbWidth), kCellWidth, 0, nullptr);
        m_engine->SetMovieParam(qma::ParamId(qma::MovieParam::ThumbHeight), kCellHeight, 0, nullptr);
    }
}

BThumbRender::~BThumbRender()
{
    Cancel();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void BThumbRender::Cancel()
{
    m_cancelled = true;
    m_stopRequested = true;
    if (m_entry) {
        std::lock_guard<std::mutex> lock(m_entry->mutex);
        m_entry->done.notify_all();
    }
}

// ------------------------------------------------------------------ video

QString BThumbRender::CellFile(long long interval, long long time) const
{
    static const QString dir = [] {
        const QString d = utils::GetAppDataCachePos() + QStringLiteral("/thumbs/");
        QDir().mkpath(d);
        return d;
    }();
    return dir + m_thumbKey + QLatin1Char('_') + QString::number(interval) + QLatin1Char('_') +
           QString::number(time) + QStringLiteral(".thumb");
}

bool BThumbRender::FillVideoThumb(long long start, long long end, double pxPerMs, QImage& strip)
{
    if (!m_engine || !m_item || m_cancelled) {
        return false;
    }
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        ++m_guiThreadFills;
    }
    if (m_mediaInfo.nVideoStreams < 1) {
        KLOG_ERROR("FillVideoThumb: m_mediaInfo.nVideoStreams < 1");
        return false;
    }
    if (!(pxPerMs > 0) || pxPerMs > kCellWidth) {
        return false;
    }
    const long long interval = static_cast<long long>(kCellWidth / pxPerMs);
    const long long cells = (end - start - 1 + interval) / interval;
    if (interval <= 0 || cells <= 0 || cells > 100000) {
        return false;
    }
    const int width = static_cast<int>(cells) * kCellWidth;
    QImage image(width, kCellHeight, QImage::Format_RGB32);
    image.fill(Qt::black);

    // Cells from the disk first.
    std::vector<bool> have(static_cast<size_t>(cells), false);
    long long firstMissing = -1, lastMissing = -1;
    for (long long i = 0; i < cells; ++i) {
        QFile file(CellFile(interval, start + i * interval));
        if (file.open(QIODevice::ReadOnly) && file.size() == 4 + kCellBytes) {
            const QByteArray bytes = file.readAll();
            quint32 magic = 0;
            std::memcpy(&magic, bytes.constData(), 4);
            if (magic == kCellMagic && bytes.size() == 4 + kCellBytes) {
                for (int y = 0; y < kCellHeight; ++y) {
                    std::memcpy(image.scanLine(y) + i * kCellWidth * 4,
                                bytes.constData() + 4 + y * kCellWidth * 4, kCellWidth * 4);
                }
                have[static_cast<size_t>(i)] = true;
                continue;
            }
        }
        if (firstMissing < 0) {
            firstMissing = i;
        }
        lastMissing = i;
    }
    if (firstMissing < 0) {
        strip = image;
        return true;
    }

    // One engine call for the span of missing cells. The engine lays BGRA
    // cells side by side, which is QImage's RGB32 in memory.
    const int spanCells = static_cast<int>(lastMissing - firstMissing + 1);
    const int spanWidth = spanCells * kCellWidth;
    // The engine's scaler writes whole 8-pixel blocks, up to 4 pixels past a
    // 60-pixel cell: each row gets 8 spare pixels, or the last cell's overrun
    // would land on the first cell of the next row.
    const int stride = ((spanWidth + 8 + 7) / 8) * 32;
    std::vector<uint8_t> buffer(static_cast<size_t>(stride) * kCellHeight, 0);
    qmaVideoData data;
    std::memset(&data, 0, sizeof(data));
    data.pData[0] = buffer.data();
    data.nStride[0] = stride;
    data.nPixFmt = QMA_PIXFMT_BGRA;
    data.nWidth = spanWidth;
    data.nHeight = kCellHeight;
    data.fSrcRight = kCellWidth;
    ++m_engineCalls;
    const bool ok = m_engine->FillThumbData(m_item, start + firstMissing * interval,
                                            start + (lastMissing + 1) * interval, static_cast<int>(interval),
                                            &data) == 0;
    if (ok) {
        for (int y = 0; y < kCellHeight; ++y) {
            std::memcpy(image.scanLine(y) + firstMissing * kCellWidth * 4, buffer.data() + y * stride,
                        static_cast<size_t>(spanWidth) * 4);
        }
        // The engine's pictures are final once its key-frame passes are done
        // (one pass for a minute or less, a sparse and a full one beyond).
        const int needed = m_mediaInfo.llVideoDuration > 60000 ? 2 : 1;
        if (m_engineReadyNotices.load() >= needed) {
            for (long long i = firstMissing; i <= lastMissing; ++i) {
                if (have[static_cast<size_t>(i)]) {
                    continue;
                }
                QByteArray bytes(4 + kCellBytes, Qt::Uninitialized);
                std::memcpy(bytes.data(), &kCellMagic, 4);
                for (int y = 0; y < kCellHeight; ++y) {
                    std::memcpy(bytes.data() + 4 + y * kCellWidth * 4, image.constScanLine(y) + i * kCellWidth * 4,
                                kCellWidth * 4);
                }
                QSaveFile file(CellFile(interval, start + i * interval));
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(bytes);
                    file.commit();
                }
            }
        }
    }
    strip = image;
    return ok;
}

// ------------------------------------------------------------------ audio

bool BThumbRender::GetAudioThumb(std::vector<double>& out, double& max)
{
    if (m_cancelled || m_srcFile.isEmpty()) {
        return false;
    }
    m_waveLength = m_mediaInfo.nAudioStreams > 0 ? m_mediaInfo.audios[0].llDuration : 0;
    if (m_waveLength <= 0 || !BEngineManager::Inst()) {
        return false;
    }
    if (m_mediaInfo.audios[0].nSampleRate == 0 || m_mediaInfo.audios[0].nChannels == 0) {
        KLOG_INFO("GetAudioThumb: This is a silent video");
        return false;
    }
    if (!m_entry) {
        std::lock_guard<std::mutex> lock(g_entriesMutex);
        std::shared_ptr<WaveEntry> entry = std::static_pointer_cast<WaveEntry>(g_entries[m_waveDataPath].lock());
        if (!entry) {
            entry = std::make_shared<WaveEntry>();
            g_entries[m_waveDataPath] = entry;
        }
        m_entry = entry;
    }
    std::shared_ptr<const std::vector<float>> series;
    {
        std::lock_guard<std::mutex> lock(m_entry->mutex);
        series = m_entry->series;
    }
    if (!series && m_waveLength > kWorkerThresholdMs) {
        std::vector<float> values;
        if (wavecache::Read(m_waveDataPath, m_waveLength, values)) {
            std::lock_guard<std::mutex> lock(m_entry->mutex);
            if (!m_entry->series) {
                m_entry->series = std::make_shared<const std::vector<float>>(std::move(values));
            }
            series = m_entry->series;
        } else {
            AddNewThreadToGetAudioData();
            GetRandomAudioThumb(out, max);
            return true;
        }
    }
    if (!series) {
        if (!GetAudioWaveData()) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_entry->mutex);
        series = m_entry->series;
    }
    m_waveReady = series != nullptr;
    return series && ReSample(*series, out, max, &m_stopRequested);
}

bool BThumbRender::GetAudioWaveData()
{
    KLOG_SCOPE();
    if (!m_entry || !BEngineManager::Inst()) {
        return false;
    }
    std::unique_lock<std::mutex> lock(m_entry->mutex);
    // One computation per file: a second renderer waits for the first.
    m_entry->done.wait(lock, [this] { return !m_entry->computing || m_stopRequested.load(); });
    if (m_stopRequested) {
        return false;
    }
    if (m_entry->series) {
        return true;
    }
    std::vector<float> values;
    if (wavecache::Read(m_waveDataPath, m_waveLength, values)) {
        m_entry->series = std::make_shared<const std::vector<float>>(std::move(values));
        return true;
    }
    m_entry->computing = true;
    lock.unlock();
    std::list<float> list;
    const bool ok = BEngineManager::Inst() &&
                    BEngineManager::Inst()->GetAudioWaveData(m_srcFile, m_stopRequested,
                                                             static_cast<int>(m_waveLength), list);
    // A stopped run reports success with what it had: only a whole series
    // counts.
    const bool complete = ok && !m_stopRequested && static_cast<long long>(list.size()) == m_waveLength;
    if (complete) {
        values.assign(list.begin(), list.end());
        wavecache::Write(m_waveDataPath, values);
    } else if (!ok) {
        KLOG_WARN("Failed to get wave data of file {}", m_srcFile.toStdString());
    }
    lock.lock();
    m_entry->computing = false;
    if (complete) {
        m_entry->series = std::make_shared<const std::vector<float>>(std::move(values));
    }
    m_entry->done.notify_all();
    return complete;
}

void BThumbRender::AddNewThreadToGetAudioData()
{
    if (!m_workerIdle.exchange(false)) {
        return;  // a computation is running
    }
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // The requester clears the stop flag, so a stop that comes before the
    // worker runs is kept.
    m_stopRequested = false;
    if (m_cancelled) {
        m_stopRequested = true;
        m_workerIdle = true;
        return;
    }
    m_worker = std::thread([this] {
        const bool ok = GetAudioWaveData();
        m_waveReady = ok;
        m_workerIdle = true;
        if (ok) {
            emit SigWaveDataReady();
        }
    });
}

bool BThumbRender::ReSample(const std::vector<float>& in, std::vector<double>& out, double& max,
                            const std::atomic<bool>* stop)
{
    if (out.empty() || in.empty()) {
        return false;
    }
    const size_t n = in.size();
    const size_t count = out.size();
    const double e = static_cast<double>(n) / static_cast<double>(count);
    for (size_t j = 0; j < count; ++j) {
        if (stop && stop->load()) {
            return false;
        }
        const double t0 = j * e;
        const double t1 = (j + 1) * e;
        const size_t i0 = static_cast<size_t>(std::floor(t0));
        const size_t i1 = std::min(static_cast<size_t>(std::floor(t1)), n - 1);
        double v;
        if (i0 >= i1) {
            v = in[std::min(i0, n - 1)] * (t1 - t0);
        } else {
            v = in[i0] * (i0 + 1 - t0);
            for (size_t i = i0 + 1; i < i1; ++i) {
                v += in[i];
            }
            v += in[i1] * (t1 - i1);
        }
        out[j] = v;
        if (v > max) {
            max = v;
        }
    }
    return true;
}

void BThumbRender::GetRandomAudioThumb(std::vector<double>& out, double& max)
{
    max = 0;
    if (out.empty()) {
        return;
    }
    const uint64_t modulus = 2147483647ULL;
    const uint64_t micros = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    uint64_t state = (micros & 0xffffffffULL) % modulus;
    if (state == 0) {
        state = 1;
    }
    const auto draw = [&state, modulus] {
        state = state * 48271ULL % modulus;
        return static_cast<double>(state);
    };
    const double r = 2147483646.0;
    for (double& v : out) {
        const double d1 = draw();
        const double d2 = draw();
        const double u = ((d1 - 1) + (d2 - 1) * r) / (r * r);
        v = 2 + 98 * u;
        max = std::max(max, v);
    }
}
