// The draft document on the real engine: snapshot round trip, golden files,
// opening damaged drafts and drafts whose files moved.
#include "TimelineFixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSignalSpy>

#include <iostream>

#include "BClip.h"
#include "BDraftManager.h"
#include "BMiddleTrackWidget.h"
#include "BTimeLineRuler.h"
#include "JsonHelper.h"
#include "SensorsDataManager.h"
#include "clipwidget/BMediaSingleton.h"

using namespace timeline_test;

namespace {

const QString kGoldenDir = QStringLiteral(KIVO_SOURCE_DIR "/RoVedad/KvPanel/BTimeline/tests/golden/");
const QString kMediaToken = QStringLiteral("@MEDIA@/");

// A golden file with its media token replaced by the test's media folder.
QJsonObject Golden(const QString& name)
{
    // The media the golden files name, made in this process's folder.
    Video();
    Sound();
    QFile file(kGoldenDir + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no golden file " << name.toStdString();
        return {};
    }
    QByteArray text = file.readAll();
    text.replace(kMediaToken.toUtf8(), MediaDir().toUtf8());
    return QJsonDocument::fromJson(text).object();
}

// The main row with three clips of v10.mp4 and an audio row with s3.wav.
void BuildSample(BTrackListWidget* list)
{
    BTrackWidget* main = list->MiddleTrackWidget();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(nullptr, main->AddClipWidget(Asset(Video(), 1), i * 1000.0));
    }
    BTrackWidget* audio = list->InsertTrack(2, BTrackAudio);
    ASSERT_NE(nullptr, audio->AddClipWidget(Asset(Sound(), 2), 200));
    Settle();
}

// Sets key of track entry t of the snapshot (of its clip c, or of that
// clip's "AssetInfo").
void SetTrackKey(QJsonObject& snapshot, int t, const QString& key, const QJsonValue& value)
{
    QJsonArray tracks = snapshot.value("tracks").toArray();
    QJsonObject track = tracks.at(t).toObject();
    track.insert(key, value);
    tracks.replace(t, track);
    snapshot.insert("tracks", tracks);
}

void SetClipKey(QJsonObject& snapshot, int t, int c, const QString& key, const QJsonValue& value)
{
    QJsonArray clips = snapshot.value("tracks").toArray().at(t).toObject().value("clips").toArray();
    QJsonObject clip = clips.at(c).toObject();
    clip.insert(key, value);
    clips.replace(c, clip);
    SetTrackKey(snapshot, t, "clips", clips);
}

void SetAssetKey(QJsonObject& snapshot, int t, int c, const QString& key, const QJsonValue& value)
{
    QJsonObject asset = snapshot.value("tracks")
                            .toArray()
                            .at(t)
                            .toObject()
                            .value("clips")
                            .toArray()
                            .at(c)
                            .toObject()
                            .value("AssetInfo")
                            .toObject();
    asset.insert(key, value);
    SetClipKey(snapshot, t, c, "AssetInfo", asset);
}

int LiveClipWidgets(BTrackListWidget* list)
{
    int n = 0;
    for (const QPointer<BClipWidget>& w : list->GetAllClipWidgetList()) {
        n += w ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(TimelineTest, SnapshotRoundTripIsEqual)
{
    BuildSample(list());
    widget->ruler()->AddMark(1234);
    QJsonObject first = helper()->toJson();
    ASSERT_EQ(2, first.value("tracks").toArray().size());

    QJsonObject copy = first;
    QJsonObject errors;
    EXPECT_EQ(0, helper()->fromJson(copy, errors)) << QJsonDocument(errors).toJson().toStdString();
    Settle();
    EXPECT_EQ(4, LiveClipWidgets(list()));
    EXPECT_TRUE(SameSnapshot(first, helper()->toJson()));

    if (qEnvironmentVariableIsSet("KIVO_WRITE_GOLDEN")) {
        QByteArray text = QJsonDocument(first).toJson(QJsonDocument::Indented);
        text.replace(MediaDir().toUtf8(), kMediaToken.toUtf8());
        QFile out(kGoldenDir + "draft-current.json");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }
}

TEST_F(TimelineTest, GoldenDraftOfThisVersionWritesBackEqual)
{
    QJsonObject golden = Golden("draft-current.json");
    ASSERT_FALSE(golden.isEmpty());
    QJsonObject copy = golden;
    QJsonObject errors;
    EXPECT_EQ(0, helper()->fromJson(copy, errors)) << QJsonDocument(errors).toJson().toStdString();
    Settle();
    EXPECT_EQ(4, LiveClipWidgets(list()));
    EXPECT_TRUE(SameSnapshot(golden, helper()->toJson()));
}

TEST_F(TimelineTest, GoldenDraftInOlderFormsOpens)
{
    QJsonObject golden = Golden("draft-older.json");
    ASSERT_FALSE(golden.isEmpty());
    QSignalSpy size(timeline.data(), &BTimeline::sigChangePreviewSize);
    QJsonObject errors;
    // The engine here has no effect package for the transition: it is the
    // one clip that does not come back, and it is reported.
    EXPECT_EQ(1, helper()->fromJson(golden, errors));
    const QJsonObject expected{{"1", QJsonObject{{"2", QJsonObject{{"addClip", "clip null"}}}}}};
    EXPECT_EQ(expected, errors) << QJsonDocument(errors).toJson().toStdString();
    Settle();
    // "width" 1920 / "height" 1080 without "ratio".
    ASSERT_EQ(1, size.count());
    EXPECT_FLOAT_EQ(1920.0f / 1080.0f, size.at(0).at(0).toFloat());
    EXPECT_EQ(1080, size.at(0).at(1).toInt());
    // The "MiddleTrack" run: the earlier entry with clips became a row of
    // its own, the last one the main track, and the magnet went off.
    EXPECT_FALSE(golden.value("magnetSwitchStatus").toBool());
    BTrackWidget* main = list()->MiddleTrackWidget();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(2, main->Index());
    EXPECT_EQ(2, main->clipWidgets().size());
    EXPECT_EQ(1, row(1)->clipWidgets().size());
    EXPECT_EQ(3, LiveClipWidgets(list()));
    EXPECT_EQ(QSet<int64_t>({500}), widget->ruler()->GetMarkSet());
}

TEST_F(TimelineTest, ReadsPreviewRatioFromOlderAndNewerKeys)
{
    struct Case {
        const char* json;
        float ratio;
        int height;
        int aspect;
    } cases[] = {
        {R"({"width":1920,"height":1080})", 1920.0f / 1080.0f, 1080, 0},
        {R"({"width":1920,"height":1080,"ratio":0.5625})", 0.5625f, 1080, 0},
        {R"({"height":720})", 16.0f / 9.0f, 720, 0},
        {R"({"height":720,"aspect_type":3})", 16.0f / 9.0f, 720, 3},
    };
    for (const Case& c : cases) {
        QJsonObject snapshot = QJsonDocument::fromJson(c.json).object();
        QSignalSpy size(timeline.data(), &BTimeline::sigChangePreviewSize);
        QSignalSpy aspect(timeline.data(), &BTimeline::sigAspectTypeChanged);
        QJsonObject errors;
        EXPECT_EQ(0, helper()->fromJson(snapshot, errors)) << c.json;
        ASSERT_EQ(1, size.count()) << c.json;
        EXPECT_FLOAT_EQ(c.ratio, size.at(0).at(0).toFloat()) << c.json;
        EXPECT_EQ(c.height, size.at(0).at(1).toInt()) << c.json;
        ASSERT_EQ(1, aspect.count());
        EXPECT_EQ(c.aspect, aspect.at(0).at(0).toInt()) << c.json;
        // No "tracks": only the empty main track.
        EXPECT_EQ(3, list()->count());
        EXPECT_FALSE(widget->usageFlags().value("audio_record").toBool());
    }
}

TEST_F(TimelineTest, ValueUidIgnoresWritingTimeAndFollowsTheShownState)
{
    QString before = timeline->GetTimelineValueUid();
    ASSERT_EQ(32, before.size());
    Settle(1100);  // another "modifyTime"
    EXPECT_EQ(before, timeline->GetTimelineValueUid());
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
    BEngineManager::Inst()->saveOperator("add");
    const QString after = timeline->GetTimelineValueUid();
    EXPECT_NE(before, after);
    helper()->undo();
    ASSERT_TRUE(Pump([&] { return !helper()->UndoScheduled(); }));
    EXPECT_EQ(before, timeline->GetTimelineValueUid());
}

TEST_F(TimelineTest, DamagedNumbersAndRowsBecomeErrorsNotGuesses)
{
    BuildSample(list());
    QJsonObject snapshot = helper()->toJson();
    // Row below the main track: far out of range.
    SetTrackKey(snapshot, 1, "trackIndex", 999);
    SetTrackKey(snapshot, 1, "BTrackLastSplitPos", 1e300);
    // A main-track clip whose id is beyond 2^53 and one of an unknown kind.
    SetClipKey(snapshot, 0, 0, "m_id", 1e17);
    SetAssetKey(snapshot, 0, 1, "type", 99);
    QJsonObject ruler{{"MarkPointInfo", QJsonArray{QJsonObject{{"key", 1e20}}, QJsonObject{{"key", 40}}}}};
    snapshot.insert("ruler", ruler);

    QJsonObject errors;
    EXPECT_EQ(1, helper()->fromJson(snapshot, errors));
    Settle();
    const QJsonObject mainErrors = errors.value("0").toObject();
    EXPECT_EQ("clip null", mainErrors.value("1").toObject().value("addClip").toString());
    EXPECT_TRUE(mainErrors.value("0").toObject().contains("m_id"));
    const QJsonObject audioErrors = errors.value("1").toObject();
    EXPECT_TRUE(audioErrors.contains("trackIndex"));
    EXPECT_TRUE(audioErrors.contains("BTrackLastSplitPos"));
    EXPECT_TRUE(errors.contains("ruler"));
    EXPECT_EQ(QSet<int64_t>({40}), widget->ruler()->GetMarkSet());
    // Two main clips and the audio clip are back; the audio row sits
    // between the spacers with every row numbered.
    EXPECT_EQ(3, LiveClipWidgets(list()));
    EXPECT_EQ(4, list()->count());
    for (int r = 1; r < list()->count() - 1; ++r) {
        EXPECT_EQ(r, row(r)->Index());
    }
}

class DraftOpenTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        root = std::make_unique<QTemporaryDir>();
        BDraftManager::setDraftFolderPath(root->path());
        drafts = BEngineManager::Inst()->getDraftManager();
        ASSERT_EQ(0, drafts->initDraftPath(QString(), "test draft", "flow-1"));
        uid = drafts->uid();
        SensorsDataManager::GetInstance()->SetEventSink([this](const SensorsEvent& event) {
            if (event.eventId == "kivo.pc.draft.open") {
                openEvents.push_back(event);
            }
        });
    }
    void TearDown() override
    {
        SensorsDataManager::GetInstance()->SetEventSink(nullptr);
        TimelineTest::TearDown();
    }

    QStringList Snapshots() const
    {
        return QDir(BDraftManager::draftFolderOf(uid)).entryList({"*.json"}, QDir::Files, QDir::Name);
    }

    // Opens the draft's newest snapshot through the draft manager.
    int Open()
    {
        QSignalSpy opened(helper(), &BTimelineWidgetJsonHelper::sigDraftOpened);
        EXPECT_TRUE(drafts->readDraft(uid, "flow-open"));
        EXPECT_TRUE(Pump([&] { return opened.count() > 0; }, 20000));
        Settle();
        const int result = opened.isEmpty() ? -1 : opened.at(0).at(0).toInt();
        if (result != 0 && !openEvents.empty()) {
            std::cout << "open errors: " << Field(openEvents.back(), "error_msg") << std::endl;
        }
        return result;
    }

    std::string Field(const SensorsEvent& event, const std::string& key)
    {
        for (const auto& pair : event.fields) {
            if (pair.first == key) {
                return pair.second;
            }
        }
        return {};
    }

    std::unique_ptr<QTemporaryDir> root;
    BDraftManager* drafts = nullptr;
    QString uid;
    std::vector<SensorsEvent> openEvents;
};

TEST_F(DraftOpenTest, DamagedDraftOpensWhatItCanAndHoldsAutoSave)
{
    BuildSample(list());
    QJsonObject snapshot = helper()->toJson();
    SetTrackKey(snapshot, 1, "trackIndex", 999);
    SetAssetKey(snapshot, 0, 2, "type", 99);
    ASSERT_EQ(0, drafts->saveDraft(snapshot, false));
    list()->resetTracks();

    EXPECT_EQ(1, Open());
    EXPECT_EQ(3, LiveClipWidgets(list()));
    EXPECT_FALSE(widget->lastNotice().isEmpty());
    ASSERT_FALSE(openEvents.empty());
    EXPECT_EQ("10", Field(openEvents.back(), "error_code"));
    EXPECT_EQ("fail", Field(openEvents.back(), "step"));
    EXPECT_EQ(1, helper()->History().size());
    EXPECT_FALSE(widget->undoButton()->isEnabled());

    // Four auto-save ticks (60 s) without an edit store nothing.
    const QStringList before = Snapshots();
    for (int i = 0; i < 4; ++i) {
        helper()->slot_saveDraftTimer_timeout();
    }
    EXPECT_EQ(before, Snapshots());
    // The first edit lets the auto-save store again.
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
    BEngineManager::Inst()->saveOperator("add");
    QSignalSpy saved(widget.get(), &BTimelineWidget::sigAutoSaveDraft);
    helper()->slot_saveDraftTimer_timeout();
    ASSERT_EQ(1, saved.count());
    EXPECT_EQ(0, saved.at(0).at(0).toInt());
    EXPECT_NE(before, Snapshots());
}

TEST_F(DraftOpenTest, MovedFileReopensAsMissingAndComesBack)
{
    const QString moved = MediaDir() + "moved.mp4";
    const QString hidden = MediaDir() + "moved.hidden";
    QFile::remove(moved);
    ASSERT_TRUE(QFile::copy(Video(), moved));
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(moved, 1), 0));
    ASSERT_EQ(0, helper()->saveDraft(false));

    ASSERT_TRUE(QFile::rename(moved, hidden));
    EXPECT_EQ(0, Open());
    ASSERT_EQ(1, LiveClipWidgets(list()));
    BClipWidget* missing = list()->GetAllClipWidgetList().first();
    EXPECT_EQ(qma::ClipMissing, missing->Type());
    EXPECT_EQ(moved, missing->AssetInfo().originSrcFile);
    EXPECT_EQ(1, missing->AssetInfo().originClipType);

    // Saved as missing, with a size never read, then the file is back.
    QJsonObject snapshot = helper()->toJson();
    SetAssetKey(snapshot, 0, 0, "width", -1);
    SetAssetKey(snapshot, 0, 0, "height", -1);
    ASSERT_EQ(0, drafts->saveDraft(snapshot, false));
    ASSERT_TRUE(QFile::rename(hidden, moved));
    EXPECT_EQ(0, Open());
    ASSERT_EQ(1, LiveClipWidgets(list()));
    BClipWidget* back = list()->GetAllClipWidgetList().first();
    EXPECT_EQ(qma::ClipVideo, back->Type());
    EXPECT_EQ(moved, back->AssetInfo().srcPath);
    EXPECT_EQ(640, back->AssetInfo().width);
}

TEST_F(DraftOpenTest, MissingFileClipKeepsItsExtraAssetKeys)
{
    const QString moved = MediaDir() + "extra.mp4";
    const QString hidden = MediaDir() + "extra.hidden";
    QFile::remove(moved);
    QFile::remove(hidden);
    ASSERT_TRUE(QFile::copy(Video(), moved));
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(moved, 1), 0));
    QJsonObject snapshot = helper()->toJson();
    SetAssetKey(snapshot, 0, 0, "realMaterialId", "m-42");
    SetAssetKey(snapshot, 0, 0, "shotIndex", 3);
    SetAssetKey(snapshot, 0, 0, "extraValues", QJsonObject{{"a", 1}});
    ASSERT_EQ(0, drafts->saveDraft(snapshot, false));
    ASSERT_TRUE(QFile::rename(moved, hidden));
    EXPECT_EQ(0, Open());
    ASSERT_EQ(1, LiveClipWidgets(list()));
    ASSERT_EQ(qma::ClipMissing, list()->GetAllClipWidgetList().first()->Type());
    // Saved twice: the keys the record has no field for stay as they were.
    for (int i = 0; i < 2; ++i) {
        QJsonObject saved = helper()->toJson();
        const QJsonObject asset = saved.value("tracks").toArray().at(0).toObject().value("clips").toArray().at(0)
                                      .toObject().value("AssetInfo").toObject();
        EXPECT_EQ("m-42", asset.value("realMaterialId").toString());
        EXPECT_EQ(3, asset.value("shotIndex").toInt());
        EXPECT_EQ((QJsonObject{{"a", 1}}), asset.value("extraValues").toObject());
        ASSERT_EQ(0, drafts->saveDraft(saved, false));
        EXPECT_EQ(0, Open());
    }
    ASSERT_TRUE(QFile::rename(hidden, moved));
}

TEST_F(DraftOpenTest, FileThatIsNotJsonLeavesTheTimelineAndHistory)
{
    const QString path = root->filePath("broken.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
    EXPECT_EQ(1, helper()->readDraft(path, "flow-x"));
    EXPECT_EQ(1, LiveClipWidgets(list()));
    EXPECT_EQ(1, helper()->History().size());
    ASSERT_FALSE(openEvents.empty());
    EXPECT_EQ("9", Field(openEvents.back(), "error_code"));
    EXPECT_TRUE(helper()->AutoSaveHeld());
}
