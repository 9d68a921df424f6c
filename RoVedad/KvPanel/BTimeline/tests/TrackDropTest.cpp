// Material dragged over and dropped onto the track list: in-process
// payloads are drag tokens, read only from real drags of this process
// (moved with xdotool); synthesized drops name no source and are only taken
// as local files.
#include "TimelineFixture.h"
#include "RealDrag.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "BClip.h"
#include "BMiddleTrackWidget.h"
#include "KvDragPayload.h"
#include "SensorsDataManager.h"
#include "trackrules/BTrackRulesDelegate.h"

using namespace timeline_test;

namespace {

class TrackDropTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        SensorsDataManager::GetInstance()->SetEventSink(
            [this](const SensorsEvent& e) { events << QString::fromStdString(e.eventId); });
        // The first material's length announced at drag enter would fit the
        // view; the widget's first ruler update (100 ms after Init) too.
        Settle(150);
        HoldZoom();
        source = new QWidget(widget.get());
        source->setGeometry(0, 0, 24, 24);
        source->show();
        source->raise();
    }
    void TearDown() override
    {
        SensorsDataManager::GetInstance()->SetEventSink(nullptr);
        TimelineTest::TearDown();
    }

    AssetItemInfo Material() const
    {
        AssetItemInfo item;
        item.itemType = AssetItemType(4);
        item.srcPath = Video();
        item.itemName = QStringLiteral("v10.mp4");
        item.displayName = QStringLiteral("v10");
        item.duration = 10000;
        item.width = 640;
        item.height = 360;
        item.frameRateNum = 30;
        return item;
    }

    QPoint OnRow(BTrackWidget* row, double ms) const
    {
        return QPoint(int(ms * 0.1), list()->trackWidgetPos(row).y() + row->height() / 2);
    }

    void Enter(QMimeData* mime, QPoint at)
    {
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &move);
    }
    bool Drop(QMimeData* mime, QPoint at)
    {
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &drop);
        return drop.isAccepted();
    }

    int ClipCount() const
    {
        int n = 0;
        for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
            n += w && w->Type() != qma::ClipBlack ? 1 : 0;
        }
        return n;
    }

    QStringList events;
    QWidget* source = nullptr;
};

}  // namespace

TEST_F(TrackDropTest, TokenMaterialPaintsThenDropsOneClipWithOneUndoStep)
{
    BTrackWidget* overlay = list()->InsertTrack(1, BTrackGeneral);
    Settle(50);
    kivo::ScopedDragPayload payload(QVariant::fromValue(Material()));
    QMimeData mime;
    mime.setData(BMaterialMime::kVideo, payload.token());

    const int items = int(timeline->GetClipsExcType(qma::ClipBlack).size());
    const int steps = helper()->History().size();
    bool material = false;
    QRect preview;
    int itemsWhilePreviewing = -1;
    ASSERT_TRUE(RealDrag(source, mime, list()->viewport(), OnRow(overlay, 2000), [&] {
        material = widget->Config()->dragMaterial();
        preview = overlay->DropTargetRect().toRect();
        itemsWhilePreviewing = int(timeline->GetClipsExcType(qma::ClipBlack).size());
        overlay->grab(QRect(0, 0, 800, overlay->height())).save(
            QDir(kivotest::ArtifactDir(QStringLiteral("timeline"))).filePath("track-drop-preview.png"));
    }));
    EXPECT_TRUE(material);
    EXPECT_FALSE(preview.isEmpty());
    EXPECT_NEAR(200, preview.left(), 1);
    EXPECT_EQ(items, itemsWhilePreviewing);

    EXPECT_FALSE(widget->Config()->dragMaterial());
    ASSERT_TRUE(Pump([&] { return ClipCount() == 1; }));
    Settle(50);
    EXPECT_EQ(2000, list()->GetAllClipWidgetList().first()->GetClip()->GetInPoint());
    ASSERT_EQ(steps + 1, helper()->History().size());
    EXPECT_EQ(QStringLiteral("operator() 1839"), helper()->History().last().operation);
    EXPECT_EQ(1, events.count(QStringLiteral("editor.editor.track.add.click")));
    EXPECT_TRUE(overlay->DropTargetRect().isEmpty());
}

TEST_F(TrackDropTest, DragOverAVideoClipSelectsItInsteadOfPainting)
{
    BTrackWidget* overlay = list()->InsertTrack(1, BTrackGeneral);
    BAssetInfo asset = Asset(Video(), 1);
    asset.assetItemType = 4;
    BClipWidget* clip = overlay->AddClipWidget(asset, 100);
    ASSERT_TRUE(clip);
    Settle(50);
    kivo::ScopedDragPayload payload(QVariant::fromValue(Material()));
    QMimeData mime;
    mime.setData(BMaterialMime::kVideo, payload.token());
    bool selected = false;
    bool painted = true;
    ASSERT_TRUE(RealDrag(source, mime, list()->viewport(), OnRow(overlay, 3000), [&] {
        selected = clip && clip->GetSelected();
        painted = !overlay->DropTargetRect().isEmpty();
    }));
    EXPECT_TRUE(selected);
    EXPECT_FALSE(painted);
}

TEST_F(TrackDropTest, ForeignPayloadsAreRefusedAndFilesPassedOn)
{
    QSignalSpy files(list(), &BTrackListWidget::signalDropFilesIn);

    // A token this process never issued (or an address) resolves to nothing.
    QMimeData foreign;
    foreign.setData(BMaterialMime::kVideo, QByteArray("0123456789abcdef0123456789abcdef"));
    Enter(&foreign, QPoint(100, 40));
    EXPECT_FALSE(Drop(&foreign, QPoint(100, 40)));
    Settle(30);
    EXPECT_EQ(0, ClipCount());
    EXPECT_TRUE(files.isEmpty());

    // Local files are passed on by path; other URLs and missing files are not.
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(Video()), QUrl(QStringLiteral("https://example.com/a.mp4")),
                  QUrl::fromLocalFile(MediaDir() + QStringLiteral("missing.mp4"))});
    Enter(&urls, QPoint(100, 40));
    ASSERT_TRUE(Drop(&urls, QPoint(100, 40)));
    ASSERT_EQ(1, files.size());
    EXPECT_EQ(QList<QString>{QFileInfo(Video()).absoluteFilePath()}, files.first().first().value<QList<QString>>());
    EXPECT_EQ(0, ClipCount());

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.mp4"))});
    EXPECT_FALSE(Drop(&web, QPoint(100, 40)));
}
