#include "KvFeatureFlag.h"
#include "KvLocalSettings.h"
#include "SensorsDataManager.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QFile>
#include <QJsonDocument>
#include <QThread>

TEST(Analytics, EventsCarryCategoryStreamAndOrderedFields)
{
    kivotest::App();
    auto* s = SensorsDataManager::GetInstance();
    ASSERT_EQ(s, SensorsDataManager::GetInstance());
    EXPECT_NE(QMetaType::type("std::string"), QMetaType::UnknownType);

    struct Case {
        const char* id;
        int category;
    } cases[] = {{"a.b.pv", 1}, {"editor.x.click", 2}, {"x.show", 3}, {"editor.upload.exit.sys", 4}, {"other", 0},
                 {"a.b.", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SensorsDataManager::CategoryOf(c.id), c.category) << c.id;

    const SensorsEvent plain = s->BuildEvent("kivo.pc.x.click", {{"b", "1"}, {"a", "2"}, {"b", "3"}}, false);
    EXPECT_EQ(plain.logId, "001538");
    ASSERT_EQ(plain.fields.size(), 2u);
    EXPECT_EQ(plain.fields[0], std::make_pair(std::string("b"), std::string("3")));
    EXPECT_EQ(plain.fields[1].first, "a");

    const SensorsEvent keyed = s->BuildEvent("kivo.pc.draft.save", {}, true);
    EXPECT_EQ(keyed.logId, "002312");
    ASSERT_EQ(keyed.fields.size(), 1u);
    EXPECT_EQ(keyed.fields[0], std::make_pair(std::string("app_key"), std::string("luka_ge_cza")));
    EXPECT_GT(keyed.sequence, plain.sequence);
}

TEST(Analytics, RecordsJsonLinesWithoutTheAppKeyFromAnyThread)
{
    kivotest::App();
    auto* s = SensorsDataManager::GetInstance();
    const QString file = kivotest::TempRoot() + "/events-test.jsonl";
    s->SetEventFile(file);
    s->SetUserId("42");
    s->AddEvent("kivo.pc.draft.open", {{"k", "v"}}, true);
    QThread* worker = QThread::create([s] {
        for (int i = 0; i < 20; ++i)
            s->AddEvent("editor.upload.exit.sys", false);
    });
    worker->start();
    worker->wait();
    delete worker;
    s->SetUserId("");

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_FALSE(all.contains("luka_ge_cza"));
    const QList<QByteArray> lines = all.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 21);
    for (const QByteArray& line : lines)
        ASSERT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(first.value("event_id").toString(), "kivo.pc.draft.open");
    EXPECT_EQ(first.value("logid").toString(), "002312");
    EXPECT_EQ(first.value("mid").toString(), "42");
    EXPECT_EQ(first.value("extended_fields").toObject().value("k").toString(), "v");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value("event_category").toInt(), 4);
    s->SetEventFile(kivotest::TempRoot() + "/data/Kivo/analytics/events.jsonl");
}

// Probe threads record events side by side; a sink (the sender, a test's
// recorder) sees them one at a time and sees every one.
TEST(Analytics, ASinkIsCalledOneEventAtATimeFromManyThreads)
{
    kivotest::App();
    auto* s = SensorsDataManager::GetInstance();
    s->SetEventFile(kivotest::TempRoot() + "/events-sink.jsonl");
    std::vector<std::string> seen;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    s->SetEventSink([&](const SensorsEvent& e) {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        seen.push_back(e.eventId);
        QThread::usleep(20);
        inside.fetch_sub(1);
    });
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::vector<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(QThread::create([s] {
            for (int i = 0; i < kEach; ++i)
                s->AddEvent("editor.editor.local-material.success.show", false);
        }));
        threads.back()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    s->SetEventSink({});
    s->SetEventFile(kivotest::TempRoot() + "/data/Kivo/analytics/events.jsonl");
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
}

TEST(FeatureFlags, DefaultsSettingsAndServerAnswer)
{
    kivotest::App();
    auto* f = KvFeatureFlag::shareInstance();
    EXPECT_TRUE(f->showHumanPart);
    EXPECT_TRUE(f->newASRSDK);

    bool called = false, outcome = true;
    f->requestResult([&](bool ok) {
        called = true;
        outcome = ok;
    });
    ASSERT_TRUE(kivotest::WaitFor([&] { return called; }));
    EXPECT_FALSE(outcome);  // no server request installed: defaults kept
    f->requestResult(nullptr);

    KvFeatureFlag::SetRequester([](KvFeatureFlag::Done done) {
        done(true, QJsonObject{{"code", 0}, {"data", QJsonObject{{"human_type", false}, {"asr_sdk", false}}}});
    });
    called = false;
    f->requestResult([&](bool ok) {
        called = true;
        outcome = ok;
    });
    KvFeatureFlag::SetRequester(nullptr);
    EXPECT_TRUE(called);
    EXPECT_TRUE(outcome);
    EXPECT_FALSE(f->showHumanPart);
    EXPECT_FALSE(f->newASRSDK);
    KvLocalSettings ff("ff");
    EXPECT_FALSE(ff.value("showHumanPart", true).toBool());
    EXPECT_FALSE(ff.value("newASRSDK", true).toBool());
    f->ApplyServerAnswer(QJsonObject{{"human_type", true}, {"asr_sdk", "garbage"}});
    EXPECT_TRUE(f->showHumanPart);
    EXPECT_FALSE(f->newASRSDK);
}
