// A clip trimmed by the pointer through the track list's own handlers, then
// exported: the film holds exactly the trimmed range of the source.
#include <QCursor>
#include <QMouseEvent>

#include "BClip.h"
#include "BMiddleTrackWidget.h"
#include "ExportFrames.h"

using namespace timeline_test;

namespace {

class TrimExportTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        Settle(150);
        HoldZoom();
        if (QAbstractButton* button = widget->magnetSwitch()) {
            button->setChecked(true);
        }
        widget->Config()->setMagnet(true);
    }

    // The pointer at row pixel x in the middle of the main track, as a
    // viewport point (the cursor goes there too: trim steps read it).
    QPoint On(int x)
    {
        BTrackWidget* main = list()->MainTrack();
        const QPoint global = list()->viewport()->mapToGlobal(
            QPoint(x, list()->trackWidgetPos(main).y() + main->height() / 2));
        QCursor::setPos(global);
        QTest::qWaitFor([&global] { return QCursor::pos() == global; }, 2000);
        return list()->viewport()->mapFromGlobal(global);
    }

    void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* port = list()->viewport();
        QMouseEvent event(type, QPointF(pos), QPointF(port->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }

    // Press at fromX, move there and on to toX in steps, release.
    void DragEdge(int fromX, int toX)
    {
        Send(QEvent::MouseButtonPress, On(fromX), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i) {
            Send(QEvent::MouseMove, On(fromX + (toX - fromX) * i / 4), Qt::NoButton, Qt::LeftButton);
        }
        Send(QEvent::MouseButtonRelease, On(toX), Qt::LeftButton, Qt::NoButton);
        Settle(100);
    }
};

TEST_F(TrimExportTest, TrimmedRangeIsWhatTheExportShows)
{
    BMiddleTrackWidget* main = list()->MainTrack();
    BClipWidget* w = main->AddClipWidget(Asset(Video(), 1), 0, 0, 10000);
    ASSERT_TRUE(w && w->GetClip());
    const QPointer<BClip> clip = w->GetClip();
    Settle(50);

    // The edge follows the pointer: left edge to 1000 ms (100 px); the
    // magnet packs the clip back to 0.
    DragEdge(2, 100);
    EXPECT_EQ(1000, clip->GetTrimIn());
    EXPECT_EQ(0, clip->GetInPoint());
    // Right edge from 9000 ms back to 2000 ms.
    DragEdge(w->x() + w->width() - 2, 200);
    EXPECT_NEAR(3000, clip->GetTrimOut(), 34);
    ASSERT_EQ(1000, clip->GetTrimIn());
    EXPECT_EQ(QStringLiteral("rightResizing"), helper()->History().at(helper()->CurrentStep()).operation);

    const QString out = MediaDir() + QStringLiteral("trimmed.mp4");
    ASSERT_TRUE(ExportFilm(timeline, out));
    EXPECT_NEAR(2.0, std::stod(bridge_test::Probe(out.toStdString(), "", "format=duration")), 0.04);

    // Frame 0 of the film against frame 30 (1 s) of the source.
    EXPECT_GT(Psnr(Luma(out, 0, 640, 360), Luma(Video(), 30, 640, 360)), 35.0);
}

}  // namespace
