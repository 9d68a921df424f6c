// Replacing a clip's material with a picked file: the checks of the file,
// the file dialog reached from the clip menu, the preview, the replacement in
// the engine with its one undo step (exported and compared frame by frame),
// and the refusals that change nothing.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "BClip.h"
#include "BReplaceFileCheck.h"
#include "BTimelineWidgetMenuDelegate.h"
#include "CKvMenu.h"
#include "CKvReminderWidget.h"
#include "ExportFrames.h"
#include "MagnetOffFixture.h"
#include "clipwidget/BMediaSingleton.h"
#include "trackrules/BReplacePreviewDialog.h"

using namespace timeline_test;

namespace {

// Media made once: a 12 s film of another picture than Video()'s, a 2 s
// film, a picture, a tone as MP3 and as a film without picture, and a file
// of junk under a film's name.
QString Media(const QString& name)
{
    const QString path = MediaDir() + name;
    if (QFile::exists(path)) {
        return path;
    }
    const std::string out = " '" + path.toStdString() + "'";
    const std::string picture = "-f lavfi -i testsrc=size=640x360:rate=30:duration=";
    const std::string h264 = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p";
    if (name == "n12.mp4" || name == "N12.MP4") {
        bridge_test::Ffmpeg(picture + "12" + h264 + out);
    } else if (name == "short2.mp4") {
        bridge_test::Ffmpeg(picture + "2" + h264 + out);
    } else if (name == "pic.png") {
        bridge_test::Ffmpeg("-f lavfi -i smptebars=size=640x360 -frames:v 1" + out);
    } else if (name == "tone.mp3") {
        bridge_test::Ffmpeg("-f lavfi -i sine=frequency=330:duration=6" + out);
    } else if (name == "tone.mp4") {
        bridge_test::Ffmpeg("-f lavfi -i sine=frequency=330:duration=6 -c:a aac" + out);
    } else if (name == "junk.mp4" || name == "notes.txt") {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray(4096, 'x'));
        }
    }
    return path;
}

long long FileDuration(const QString& path)
{
    qma::QmMediaInfo info;
    return BMediaSingleton::obtain() && BMediaSingleton::obtain()->GetMediaInfo(path, info) ? info.llDuration : -1;
}

QString Unreadable()
{
    return QCoreApplication::translate("BTrackListWidget",
                                       "The file cannot be read as a video or picture, so it cannot replace the clip");
}

QString TooShort() { return QCoreApplication::translate("BTrackListWidget", "素材时长低于原素材，无法替换"); }

QList<QPointer<CKvReminderWidget>> AllReminders()
{
    QList<QPointer<CKvReminderWidget>> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<CKvReminderWidget*> here = top->findChildren<CKvReminderWidget*>();
        if (auto* self = qobject_cast<CKvReminderWidget*>(top)) {
            here.append(self);
        }
        for (CKvReminderWidget* r : here) {
            if (!found.contains(r)) {
                found.append(r);
            }
        }
    }
    return found;
}

// The texts of the reminders on screen.
QStringList Reminders()
{
    QStringList shown;
    for (const QPointer<CKvReminderWidget>& r : AllReminders()) {
        if (r && r->isVisible()) {
            for (QLabel* label : r->findChildren<QLabel*>()) {
                shown << label->text();
            }
        }
    }
    return shown;
}

class ReplaceClipTest : public MagnetOffTest {
protected:
    void SetUp() override
    {
        MagnetOffTest::SetUp();
        for (const char* name : {"n12.mp4", "short2.mp4", "pic.png", "tone.mp3", "tone.mp4", "junk.mp4"}) {
            ASSERT_TRUE(QFile::exists(Media(name))) << name;
        }
    }
    int Steps() const { return helper()->History().size(); }
    BClip* ClipAt(BTrackWidget* track, long long inPoint) const
    {
        for (const QPointer<BClipWidget>& w : track->clipWidgets()) {
            if (w && w->GetClip() && w->GetClip()->GetInPoint() == inPoint) {
                return w->GetClip();
            }
        }
        return nullptr;
    }
    // Opens the replace-file dialog from the clip menu of the clip at ms on
    // the track (a right click selects it) and types name into it.
    void ChooseFromMenu(BTrackWidget* track, long long ms, const QString& name)
    {
        const QPoint at(int(double(ms) * 0.1), list()->trackWidgetPos(track).y() + track->height() / 2);
        QWidget* port = list()->viewport();
        for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::RightButton},
                                            std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent event(type, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::RightButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(port, &event);
        }
        CKvMenu* menu = list()->TimelineWidgetMenuDelegate()->ClipMenu();
        ASSERT_TRUE(menu);
        CKvMenuItem* replace = nullptr;
        for (CKvMenuItem* row : menu->GetItems()) {
            replace = row->data() == QLatin1String("Replace") ? row : replace;
        }
        ASSERT_TRUE(replace);
        replace->click();
        const QPointer<QFileDialog> dialog = list()->findChild<QFileDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(QStringLiteral("Open Asset"), dialog->windowTitle());
        EXPECT_EQ(BReplaceFile::NameFilter(), dialog->nameFilters().value(0));
        dialog->setDirectory(MediaDir());
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(edit);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
        Settle(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog);
    }
};

TEST(ReplaceFileCheckTest, NameFilterOffersFilmsAndPicturesOnly)
{
    EXPECT_EQ(QStringLiteral("Media Files (*.mp4 *.mov *.avi *.rmvb *.f4v *.mkv *.m4v *.flv *.mpg *.gif *.rm *.jpg "
                             "*.jpeg *.png )"),
              BReplaceFile::NameFilter());
}

TEST_F(ReplaceClipTest, FileChecksByKindLengthAndReadability)
{
    ASSERT_TRUE(QFile::copy(Media("n12.mp4"), MediaDir() + "Clip.MP4") || QFile::exists(MediaDir() + "Clip.MP4"));
    const long long shortLength = FileDuration(Media("short2.mp4"));
    ASSERT_GT(shortLength, 1000);
    using C = BReplaceFile::Candidate;
    struct Case {
        QString file;
        long long clipMs;
        C::Verdict verdict;
        int kind;            // assetItemType when accepted
        long long duration;  // when accepted; -1: the file's own
        QString reason;      // when refused
    };
    const QList<Case> cases = {
        {"Clip.MP4", 5000, C::Accepted, assetItemTypeLocalVideo, -1, {}},
        {"short2.mp4", shortLength, C::Accepted, assetItemTypeLocalVideo, -1, {}},
        {"short2.mp4", shortLength + 1, C::Refused, 0, 0, TooShort()},
        {"pic.png", 3000, C::Accepted, assetItemTypeLocalImage, 3000, {}},
        {"tone.mp3", 1000, C::Ignored, 0, 0, {}},
        {"notes.txt", 1000, C::Ignored, 0, 0, {}},
        {"tone.mp4", 1000, C::Refused, 0, 0, Unreadable()},
        {"junk.mp4", 1000, C::Refused, 0, 0, Unreadable()},
        {"gone.mp4", 1000, C::Refused, 0, 0, Unreadable()},
    };
    for (const Case& c : cases) {
        const QString path = c.file == "Clip.MP4" || c.file == "gone.mp4" ? MediaDir() + c.file : Media(c.file);
        const C got = BReplaceFile::Check(path, c.clipMs);
        SCOPED_TRACE(c.file.toStdString() + " for " + std::to_string(c.clipMs) + " ms");
        EXPECT_EQ(c.verdict, got.verdict);
        EXPECT_EQ(c.reason, got.reason);
        if (c.verdict == C::Accepted) {
            EXPECT_EQ(c.kind, got.asset.assetItemType);
            EXPECT_EQ(c.duration < 0 ? FileDuration(path) : c.duration, got.asset.duration);
            EXPECT_EQ(path, got.asset.srcPath);
            EXPECT_EQ(QFileInfo(path).fileName(), got.asset.itemName);
            EXPECT_EQ(QFileInfo(path).completeBaseName(), got.asset.displayName);
            EXPECT_EQ(640, got.asset.width);
            EXPECT_EQ(360, got.asset.height);
        }
    }
}

// The clip after the replaced one touches it: the longer file must not push
// it along.
TEST_F(ReplaceClipTest, LongerFileTakesTheClipsPlaceAndLengthWithOneUndoStep)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    ASSERT_TRUE(Add(main, 0, 4000));
    ASSERT_TRUE(Add(main, 4000, 2000));
    Settle(100);
    ASSERT_TRUE(ClipAt(main, 0) && ClipAt(main, 4000));
    BEngineManager::Inst()->saveOperator(QStringLiteral("two clips"));
    const QJsonObject before = QJsonDocument::fromJson(helper()->History().last().snapshot).object();
    const int steps = Steps();

    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(main, 1000, QStringLiteral("n12.mp4")));
    ASSERT_TRUE(Pump([&] { return list()->ReplacePreviewDialog() && list()->ReplacePreviewDialog()->isVisible(); }));
    BReplacePreviewDialog* preview = list()->ReplacePreviewDialog();
    EXPECT_EQ(Media("n12.mp4"), preview->getResourcePath());
    EXPECT_EQ(4000 * 1000, preview->GetTrimOut());
    EXPECT_TRUE(widget->Config()->previewingClipWidget());
    preview->findChild<QPushButton*>(QStringLiteral("replaceButton"))->click();
    EXPECT_FALSE(widget->Config()->previewingClipWidget());
    ASSERT_TRUE(Pump([&] { return Steps() == steps + 1; }, 10000));
    Settle(100);
    EXPECT_EQ(QStringLiteral("replaceClip"), helper()->History().last().operation);
    EXPECT_FALSE(widget->Config()->replacingClipWidget());
    EXPECT_EQ(nullptr, list()->ReplacePreviewDialog());

    BClip* replaced = ClipAt(main, 0);
    BClip* next = ClipAt(main, 4000);
    ASSERT_TRUE(replaced && next);
    EXPECT_EQ(Media("n12.mp4"), replaced->AssetInfo().srcPath);
    EXPECT_EQ(qma::ClipVideo, replaced->GetClipType());
    EXPECT_EQ(4000, replaced->GetOutPoint());
    EXPECT_EQ(0, replaced->GetTrimIn());
    EXPECT_EQ(4000, replaced->GetTrimOut());
    EXPECT_DOUBLE_EQ(1.0, replaced->SpeedInfo().speedRate);
    EXPECT_EQ(Video(), next->AssetInfo().srcPath);
    EXPECT_EQ(6000, next->GetOutPoint());

    // Undo brings the old file back: the step before the replacement.
    QTest::mouseClick(widget->undoButton(), Qt::LeftButton);
    ASSERT_TRUE(Pump([&] { return !helper()->UndoScheduled(); }, 20000));
    Settle(200);
    EXPECT_TRUE(SameSnapshot(before, helper()->toJson()));
    ASSERT_TRUE(ClipAt(main, 0));
    EXPECT_EQ(Video(), ClipAt(main, 0)->AssetInfo().srcPath);

    // Redo puts the new file back; the film: the new file for 4 s, then the
    // old file's first 2 s.
    const QJsonObject replacedStep = QJsonDocument::fromJson(helper()->History().last().snapshot).object();
    QTest::mouseClick(widget->redoButton(), Qt::LeftButton);
    ASSERT_TRUE(Pump([&] { return !helper()->RedoScheduled(); }, 20000));
    Settle(200);
    EXPECT_TRUE(SameSnapshot(replacedStep, helper()->toJson()));
    const QString out = MediaDir() + QStringLiteral("replaced.mp4");
    ASSERT_TRUE(ExportFilm(timeline, out));
    EXPECT_NEAR(6.0, std::stod(bridge_test::Probe(out.toStdString(), "", "format=duration")), 1.0 / 30);
    for (const int n : {15, 60, 119}) {
        const std::vector<unsigned char> frame = Luma(out, n, 640, 360);
        EXPECT_GT(Psnr(frame, Luma(Media("n12.mp4"), n, 640, 360)), 30.0) << "frame " << n;
        EXPECT_LT(Psnr(frame, Luma(Video(), n, 640, 360)), 20.0) << "frame " << n;
    }
    EXPECT_GT(Psnr(Luma(out, 135, 640, 360), Luma(Video(), 15, 640, 360)), 30.0);
}

TEST_F(ReplaceClipTest, RefusedFilesChangeNothingAndRecordNothing)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    ASSERT_TRUE(Add(main, 1000, 4000));
    Settle(100);
    BEngineManager::Inst()->saveOperator(QStringLiteral("one clip"));
    const QJsonObject before = helper()->toJson();
    const int steps = Steps();
    const struct {
        const char* file;
        QString reminder;  // empty: nothing is said
    } cases[] = {
        {"tone.mp3", {}},
        {"short2.mp4", TooShort()},
        {"tone.mp4", Unreadable()},
        {"junk.mp4", Unreadable()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        for (const QPointer<CKvReminderWidget>& r : AllReminders()) {
            delete r.data();
        }
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(main, 2000, QString::fromLatin1(c.file)));
        Settle(100);
        EXPECT_EQ(nullptr, list()->ReplacePreviewDialog());
        EXPECT_EQ(c.reminder.isEmpty() ? QStringList() : QStringList{c.reminder}, Reminders());
        EXPECT_EQ(steps, Steps());
        EXPECT_TRUE(SameSnapshot(before, helper()->toJson()));
    }

    // A clip that went away while the preview was open: no change, no step,
    // the flag lowered.
    BAssetInfo asset = BReplaceFile::Check(Media("n12.mp4"), 4000).asset;
    emit list()->sigTryReplaceClipWidget(-12345, asset, 0, 4000);
    EXPECT_EQ(steps, Steps());
    EXPECT_FALSE(widget->Config()->replacingClipWidget());
    EXPECT_TRUE(SameSnapshot(before, helper()->toJson()));
}

// A part of a film shorter than the clip is slowed to fill it; a picture
// fills it at rate 1. Both keep the clip's in and out points.
TEST_F(ReplaceClipTest, ChosenPartIsStretchedToTheClipAndPicturesKeepItsLength)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    ASSERT_TRUE(Add(main, 1000, 4000));
    BTrackWidget* general = list()->InsertTrack(1, BTrackGeneral);
    ASSERT_TRUE(general);
    ASSERT_TRUE(Add(general, 2000, 3000));
    Settle(100);
    BClip* film = ClipAt(main, 1000);
    BClip* still = ClipAt(general, 2000);
    ASSERT_TRUE(film && still);
    const int steps = Steps();

    BAssetInfo part = BReplaceFile::Check(Media("n12.mp4"), 4000).asset;
    emit list()->sigTryReplaceClipWidget(film->GetId(), part, 1000, 3000);
    ASSERT_EQ(steps + 1, Steps());
    film = ClipAt(main, 1000);
    ASSERT_TRUE(film);
    EXPECT_EQ(Media("n12.mp4"), film->AssetInfo().srcPath);
    EXPECT_DOUBLE_EQ(0.5, film->SpeedInfo().speedRate);
    // The engine's table of a slowed part ends up to a frame and a bit
    // short of the old length; the out point stops there.
    EXPECT_NEAR(5000, film->GetOutPoint(), 67);
    EXPECT_EQ(film->GetOutPoint() - 1000, film->GetTrimOut() - film->GetTrimIn());

    // The picture goes through the file handler and the preview.
    widget->Config()->setClipWidgetListSelected({general->clipWidgets().value(0)});
    list()->OnReplaceFilesSelected({Media("pic.png")});
    ASSERT_TRUE(list()->ReplacePreviewDialog());
    EXPECT_EQ(3000 * 1000, list()->ReplacePreviewDialog()->GetTrimOut());
    list()->ReplacePreviewDialog()->findChild<QPushButton*>(QStringLiteral("replaceButton"))->click();
    ASSERT_TRUE(Pump([&] { return Steps() == steps + 2; }, 10000));
    still = ClipAt(general, 2000);
    ASSERT_TRUE(still);
    EXPECT_EQ(qma::ClipPicture, still->GetClipType());
    EXPECT_EQ(Media("pic.png"), still->AssetInfo().srcPath);
    EXPECT_EQ(5000, still->GetOutPoint());
    EXPECT_DOUBLE_EQ(1.0, still->SpeedInfo().speedRate);
    EXPECT_EQ(QStringLiteral("replaceClip"), helper()->History().last().operation);
}

}  // namespace

namespace {

// Relinking without a dialog: a renamed file takes along the clips of it and
// the clips made from it; a lost file found again always leaves its step.
TEST_F(ReplaceClipTest, RenamedFileTakesItsClipsAndTheClipsMadeFromIt)
{
    const QString oldPath = MediaDir() + QStringLiteral("before.mp4");
    const QString newPath = MediaDir() + QStringLiteral("after.name.mp4");
    QFile::remove(oldPath);
    QFile::remove(newPath);
    ASSERT_TRUE(QFile::copy(Media("n12.mp4"), oldPath));
    BTrackWidget* main = list()->MiddleTrackWidget();
    BAssetInfo asset = BReplaceFile::Check(oldPath, 2000).asset;
    asset.type = qma::ClipVideo;
    ASSERT_TRUE(main->AddClipWidget(asset, 0, 0, 2000));
    ASSERT_TRUE(Add(main, 3000, 2000));
    BClip* madeFrom = ClipAt(main, 3000);
    ASSERT_TRUE(madeFrom);
    madeFrom->SetOriginSrcFile(oldPath);
    Settle(50);

    ASSERT_TRUE(QFile::rename(oldPath, newPath));
    list()->ChangeClipsSrcPath(oldPath, newPath);
    for (const long long at : {0LL, 3000LL}) {
        BClip* clip = ClipAt(main, at);
        ASSERT_TRUE(clip) << at;
        EXPECT_EQ(newPath, clip->AssetInfo().srcPath) << at;
        EXPECT_EQ(QStringLiteral("after.name"), clip->AssetInfo().displayName) << at;
    }

    const int steps = Steps();
    list()->OnLostFileRestored(MediaDir() + QStringLiteral("never-used.mp4"), newPath);
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ(QStringLiteral("restoreMissFile"), helper()->History().last().operation);
}

}  // namespace
