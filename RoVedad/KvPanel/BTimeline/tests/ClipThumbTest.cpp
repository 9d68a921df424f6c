// Thumbnail strips and waveforms: the renderer against ffmpeg's decode, its
// caches, and the media clip widgets that draw them.
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <cmath>

#include "BClip.h"
#include "BMediaSingleton.h"
#include "BThumbRender.h"
#include "BTrackWidget.h"
#include "KvUtils.h"
#include "QmParams.h"
#include "TimelineFixture.h"
#include "clipwidget/BAudioClipWidget.h"
#include "clipwidget/BImageClipWidget.h"
#include "clipwidget/BMissClipWidget.h"
#include "clipwidget/BVideoClipWidget.h"

using namespace timeline_test;

namespace {

QString Make(const QString& name, const std::string& args)
{
    const QString path = MediaDir() + name;
    if (!QFile::exists(path)) {
        bridge_test::Ffmpeg(args + " '" + path.toStdString() + "'");
    }
    return path;
}

// 1 s of silence, then 1 s of a full-scale 440 Hz sine.
QString SilenceThenSine()
{
    return Make("halfsine.wav", "-f lavfi -i \"aevalsrc=if(lt(t\\,1)\\,0\\,sin(2*PI*440*t)):s=44100:d=2\"");
}

BAssetInfo Audio(const QString& path, long long duration)
{
    BAssetInfo asset = Asset(path, 2);
    asset.duration = duration;
    return asset;
}

// Bar height of column x: the run of waveform pixels up from the bottom.
int BarHeight(const QImage& image, int x, QRgb background)
{
    int h = 0;
    for (int y = image.height() - 1; y >= 0 && image.pixel(x, y) != background; --y) {
        ++h;
    }
    return h;
}

double Psnr(const QImage& a, const QImage& b)
{
    double se = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                se += d * d;
                ++n;
            }
        }
    }
    return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (se / n));
}

template <class W>
W* Add(BTrackWidget* row, const BAssetInfo& asset, double x = 0)
{
    return dynamic_cast<W*>(row->AddClipWidget(asset, x));
}

}  // namespace

TEST(ThumbRenderTest, ResamplingKeepsTheAreaUnderTheSeries)
{
    std::vector<float> ramp(1000);
    for (int i = 0; i < 1000; ++i) {
        ramp[size_t(i)] = float(i);
    }
    std::vector<double> out(10, 0.0);
    double max = 0;
    ASSERT_TRUE(BThumbRender::ReSample(ramp, out, max));
    for (int j = 0; j < 10; ++j) {
        const double sum = 100.0 * (100 * j) + 99.0 * 100 / 2;
        EXPECT_NEAR(sum, out[size_t(j)], 1e-6) << j;
    }
    EXPECT_DOUBLE_EQ(out[9], max);
    std::vector<double> three(3, 0.0);
    max = 0;
    ASSERT_TRUE(BThumbRender::ReSample({3.0f, 6.0f}, three, max));
    EXPECT_NEAR(2.0, three[0], 1e-9);
    EXPECT_NEAR(1.0 + 2.0, three[1], 1e-9);
    EXPECT_NEAR(4.0, three[2], 1e-9);
    std::vector<double> empty;
    EXPECT_FALSE(BThumbRender::ReSample({1.0f}, empty, max));
    std::vector<double> random(50, 0.0);
    BThumbRender::GetRandomAudioThumb(random, max);
    for (double v : random) {
        EXPECT_TRUE(v >= 2 && v < 100) << v;
    }
}

TEST(ThumbRenderTest, WaveCacheRejectsBadHeadersAndCounts)
{
    const QString file = QDir::temp().filePath("kivo-wave-test.audioData");
    ASSERT_TRUE(wavecache::Write(file, {1.f, 2.f, 3.f}));
    std::vector<float> values;
    EXPECT_TRUE(wavecache::Read(file, 3, values));
    EXPECT_EQ((std::vector<float>{1.f, 2.f, 3.f}), values);
    EXPECT_FALSE(wavecache::Read(file, 4, values)) << "count differs from the duration";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 2));
    f.close();
    EXPECT_FALSE(wavecache::Read(file, 3, values)) << "truncated";
    QFile::remove(file);
}

TEST_F(TimelineTest, WaveSeriesMatchesFfmpegsSamples)
{
    const QString path = Make("s3st.wav", "-f lavfi -i sine=frequency=330:duration=3 -ac 2 -af volume=0.7");
    BTrackWidget* row = list()->InsertTrack(2, BTrackAudio);
    auto* audio = Add<BAudioClipWidget>(row, Audio(path, 3000));
    ASSERT_NE(nullptr, audio);
    std::shared_ptr<BThumbRender> render = audio->ThumbRender();
    QFile::remove(render->WaveDataPath());
    std::vector<double> bars(300, 0.0);
    double max = 0;
    ASSERT_TRUE(render->GetAudioThumb(bars, max));
    std::vector<float> cached;
    ASSERT_TRUE(wavecache::Read(render->WaveDataPath(), 3000, cached));

    const std::string pcm = bridge_test::Capture("ffmpeg -nostdin -loglevel error -i '" + path.toStdString() +
                                                 "' -f f32le -ac 2 -");
    const size_t frames = pcm.size() / 8;
    const auto* x = reinterpret_cast<const float*>(pcm.data());
    size_t s = 0;
    for (int ms = 0; ms < 3000; ++ms) {
        const size_t end = std::min(frames, size_t((ms + 1) * 44100LL / 1000));
        double sum = 0;
        for (; s < end; ++s) {
            sum += std::fabs(x[2 * s]) + std::fabs(x[2 * s + 1]);
        }
        ASSERT_NEAR(sum, cached[size_t(ms)], 1e-3 * std::max(1.0, sum)) << ms;
    }

    // A truncated cache file is computed again, whole.
    const qint64 size = QFileInfo(render->WaveDataPath()).size();
    QFile f(render->WaveDataPath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(size / 2));
    f.close();
    audio->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    render.reset();
    auto* again = Add<BAudioClipWidget>(row, Audio(path, 3000), 400);
    ASSERT_NE(nullptr, again);
    ASSERT_TRUE(again->ThumbRender()->GetAudioThumb(bars, max));
    EXPECT_EQ(size, QFileInfo(again->ThumbRender()->WaveDataPath()).size());
}

TEST_F(TimelineTest, WaveformBarsFollowLoudnessAndVolume)
{
    BTrackWidget* row = list()->InsertTrack(2, BTrackAudio);
    auto* audio = Add<BAudioClipWidget>(row, Audio(SilenceThenSine(), 2000));
    ASSERT_NE(nullptr, audio);
    Settle(200);
    timeline->SetCurPixPerMSecond(0.1);
    audio->OnRefreshClipThumb();
    ASSERT_TRUE(Pump([&] { return !audio->WaveData().empty(); }, 10000))
        << audio->GetClip()->GetDuration() << " " << audio->ThumbRender()->WaveReady() << " "

        << timeline->GetVisibleTimeRange().first << "-" << timeline->GetVisibleTimeRange().second;
    const QRgb background = audio->BackgroundColor().rgb();
    const auto bars = [&] {
        audio->update();
        Settle(50);
        return audio->grab().toImage();
    };
    QImage image = bars();
    EXPECT_TRUE(image.save(kivotest::ArtifactDir("timeline") + "/waveform.png"));
    ASSERT_GE(image.width(), 190);
    for (int x = 10; x < 90; x += 2) {
        EXPECT_EQ(0, BarHeight(image, x, background)) << x;
    }
    // Columns are drawn every second pixel; take the taller of each pair. A
    // bar of level A runs from the bottom row up to A rows above it.
    const auto bar = [&](const QImage& img, int x) {
        return std::max(BarHeight(img, x, background), BarHeight(img, x + 1, background)) - 1;
    };
    // A 10 ms window holds 4.4 periods of the tone, so the area varies by a
    // pixel between columns; the loudest reaches 98 % of 24.
    const auto expectBars = [&](const QImage& img, int top) {
        int highest = 0;
        for (int x = 110; x < 190; x += 2) {
            EXPECT_GE(bar(img, x), top - 1) << x;
            EXPECT_LE(bar(img, x), top) << x;
            highest = std::max(highest, bar(img, x));
        }
        EXPECT_EQ(top, highest);
    };
    expectBars(image, 23);
    float volume = -6.f;
    ASSERT_EQ(0, audio->GetClip()->SetMediaParam(qma::ParamId(qma::MediaParam::Volume), 0, 0, &volume, true));
    expectBars(bars(), 11);
}

TEST_F(TimelineTest, LongAudioShowsRandomBarsUntilItsSeriesIsReady)
{
    const QString path = Make("six.wav", "-f lavfi -i sine=frequency=200:sample_rate=8000:duration=360");
    BTrackWidget* row = list()->InsertTrack(2, BTrackAudio);
    auto* audio = Add<BAudioClipWidget>(row, Audio(path, 360000));
    ASSERT_NE(nullptr, audio);
    std::shared_ptr<BThumbRender> render = audio->ThumbRender();
    QFile::remove(render->WaveDataPath());
    QSignalSpy ready(render.get(), &BThumbRender::SigWaveDataReady);
    std::vector<double> bars(400, 0.0);
    double max = 0;
    ASSERT_TRUE(render->GetAudioThumb(bars, max));
    EXPECT_FALSE(render->WaveReady());
    for (double v : bars) {
        ASSERT_TRUE(v >= 2 && v < 100);
    }
    ASSERT_TRUE(Pump([&] { return ready.count() > 0; }, 20000));
    std::vector<double> real(400, 0.0);
    ASSERT_TRUE(render->GetAudioThumb(real, max));
    EXPECT_TRUE(render->WaveReady());
    EXPECT_NEAR(real[10], real[200], real[10] * 0.01) << "a steady tone gives even bars";
}

TEST_F(TimelineTest, DeletingAudioWidgetsDuringTheDecodeReturnsQuickly)
{
    const QString path = Make("six.wav", "-f lavfi -i sine=frequency=200:sample_rate=8000:duration=360");
    BTrackWidget* row = list()->InsertTrack(2, BTrackAudio);
    timeline->SetCurPixPerMSecond(0.1);
    long long slowest = 0;
    for (int i = 0; i < 100; ++i) {
        auto* audio = Add<BAudioClipWidget>(row, Audio(path, 360000));
        ASSERT_NE(nullptr, audio);
        QFile::remove(audio->ThumbRender()->WaveDataPath());
        audio->OnRefreshClipThumb();
        QThread::msleep(i % 5);
        QElapsedTimer clock;
        clock.start();
        delete audio;
        slowest = std::max(slowest, clock.elapsed());
    }
    EXPECT_LT(slowest, 500);
}

TEST_F(TimelineTest, ThumbnailCellsMatchFfmpegAndComeBackFromTheCache)
{
    const QString path = Make("hd60.mp4", "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=60 -c:v libx264 "
                                          "-preset ultrafast -g 18 -pix_fmt yuv420p");
    QDir(utils::GetAppDataCachePos() + "/thumbs").removeRecursively();
    // The engine builds thumbnails only while it has a preview size.
    ASSERT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 180));
    BAssetInfo asset = Asset(path, 1);
    asset.duration = 60000;
    asset.width = 1920;
    asset.height = 1080;
    auto* video = Add<BVideoClipWidget>(list()->MiddleTrackWidget(), asset);
    ASSERT_NE(nullptr, video);
    timeline->SetCurPixPerMSecond(0.1);
    widget->scrollArea()->setFixedWidth(1600);
    widget->UpdateScrollView();
    widget->slot_scrollAreaHorizontalScrollBar_valueChanged();
    // The strip is final once the engine has announced its thumbnails and
    // its 26 cells (15200 ms at 600 ms a cell) are on disk.
    const QDir thumbs(utils::GetAppDataCachePos() + "/thumbs");
    ASSERT_TRUE(Pump(
        [&] {
            double z = 0;
            const QImage strip = video->Strip(nullptr, &z);
            return z == 0.1 && strip.width() >= 26 * 60 && thumbs.entryList(QDir::Files).size() >= 26;
        },
        30000))
        << video->Strip().width() << " files " << thumbs.entryList(QDir::Files).size();
    EXPECT_EQ(0, video->ThumbRender()->GuiThreadFills());
    long long start = -1;
    const QImage strip = video->Strip(&start);
    ASSERT_EQ(0, start);
    EXPECT_TRUE(strip.save(kivotest::ArtifactDir("timeline") + "/thumb-strip.png"));
    const int cells = 26;
    const QString refs = MediaDir() + "cells";
    QDir().mkpath(refs);
    ASSERT_TRUE(bridge_test::Ffmpeg("-i '" + path.toStdString() + "' -vf \"select='not(mod(n\\,18))',crop=ih*10/7:ih,"
                                    "scale=60:42\" -vsync 0 -frames:v " + std::to_string(cells) + " '" +
                                    refs.toStdString() + "/c%03d.png'"));
    for (int k = 0; k < cells; ++k) {
        const QImage ref(refs + QString("/c%1.png").arg(k + 1, 3, 10, QChar('0')));
        ASSERT_FALSE(ref.isNull()) << k;
        EXPECT_GT(Psnr(strip.copy(k * 60, 0, 60, 42), ref), 25.0) << "cell " << k;
    }

    // Reopened, the strip comes from the cache without the engine.
    qma::QmMediaInfo info;
    ASSERT_TRUE(BMediaSingleton::obtain()->GetMediaInfo(path, info));
    BThumbRender reopened(nullptr, video->GetClip().data(), info);
    QImage second;
    ASSERT_TRUE(reopened.FillVideoThumb(0, 15200, 0.1, second));
    EXPECT_EQ(0, reopened.EngineThumbCalls());
    EXPECT_EQ(strip.copy(0, 0, second.width(), 42), second);

    // A truncated cell is rendered again, and only that one.
    const QStringList files = thumbs.entryList({"*_600_1200.thumb"});
    ASSERT_EQ(1, files.size());
    QFile cell(thumbs.filePath(files.first()));
    const qint64 size = cell.size();
    ASSERT_TRUE(cell.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cell.resize(100));
    cell.close();
    reopened.NoteEngineThumbsReady();
    ASSERT_TRUE(reopened.FillVideoThumb(0, 15200, 0.1, second));
    EXPECT_EQ(1, reopened.EngineThumbCalls());
    EXPECT_EQ(size, QFileInfo(cell.fileName()).size());
    EXPECT_EQ(strip.copy(0, 0, second.width(), 42), second);
}

TEST_F(TimelineTest, ImageClipTilesItsThumbnail)
{
    const QString path = MediaDir() + "tile.png";
    // Red with a blue band on the left, so each tile's start shows.
    QImage picture(120, 84, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    for (int y = 0; y < 84; ++y) {
        for (int x = 0; x < 20; ++x) {
            picture.setPixel(x, y, QColor(40, 40, 200).rgb());
        }
    }
    ASSERT_TRUE(picture.save(path));
    BAssetInfo asset;
    asset.type = qma::ClipPicture;
    asset.srcPath = path;
    asset.displayName = "tile";
    asset.duration = 1000;
    BTrackWidget* row = list()->InsertTrack(1, BTrackGeneral);
    auto* image = Add<BImageClipWidget>(row, asset);
    ASSERT_NE(nullptr, image);
    ASSERT_FALSE(image->IsImageThumbInvalid());
    image->setFixedWidth(100);
    Settle(50);
    const QImage shot = image->grab().toImage();
    EXPECT_TRUE(shot.save(kivotest::ArtifactDir("timeline") + "/image-clip.png"));
    const auto blue = [&](int x) { return qBlue(shot.pixel(x, 30)) > 150 && qRed(shot.pixel(x, 30)) < 100; };
    const auto red = [&](int x) { return qRed(shot.pixel(x, 30)) > 150 && qBlue(shot.pixel(x, 30)) < 100; };
    EXPECT_TRUE(blue(1) && blue(8) && red(12) && red(60)) << "a whole tile at x = 1";
    EXPECT_TRUE(blue(61) && blue(68) && red(72) && red(98)) << "a 38-pixel part at x = 61";
    EXPECT_FALSE(red(99) || blue(99));
}
