// panel_drag_bench: how the property area keeps the event loop responsive
// while the user drags the keying tolerance and the mask feather during
// playback. Both go to the engine's canvas worker, which is busy drawing.
//
// Each run plays a 10 s test clip and moves one slider 100 steps, one step
// every 16 ms from a timer; the latency of a step is how late its timer
// fired. Paired runs: the same playback without a drag (the peer). Prints
// the median over runs of the p95 latency of each, their ratio, and the
// frames drawn per second (play-position reports) during the drag.
//
// Usage: panel_drag_bench [runs]   (run under xvfb-run)

#include <QApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BClip.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BFramePanel.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "CKvIntSlider.h"
#include "CanvasWorker.h"
#include "NotifyManager.h"

namespace {

struct Run {
    double p95 = 0;
    double fps = 0;
};

double Percentile(std::vector<double> v, double q)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
}

double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

// 100 timer steps of 16 ms while the timeline plays; slider may be null.
Run Drag(BTimeline* timeline, CKvIntSlider* slider)
{
    // frames drawn: the distinct 30 fps frames the play position passed
    std::set<int> frames;
    auto c = QObject::connect(timeline, &BTimeline::sigCurPlayPos,
                              [&](long long pos) { frames.insert(BFrameGrid::FrameNum(static_cast<double>(pos))); });
    timeline->Play(0, -1);
    // measure once frames are coming
    QElapsedTimer warm;
    warm.start();
    while (frames.size() < 3 && warm.elapsed() < 10000) {
        qma::CNotifyManager::checkEvent();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    frames.clear();
    QElapsedTimer clock;
    clock.start();
    std::vector<double> late;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    int step = 0;
    double due = 16;
    auto now = [&] { return clock.nsecsElapsed() / 1e6; };
    QObject::connect(&timer, &QTimer::timeout, [&] {
        late.push_back(std::max(0.0, now() - due));
        due = now() + 16;
        if (slider) {
            slider->setValue(step % 2 ? 20 + step % 60 : 80 - step % 60);
        }
        ++step;
    });
    timer.start(16);
    while (step < 100) {
        qma::CNotifyManager::checkEvent();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    timer.stop();
    if (slider) {
        emit slider->sliderMouseReleased();
    }
    const double seconds = clock.elapsed() / 1000.0;
    timeline->Stop(false);
    QObject::disconnect(c);
    return {Percentile(late, 0.95), static_cast<double>(frames.size()) / seconds};
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    qma::CCanvasWorker::SetBindTimeoutMs(20000);
    const std::string clipPath = "/tmp/panel_drag_bench.mp4";
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 "
        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
        clipPath;
    if (std::system(make.c_str()) != 0 || !BEngineManager::Register()) {
        std::fprintf(stderr, "panel_drag_bench: no test clip or no engine\n");
        return 1;
    }
    QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline();
    timeline->SetPreviewSize(16.f / 9.f, 360);  // playback draws only with a canvas
    BTrack* track = timeline->InsertTrack(1);
    auto* clip = new BClip(clipPath.c_str(), qma::ClipVideo, 0, "bench", track);
    BFramePanel panel;
    panel.resize(380, 900);
    panel.show();
    panel.update(QPointer<BClip>(clip), 0);
    clip->OpenPropMatting(true);
    panel.update(QPointer<BClip>(clip), 0);
    panel.button("maskButton")->click();
    panel.maskButton(3)->click();

    struct Case {
        const char* name;
        CKvIntSlider* slider;
    } cases[] = {{"keying tolerance", panel.slider("cutoutIntensity")}, {"mask feather", panel.slider("maskFeather")}};
    for (const Case& c : cases) {
        std::vector<double> peerP95, dragP95, fps;
        for (int i = 0; i < runs; ++i) {
            const Run peer = Drag(timeline, nullptr);
            const Run drag = Drag(timeline, c.slider);
            peerP95.push_back(peer.p95);
            dragP95.push_back(drag.p95);
            fps.push_back(drag.fps);
        }
        const double peer = Median(peerP95), drag = Median(dragP95);
        std::printf("%-17s p95 latency %.1f ms (no drag %.1f ms, ratio %.2f), %.1f frames/s drawn, %d runs\n", c.name,
                    drag, peer, peer > 0 ? drag / peer : 0.0, Median(fps), runs);
    }
    delete clip;
    BEngineManager::UnRegister();
    return 0;
}
