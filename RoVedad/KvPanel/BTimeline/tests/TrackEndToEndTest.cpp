// From a real drag to an export: a material dropped on the main track, the
// needle set on the ruler, a split by the scheme's shortcut, undo and redo by
// the buttons, then the engine's export checked frame by frame against the
// source file.
#include <QAbstractButton>
#include <QFile>
#include <QMimeData>
#include <QShortcut>
#include <QTest>

#include <cmath>

#include "BClip.h"
#include "BTimeLineRuler.h"
#include "KvDragPayload.h"
#include "KvShortCutManager.h"
#include "ExportFrames.h"
#include "RealDrag.h"
#include "MagnetOffFixture.h"
#include "trackrules/BTrackRulesDelegate.h"

using namespace timeline_test;

namespace {

class TrackEndToEndTest : public MagnetOffTest {
protected:
    void SetUp() override
    {
        MagnetOffTest::SetUp();
        Settle(50);
    }
    QList<QPair<long long, long long>> EngineClips() const
    {
        QList<QPair<long long, long long>> out;
        for (const QPointer<BClip>& clip : timeline->GetClipsExcType(qma::ClipBlack)) {
            if (clip) {
                out.append({clip->GetInPoint(), clip->GetOutPoint()});
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void ClickAndSettle(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(Pump([&] { return !helper()->UndoScheduled() && !helper()->RedoScheduled(); }, 20000));
        Settle(200);
    }
};

}  // namespace

TEST_F(TrackEndToEndTest, DropSplitUndoRedoAndExport)
{
    // The Split shortcut of the active scheme, bound as the main window does.
    KvShortCutManager* shortcuts = KvShortCutManager::Instance();
    ASSERT_TRUE(shortcuts);
    const auto split = shortcuts->shortcut_map().find(KvShortCutManager::Split);
    ASSERT_TRUE(split != shortcuts->shortcut_map().end() && !split->second.empty());
    for (QShortcut* s : shortcuts->CreateShortcuts(KvShortCutManager::Split, widget.get(), Qt::WindowShortcut)) {
        QObject::connect(s, &QShortcut::activated, widget.get(), &BTimelineWidget::on_btn_splite_clicked);
    }

    kivo::ScopedDragPayload payload(QVariant::fromValue(Asset(Video(), 1)));
    QMimeData mime;
    mime.setData(BMaterialMime::kDrag, payload.token());
    BTrackWidget* main = list()->MiddleTrackWidget();
    const QPoint at(100, list()->trackWidgetPos(main).y() + main->height() / 2);
    ASSERT_TRUE(RealDrag(source, mime, list()->viewport(), at));
    ASSERT_TRUE(Pump([&] { return EngineClips().size() == 1; }));
    Settle(100);
    HoldZoom();
    ASSERT_EQ((QList<QPair<long long, long long>>{{1000, 11000}}), EngineClips());

    // The ruler at 4000 ms (its ticks start 80 px in).
    BTimeLineRuler* ruler = widget->ruler();
    ASSERT_TRUE(ruler);
    const QPoint onRuler = ruler->mapToGlobal(QPoint(80 + 400, ruler->height() / 2));
    QProcess::execute(QStringLiteral("xdotool"),
                      QStringList{"mousemove", "--sync"} + XdoArgs(onRuler) + QStringList{"click", "1"});
    ASSERT_TRUE(Pump([&] { return std::fabs(timeline->GetCurPos() - 4000) <= 1; }));
    Settle(50);
    ASSERT_NEAR(4000, timeline->GetCurPos(), 1);

    widget->activateWindow();
    QApplication::setActiveWindow(widget.get());
    Settle(50);
    const KvShortCutManager::Shortcut key = split->second.front();
    QTest::keyClick(widget.get(), key.key, key.modifiers);
    ASSERT_TRUE(Pump([&] { return EngineClips().size() == 2; }));
    Settle(100);
    EXPECT_EQ((QList<QPair<long long, long long>>{{1000, 4000}, {4000, 11000}}), EngineClips());
    const QJsonObject afterSplit = helper()->toJson();

    ASSERT_NO_FATAL_FAILURE(ClickAndSettle(widget->undoButton()));
    EXPECT_EQ((QList<QPair<long long, long long>>{{1000, 11000}}), EngineClips());
    ASSERT_NO_FATAL_FAILURE(ClickAndSettle(widget->redoButton()));
    EXPECT_EQ((QList<QPair<long long, long long>>{{1000, 4000}, {4000, 11000}}), EngineClips());
    EXPECT_TRUE(SameSnapshot(afterSplit, helper()->toJson()));

    // Export and compare with the source: black before 1 s, then the file
    // shifted by 1 s across the cut.
    const QString out = MediaDir() + QStringLiteral("e2e.mp4");
    ASSERT_TRUE(ExportFilm(timeline, out));
    const double seconds = std::stod(bridge_test::Probe(out.toStdString(), "", "format=duration"));
    EXPECT_NEAR(11.0, seconds, 1.0 / 30);

    const std::vector<unsigned char> black = Luma(out, 15, 640, 360);
    ASSERT_FALSE(black.empty());
    double mean = 0;
    for (unsigned char v : black) {
        mean += v;
    }
    EXPECT_LT(mean / double(black.size()), 20.0);
    for (const double t : {1.5, 3.967, 4.0, 4.033, 10.9}) {
        const int n = int(std::lround(t * 30));
        EXPECT_GT(Psnr(Luma(out, n, 640, 360), Luma(Video(), n - 30, 640, 360)), 30.0) << "at " << t << " s";
    }
}
