#include "BaseCustomDialog.h"
#include "CKvCommonDialogs.h"
#include "CKvWaitingDialog.h"
#include "KvWidgetUtils.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

namespace {

// Saves what the widget renders under the test display.
void screenshot(QWidget* w, const QString& name)
{
    w->show();
    QCoreApplication::processEvents();
    const QPixmap pm = w->grab();
    ASSERT_FALSE(pm.isNull()) << name.toStdString();
    EXPECT_TRUE(pm.save(kivotest::ArtifactDir("dialogs") + "/" + name + ".png")) << name.toStdString();
}

// Runs exec() and performs the action once the dialog's loop runs.
int execWith(QDialog& d, const std::function<void()>& action)
{
    QTimer::singleShot(0, &d, action);
    return d.exec();
}

struct Parent {
    QWidget window;
    Parent()
    {
        window.resize(800, 600);
        window.show();
    }
};

}  // namespace

TEST(MessageBox, EveryKindRendersWithItsSizeLabelsAndButtons)
{
    kivotest::App();
    Parent parent;
    struct Expect {
        int type;
        QSize size;
        const char* textLabel;
        int buttons;
        bool icon;
    } expects[] = {
        {1, {313, 264}, "labelText", 2, true},      {2, {313, 264}, "labelText", 2, true},
        {3, {320, 274}, "labelText", 2, true},      {4, {310, 224}, "labelText", 2, true},
        {5, {330, 254}, "labelText", 1, true},      {6, {280, 220}, "labelTextRelease", 1, true},
        {7, {320, 300}, "labelTextOther", 1, true}, {8, {340, 254}, "labelText", 2, true},
        {9, {320, 274}, "labelText", 2, true},      {10, {450, 350}, "labelText", 1, true},
        {11, {313, 264}, "labelText", 2, true},     {12, {330, 254}, "labelText", 2, true},
        {13, {330, 254}, "labelText", 2, true},     {14, {330, 254}, "labelText", 2, true},
        {15, {530, 288}, "labelText", 2, true},     {16, {330, 254}, "labelText", 2, true},
        {17, {330, 254}, "labelText", 2, true},     {18, {320, 254}, "labelText", 1, true},
        {21, {320, 264}, "labelText", 1, false},
    };
    for (const Expect& e : expects) {
        SuerMessageBox box("Main text", "Detail line", SuerMessageBox::BoxType(e.type), &parent.window);
        EXPECT_EQ(box.size(), e.size) << e.type;
        EXPECT_EQ(box.minimumSize(), e.size) << e.type;
        ASSERT_NE(box.findChild<QLabel*>(e.textLabel), nullptr) << e.type;
        EXPECT_EQ(box.findChild<QLabel*>(e.textLabel)->text(), "Main text");
        int buttons = 0;
        for (QPushButton* b : box.findChildren<QPushButton*>())
            buttons += b->objectName() != "btn_close";
        EXPECT_EQ(buttons, e.buttons) << e.type;
        EXPECT_EQ(box.findChild<QLabel*>("labelIcon")->isVisibleTo(&box), e.icon) << e.type;
        EXPECT_EQ(box.findChild<QLabel*>("labelInfo")->isVisibleTo(&box), e.type != 6) << e.type;
        if (e.icon) {
            EXPECT_FALSE(box.findChild<QLabel*>("labelIcon")->pixmap(Qt::ReturnByValue).isNull()) << e.type;
        }
        screenshot(&box, QStringLiteral("SuerMessageBox-%1").arg(e.type));
        box.hide();
    }
    // An empty detail text hides its line.
    SuerMessageBox plain("Only text", "", SuerMessageBox::BoxTypeGotIt, &parent.window);
    EXPECT_FALSE(plain.findChild<QLabel*>("labelInfo")->isVisibleTo(&plain));
}

TEST(MessageBox, ButtonsEscapeAndCloseEndExecWithTheirCodes)
{
    kivotest::App();
    Parent parent;
    struct Case {
        int type;
        const char* button;  // object name, "ESC" or "btn_close"
        int result;
    } cases[] = {
        {1, "Yes", 1},  {1, "Cancel", 0},    {3, "Yes", 1},  {3, "No", 0},    {4, "Yes", 1},
        {4, "No", 2},   {4, "btn_close", 0}, {4, "ESC", 0},  {5, "login", 1}, {7, "Yes", 1},
        {16, "Yes", 1}, {16, "Cancel", 0},   {12, "Yes", 1}, {21, "Yes", 1},
    };
    for (const Case& c : cases) {
        SuerMessageBox box("t", "i", SuerMessageBox::BoxType(c.type), &parent.window);
        const int r = execWith(box, [&] {
            if (QString(c.button) == "ESC") {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&box, &esc);
            } else {
                box.findChild<QPushButton*>(c.button)->click();
            }
        });
        EXPECT_EQ(r, c.result) << c.type << " " << c.button;
        EXPECT_EQ(box.IsEscapePressed(), QString(c.button) == "ESC") << c.type << " " << c.button;
    }
}

TEST(MessageBox, PackageButtonsOpenTheirPageAndKeepTheBoxOpen)
{
    kivotest::App();
    Parent parent;
    QList<QUrl> opened;
    kivo::SetExternalUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    for (int type : {12, 13, 14}) {
        SuerMessageBox box("t", "i", SuerMessageBox::BoxType(type), &parent.window);
        const int r = execWith(box, [&] {
            box.findChild<QPushButton*>("Cancel")->click();
            EXPECT_TRUE(box.isVisible()) << type;
            box.findChild<QPushButton*>("Yes")->click();
        });
        EXPECT_EQ(r, 1) << type;
    }
    kivo::SetExternalUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 3);
    for (const QUrl& u : opened)
        EXPECT_TRUE(u.scheme() == "https" || u.scheme() == "http") << u.toString().toStdString();
    EXPECT_FALSE(kivo::OpenExternalUrl(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(kivo::OpenExternalUrl(QUrl("javascript:alert(1)")));
}

TEST(MessageBox, DeleteKindsRecordTheirClickEvents)
{
    kivotest::App();
    Parent parent;
    std::vector<SensorsEvent> events;
    SensorsDataManager::GetInstance()->SetEventSink([&](const SensorsEvent& e) { events.push_back(e); });
    {
        SuerMessageBox box("t", "i", SuerMessageBox::BoxTypeDeleteDrafts, &parent.window);
        execWith(box, [&] { box.findChild<QPushButton*>("Yes")->click(); });
    }
    {
        SuerMessageBox box("t", "i", SuerMessageBox::BoxTypeDeleteWork, &parent.window);
        execWith(box, [&] { box.findChild<QPushButton*>("Cancel")->click(); });
    }
    {
        SuerMessageBox box("t", "i", SuerMessageBox::BoxTypeDeleteWarn, &parent.window);
        execWith(box, [&] { box.findChild<QPushButton*>("Yes")->click(); });
    }
    SensorsDataManager::GetInstance()->SetEventSink(nullptr);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].eventId, "editor.homepage.draft.multimanage-delete-popup.click");
    EXPECT_EQ(events[0].fields.at(0), std::make_pair(std::string("click_type"), std::string("confirm")));
    EXPECT_EQ(events[1].eventId, "editor.homepage.my-work.delete-popup.click");
    EXPECT_EQ(events[1].fields.at(0).second, "cancel");
}

TEST(MessageBox, SureCheckBoxReportsTheCheckState)
{
    kivotest::App();
    Parent parent;
    SureCheckMessageBox box("Generate?", "", SureCheckMessageBox::BoxTypeSubtitleTracks, &parent.window);
    EXPECT_EQ(box.size(), QSize(324, 240));
    EXPECT_TRUE(box.getCheckState());
    box.SetCheckBoxChecked(false);
    screenshot(&box, "SureCheckMessageBox-0");
    EXPECT_EQ(execWith(box, [&] { box.findChild<QPushButton*>("Yes")->click(); }), 1);
    EXPECT_FALSE(box.getCheckState());
}

TEST(DialogBase, MaskCoversAndFollowsTheParentAndPausesPlayback)
{
    kivotest::App();
    Parent parent;
    int pauses = 0;
    BaseCustomDialog::SetPausePlaybackHook([&] { ++pauses; });
    {
        BaseCustomDialog dialog(&parent.window);
        EXPECT_EQ(pauses, 1);
        QFrame* mask = dialog.maskFrame();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->parentWidget(), &parent.window);
        EXPECT_EQ(mask->geometry(), QRect(0, 0, 800, 600));
        EXPECT_EQ(mask->styleSheet(), "background: rgba(0, 0, 0, 0.6);");
        dialog.SetMaskRadius(8);
        EXPECT_EQ(mask->styleSheet(), "background: rgba(0, 0, 0, 0.6);border-radius: 8px;");
        parent.window.resize(1000, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(mask->geometry(), QRect(0, 0, 1000, 700));
        dialog.resize(300, 200);
        screenshot(&dialog, "BaseCustomDialog");
        EXPECT_TRUE(mask->isVisible());
        screenshot(&parent.window, "BaseCustomDialog-parent-masked");
        dialog.hide();
        EXPECT_FALSE(mask->isVisible());
        dialog.show();
        dialog.MaskHide();
        EXPECT_FALSE(mask->isVisible());
    }
    EXPECT_TRUE(parent.window.findChildren<QFrame*>("dialogMask").isEmpty());
    BaseCustomDialog orphan;
    EXPECT_EQ(orphan.maskFrame(), nullptr);
    orphan.SetMaskRadius(4);
    orphan.MaskHide();

    BaseCustomBackgroundImageDialog image(QRect(0, 0, 400, 300), &parent.window);
    ASSERT_NE(image.maskFrame(), nullptr);
    EXPECT_EQ(image.maskFrame()->geometry(), QRect(0, 0, 400, 300));
    image.resize(240, 160);
    screenshot(&image, "BaseCustomBackgroundImageDialog");
    screenshot(&parent.window, "BaseCustomBackgroundImageDialog-parent");
    BaseCustomDialog::SetPausePlaybackHook(nullptr);
    EXPECT_EQ(pauses, 3);
}

TEST(WaitingDialog, CancelSignalsTellTheButtonFromOtherCloses)
{
    kivotest::App();
    Parent parent;
    CKvWaitingDialog dialog("Working...", &parent.window);
    screenshot(&dialog, "CKvWaitingDialog");
    dialog.hide();
    QSignalSpy plain(&dialog, &CKvWaitingDialog::signalbtnCancelclicked);
    QSignalSpy typed(&dialog, &CKvWaitingDialog::signalbtnCancelclickedType);
    execWith(dialog, [&] { dialog.findChild<QPushButton*>("btnCancel")->click(); });
    execWith(dialog, [&] { dialog.close(); });
    execWith(dialog, [&] { dialog.accept(); });
    ASSERT_EQ(plain.count(), 2);
    ASSERT_EQ(typed.count(), 2);
    EXPECT_TRUE(typed.at(0).at(0).toBool());
    EXPECT_FALSE(typed.at(1).at(0).toBool());
}

TEST(ProgressDialogs, ProgressAndReverseReportValuesAndCancel)
{
    kivotest::App();
    Parent parent;
    BProgressDialog progress("Exporting", &parent.window);
    QSignalSpy changed(&progress, &BProgressDialog::sigValueChange);
    QSignalSpy finished(&progress, &BProgressDialog::sigFinish);
    QSignalSpy cancelled(&progress, &BProgressDialog::sigCancel);
    progress.setValue(0);  // same as the current value: ignored
    progress.setValue(40);
    progress.setValue(40);
    EXPECT_EQ(progress.findChild<QLabel*>("labelProgress")->text(), "Exporting 40 %");
    screenshot(&progress, "BProgressDialog");
    progress.setValue(100);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(progress.value(), 100);
    progress.findChild<QPushButton*>("btnCancel")->click();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(progress.property("cancel").toBool());
    EXPECT_FALSE(progress.isVisible());

    CKvReverseDialog reverse(&parent.window);
    EXPECT_EQ(reverse.text(), "Clip is being reversed...0%");
    reverse.updateProgress(37);
    EXPECT_EQ(reverse.text(), "Clip is being reversed...37%");
    screenshot(&reverse, "CKvReverseDialog");
    reverse.hide();
    QSignalSpy rejected(&reverse, &QDialog::rejected);
    const int r = execWith(reverse, [&] { reverse.findChild<QPushButton*>("btnCancel")->click(); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(rejected.count(), 1);
    reverse.updateProgress(80);
    EXPECT_EQ(reverse.text(), "Clip is being reversed...37%");
}

TEST(CommonDialogs, MessageColourAndTextInput)
{
    kivotest::App();
    Parent parent;
    CKvMsgDialog msg("", "Delete these files?", &parent.window, true);
    EXPECT_FALSE(msg.findChild<QLabel*>("labelText")->isVisibleTo(&msg));
    EXPECT_TRUE(msg.findChild<QPushButton*>("btnCancel")->isVisibleTo(&msg));
    msg.setOkText("Delete");
    screenshot(&msg, "CKvMsgDialog");
    msg.hide();
    EXPECT_EQ(execWith(msg, [&] { msg.findChild<QPushButton*>("btnOk")->click(); }), 1);
    EXPECT_EQ(execWith(msg, [&] { msg.findChild<QPushButton*>("btnCancel")->click(); }), 0);

    QPointer<CKvColorDialog> colour = new CKvColorDialog(&parent.window);
    QColor picked;
    QObject::connect(colour, &CKvColorDialog::currentColorChanged, [&](const QColor& c) { picked = c; });
    EXPECT_EQ(colour->colorDialog()->currentColor(), QColor(Qt::white));
    screenshot(colour, "CKvColorDialog");
    colour->hide();
    colour->colorDialog()->setCurrentColor(QColor(10, 20, 30));
    execWith(*colour, [&] { colour->findChild<QPushButton*>("btnOk")->click(); });
    EXPECT_EQ(picked, QColor(10, 20, 30));
    kivotest::WaitFor([&] { return colour.isNull(); }, 1000);
    EXPECT_TRUE(colour.isNull());  // deleted itself when closed

    BTTSInputDialog input(&parent.window, "Rename", "voice", 5);
    QSignalSpy closed(&input, &BTTSInputDialog::closePage);
    input.lineEdit()->setText("much too long");
    EXPECT_EQ(input.currentText(), "much ");
    screenshot(&input, "BTTSInputDialog");
    input.hide();
    execWith(input, [&] { input.findChild<QPushButton*>("btnOk")->click(); });
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed.at(0).at(0).toBool());
}

TEST(CommonDialogs, InformationDialogsRender)
{
    kivotest::App();
    Parent parent;
    CKvVersionUpdateDialog version(&parent.window);
    screenshot(&version, "CKvVersionUpdateDialog");
    CKvPolicyDialog policy("Policy", ":/res/does-not-exist.html", &parent.window);
    EXPECT_FALSE(policy.browser()->toPlainText().isEmpty());
    screenshot(&policy, "CKvPolicyDialog");
    QPointer<CKvDeviceInfoDialog> device = new CKvDeviceInfoDialog(&parent.window);
    EXPECT_GE(device->lines().size(), 5);
    screenshot(device, "CKvDeviceInfoDialog");
    device->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(device.isNull());
    GuideDetail detail{"", "How to use text to video", {"Write a script", "Pick a voice"}, ""};
    CKvGuideDialog guide(detail, &parent.window);
    screenshot(&guide, "CKvGuideDialog");
}

TEST(CommonDialogs, CountDownAndToastCloseByThemselves)
{
    kivotest::App();
    KvCountDownDialog count(3, nullptr, 20);
    EXPECT_EQ(count.size(), QSize(136, 136));
    EXPECT_EQ(count.currentText(), "3");
    QStringList seen{count.currentText()};
    QObject::connect(&count, &KvCountDownDialog::sigTick,
                     [&](unsigned int left) { seen << (left ? count.currentText() : QStringLiteral("closed")); });
    EXPECT_EQ(count.exec(), QDialog::Accepted);
    EXPECT_EQ(seen, QStringList({"3", "2", "1", "closed"}));
    utils::PopupCountDownDlg(0);  // returns at once

    QPointer<KvToast> toast = KvToast::ShowToast("Saved", nullptr, 50);
    ASSERT_FALSE(toast.isNull());
    EXPECT_TRUE(toast->isVisible());
    screenshot(toast, "KvToast");
    EXPECT_TRUE(kivotest::WaitFor([&] { return toast.isNull(); }, 2000));
}

#include "BShortcutEditDialog.h"
#include "Slider.h"

#include <QTest>

TEST(Widgets, SliderMapsHandlePositionsAndEmitsOnlyOnChange)
{
    kivotest::App();
    Slider slider(20, 0, 100, nullptr);
    EXPECT_GE(slider.minimumWidth(), 100);
    EXPECT_EQ(slider.height(), 18);
    slider.resize(114, 18);  // 100 pixels of travel plus the handle
    slider.show();
    QSignalSpy changed(&slider, &Slider::ValueChanged);
    slider.setValue(20);
    EXPECT_EQ(changed.count(), 0);
    slider.setValue(500);
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(slider.valueAt(7), 0);
    EXPECT_EQ(slider.valueAt(57), 50);
    EXPECT_EQ(slider.valueAt(500), 100);
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(37, 9));
    EXPECT_EQ(slider.value(), 30);
    auto* handle = slider.findChild<QPushButton*>("sliderHandle");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->x() + handle->width() / 2, 37);
    screenshot(&slider, "Slider");
}

TEST(CommonDialogs, ShortcutEditorRefusesConflictsAndHandsOverChanges)
{
    kivotest::App();
    Parent parent;
    BShortcutEditDialog::KeyMap applied;
    BShortcutEditDialog::SetKeyMapHooks(
        [] {
            return BShortcutEditDialog::KeyMap{{"split", "Ctrl+B"}, {"undo", "Ctrl+Z"}};
        },
        [] {
            return QMap<QString, QString>{{"split", "Split clip"}};
        },
        [&](const BShortcutEditDialog::KeyMap& m) { applied = m; });
    BShortcutEditDialog dialog(&parent.window);
    screenshot(&dialog, "BShortcutEditDialog");
    dialog.setSequence("split", "Ctrl+Z");
    EXPECT_FALSE(dialog.save());
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(dialog.findChild<QLabel*>("labelInfo")->isVisibleTo(&dialog));
    dialog.setSequence("split", "Ctrl+K");
    EXPECT_TRUE(dialog.save());
    EXPECT_EQ(applied.value("split"), "Ctrl+K");
    EXPECT_EQ(applied.value("undo"), "Ctrl+Z");
    BShortcutEditDialog::SetKeyMapHooks(nullptr, nullptr, nullptr);
}
