// The canvas items: the hit-test geometry and the crop rectangle's margins on
// their own, then selection, transform, multi-select, crop and mask drags on
// a shown monitor over the real engine, with the edits reaching the engine
// through the panel manager.
#include "MonitorFixture.h"

#include <QGraphicsView>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BFramePanel.h"
#include "BGraphicsItem.h"
#include "BGraphicsMultiItem.h"
#include "BGraphicsScene.h"
#include "BMaskItems.h"
#include "BPanelManager.h"
#include "BSelectedRectItem.h"
#include "BTailorRectItem.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "clipwidget/BClipWidget.h"
#include "SuerMessageBox.h"
#include "QmParams.h"

namespace {

using monitor_test::MonitorFixture;
using PT = BGraphicsItem::PositionType;

TEST(CanvasGeometry, PointInPolygonIsARealQuadrilateralTest)
{
    // The bounding-rectangle order (top-left, top-right, bottom-left,
    // bottom-right) and the corner order of a picture (top-left, bottom-left,
    // bottom-right, top-right), upright and turned by 45 degrees.
    const QPolygonF rect = QPolygonF() << QPointF(0, 0) << QPointF(100, 0) << QPointF(0, 50) << QPointF(100, 50);
    const QPolygonF corners = QPolygonF() << QPointF(0, 0) << QPointF(0, 50) << QPointF(100, 50) << QPointF(100, 0);
    const QPolygonF diamond = QPolygonF() << QPointF(50, 0) << QPointF(0, 50) << QPointF(50, 100)
                                          << QPointF(100, 50);
    struct Case {
        const QPolygonF* polygon;
        QPointF p;
        bool inside;
    };
    for (const Case& c : {Case{&rect, {50, 25}, true}, Case{&rect, {0, 0}, true}, Case{&rect, {101, 25}, false},
                          Case{&rect, {50, -1}, false}, Case{&corners, {99, 49}, true},
                          Case{&corners, {110, 25}, false}, Case{&corners, {50, 60}, false},
                          Case{&diamond, {50, 50}, true}, Case{&diamond, {10, 10}, false},
                          Case{&diamond, {90, 90}, false}}) {
        EXPECT_EQ(c.inside, BPointMath::PointInPolygon(c.p, *c.polygon)) << c.p.x() << "," << c.p.y();
    }
    EXPECT_FALSE(BPointMath::PointInPolygon({0, 0}, QPolygonF() << QPointF(0, 0) << QPointF(1, 1)));
}

// A crop rectangle over a 200 x 100 uncropped picture centred at (300, 200),
// driven by mouse events sent straight to the item.
class CropRectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kivotest::EnsureEngine());
        scene = std::make_unique<QGraphicsScene>();
        scene->setSceneRect(0, 0, 600, 400);
        item = new BTailorRectItem(nullptr, nullptr);
        scene->addItem(item);
        item->SetSelectState(1);
        item->SetLimitRect(QRectF(300, 200, 200, 100));
        item->SetInitItemSize(QSizeF(200, 100));
        Place(0, 0, 1, 1);
        QObject::connect(item, &BTailorRectItem::SignalTailorChanged, [this](float l, float r, float t, float b) {
            last = {l, r, t, b};
        });
    }
    // Crop fractions (left, top, right, bottom), placed as the engine would.
    void Place(float l, float t, float r, float b)
    {
        item->SetTailorProperty(l, t, r, b);
        const float w = (r - l) * 200;
        const float h = (b - t) * 100;
        item->SetCustomRect(200 + l * 200 + w / 2, 150 + t * 100 + h / 2, w, h);
    }
    void Send(QEvent::Type type, QPointF itemPos)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setPos(itemPos);
        e.setScenePos(item->mapToScene(itemPos));
        e.setButton(Qt::LeftButton);
        e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        scene->sendEvent(item, &e);
    }
    void Drag(QPointF from, QPointF by)
    {
        Send(QEvent::GraphicsSceneMousePress, from);
        Send(QEvent::GraphicsSceneMouseMove, from + by);
        Send(QEvent::GraphicsSceneMouseRelease, from + by);
    }
    QPointF LeftEdge() const { return {item->TailorRect().left(), item->TailorRect().center().y()}; }

    std::unique_ptr<QGraphicsScene> scene;  // made once the application exists
    BTailorRectItem* item = nullptr;
    std::array<float, 4> last{-1, -1, -1, -1};
};

TEST_F(CropRectTest, EdgesStayInsideThePictureAndFourPixelsApart)
{
    struct Case {
        std::array<float, 4> crop;  // left, top, right, bottom fractions before the drag
        bool body;
        QPointF by;
        std::array<float, 4> margins;  // the signal: left, right, top, bottom in percent
        float width;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, false, {30, 0}, {15, 0, 0, 0}, 170},
        {{0.15f, 0, 1, 1}, false, {-50, 0}, {0, 0, 0, 0}, 200},
        // The left edge stops 4 pixels before the right one.
        {{0, 0, 0.8f, 1}, false, {500, 0}, {78, 20, 0, 0}, 4},
        // A 100 x 50 crop moved far right ends flush with the right edge.
        {{0.25f, 0.25f, 0.75f, 0.75f}, true, {300, 0}, {50, 0, 25, 25}, 100},
    };
    for (const Case& c : cases) {
        Place(c.crop[0], c.crop[1], c.crop[2], c.crop[3]);
        Drag(c.body ? item->TailorRect().center() : LeftEdge(), c.by);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(c.margins[i], last[i], 1e-3) << "case " << &c - cases << " value " << i;
        }
        EXPECT_NEAR(c.width, item->TailorRect().width(), 1e-3) << "case " << &c - cases;
    }
    // The bottom edge dragged past the top one stops 4 pixels below it.
    Place(0, 0.3f, 1, 1);
    Drag({item->TailorRect().center().x(), item->TailorRect().bottom()}, {0, -400});
    EXPECT_NEAR(4, item->TailorRect().height(), 1e-3);
}

TEST_F(CropRectTest, PressWithoutMoveSavesNothing)
{
    QSignalSpy saved(item, &BGraphicsItem::SignalSaveCurrentOperator);
    Send(QEvent::GraphicsSceneMousePress, LeftEdge());
    Send(QEvent::GraphicsSceneMouseRelease, LeftEdge());
    EXPECT_EQ(0, saved.count());
    Drag(LeftEdge(), {10, 0});
    EXPECT_EQ(1, saved.count());
}

// The monitor with the frame panel behind it: canvas edits reach the engine
// through the panel manager as in the editor.
class CanvasTest : public MonitorFixture {
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(ShowPanel());
        scene = body->Scene();
        ASSERT_FALSE(scene->views().isEmpty());
        view = scene->views().first();
        manager = new BPanelManager();
        manager->resize(360, 560);
        manager->show();
        QObject::connect(body, &BPlayerPanelPreviewWidget::SignalGraphisRectClicked, manager,
                         [this](QList<QPointer<BClip>> clips, bool) {
                             // The timeline answers a canvas selection by selecting the clips.
                             body->SetCurrentClip(clips);
                             manager->onSelectClips(clips);
                         });
        QObject::connect(body, &BPlayerPanelPreviewWidget::SignalGraphicsRectRotateChanged, manager,
                         &BPanelManager::onChangeRotate);
        QObject::connect(body, &BPlayerPanelPreviewWidget::SignalGraphicsRectScaleChanged, manager,
                         &BPanelManager::onChangeScale);
        QObject::connect(body, &BPlayerPanelPreviewWidget::SignalGraphicsRectTranslationChanged, manager,
                         &BPanelManager::onChangePosition);
        QObject::connect(body, &BPlayerPanelPreviewWidget::SignalGraphicsMaskInfoChanged, manager,
                         &BPanelManager::onChangeMaskInfo);
        QObject::connect(body, &BPlayerPanelPreviewWidget::SignalGraphicsTailorChanged, manager,
                         [this](float l, float r, float t, float b) {
                             manager->onTailorVideo(BTailorLeft, l);
                             manager->onTailorVideo(BTailorRight, r);
                             manager->onTailorVideo(BTailorTop, t);
                             manager->onTailorVideo(BTailorBottom, b);
                         });
        steps = std::make_unique<QSignalSpy>(BEngineManager::Inst()->getDraftManager(),
                                             &BDraftManager::sigSaveOperator);
    }
    void TearDown() override
    {
        delete manager;
        MonitorFixture::TearDown();
    }

    QPointer<BClip> Place(float scale, QPointF pos = {})
    {
        QPointer<BClip> clip = kivotest::PlaceClip(timeline, Video(QStringLiteral("640x360"), 2), qma::ClipVideo);
        if (clip) {
            clip->SetVertexScale(scale, scale, 0, false);
            clip->SetVertexPos(static_cast<float>(pos.x()), static_cast<float>(pos.y()), 0, false);
            // The corners follow once the engine has applied both writes.
            QTest::qWaitFor(
                [&] {
                    const QList<QPointF> v = clip->GetVertexRect(500);
                    return v.size() == 4 && std::abs(v[3].x() - v[0].x() - 2 * scale) < 1e-3 &&
                           std::abs((v[0].x() + v[3].x()) / 2 - pos.x()) < 1e-3;
                },
                5000);
        }
        Settle();
        return clip;
    }
    void Settle()
    {
        timeline->SetCurPos(500, true);
        QTest::qWait(200);
        QMetaObject::invokeMethod(body, "OnPreviewWidgetUpdated");
    }
    int DrawWidth() const
    {
        int w = 0, h = 0;
        body->Preview()->GetEngineDrawArea(w, h);
        return w;
    }
    // The scene point of an engine-normalised picture point.
    QPointF SceneOf(QPointF normalised) const
    {
        CQmPreviewWidget* p = body->Preview();
        const QRectF r = scene->sceneRect();
        return p->MapNormalizedToWidget(normalised) +
               QPointF((r.width() - p->width()) * 0.5, (r.height() - p->height()) * 0.5);
    }
    void Mouse(QEvent::Type type, QPointF scenePos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        const QPoint p = view->mapFromScene(scenePos);
        QMouseEvent e(type, p, view->viewport()->mapToGlobal(p), Qt::LeftButton, buttons, mods);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void Click(QPointF scenePos, Qt::KeyboardModifiers mods = {})
    {
        Mouse(QEvent::MouseButtonPress, scenePos, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, scenePos, Qt::NoButton, mods);
        QCoreApplication::processEvents();
    }
    // A drag in steps of at most 5 scene pixels.
    void Drag(QPointF from, QPointF to)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        const int n = std::max(1, static_cast<int>(std::ceil(QLineF(from, to).length() / 5)));
        for (int i = 1; i <= n; ++i) {
            Mouse(QEvent::MouseMove, from + (to - from) * i / n, Qt::LeftButton);
        }
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    void Shot(const QString& name)
    {
        QTest::qWait(50);
        panel->grab().save(kivotest::ArtifactDir(QStringLiteral("monitor")) + QLatin1Char('/') + name);
    }
    // Mask writes wait for the panel's next pass; settle them now.
    void Flush()
    {
        if (auto* frame = manager->findChild<BFramePanel*>()) {
            frame->flushWrites();
        }
    }
    static QPointF Pos(BClip* clip)
    {
        float x = 0, y = 0;
        clip->GetVertexPos(x, y, 500);
        return {x, y};
    }
    static float Scale(BClip* clip)
    {
        float x = 0, y = 0;
        clip->GetVertexScale(x, y, 500);
        return x;
    }
    static int Rotation(BClip* clip)
    {
        int r = 0;
        clip->GetVertexRotation(r, 500);
        return r;
    }

    // Adds a 640x360 clip at 0 through a timeline widget (shown on its first
    // clip), on the main track or on a new track at row: the widget's
    // snapshots are the draft and the undo history.
    QPointer<BClip> AddThroughWidget(BTimelineWidget& widget, int row = -1)
    {
        if (!widget.isVisible()) {
            widget.resize(1200, 400);
            widget.Init();
            widget.show();
        }
        BAssetInfo asset;
        asset.type = qma::ClipVideo;
        asset.srcPath = Video(QStringLiteral("640x360"), 2);
        asset.itemName = QFileInfo(asset.srcPath).fileName();
        asset.duration = 2000;
        asset.width = 640;
        asset.height = 360;
        BTrackListWidget* tracks = widget.trackList();
        BTrackWidget* track = row < 0 ? tracks->MiddleTrackWidget() : tracks->InsertTrack(row, BTrackGeneral);
        BClipWidget* added = track ? track->AddClipWidget(asset, 0) : nullptr;
        QPointer<BClip> clip = added ? added->GetClip() : nullptr;
        Settle();
        return clip;
    }
    // The one clip of the widget's timeline (a new one after an undo).
    static QPointer<BClip> OnlyClip(BTimelineWidget& widget)
    {
        const auto list = widget.trackList()->GetAllClipWidgetList();
        return list.size() == 1 && list.first() ? list.first()->GetClip() : nullptr;
    }
    // Every clip's x position at 500 ms, in increasing order.
    static std::vector<double> Xs(BTimelineWidget& widget)
    {
        std::vector<double> xs;
        for (const auto& w : widget.trackList()->GetAllClipWidgetList()) {
            if (w && w->GetClip()) {
                xs.push_back(Pos(w->GetClip()).x());
            }
        }
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    // Undoes and redoes one step of the widget's history (the timeline is
    // rebuilt from the step reached each time), checking after each.
    static void UndoAndRedo(BTimelineWidget& widget, const std::function<void()>& undone,
                            const std::function<void()>& redone)
    {
        BTimelineWidgetJsonHelper* history = widget.JsonHelper();
        const int step = history->CurrentStep();
        history->undo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !history->UndoScheduled(); }, 10000));
        EXPECT_EQ(step - 1, history->CurrentStep());
        undone();
        history->redo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !history->RedoScheduled(); }, 10000));
        EXPECT_EQ(step, history->CurrentStep());
        redone();
    }

    // Gives the clip a circle mask and selects it on the canvas, in mask mode.
    BMaskCircleItem* CircleMask(BClip* clip)
    {
        if (clip->SetMediaParam(qma::ParamId(qma::MediaParam::MaskType), 4, 0, nullptr) != 0) {
            return nullptr;
        }
        Click(SceneOf({0, 0}));
        body->UpdateCurrentItemType(1);
        body->ChangeMaskType(4);
        Settle();
        auto* circle = qobject_cast<BMaskCircleItem*>(scene->SelectedItem());
        return circle && circle->GetItemSize().width() > 10 ? circle : nullptr;
    }

    // The clip's mask feather and mask scale at 500 ms are these.
    static void ExpectMask(BClip* clip, int feather, const float scale[2])
    {
        int value = 0;
        long long t = 500;
        clip->GetMediaParam(qma::ParamId(qma::MediaParam::MaskFeather), &value, &t, nullptr);
        EXPECT_EQ(feather, value);
        float kept[2] = {0, 0};
        int selector = 100;
        t = 500;
        ASSERT_EQ(0, clip->GetMediaParam(qma::ParamId(qma::MediaParam::Scale), &selector, &t, kept));
        EXPECT_NEAR(scale[0], kept[0], 1e-3);
        EXPECT_NEAR(scale[1], kept[1], 1e-3);
    }

    BGraphicsScene* scene = nullptr;
    QGraphicsView* view = nullptr;
    BPanelManager* manager = nullptr;
    std::unique_ptr<QSignalSpy> steps;
};

TEST_F(CanvasTest, PressSelectsTheUppermostPictureAndEmptyCanvasNothing)
{
    // The first clip placed lies on the lower track index, drawn on top.
    QPointer<BClip> small = Place(0.3f);
    QPointer<BClip> full = Place(1.0f);
    ASSERT_TRUE(small && full);
    ASSERT_LT(small->GetTrackIndex(), full->GetTrackIndex());
    QSignalSpy clicked(scene, &BGraphicsScene::SignalGraphicsItemClicked);
    auto lastClicked = [&clicked] { return clicked.last().first().value<QList<QPointer<BClip>>>(); };

    // The full-frame clip's frame covers the draw area, centred.
    body->SetCurrentClip({full});
    BGraphicsItem* frame = scene->SelectedItem();
    ASSERT_TRUE(frame);
    EXPECT_EQ(full, frame->Clip());
    EXPECT_NEAR(DrawWidth(), frame->GetItemSize().width(), 1);
    EXPECT_NEAR(SceneOf({0, 0}).x(), frame->scenePos().x(), 1);
    EXPECT_NEAR(SceneOf({0, 0}).y(), frame->scenePos().y(), 1);

    // Where both show, the upper one wins although the lower is selected.
    Click(SceneOf({0, 0}));
    ASSERT_EQ(1, clicked.count());
    EXPECT_EQ(QList<QPointer<BClip>>{small}, lastClicked());
    // Just outside the upper picture the lower one is hit.
    Click(SceneOf({0.35, 0}));
    EXPECT_EQ(QList<QPointer<BClip>>{full}, lastClicked());
    // Outside every picture: nothing.
    full->SetVertexScale(0.8f, 0.8f, 0, false);
    Settle();
    const QRectF r = scene->sceneRect();
    Click(QPointF(r.left() + 2, r.top() + 2));
    EXPECT_TRUE(lastClicked().isEmpty());
    EXPECT_FALSE(scene->SelectedItem());
}

TEST_F(CanvasTest, DestroyedClipsLeaveNoItemsBehind)
{
    QPointer<BClip> a = Place(0.5f);
    QPointer<BClip> b = Place(1.0f);
    ASSERT_TRUE(a && b);
    Click(SceneOf({0, 0}));
    ASSERT_TRUE(scene->SelectedItem());
    QPointer<BGraphicsItem> item = scene->ItemOf(a);
    ASSERT_TRUE(item);
    qDeleteAll(timeline->Tracks());
    QCoreApplication::processEvents();
    EXPECT_FALSE(a);
    EXPECT_FALSE(item) << "the gone clip's item is deleted";
    EXPECT_FALSE(scene->SelectedItem());

    QPointer<BClip> c = Place(0.5f);
    ASSERT_TRUE(c);
    QSignalSpy clicked(scene, &BGraphicsScene::SignalGraphicsItemClicked);
    Click(SceneOf({0, 0}));
    ASSERT_EQ(1, clicked.count());
    EXPECT_EQ(QList<QPointer<BClip>>{c}, clicked.last().first().value<QList<QPointer<BClip>>>());
}

TEST_F(CanvasTest, CornerRotationAndArrowEditsReachTheEngine)
{
    QPointer<BClip> clip = Place(0.5f);
    ASSERT_TRUE(clip);
    Click(SceneOf({0, 0}));
    BGraphicsItem* frame = scene->SelectedItem();
    ASSERT_TRUE(frame);
    ASSERT_EQ(clip, frame->Clip());
    Shot(QStringLiteral("canvas_frame.png"));
    const int dw = DrawWidth();

    // Bottom-right corner from scale 0.5 to 0.75: one undo step.
    steps->clear();
    const QPointF centre = frame->scenePos();
    const QPointF corner = frame->mapToScene(QPointF(frame->GetItemSize().width() / 2,
                                                     frame->GetItemSize().height() / 2));
    Drag(corner, centre + (corner - centre) * 1.5);
    EXPECT_NEAR(0.75, Scale(clip), 0.01);
    EXPECT_EQ(1, steps->count());
    Settle();
    EXPECT_NEAR(0.75 * dw, frame->GetItemSize().width(), 2);
    // The engine draws the picture as wide as the frame.
    int drawW = 0, drawH = 0;
    body->Preview()->GetEngineDrawArea(drawW, drawH);
    QImage still;
    ASSERT_TRUE(BEngineManager::Inst()->GetTimelineImgae(500, drawW, drawH, still));
    const QImage rgb = still.convertToFormat(QImage::Format_RGB32);
    int first = -1, last = -1;
    for (int x = 0; x < rgb.width(); ++x) {
        const QRgb c = rgb.pixel(x, rgb.height() / 2);
        if (qRed(c) + qGreen(c) + qBlue(c) > 24) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    EXPECT_NEAR(0.75 * dw, last - first + 1, 2);

    // A left corner dragged past the centre leaves the floor scale, not 0.
    const QPointF topLeft = frame->mapToScene(QPointF(-frame->GetItemSize().width() / 2,
                                                      -frame->GetItemSize().height() / 2));
    Drag(topLeft, frame->scenePos() + QPointF(40, 0));
    EXPECT_GT(Scale(clip), 0.f);
    EXPECT_NEAR(std::max(0.01, 4.0 / dw), Scale(clip), 1e-3);

    // Rotation 350 turned by 20 degrees reads back 10.
    clip->SetVertexScale(0.5f, 0.5f, 0, false);
    clip->SetVertexRotation(350, 0, false);
    Settle();
    const qreal h = frame->GetItemSize().height();
    const QPointF handle = frame->mapToScene(QPointF(0, h / 2 + 20));
    const double a = 110.4 * M_PI / 180;
    Drag(handle, frame->mapToScene(QPointF(std::cos(a), std::sin(a)) * (h / 2 + 20)));
    EXPECT_EQ(10, Rotation(clip));


    // Right arrow: one scene pixel, 2 / DW in engine units.
    Settle();
    const QPointF before = Pos(clip);
    scene->ChangeSelecetedItemsPos(Qt::Key_Right);
    EXPECT_NEAR(before.x() + 2.0 / dw, Pos(clip).x(), 1e-4);
    EXPECT_NEAR(before.y(), Pos(clip).y(), 1e-6);
}

TEST_F(CanvasTest, MultiSelectionMovesAllAndRefusesKeyFramesAndLimits)
{
    QPointer<BClip> a = Place(0.3f, {-0.5, 0});
    QPointer<BClip> b = Place(0.3f, {0.5, 0.2});
    ASSERT_TRUE(a && b);
    QSignalSpy clicked(scene, &BGraphicsScene::SignalGraphicsItemClicked);
    Click(SceneOf({-0.5, 0}), Qt::ControlModifier);
    Click(SceneOf({0.5, -0.2}), Qt::ControlModifier);
    // A preview refresh lays the members out again from the clips.
    Settle();
    BGraphicsMultiItem* group = scene->MultiSelectItem();
    ASSERT_TRUE(group);
    EXPECT_EQ(2, group->Members().size());
    EXPECT_EQ(2, clicked.last().first().value<QList<QPointer<BClip>>>().size());
    // The frame is the union of both pictures.
    const int dw = DrawWidth();
    const QRectF frame = group->mapRectToScene(group->FrameRect());
    EXPECT_NEAR(SceneOf({-0.5 - 0.3, 0}).x(), frame.left(), 2);
    EXPECT_NEAR(SceneOf({0.5 + 0.3, 0}).x(), frame.right(), 2);
    Shot(QStringLiteral("canvas_multi_select.png"));

    // A 20 px body drag moves both by 20 / (DW / 2): one undo step.
    steps->clear();
    const QPointF pa = Pos(a), pb = Pos(b);
    Drag(SceneOf({-0.5, 0}), SceneOf({-0.5, 0}) + QPointF(20, 0));
    EXPECT_NEAR(pa.x() + 20.0 / (dw / 2.0), Pos(a).x(), 1e-3);
    EXPECT_NEAR(pb.x() + 20.0 / (dw / 2.0), Pos(b).x(), 1e-3);
    EXPECT_NEAR(pb.y(), Pos(b).y(), 1e-3);
    EXPECT_EQ(1, steps->count());

    // A scaling step that would take one member past 5 changes no member.
    a->SetVertexScale(4.5f, 4.5f, 0, false);
    for (BSelectedRectItem* m : group->Members()) {
        m->RecordClipProperty();
    }
    EXPECT_FALSE(group->AdjustSingleItemScale(0.2f));
    EXPECT_FLOAT_EQ(4.5f, Scale(a));
    EXPECT_FLOAT_EQ(0.3f, Scale(b));
    a->SetVertexScale(0.3f, 0.3f, 0, false);

    // With position key frames on a member an arrow key shows the refusal and
    // moves nothing.
    ASSERT_TRUE(b->AddKeyframe(500, qma::ParamId(qma::MediaParam::Position), QVariant::fromValue(Pos(b)), true));
    QString shown;
    QTimer::singleShot(100, [&shown] {
        if (auto* box = qobject_cast<SuerMessageBox*>(QApplication::activeModalWidget())) {
            shown = QStringLiteral("box");
            box->done(0);
        }
    });
    const QPointF qa = Pos(a), qb = Pos(b);
    scene->ChangeSelecetedItemsPos(Qt::Key_Right);
    EXPECT_EQ(QStringLiteral("box"), shown);
    EXPECT_EQ(qa, Pos(a));
    EXPECT_EQ(qb, Pos(b));
}

TEST_F(CanvasTest, CropEdgeDragWritesTheEngineCrop)
{
    QPointer<BClip> clip = Place(0.6f);
    ASSERT_TRUE(clip);
    Click(SceneOf({0, 0}));
    bar->SetTailorBtnEnable(true);
    MonitorFixture::Click(bar->TailorButton());
    Settle();
    auto* crop = qobject_cast<BTailorRectItem*>(scene->SelectedItem());
    ASSERT_TRUE(crop);
    Shot(QStringLiteral("canvas_crop.png"));
    QSignalSpy margins(scene, &BGraphicsScene::SignalGraphicsTailorItemtChanged);
    const QRectF r = crop->TailorRect();
    const QPointF left = crop->mapToScene(QPointF(r.left(), r.center().y()));
    Drag(left, left + QPointF(0.15 * r.width(), 0));
    ASSERT_FALSE(margins.isEmpty());
    EXPECT_NEAR(15, margins.last().at(0).toFloat(), 0.5);
    EXPECT_NEAR(0, margins.last().at(1).toFloat(), 1e-3);
    qma::QmRectF engine;
    ASSERT_EQ(0, clip->GetTailorRect(engine, 500));
    EXPECT_NEAR(0.15, engine.left, 0.005);
    EXPECT_NEAR(1.0, engine.right, 1e-3);
}

TEST_F(CanvasTest, CanvasCropOfAFullFrameClipExportsFfmpegsCrop)
{
    // The crop keeps the picture in place: the exported frame is the
    // background over the cut-off 15 % and ffmpeg's crop=iw*0.85:ih:iw*0.15:0
    // of the source beside it.
    QPointer<BClip> clip = Place(1.0f);
    ASSERT_TRUE(clip);
    Click(SceneOf({0, 0}));
    bar->SetTailorBtnEnable(true);
    MonitorFixture::Click(bar->TailorButton());
    Settle();
    auto* crop = qobject_cast<BTailorRectItem*>(scene->SelectedItem());
    ASSERT_TRUE(crop);
    const QRectF r = crop->TailorRect();
    const QPointF left = crop->mapToScene(QPointF(r.left(), r.center().y()));
    Drag(left, left + QPointF(0.15 * r.width(), 0));
    qma::QmRectF engine;
    ASSERT_EQ(0, clip->GetTailorRect(engine, 500));
    ASSERT_NEAR(0.15, engine.left, 0.005);

    const QString exported = kivotest::MediaFolder() + QStringLiteral("/crop-export.mp4");
    bool done = false;
    QMetaObject::Connection ended = QObject::connect(timeline, &BTimeline::sigMakeDone, [&] { done = true; });
    qma::QmMakeConfig config;
    config.width = 640;
    config.height = 360;
    BEngineManager::Inst()->MakeTimeline(exported, config, timeline);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 120000));
    QObject::disconnect(ended);
    ASSERT_EQ(qma::MakeSucceeded, timeline->LastExportRes());
    const QImage out = kivotest::FfmpegFrame(exported, 0.5, QSize(640, 360));
    const QImage source = kivotest::FfmpegFrame(Video(QStringLiteral("640x360"), 2), 0.5, QSize(640, 360), true);
    ASSERT_FALSE(out.isNull());
    ASSERT_FALSE(source.isNull());
    out.save(kivotest::ArtifactDir(QStringLiteral("monitor")) + QStringLiteral("/canvas_crop_export.png"));
    const int cut = qRound(engine.left * 640);
    // Two columns either side of the edge are left out (filtering across
    // it). The export is lossy H.264 of a moving pattern (about 29.6 dB in
    // place); a picture shifted by 3 % of the width measures about 10 dB.
    const QImage kept = out.copy(cut + 2, 0, 640 - cut - 2, 360);
    EXPECT_GT(kivotest::Psnr(kept, source.copy(cut + 2, 0, 640 - cut - 2, 360)), 25);
    const QImage band = out.copy(0, 0, cut - 2, 360);
    QImage black(band.size(), band.format());
    black.fill(Qt::black);
    EXPECT_GT(kivotest::Psnr(band, black), 30);
}

TEST_F(CanvasTest, CircleMaskCornerAndFeatherDragsReachTheEngine)
{
    QPointer<BClip> clip = Place(1.0f);
    ASSERT_TRUE(clip);
    BMaskCircleItem* circle = CircleMask(clip);
    ASSERT_TRUE(circle);
    Shot(QStringLiteral("canvas_mask_circle.png"));

    // Bottom-right corner outwards by a fifth of the size.
    const QSizeF size = circle->GetItemSize();
    const double before = size.width() / circle->GetInitItemSize().width();
    const QPointF corner = circle->mapToScene(QPointF(size.width() / 2, size.height() / 2));
    Drag(corner, circle->scenePos() + (corner - circle->scenePos()) * 1.2);
    const float drawn = static_cast<float>(circle->GetItemSize().width() / circle->GetInitItemSize().width());
    EXPECT_NEAR(before * 1.2, drawn, 0.02);
    Flush();
    float scale[2] = {0, 0};
    int selector = 100;
    long long t = 500;
    ASSERT_EQ(0, clip->GetMediaParam(qma::ParamId(qma::MediaParam::Scale), &selector, &t, scale));
    EXPECT_NEAR(drawn, scale[0], 0.01);

    // The feather handle 100 px up: feather 100.
    Settle();
    circle->GetItemHandleRect();
    const QPointF feather = circle->mapToScene(circle->HandlePos(PT::Feather));
    Drag(feather, feather - QPointF(0, 100));
    Flush();
    int value = 0;
    t = 500;
    clip->GetMediaParam(qma::ParamId(qma::MediaParam::MaskFeather), &value, &t, nullptr);
    EXPECT_EQ(100, value);

    // Both survive the clip's draft record, read into another clip.
    QPointer<BClip> reopened = Place(1.0f);
    ASSERT_TRUE(reopened);
    QJsonObject errors;
    // The item refuses a few audio parameters of the record (0x103xx); the
    // mask's own are not among them.
    reopened->fromJson(clip->toJson(), errors);
    for (const QString& id : errors.keys()) {
        EXPECT_GE(id.toInt(), 0x10300) << id.toStdString();
    }
    ExpectMask(reopened, 100, scale);
}

TEST_F(CanvasTest, MaskDrawnOnTheCanvasSurvivesAWholeDraftSaveAndReopen)
{
    QTemporaryDir root;
    BDraftManager::setDraftFolderPath(root.path());
    BDraftManager* drafts = BEngineManager::Inst()->getDraftManager();
    ASSERT_EQ(0, drafts->initDraftPath(QString(), QStringLiteral("mask draft"), QStringLiteral("flow-mask")));
    const QString uid = drafts->uid();
    BTimelineWidget timelineWidget;
    QPointer<BClip> clip = AddThroughWidget(timelineWidget);
    ASSERT_TRUE(clip);
    BTrackListWidget* tracks = timelineWidget.trackList();

    BMaskCircleItem* circle = CircleMask(clip);
    ASSERT_TRUE(circle);
    circle->GetItemHandleRect();
    const QPointF feather = circle->mapToScene(circle->HandlePos(PT::Feather));
    Drag(feather, feather - QPointF(0, 30));  // half the handle's travel
    Flush();
    int drawnFeather = 0;
    long long t = 500;
    clip->GetMediaParam(qma::ParamId(qma::MediaParam::MaskFeather), &drawnFeather, &t, nullptr);
    ASSERT_EQ(50, drawnFeather);
    float drawnScale[2] = {0, 0};
    int selector = 100;
    t = 500;
    ASSERT_EQ(0, clip->GetMediaParam(qma::ParamId(qma::MediaParam::Scale), &selector, &t, drawnScale));

    ASSERT_EQ(0, timelineWidget.JsonHelper()->saveDraft(false));
    QSignalSpy opened(timelineWidget.JsonHelper(), &BTimelineWidgetJsonHelper::sigDraftOpened);
    ASSERT_TRUE(drafts->readDraft(uid, QStringLiteral("flow-reopen")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 20000));
    EXPECT_EQ(0, opened.at(0).at(0).toInt());
    ASSERT_EQ(1, tracks->GetAllClipWidgetList().size());
    QPointer<BClip> reopened = tracks->GetAllClipWidgetList().first()->GetClip();
    ASSERT_TRUE(reopened);
    EXPECT_NE(clip, reopened);  // a clip made from the draft
    int type = 0;
    reopened->GetMediaParam(qma::ParamId(qma::MediaParam::MaskType), &type, nullptr, nullptr);
    EXPECT_EQ(4, type);
    ExpectMask(reopened, 50, drawnScale);
}

TEST_F(CanvasTest, ACanvasDragIsOneStepOfTheTimelinesUndo)
{
    BTimelineWidget timelineWidget;
    QPointer<BClip> clip = AddThroughWidget(timelineWidget);
    ASSERT_TRUE(clip);
    clip->SetVertexScale(0.5f, 0.5f, 0, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(Scale(clip) - 0.5f) < 1e-3; }, 5000));
    Settle();
    BTimelineWidgetJsonHelper* history = timelineWidget.JsonHelper();
    history->reinitialize();  // the history starts at scale 0.5
    ASSERT_EQ(1, history->History().size());

    Click(SceneOf({0, 0}));
    BGraphicsItem* frame = scene->SelectedItem();
    ASSERT_TRUE(frame);
    ASSERT_EQ(clip, frame->Clip());
    const QPointF centre = frame->scenePos();
    const QPointF corner =
        frame->mapToScene(QPointF(frame->GetItemSize().width() / 2, frame->GetItemSize().height() / 2));
    Drag(corner, centre + (corner - centre) * 1.5);
    ASSERT_NEAR(0.75, Scale(clip), 0.01);
    ASSERT_EQ(2, history->History().size());

    // One undo takes the whole drag back; one redo brings it again.
    auto scaleIs = [&](double scale) {
        QPointer<BClip> now = OnlyClip(timelineWidget);
        ASSERT_TRUE(now);
        EXPECT_NEAR(scale, Scale(now), 0.01);
    };
    UndoAndRedo(timelineWidget, [&] { scaleIs(0.5); }, [&] { scaleIs(0.75); });
}

TEST_F(CanvasTest, AGroupDragIsOneStepOfTheTimelinesUndo)
{
    BTimelineWidget timelineWidget;
    QPointer<BClip> a = AddThroughWidget(timelineWidget);
    QPointer<BClip> b = AddThroughWidget(timelineWidget, 1);
    ASSERT_TRUE(a && b);
    for (auto [clip, x] : {std::pair<BClip*, float>{a, -0.5f}, {b, 0.5f}}) {
        clip->SetVertexScale(0.3f, 0.3f, 0, false);
        clip->SetVertexPos(x, 0, 0, false);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(Pos(a).x() + 0.5) < 1e-3 && std::abs(Pos(b).x() - 0.5) < 1e-3; },
                                5000));
    Settle();
    BTimelineWidgetJsonHelper* history = timelineWidget.JsonHelper();
    history->reinitialize();
    const std::vector<double> before = Xs(timelineWidget);

    Click(SceneOf({-0.5, 0}), Qt::ControlModifier);
    Click(SceneOf({0.5, 0}), Qt::ControlModifier);
    Settle();
    ASSERT_TRUE(scene->MultiSelectItem());
    ASSERT_EQ(2, scene->MultiSelectItem()->Members().size());
    Drag(SceneOf({-0.5, 0}), SceneOf({-0.5, 0}) + QPointF(20, 0));
    const std::vector<double> after = Xs(timelineWidget);
    ASSERT_EQ(2u, after.size());
    ASSERT_GT(after[0] - before[0], 1e-3);
    ASSERT_EQ(2, history->History().size());

    auto xsAre = [&](const std::vector<double>& xs) {
        const std::vector<double> now = Xs(timelineWidget);
        ASSERT_EQ(2u, now.size());
        EXPECT_NEAR(xs[0], now[0], 1e-3);
        EXPECT_NEAR(xs[1], now[1], 1e-3);
    };
    UndoAndRedo(timelineWidget, [&] { xsAre(before); }, [&] { xsAre(after); });
}

}  // namespace
