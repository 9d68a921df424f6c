#include "CKvGlobalApp.h"
#include "KvProcessUtil.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QFileOpenEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {
class PressCounter : public QWidget {
public:
    int presses = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};
}  // namespace

TEST(AppObject, GlobalSignalsSeeMainWindowEventsFirstAndMayStopThem)
{
    kivotest::App();
    CKvGlobalApp* app = CKvGlobalApp::Inst();
    ASSERT_NE(app, nullptr);
    bool stop = false;
    int seen = 0;
    QObject::connect(app, &CKvGlobalApp::globalMousePressed, [&](QEvent*, bool* handled) {
        ++seen;
        *handled = stop;
    });
    QSignalSpy keys(app, &CKvGlobalApp::globalKeyPressed);

    struct Case {
        const char* name;
        bool stop;
        int delivered;
        int seen;
    } cases[] = {
        {"MainEditWindowWindow", false, 1, 1},
        {"MainEditWindowWindow", true, 0, 1},
        {"QComboBoxPrivateContainerClassWindow", true, 0, 1},
        {"SomethingElse", true, 1, 0},
    };
    for (const Case& c : cases) {
        PressCounter w;
        w.setObjectName(c.name);
        w.resize(50, 50);
        w.show();
        stop = c.stop;
        seen = 0;
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_EQ(w.presses, c.delivered) << c.name << " " << c.stop;
        EXPECT_EQ(seen, c.seen) << c.name << " " << c.stop;
    }
    PressCounter main;
    main.setObjectName("MainEditWindowWindow");
    QTest::keyClick(&main, Qt::Key_A);
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(main.keys, 1);

    app->setWindowInstance(&main);
    EXPECT_EQ(app->windowInstance(), &main);

    QSignalSpy launch(app, &CKvGlobalApp::sigLaunchMessage);
    QFileOpenEvent open(QUrl("kivo://showCloudDraft?id=5"));
    QCoreApplication::sendEvent(app, &open);
    ASSERT_EQ(launch.count(), 1);
    const kivo::LaunchMessage m = kivo::ParseLaunchMessage(launch.at(0).at(0).toString());
    EXPECT_EQ(m.kind, kivo::LaunchMessage::ShowCloudDraft);
    EXPECT_EQ(m.cloudDraftId, "5");
}

TEST(ProcessHelpers, AliveUntilItEnds)
{
    kivotest::App();
    EXPECT_TRUE(kivo::IsProcessAlive(getpid()));
    EXPECT_FALSE(kivo::IsProcessAlive(0));
    EXPECT_FALSE(kivo::IsProcessAlive(-5));
    QProcess p;
    p.start("sleep", {"10"});
    ASSERT_TRUE(p.waitForStarted(3000));
    const qint64 pid = p.processId();
    EXPECT_TRUE(kivo::IsProcessAlive(pid));
    p.kill();
    ASSERT_TRUE(p.waitForFinished(3000));
    EXPECT_FALSE(kivo::IsProcessAlive(pid));
}

#include <QTranslator>

TEST(Resources, StyleSheetAndChineseTranslationLoad)
{
    QApplication* app = kivotest::App();
    EXPECT_TRUE(kivo::LoadStyleSheet(*app));
    EXPECT_TRUE(app->styleSheet().contains("QLabel#labelInfo"));
    ASSERT_TRUE(kivo::InstallTranslations(*app));
    EXPECT_EQ(QCoreApplication::translate("SuerMessageBox", "confirm"), QString::fromUtf8("确认"));
    EXPECT_EQ(QCoreApplication::translate("CKvReverseDialog", "Clip is being reversed...%1%").arg(5),
              QString::fromUtf8("片段倒放中...5%"));
    for (QTranslator* t : app->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(QCoreApplication::translate("SuerMessageBox", "confirm"), "confirm");
    // Pictures named with a .png path resolve to the vector originals.
    EXPECT_FALSE(QPixmap(":res/icons/delete_warn.png").isNull());
    EXPECT_FALSE(QPixmap(":/logo-mainEdit").isNull());
}
