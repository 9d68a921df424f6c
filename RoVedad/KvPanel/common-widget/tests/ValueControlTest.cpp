// Sliders, spin boxes, their pairs and multi-value kin, the red slider and
// the progress slider.
#include "BProgressSlider.h"
#include "BRedSlider.h"
#include "CKvIntSlider.h"
#include "CKvMultiSlider.h"
#include "CKvSlider.h"
#include "CKvSpinBox.h"
#include "ScrollArea.h"
#include "WidgetTestSupport.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Collapses repeated entries ("value" x N -> "value").
Log squeeze(const Log& log)
{
    Log out;
    for (const std::string& s : log)
        if (out.empty() || out.back() != s)
            out.push_back(s);
    return out;
}

template <typename Pair, typename Value>
void logPair(Pair* pair, Log& log)
{
    QObject::connect(pair, &Pair::sliderMousePressed, [&log] { log.push_back("pressed"); });
    QObject::connect(pair, QOverload<Value>::of(&Pair::valueChanged), [&log](Value) { log.push_back("value"); });
    QObject::connect(pair, &Pair::sliderMouseReleased, [&log] { log.push_back("released"); });
}

// Step buttons of the application's spin boxes sit in the right 16 pixels.
QPoint upButton(QWidget* spin) { return QPoint(spin->width() - 6, 3); }
QPoint downButton(QWidget* spin) { return QPoint(spin->width() - 6, spin->height() - 3); }
void clickAt(QWidget* w, QPoint p)
{
    wtest::Press(w, p);
    wtest::Release(w, p);
}

}  // namespace

TEST(ValueControls, PressDragReleaseOnEveryPairBracketsTheValueChanges)
{
    wtest::Host host;
    struct Case {
        const char* name;
        std::function<std::pair<QWidget*, QSlider*>(QWidget*, Log&)> make;
    } cases[] = {
        {"CKvIntSlider",
         [](QWidget* p, Log& log) {
             auto* pair = new CKvIntSlider(p);
             logPair<CKvIntSlider, int>(pair, log);
             return std::make_pair<QWidget*, QSlider*>(pair, pair->slider());
         }},
        {"CKvDoubleSlider",
         [](QWidget* p, Log& log) {
             auto* pair = new CKvDoubleSlider(p);
             pair->setRange(0.0, 10.0);
             pair->setSpinBoxDecimals(3);
             logPair<CKvDoubleSlider, double>(pair, log);
             return std::make_pair<QWidget*, QSlider*>(pair, pair->slider());
         }},
        {"CKvMultiIntSlider",
         [](QWidget* p, Log& log) {
             auto* pair = new CKvMultiIntSlider(p);
             pair->setParamsEqual(false);
             logPair<CKvMultiIntSlider, int>(pair, log);
             return std::make_pair<QWidget*, QSlider*>(pair, pair->slider());
         }},
        {"CKvMultiDoubleSlider",
         [](QWidget* p, Log& log) {
             auto* pair = new CKvMultiDoubleSlider(p);
             pair->setRange(0.0, 10.0);
             pair->setSpinBoxDecimals(3);
             logPair<CKvMultiDoubleSlider, double>(pair, log);
             return std::make_pair<QWidget*, QSlider*>(pair, pair->slider());
         }},
    };
    int row = 0;
    for (const Case& c : cases) {
        Log log;
        auto made = c.make(&host.window, log);
        made.first->setGeometry(20, 20 + 40 * row++, 320, 24);
        made.first->show();
        QCoreApplication::processEvents();
        QSlider* slider = made.second;
        const int y = slider->height() / 2;
        wtest::Press(slider, QPoint(40, y));
        const int afterPress = slider->value();
        for (int x = 50; x <= 120; x += 10)
            wtest::MoveHeld(slider, QPoint(x, y));
        wtest::Release(slider, QPoint(120, y));
        EXPECT_GT(slider->value(), afterPress) << c.name;
        EXPECT_EQ(squeeze(log), Log({"pressed", "value", "released"})) << c.name;
        EXPECT_GE(std::count(log.begin(), log.end(), "value"), 5) << c.name;
    }
    wtest::Screenshot(&host.window, "value_pairs");
}

TEST(ValueControls, AWheelTurnOverAnyControlScrollsTheScrollAreaAndKeepsTheValue)
{
    wtest::Host host(400, 300);
    auto* area = new ScrollArea(&host.window);
    area->setGeometry(0, 0, 400, 300);
    auto* content = new QWidget();
    content->setFixedSize(380, 2000);
    auto* layout = new QVBoxLayout(content);

    auto* slider = new CKvSlider(content);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(50);
    auto* spin = new CKvSpinBox(content);
    spin->setValue(50);
    auto* dspin = new CKvDoubleSpinBox(content);
    dspin->setValue(50);
    auto* multi = new CKvMultiSlider(content);
    multi->setOrientation(Qt::Horizontal);
    multi->setRange(0, 100);
    multi->setValue(50);
    auto* mspin = new CKvMultiSpinBox(content);
    mspin->setCustomRange(0, 100);
    mspin->setValue(50);
    auto* mdspin = new CKvMultiDoubleSpinBox(content);
    mdspin->setCustomRange(0, 100);
    mdspin->setValue(50);
    auto* red = new BRedSlider(content);
    red->setOrientation(Qt::Horizontal);
    red->setRange(0, 1000);
    red->setValue(500);
    auto* pair = new CKvIntSlider(content);
    pair->setValue(50);
    for (QWidget* w : std::initializer_list<QWidget*>{slider, spin, dspin, multi, mspin, mdspin, red, pair})
        layout->addWidget(w);
    layout->addStretch();
    area->setWidget(content);
    area->show();
    QCoreApplication::processEvents();

    struct Target {
        const char* name;
        QWidget* receiver;
        std::function<double()> value;
    } targets[] = {
        {"CKvSlider", slider, [=] { return double(slider->value()); }},
        {"CKvSpinBox", spin->findChild<QLineEdit*>(), [=] { return double(spin->value()); }},
        {"CKvDoubleSpinBox", dspin->findChild<QLineEdit*>(), [=] { return dspin->value(); }},
        {"CKvMultiSlider", multi, [=] { return double(multi->value()); }},
        {"CKvMultiSpinBox", mspin->findChild<QLineEdit*>(), [=] { return double(mspin->value()); }},
        {"CKvMultiDoubleSpinBox", mdspin->findChild<QLineEdit*>(), [=] { return mdspin->value(); }},
        {"BRedSlider", red, [=] { return double(red->value()); }},
        {"CKvIntSlider", pair->slider(), [=] { return double(pair->value()); }},
    };
    for (const Target& t : targets) {
        const double before = t.value();
        const int scrolled = area->verticalScrollBar()->value();
        wtest::WheelDown(t.receiver);
        EXPECT_GT(area->verticalScrollBar()->value(), scrolled) << t.name;
        EXPECT_EQ(t.value(), before) << t.name;
        area->verticalScrollBar()->setValue(0);
    }
}

TEST(CKvSlider, SnapsToThePageStepFillsFromZeroAndDrawsTicksUpToMaximumPlusOne)
{
    wtest::Host host;
    CKvSlider slider(&host.window, true);
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(-100, 100);
    slider.setPageStep(5);
    struct Snap {
        int in, out;
    } snaps[] = {{7, 5}, {8, 10}, {-8, -5}, {10, 10}, {0, 0}};
    for (const Snap& s : snaps) {
        slider.setValue(s.in);
        EXPECT_EQ(slider.value(), s.out) << s.in;
    }

    // Fill from the value to just left of the middle, in the fill colour.
    slider.setShowTickMarks(false);
    slider.setGeometry(10, 10, 220, 14);
    slider.show();
    slider.setValue(-30);
    QImage image = slider.grab().toImage();
    const int span = slider.width() - 14;
    const int x0 = QStyle::sliderPositionFromValue(-100, 100, 0, span) + 7;
    const int xv = QStyle::sliderPositionFromValue(-100, 100, -30, span) + 7;
    const QColor fill(0x9F, 0xA1, 0xB2);
    EXPECT_EQ(image.pixelColor((xv + x0) / 2, 6), fill);
    EXPECT_NE(image.pixelColor(x0 + 20, 6), fill);
    wtest::Screenshot(&slider, "slider_negative");

    CKvSlider ticks(&host.window, true);
    ticks.setOrientation(Qt::Horizontal);
    ticks.setRange(0, 9);
    ticks.setTickInterval(5);
    ticks.setPageStep(5);
    ticks.setGeometry(10, 40, 200, 14);
    ticks.show();
    ticks.repaint();
    const QList<QPoint> marks = ticks.tickPositions();
    ASSERT_EQ(marks.size(), 3);  // 0, 5 and 10
    EXPECT_LT(marks[0].x(), marks[1].x());
    EXPECT_LE(marks[2].x(), ticks.width() - 7 - 2);

    // Disabled look: 20 % grey for the fill and ticks.
    ticks.setEnabledWithStyle(false);
    EXPECT_EQ(ticks.subPageColor(), QColor("#339FA1B2"));
    EXPECT_EQ(ticks.tickColor(), QColor("#339FA1B2"));
    ticks.setSubPageColor("#FF0000");
    ticks.setEnabledWithStyle(true);
    EXPECT_EQ(ticks.subPageColor(), QColor("#9FA1B2"));
}

TEST(CKvSlider, ARightPressOnlyReportsThePress)
{
    wtest::Host host;
    CKvSlider slider(&host.window);
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setGeometry(10, 10, 200, 14);
    slider.show();
    QSignalSpy pressed(&slider, &CKvSlider::sliderMousePressed);
    QSignalSpy released(&slider, &CKvSlider::sliderMouseReleased);
    wtest::Press(&slider, QPoint(150, 7), Qt::RightButton);
    wtest::Release(&slider, QPoint(150, 7), Qt::RightButton);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(slider.value(), 0);
    wtest::Press(&slider, QPoint(150, 7));
    EXPECT_GT(slider.value(), 60);
    wtest::Release(&slider, QPoint(150, 7));
    EXPECT_EQ(released.count(), 1);
}

TEST(CKvSpinBox, StepsKeysAndFocusEmitTheirSignalsInOrder)
{
    wtest::Host host;
    auto* spin = new CKvSpinBox(&host.window);
    spin->setGeometry(20, 20, 80, 20);
    spin->setRange(0, 10);
    spin->setValue(5);
    spin->show();
    Log log;
    for (auto [signal, name] : std::initializer_list<std::pair<void (CKvSpinBox::*)(), const char*>>{
             {&CKvSpinBox::startSteping, "startSteping"},
             {&CKvSpinBox::endSteping, "endSteping"},
             {&CKvSpinBox::startTracking, "startTracking"},
             {&CKvSpinBox::endTracking, "endTracking"},
             {&CKvSpinBox::focusIn, "focusIn"},
             {&CKvSpinBox::focusOut, "focusOut"},
             {&CKvSpinBox::signalSaveSpinBoxValue, "save"}}) {
        const std::string n = name;
        QObject::connect(spin, signal, [&log, n] { log.push_back(n); });
    }
    QObject::connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), [&log](int) { log.push_back("value"); });

    spin->setFocus();
    EXPECT_EQ(log, Log({"startTracking", "focusIn"}));
    EXPECT_EQ(spin->findChild<QLineEdit*>()->selectedText(), "5");
    log.clear();
    clickAt(spin, upButton(spin));
    EXPECT_EQ(log, Log({"startSteping", "value", "save", "endTracking", "endSteping"}));
    EXPECT_EQ(spin->value(), 6);
    log.clear();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(log, Log({"value"}));
    spin->setValue(10);
    log.clear();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_TRUE(log.empty());

    // Escape undoes the edit and leaves the field, which still saves.
    spin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(spin, "3");
    QTest::keyClick(spin, Qt::Key_Escape);
    EXPECT_EQ(log, Log({"focusOut", "save"}));
    EXPECT_EQ(spin->value(), 10);
    EXPECT_FALSE(spin->hasFocus());

    // Typing and Return take the value over and leave the field.
    spin->setFocus();
    log.clear();
    spin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(spin, "7");
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(spin->value(), 7);
    EXPECT_EQ(log, Log({"value", "focusOut", "save"}));

    // A right release on the unfocused text: a menu-showing receiver keeps
    // it unfocused; without one it focuses like a left click.
    QObject::connect(spin, &CKvSpinBox::showFunctionMenu, [](bool& shown) { shown = true; });
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    wtest::Release(edit, QPoint(5, 5), Qt::RightButton);
    EXPECT_FALSE(spin->hasFocus());
    wtest::Release(edit, QPoint(5, 5), Qt::LeftButton);
    EXPECT_TRUE(spin->hasFocus());
    spin->clearFocus();
    spin->setReadOnly(true);
    wtest::Release(edit, QPoint(5, 5), Qt::LeftButton);
    EXPECT_FALSE(spin->hasFocus());
    spin->setReadOnly(false);

    // A prefix pushes the number to the right end.
    spin->SetPrefix("X");
    const QMargins m = edit->textMargins();
    EXPECT_EQ(m.left(), edit->fontMetrics().horizontalAdvance("X") + 10);
    EXPECT_EQ(m.right(), 10);
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    wtest::Screenshot(spin, "spinbox_prefix");
}

TEST(CKvDoubleSpinBox, AStepSavesAfterEndingTrackingAndReturnAnnouncesTheEdit)
{
    wtest::Host host;
    auto* spin = new CKvDoubleSpinBox(&host.window);
    spin->move(20, 20);
    spin->show();
    EXPECT_EQ(spin->size(), QSize(65, 20));
    Log log;
    QObject::connect(spin, &CKvDoubleSpinBox::endTracking, [&log] { log.push_back("endTracking"); });
    QObject::connect(spin, &CKvDoubleSpinBox::signalSaveSpinBoxValue, [&log] { log.push_back("save"); });
    QObject::connect(spin, &CKvDoubleSpinBox::signalLineEditValueChange, [&log] { log.push_back("edited"); });
    QObject::connect(spin, &CKvDoubleSpinBox::focusOut, [&log] { log.push_back("focusOut"); });
    QObject::connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged),
                     [&log](double) { log.push_back("value"); });
    spin->setFocus();
    clickAt(spin, upButton(spin));
    EXPECT_EQ(log, Log({"value", "endTracking", "save"}));
    log.clear();
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(log, Log({"focusOut", "save", "edited"}));
}

TEST(CKvDoubleSlider, TheSliderCountsThousandthsOfTheRoundedField)
{
    wtest::Host host;
    CKvDoubleSlider pair(&host.window);
    pair.setRange(0.0, 2.0);
    pair.setSpinBoxDecimals(2);
    EXPECT_DOUBLE_EQ(pair.spinBox()->singleStep(), 0.02);
    EXPECT_EQ(pair.slider()->minimum(), 0);
    EXPECT_EQ(pair.slider()->maximum(), 2000);
    QSignalSpy changed(&pair, &CKvDoubleSlider::valueChanged);
    pair.slider()->setValue(1234);
    EXPECT_DOUBLE_EQ(pair.value(), 1.23);
    EXPECT_EQ(pair.slider()->value(), 1230);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 1.23);
    pair.slider()->setValue(1232);
    EXPECT_EQ(changed.count(), 1);
    pair.setValue(2.01);
    EXPECT_EQ(pair.slider()->value(), 2000);  // clamped by the field's range
    pair.setRange(-1.5, 3.0);
    pair.setValue(2.01);
    EXPECT_EQ(pair.slider()->value(), 2009);
    EXPECT_EQ(pair.slider()->minimum(), -1500);
    EXPECT_EQ(pair.getData("never"), "");

    CKvIntSlider ints(&host.window);
    QSignalSpy intChanged(&ints, &CKvIntSlider::valueChanged);
    ints.setValue(0);
    EXPECT_EQ(intChanged.count(), 0);
    ints.setValue(40);
    EXPECT_EQ(intChanged.count(), 1);
    EXPECT_EQ(ints.slider()->value(), 40);
}

TEST(CKvMultiSpinBox, DifferingValuesStepAsOffsetsThatTheOwnerMayRefuse)
{
    wtest::Host host;
    auto* pair = new CKvMultiIntSlider(&host.window);
    pair->setGeometry(20, 20, 300, 24);
    pair->show();
    pair->setParamsEqual(false);
    CKvMultiSpinBox* spin = pair->spinBox();
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    EXPECT_EQ(edit->text(), "--");

    std::vector<int> steps;
    bool accept = true;
    QObject::connect(pair, &CKvMultiIntSlider::dValueChanged, [&](int step, bool& ok) {
        steps.push_back(step);
        ok = accept;
    });
    QSignalSpy values(pair, &CKvMultiIntSlider::valueChanged);
    QSignalSpy tracking(spin, &CKvMultiSpinBox::endTracking);
    QSignalSpy saved(spin, &CKvMultiSpinBox::signalSaveMultiSpinBox);

    accept = false;
    clickAt(spin, upButton(spin));
    EXPECT_EQ(edit->text(), "--");
    EXPECT_EQ(tracking.count(), 0);
    EXPECT_EQ(saved.count(), 0);
    accept = true;
    spin->setFocus();  // as a click into the field does
    clickAt(spin, upButton(spin));
    EXPECT_EQ(edit->text(), "+1");
    clickAt(spin, upButton(spin));
    EXPECT_EQ(edit->text(), "+2");
    wtest::Screenshot(pair, "multi_offset");
    clickAt(spin, downButton(spin));
    EXPECT_EQ(edit->text(), "+1");
    clickAt(spin, downButton(spin));
    EXPECT_EQ(edit->text(), "+0");
    EXPECT_EQ(steps, std::vector<int>({1, 1, 1, -1, -1}));
    EXPECT_EQ(tracking.count(), 4);
    EXPECT_EQ(values.count(), 0);

    // Leaving the field (the steps focused it) keeps the clips as they are:
    // the offset text is never taken as a value.
    clickAt(spin, upButton(spin));
    ASSERT_EQ(edit->text(), "+1");
    QTest::keyClick(spin, Qt::Key_Tab);
    spin->clearFocus();
    EXPECT_EQ(values.count(), 0);
    EXPECT_FALSE(spin->paramsEqual());
    EXPECT_EQ(edit->text(), "--");

    // Moving the pointer out restores "--" after an offset.
    clickAt(spin, upButton(spin));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(spin, &leave);
    EXPECT_EQ(edit->text(), "--");
    spin->clearFocus();
    EXPECT_EQ(values.count(), 0);
}

TEST(CKvMultiSpinBox, FocusClearsTheDashesAndOnlyATypedValueSetsAllClips)
{
    wtest::Host host;
    auto* pair = new CKvMultiIntSlider(&host.window);
    pair->setGeometry(20, 20, 300, 24);
    pair->show();
    pair->setRange(-100, 100);
    pair->setDefaultValue(0);
    pair->setSpinBoxSuffix("%");
    pair->setParamsEqual(false);
    CKvMultiSpinBox* spin = pair->spinBox();
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    QSignalSpy values(pair, &CKvMultiIntSlider::valueChanged);

    // Focus in and out without typing: nothing is set, "--" comes back.
    spin->setFocus();
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
    QTest::keyClick(spin, Qt::Key_Escape);
    EXPECT_FALSE(spin->hasFocus());
    EXPECT_EQ(edit->text(), "--");
    spin->setFocus();
    spin->clearFocus();
    EXPECT_EQ(edit->text(), "--");
    EXPECT_EQ(values.count(), 0);

    // Typed text stays when the pointer leaves, even one that looks like an
    // offset.
    spin->setFocus();
    QTest::keyClicks(spin, "-5");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(spin, &leave);
    EXPECT_EQ(edit->text(), "-5");
    QTest::keyClick(spin, Qt::Key_Escape);
    QTest::keyClick(spin, Qt::Key_Escape);
    EXPECT_EQ(values.count(), 0);
    pair->setParamsEqual(false);

    // Typing the default value and Return sets it on every clip (through
    // default - step), and the suffix shows again.
    spin->setFocus();
    QTest::keyClicks(spin, "0");
    QTest::keyClick(spin, Qt::Key_Return);
    ASSERT_EQ(values.count(), 2);
    EXPECT_EQ(values.at(0).at(0).toInt(), -1);
    EXPECT_EQ(values.at(1).at(0).toInt(), 0);
    EXPECT_TRUE(spin->paramsEqual());
    EXPECT_EQ(spin->suffix(), "%");

    // The Up key in "--" starts from the default value.
    pair->setParamsEqual(false);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 1);
    pair->setParamsEqual(false);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->value(), -1);
    spin->clearFocus();
}

TEST(CKvMultiDoubleSpinBox, OffsetsShowTwoDecimals)
{
    wtest::Host host;
    auto* pair = new CKvMultiDoubleSlider(&host.window);
    pair->setRange(0.0, 1.0);
    pair->setGeometry(20, 20, 300, 24);
    pair->show();
    pair->setParamsEqual(false);
    CKvMultiDoubleSpinBox* spin = pair->spinBox();
    QObject::connect(pair, &CKvMultiDoubleSlider::dValueChanged, [](double, bool&) {});
    QLineEdit* edit = spin->findChild<QLineEdit*>();
    clickAt(spin, upButton(spin));
    EXPECT_EQ(edit->text(), "+0.01");
    for (int i = 0; i < 3; ++i)
        clickAt(spin, downButton(spin));
    EXPECT_EQ(edit->text(), "-0.02");
    spin->clearFocus();

    pair->setRange(0.0, 3.0);
    pair->setValue(2.01);
    EXPECT_EQ(pair->slider()->value(), 2009);
}

TEST(CKvMultiSlider, SnapsToThePageStepAndReportsClicksOnGreyedControls)
{
    wtest::Host host;
    CKvMultiSlider ticks(&host.window, true);
    ticks.setRange(-100, 100);
    ticks.setPageStep(10);
    for (auto [in, out] : {std::pair{15, 10}, {16, 20}, {-16, -10}}) {
        ticks.setValue(in);
        EXPECT_EQ(ticks.value(), out) << in;
    }

    auto* pair = new CKvMultiIntSlider(&host.window);
    pair->setGeometry(20, 60, 300, 24);
    pair->show();
    QSignalSpy ash(pair, &CKvMultiIntSlider::sigAshClick);
    pair->setEnableStyle(false);
    wtest::Screenshot(pair, "multi_disabled");
    wtest::Release(pair->slider(), QPoint(30, 7));
    EXPECT_EQ(ash.count(), 1);
    wtest::Release(pair->spinBox()->findChild<QLineEdit*>(), QPoint(5, 5));
    EXPECT_EQ(ash.count(), 2);
}

TEST(BRedSlider, SettlesOnWholeHundreds)
{
    wtest::Host host;
    BRedSlider red(&host.window);
    red.setOrientation(Qt::Horizontal);
    red.setRange(0, 500);
    for (auto [value, grid] : {std::pair{149, 1}, {150, 2}, {250, 3}, {0, 0}}) {
        red.setValue(value);
        EXPECT_EQ(red.getGridValue(), grid) << value;
    }
    red.setGridValue(2);
    EXPECT_EQ(red.value(), 200);
    EXPECT_EQ(red.changeSliderValue(163), 200);

    red.setTickInterval(100);
    red.setGeometry(10, 10, 620, 12);
    red.show();
    red.setValue(0);
    QCoreApplication::processEvents();
    wtest::Screenshot(&red, "red_slider");

    // A click jumps to the nearest hundred.
    wtest::Press(&red, QPoint(200, 6));
    EXPECT_EQ(red.value() % 100, 0);
    const int clicked = red.value();
    EXPECT_GT(clicked, 0);
    // A drag passes through every value and settles at release.
    int x = 200;
    while (red.value() != 349 && x < 620)
        wtest::MoveHeld(&red, QPoint(++x, 6));
    ASSERT_EQ(red.value(), 349);
    wtest::Release(&red, QPoint(x, 6));
    EXPECT_EQ(red.value(), 300);

    // A right-button drag moves nothing and snaps nothing.
    red.setValue(349);
    wtest::Press(&red, QPoint(100, 6), Qt::RightButton);
    wtest::MoveHeld(&red, QPoint(400, 6), Qt::RightButton);
    wtest::Release(&red, QPoint(400, 6), Qt::RightButton);
    EXPECT_EQ(red.value(), 349);
}

TEST(BProgressSlider, ClicksJumpDragsReportMovesAndEveryReleaseSetsTheValue)
{
    wtest::Host host;
    BProgressSlider slider(&host.window);
    EXPECT_EQ(slider.objectName(), "slider_progress");
    EXPECT_EQ(slider.focusPolicy(), Qt::NoFocus);
    slider.setRange(0, 1000);
    slider.setGeometry(10, 10, 100, 20);
    slider.show();
    QCoreApplication::processEvents();
    Log log;
    QObject::connect(&slider, &BProgressSlider::sliderPressed,
                     [&log](bool down) { log.push_back(down ? "down" : "up"); });
    QObject::connect(&slider, &BProgressSlider::sliderValueMoving, [&log](qint64) { log.push_back("moving"); });
    QObject::connect(&slider, &BProgressSlider::sliderValueChanged,
                     [&log](qint64 v) { log.push_back("changed " + std::to_string(v)); });

    // Beside the handle: the value jumps at the press, no value signal yet.
    wtest::Press(&slider, QPointF(50, 10));
    EXPECT_EQ(slider.value(), 500);
    EXPECT_EQ(log, Log({"down"}));
    wtest::Release(&slider, QPointF(99.6, 10));
    EXPECT_EQ(log, Log({"down", "up", "changed 1000"}));

    log.clear();
    wtest::Press(&slider, QPointF(30, 10));
    wtest::Release(&slider, QPointF(-3, 10));
    EXPECT_EQ(log, Log({"down", "up", "changed 0"}));

    // On the handle: nothing at the press, moves while dragging.
    log.clear();
    slider.setValue(500);
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.minimum = 0;
    option.maximum = 1000;
    option.sliderPosition = option.sliderValue = 500;
    option.orientation = Qt::Horizontal;
    const QPoint handle =
        slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
    wtest::Press(&slider, handle);
    EXPECT_EQ(slider.value(), 500);
    wtest::MoveHeld(&slider, handle + QPoint(10, 0));
    wtest::MoveHeld(&slider, handle + QPoint(20, 0));
    wtest::Release(&slider, handle + QPoint(20, 0));
    EXPECT_EQ(squeeze(log), Log({"down", "moving", "up", "changed " + std::to_string(slider.value())}));

    // Large ranges do not overflow.
    slider.setRange(0, 2000000000);
    log.clear();
    wtest::Press(&slider, QPointF(75, 10));
    wtest::Release(&slider, QPointF(75, 10));
    EXPECT_EQ(log.back(), "changed 1500000000");
}
