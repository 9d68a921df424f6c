// The crop label and the colour button.
#include "CKvColorToolButton.h"
#include "CKvCommonDialogs.h"
#include "CKvCropLabel.h"
#include "WidgetTestSupport.h"

#include <QColorDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace {

QRectF rounded(const QRectF& r)
{
    auto q = [](double v) { return std::round(v * 1000) / 1000; };
    return QRectF(q(r.x()), q(r.y()), q(r.width()), q(r.height()));
}

// A label of 800 x 450 showing a picture over its whole area.
struct CropFixture : wtest::Host {
    CKvCropLabel* label;
    CropFixture() : wtest::Host(900, 500)
    {
        label = new CKvCropLabel(&window);
        label->setGeometry(0, 0, 800, 450);
        QPixmap picture(800, 450);
        QPainter p(&picture);
        QLinearGradient g(0, 0, 800, 450);
        g.setColorAt(0, QColor("#3A5D73"));
        g.setColorAt(1, QColor("#E46459"));
        p.fillRect(picture.rect(), g);
        p.end();
        label->setPixmap(picture);
        label->setOriginRect(QRectF(0, 0, 800, 450));
        label->show();
    }
    // Drags from `from` by (dx, dy) in one-pixel steps.
    void drag(QPointF from, int dx, int dy)
    {
        wtest::Press(label, from);
        const int n = std::max(std::abs(dx), std::abs(dy));
        for (int i = 1; i <= n; ++i)
            wtest::MoveHeld(label, from + QPointF(dx * i / n, dy * i / n));
        wtest::Release(label, from + QPointF(dx, dy));
    }
};

}  // namespace

TEST(CKvCropLabel, EveryChoiceFitsTheLargestCentredRectangleInsideThePicture)
{
    wtest::Host host;
    CKvCropLabel label(&host.window);
    label.setOriginRect(QRectF(0, 0, 1920, 1080));
    struct Case {
        CKvCropLabel::AspectRatio choice;
        QRectF expected;
    } cases[] = {
        {CKvCropLabel::AspectFree, QRectF(0, 0, 1920, 1080)},
        {CKvCropLabel::Aspect9_16, QRectF(656.25, 0, 607.5, 1080)},
        {CKvCropLabel::Aspect3_4, QRectF(555, 0, 810, 1080)},
        {CKvCropLabel::Aspect1_1, QRectF(420, 0, 1080, 1080)},
        {CKvCropLabel::Aspect4_3, QRectF(240, 0, 1440, 1080)},
        {CKvCropLabel::Aspect16_9, QRectF(0, 0, 1920, 1080)},
        {CKvCropLabel::Aspect21_9, QRectF(0, 128.571, 1920, 822.857)},
    };
    for (const Case& c : cases) {
        label.setCropRectRatio(c.choice);
        EXPECT_EQ(rounded(label.getCropRect()), c.expected) << c.choice;
    }

    // Pictures wider than 16:9 and narrower than 9:16 keep every choice
    // inside, at its ratio.
    const double ratios[] = {0, 0.5625, 0.75, 1, 4.0 / 3, 16.0 / 9, 21.0 / 9};
    for (const QRectF& origin : {QRectF(10, 20, 2400, 800), QRectF(0, 0, 400, 1000), QRectF(5, 5, 1000, 1000)}) {
        label.setOriginRect(origin);
        for (int choice = 1; choice <= 6; ++choice) {
            label.setCropRectRatio(CKvCropLabel::AspectRatio(choice));
            const QRectF r = label.getCropRect();
            EXPECT_TRUE(origin.adjusted(-0.001, -0.001, 0.001, 0.001).contains(r)) << choice;
            EXPECT_NEAR(r.width() / r.height(), ratios[choice], 1e-6) << choice;
            EXPECT_TRUE(qFuzzyCompare(r.width(), origin.width()) || qFuzzyCompare(r.height(), origin.height()));
            EXPECT_NEAR(r.center().x(), origin.center().x(), 1e-6);
            EXPECT_NEAR(r.center().y(), origin.center().y(), 1e-6);
        }
    }
}

TEST(CKvCropLabel, HitTestFindsCornersEdgesAndInside)
{
    wtest::Host host;
    CKvCropLabel label(&host.window);
    label.setCropRect(QRectF(100, 100, 200, 200));
    struct Case {
        QPointF point;
        int region;
    } cases[] = {
        {{106, 106}, CKvCropLabel::RegionTopLeft},     {{107, 106}, CKvCropLabel::RegionInside},
        {{107, 103}, CKvCropLabel::RegionTop},         {{300, 100}, CKvCropLabel::RegionRight},
        {{299, 100}, CKvCropLabel::RegionTopRight},    {{100, 299}, CKvCropLabel::RegionBottomLeft},
        {{299, 299}, CKvCropLabel::RegionBottomRight}, {{150, 298}, CKvCropLabel::RegionBottom},
        {{101, 150}, CKvCropLabel::RegionLeft},        {{99, 150}, CKvCropLabel::RegionOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label.region(c.point), c.region) << c.point.x() << "," << c.point.y();
}

TEST(CKvCropLabel, DragsMoveAndResizeWithinThePictureAndNeverBelow50)
{
    CropFixture f;
    // A bottom-right corner dragged +300, +300 stops where the bottom meets
    // the picture's edge.
    f.label->setCropRect(QRectF(100, 100, 400, 200));
    f.drag(QPointF(499, 299), 300, 300);
    EXPECT_EQ(f.label->getCropRect(), QRectF(100, 100, 550, 350));
    wtest::Screenshot(f.label, "crop_label");

    // Square lock: the corner keeps the rectangle square and inside.
    f.label->setCropRectRatio(CKvCropLabel::Aspect1_1);
    ASSERT_EQ(f.label->getCropRect(), QRectF(175, 0, 450, 450));
    f.drag(QPointF(620, 445), -100, -30);
    QRectF r = f.label->getCropRect();
    EXPECT_DOUBLE_EQ(r.width(), r.height());
    EXPECT_LT(r.width(), 450);

    // The right edge: width 50 is accepted, 49 is not.
    f.label->setCropRectRatio(CKvCropLabel::AspectFree);
    f.label->setCropRect(QRectF(100, 100, 100, 100));
    f.drag(QPointF(198, 150), -48, 0);
    EXPECT_EQ(f.label->getCropRect().width(), 50);
    f.drag(QPointF(148, 150), -1, 0);
    EXPECT_EQ(f.label->getCropRect().width(), 50);

    // Moving: against the left bound it narrows, against the right it stops.
    f.label->setCropRect(QRectF(20, 100, 100, 100));
    f.drag(QPointF(70, 150), -40, 0);
    EXPECT_EQ(f.label->getCropRect(), QRectF(0, 100, 80, 100));
    f.label->setCropRect(QRectF(650, 100, 100, 100));
    f.drag(QPointF(700, 150), 80, 0);
    EXPECT_EQ(f.label->getCropRect(), QRectF(700, 100, 100, 100));

    // A drag that starts outside changes nothing.
    f.drag(QPointF(10, 10), 100, 100);
    EXPECT_EQ(f.label->getCropRect(), QRectF(700, 100, 100, 100));

    const QVector<QRectF> masks = f.label->getDisCropRect();
    EXPECT_EQ(masks, QVector<QRectF>({QRectF(0, 0, 700, 450), QRectF(800, 0, 0, 450), QRectF(700, 0, 100, 100),
                                      QRectF(700, 200, 100, 250)}));
}

TEST(CKvColorToolButton, StartsWhiteAndMarksThePaletteEntryOfItsColour)
{
    wtest::Host host;
    CKvColorToolButton button(&host.window);
    EXPECT_EQ(button.objectName(), "ColorButton");
    EXPECT_EQ(button.findChildren<QWidget*>("colorContainer").size(), 2);
    EXPECT_NE(button.findChild<QPushButton*>("labelArrow"), nullptr);
    EXPECT_EQ(button.paletteContainer()->objectName(), "popContainer");
    const QList<QToolButton*> entries = button.findChildren<QToolButton*>("btn_color");
    ASSERT_EQ(entries.size(), 65);
    ASSERT_NE(button.findChild<QToolButton*>("btn_more"), nullptr);
    auto marked = [&] {
        QStringList out;
        for (QToolButton* e : entries)
            if (e->styleSheet().contains("#ff6490"))
                out << e->styleSheet().section(';', 0, 0);
        return out;
    };
    EXPECT_EQ(button.getColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(marked(), QStringList({"background: #FFFFFF"}));

    QSignalSpy changed(&button, &CKvColorToolButton::signalColorChange);
    button.setColor(QColor(205, 205, 205, 128));
    EXPECT_EQ(marked(), QStringList({"background: #CDCDCD"}));
    EXPECT_EQ(button.getColor(), QColor(205, 205, 205, 255));
    button.setColor(QColor(18, 52, 86, 128));
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(button.getColor().alpha(), 128);
    button.setColor(QColor("#989898"));
    EXPECT_EQ(marked().size(), 1);
    EXPECT_EQ(changed.count(), 0);

    button.setMultiColor();
    EXPECT_EQ(button.swatch()->text(), "     --");
    EXPECT_EQ(button.getColor(), QColor("#989898"));
    button.initColorBtn();
    EXPECT_EQ(button.findChildren<QToolButton*>("btn_color").size(), 65);
    EXPECT_EQ(button.swatch()->text(), "");

    // A palette click emits that colour once.
    entries[7]->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QColor>(), QColor("#E46459"));
    EXPECT_EQ(button.getColor(), QColor("#E46459"));

    button.setGeometry(20, 20, 40, 24);
    button.show();
    button.popupMenu()->popup(button.mapToGlobal(QPoint(0, 24)));
    QTest::qWaitForWindowExposed(button.popupMenu());
    wtest::Screenshot(button.popupMenu(), "colour_palette");
    button.popupMenu()->hide();
}

TEST(CKvColorToolButton, MoreOpensTheColourDialogAndItsOkSetsThatColour)
{
    wtest::Host host;
    CKvColorToolButton button(&host.window);
    QSignalSpy changed(&button, &CKvColorToolButton::signalColorChange);
    QColorDialog::setCustomColor(0, Qt::red);
    QPointer<CKvColorDialog> seen;
    QTimer::singleShot(50, [&] {
        seen = qobject_cast<CKvColorDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(seen);
        seen->colorDialog()->setCurrentColor(QColor("#F2CED2"));
        seen->findChild<QPushButton*>("btnOk")->click();
    });
    button.findChild<QToolButton*>("btn_more")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull());  // deleted when closed
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QColor>(), QColor("#F2CED2"));
    EXPECT_EQ(button.getColor(), QColor("#F2CED2"));
    EXPECT_EQ(QColorDialog::customColor(0), QColor(Qt::white));
    int marked = 0;
    for (QToolButton* e : button.findChildren<QToolButton*>("btn_color"))
        marked += e->styleSheet().contains("#ff6490") ? 1 : 0;
    EXPECT_EQ(marked, 1);
}

TEST(CKvColorToolButton, AButtonDeletedWhileItsDialogIsOpenLeavesTheDialogWorking)
{
    wtest::Host host;
    QPointer<CKvColorToolButton> button = new CKvColorToolButton(&host.window);
    QPointer<CKvColorDialog> seen;
    QTimer::singleShot(50, [&] {
        seen = qobject_cast<CKvColorDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(seen);
        button->deleteLater();
        QTimer::singleShot(50, [&] {
            EXPECT_TRUE(button.isNull());
            seen->findChild<QPushButton*>("btnOk")->click();
        });
    });
    button->findChild<QToolButton*>("btn_more")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(seen.isNull());
}
