// The pictures of the property area are drawn: the key-frame strip at rest,
// on hover and when keyed; the mask kinds and the chroma-key switch of the
// frame panel with its style sheet; the collapse tab; the multi-selection
// picture; the key-frame notice box's card; the speed panel's curve presets,
// player buttons and arrows.
#include "PanelTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "BBlankPanels.h"
#include "BFramePanel.h"
#include "BKeyframeButton.h"
#include "BPanelManager.h"
#include "BSpeedPanel.h"
#include "KvStartup.h"

using namespace panel_test;

namespace {

QImage Argb(const QPixmap& pm) { return pm.toImage().convertToFormat(QImage::Format_ARGB32); }

// What the widget itself paints, on a transparent ground (no window
// background, no children).
QImage OwnPaint(QWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// The picture a resource gives at a size, as a button's icon would draw it.
QImage Resource(const QString& path, QSize size) { return Argb(QIcon(path).pixmap(size)); }

// Applies the application's style sheet for one test and takes it away after.
class AppStyleSheet {
public:
    AppStyleSheet()
    {
        m_before = qApp->styleSheet();
        kivo::InitResources();
        m_loaded = kivo::LoadStyleSheet(*static_cast<QApplication*>(QCoreApplication::instance()));
    }
    ~AppStyleSheet() { qApp->setStyleSheet(m_before); }
    bool loaded() const { return m_loaded; }

private:
    QString m_before;
    bool m_loaded = false;
};

class PanelPicturesTest : public PanelFixture {};

}  // namespace

TEST_F(PanelPicturesTest, KeyFrameStripShowsItsPicturesAtRestOnHoverAndWhenKeyed)
{
    AppStyleSheet sheet;
    ASSERT_TRUE(sheet.loaded());
    BKeyframeButton strip;
    strip.show();
    const QSize size(12, 12);
    struct Case {
        const char* button;
        bool checked;
        const char* atRest;
        const char* onHover;
    };
    const Case cases[] = {
        {"preButton", false, "preFrame", "preFrame_hover"},
        {"nextButton", false, "nextFrame", "nextFrame_hover"},
        {"keyframeResetButton", false, "reset", "reset-hover"},
        {"frameButton", false, "keyFrame", "addKeyFrame"},
        {"frameButton", true, "activationKeyFrame", "deletekeyframe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.checked ? " checked" : ""));
        auto* b = strip.findChild<QPushButton*>(QLatin1String(c.button));
        ASSERT_TRUE(b);
        b->setStyleSheet(QString());  // back to the application's rules
        b->setChecked(c.checked);
        b->style()->unpolish(b);
        b->style()->polish(b);
        const QString dir = QStringLiteral(":/res/svg/keyframe/");
        const QImage rest = Resource(dir + c.atRest + ".svg", size);
        const QImage hover = Resource(dir + c.onHover + ".svg", size);
        ASSERT_TRUE(HasInk(rest));
        ASSERT_TRUE(HasInk(hover));
        EXPECT_NE(rest, hover);
        EXPECT_EQ(rest, Argb(b->icon().pixmap(size)));

        QEvent enter(QEvent::HoverEnter);
        QCoreApplication::sendEvent(b, &enter);
        EXPECT_EQ(hover, Argb(b->icon().pixmap(size)));
        QEvent leave(QEvent::HoverLeave);
        QCoreApplication::sendEvent(b, &leave);
        EXPECT_EQ(rest, Argb(b->icon().pixmap(size)));
    }
}

TEST_F(PanelPicturesTest, FramePanelShowsMaskKindsSwitchAndItsStyleSheet)
{
    BFramePanel panel;
    panel.resize(380, 900);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_TRUE(panel.styleSheet().contains(QStringLiteral("#maskButton")));

    const std::pair<const char*, const char*> kinds[] = {
        {"empty", "Empty"}, {"linear", "Liner"}, {"mirror", "Mirror"}, {"rectangular", "Rectangle"}, {"circle", "Circle"}};
    QList<QImage> seen;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.first);
        auto* b = panel.findChild<QPushButton*>(QLatin1String(k.first));
        ASSERT_TRUE(b);
        const QImage shown = Argb(b->icon().pixmap(b->iconSize()));
        EXPECT_TRUE(HasInk(shown));
        EXPECT_EQ(Resource(QStringLiteral(":/res/svg/mask/%1.svg").arg(k.second), b->iconSize()), shown);
        EXPECT_FALSE(seen.contains(shown));  // each kind has a picture of its own
        seen << shown;
    }
    for (const char* flip : {"button_LRMirror", "button_UDMirror"}) {
        auto* b = panel.findChild<QPushButton*>(QLatin1String(flip));
        ASSERT_TRUE(b) << flip;
        EXPECT_TRUE(HasInk(Argb(b->icon().pixmap(b->iconSize())))) << flip;
    }
    Screenshot(&panel, "frame_base");
    panel.findChild<QPushButton*>(QStringLiteral("maskButton"))->click();
    Screenshot(&panel, "frame_mask_kinds");

    // the chroma-key switch: off, then on
    panel.findChild<QPushButton*>(QStringLiteral("cutoutButton"))->click();
    auto* toggle = panel.findChild<QPushButton*>(QStringLiteral("cutout_radiobutton"));
    ASSERT_TRUE(toggle);
    const QImage off = Argb(toggle->icon().pixmap(toggle->iconSize()));
    EXPECT_TRUE(HasInk(off));
    EXPECT_EQ(Resource(QStringLiteral(":/switch_off.svg"), toggle->iconSize()), off);
    Screenshot(&panel, "frame_cutout_off");
}

TEST_F(PanelPicturesTest, CollapseTabMultiSelectionPictureAndNoticeCardAreDrawn)
{
    BPanelManager manager;
    manager.resize(420, 600);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    ASSERT_TRUE(manager.collapseButton());
    EXPECT_TRUE(HasInk(OwnPaint(manager.collapseButton())));

    BWarningPanel warning;
    warning.resize(380, 400);
    warning.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&warning));
    auto* picture = warning.findChild<QLabel*>(QStringLiteral("label_multi1"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(HasInk(OwnPaint(picture)));
    Screenshot(&warning, "warning_multiselect");

    // The notice about key-framed properties draws its card from its style sheet.
    bool card = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            if (auto* inner = dialog->findChild<QWidget*>(QStringLiteral("SuerMessageBox")))
                card = HasInk(OwnPaint(inner));
            dialog->grab().save(kivotest::ArtifactDir(QStringLiteral("panels")) + "/keyframe_notice.png");
            dialog->accept();
        }
    });
    closer.start(50);
    ASSERT_TRUE(QMetaObject::invokeMethod(&warning, "slotAshClick"));
    EXPECT_TRUE(card);
}

TEST_F(PanelPicturesTest, SpeedPanelShowsCurvePresetsPlayerButtonsAndArrows)
{
    BSpeedPanel panel;
    panel.resize(380, 900);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QList<QImage> seen;
    for (const char* key :
         {"none", "custom", "montage", "heroHour", "bulletTime", "jumpCut", "flashForward", "flashBack"}) {
        SCOPED_TRACE(key);
        auto* b = panel.findChild<QPushButton*>(QLatin1String(key));
        ASSERT_TRUE(b);
        const QImage shown = Argb(b->icon().pixmap(b->iconSize()));
        EXPECT_TRUE(HasInk(shown));
        EXPECT_FALSE(seen.contains(shown));
        seen << shown;
    }
    for (const char* name : {"btnPlay", "btnAddDel"}) {
        auto* b = panel.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        EXPECT_TRUE(HasInk(Argb(b->icon().pixmap(b->iconSize())))) << name;
    }
    for (const char* name : {"label_5", "label_arrow", "label_timeSpeedicon"}) {
        auto* label = panel.findChild<QLabel*>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_FALSE(label->pixmap(Qt::ReturnByValue).isNull()) << name;
    }
    Screenshot(&panel, "speed_pictures");
}
