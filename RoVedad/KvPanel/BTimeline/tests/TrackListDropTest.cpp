// Drops on the track list: real in-process drags carrying drag tokens (moved
// with xdotool under Xvfb), and drops from other programs, which name no
// source and are read for their file URLs only.
#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "BClip.h"
#include "BFrameGrid.h"
#include "BMiddleTrackWidget.h"
#include "KvDragPayload.h"
#include "RealDrag.h"
#include "MagnetOffFixture.h"
#include "trackrules/BTrackRulesDelegate.h"

using namespace timeline_test;

namespace {

class TrackListDropTest : public MagnetOffTest {
protected:
    void SetUp() override
    {
        MagnetOffTest::SetUp();
        Settle(50);
    }

    QPoint OnMain(int x) const
    {
        BTrackWidget* main = list()->MiddleTrackWidget();
        return QPoint(x, list()->trackWidgetPos(main).y() + main->height() / 2);
    }
    int ClipCount() const
    {
        int n = 0;
        for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
            n += w && w->Type() != qma::ClipBlack ? 1 : 0;
        }
        return n;
    }
    // A drag from another program: enter, move and drop, naming no source.
    bool ForeignDrop(const QMimeData& mime, QPoint at)
    {
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &drop);
        return drop.isAccepted();
    }
};

}  // namespace

TEST_F(TrackListDropTest, TokenDragLandsOnTheFrameGridWithOneUndoStep)
{
    kivo::ScopedDragPayload payload(QVariant::fromValue(Asset(Video(), 1)));
    QMimeData mime;
    mime.setData(BMaterialMime::kDrag, payload.token());
    const int steps = helper()->History().size();
    bool previewing = false;

    ASSERT_TRUE(RealDrag(source, mime, list()->viewport(), OnMain(213),
                         [&] { previewing = widget->Config()->dragMaterial(); }));
    EXPECT_TRUE(previewing);
    ASSERT_TRUE(Pump([&] { return ClipCount() == 1; }));
    Settle(50);
    EXPECT_FALSE(widget->Config()->dragMaterial());
    const long long in = list()->GetAllClipWidgetList().first()->GetClip()->GetInPoint();
    EXPECT_EQ(BFrameGrid::SnapMs(2130), in);
    EXPECT_EQ(steps + 1, helper()->History().size());
}

TEST_F(TrackListDropTest, StaleTokenInARealDragChangesNothing)
{
    QByteArray stale;
    {
        kivo::ScopedDragPayload payload(QVariant::fromValue(Asset(Video(), 1)));
        stale = payload.token();
    }
    const int steps = helper()->History().size();
    QMimeData mime;
    mime.setData(BMaterialMime::kDrag, stale);
    RealDrag(source, mime, list()->viewport(), OnMain(300));
    Settle(100);
    EXPECT_EQ(0, ClipCount());
    EXPECT_EQ(steps, helper()->History().size());
}

TEST_F(TrackListDropTest, ForeignDropsAreReadForFilesOnly)
{
    kivo::ScopedDragPayload live(QVariant::fromValue(Asset(Video(), 1)));
    BAssetInfo onStack = Asset(Video(), 1);
    const struct {
        const char* name;
        QByteArray data;
    } payloads[] = {
        {"decimal address", QByteArray::number(reinterpret_cast<quintptr>(&onStack))},
        {"random bytes", QByteArray::fromHex("8f00ff13a2c4d9e1b0b1b2b3b4b5b6b7")},
        {"live token", live.token()},
    };
    const int steps = helper()->History().size();
    for (const auto& p : payloads) {
        for (const char* format :
             {BMaterialMime::kDrag, BMaterialMime::kVideo, BMaterialMime::kMulti, BMaterialMime::kSingle}) {
            QMimeData mime;
            mime.setData(format, p.data);
            EXPECT_FALSE(ForeignDrop(mime, OnMain(200))) << p.name << " as " << format;
        }
    }
    Settle(50);
    EXPECT_EQ(0, ClipCount());
    EXPECT_EQ(steps, helper()->History().size());

    QSignalSpy files(list(), &BTrackListWidget::signalDropFilesIn);
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(Video()), QUrl(QStringLiteral("https://example.invalid/x.mp4"))});
    urls.setData(BMaterialMime::kDrag, live.token());
    ForeignDrop(urls, OnMain(200));
    ASSERT_EQ(1, files.count());
    EXPECT_EQ(QList<QString>{Video()}, files.first().first().value<QList<QString>>());
    EXPECT_EQ(0, ClipCount());
}
