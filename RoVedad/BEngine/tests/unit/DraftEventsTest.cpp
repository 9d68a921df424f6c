#include "DraftFixture.h"
#include "SensorsDataManager.h"

#include <map>
#include <string>
#include <vector>

namespace {

class DraftEventsTest : public drafttest::DraftFixture {
protected:
    void SetUp() override
    {
        DraftFixture::SetUp();
        SensorsDataManager::GetInstance()->SetEventSink([this](const SensorsEvent& event) { events.push_back(event); });
    }
    void TearDown() override
    {
        SensorsDataManager::GetInstance()->SetEventSink(nullptr);
        DraftFixture::TearDown();
    }

    // "step:error_msg" of each event with that id, in order.
    std::vector<std::string> steps(const std::string& id) const
    {
        std::vector<std::string> out;
        for (const SensorsEvent& event : events) {
            if (event.eventId != id)
                continue;
            std::map<std::string, std::string> fields(event.fields.begin(), event.fields.end());
            EXPECT_EQ(event.logId, "002312");
            out.push_back(fields["step"] + ":" + fields["error_msg"] + ":" + fields["error_code"]);
        }
        return out;
    }

    std::vector<SensorsEvent> events;
};

TEST_F(DraftEventsTest, SavesAndFailedOpensAreReported)
{
    manager->initDraftPath(QString(), "Events", QString());
    events.clear();
    QJsonObject snapshot;
    ASSERT_EQ(manager->saveDraft(snapshot, false), 0);
    ASSERT_EQ(steps("kivo.pc.draft.save"), (std::vector<std::string>{"start::", "succ::"}));
    const auto& fields = events.front().fields;
    ASSERT_GE(fields.size(), 3u);  // the stream may add its app key
    EXPECT_EQ(fields[0].first, "step");
    EXPECT_EQ(fields[1].first, "error_msg");
    EXPECT_EQ(fields[2].first, "flow_id");
    EXPECT_FALSE(QString::fromStdString(fields[2].second).toLongLong() == 0);

    events.clear();
    BDraftManager::SetTimelineAccess(nullptr);
    EXPECT_EQ(manager->saveDraft(snapshot, false), -1);
    EXPECT_EQ(steps("kivo.pc.draft.save"), (std::vector<std::string>{"start::", "fail:engine null:"}));

    // Opens report their early failures only with a flow id.
    events.clear();
    EXPECT_FALSE(manager->readDraft(manager->uid(), QString()));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(manager->readDraft(manager->uid(), "flow-7"));
    BDraftManager::SetTimelineAccess(&timeline);
    timeline.hasMain = false;
    EXPECT_FALSE(manager->readDraft(manager->uid(), "flow-7"));
    timeline.hasMain = true;
    EXPECT_FALSE(manager->readDraft(BDraftManager::newDraftId(), "flow-7"));
    EXPECT_EQ(steps("kivo.pc.draft.open"),
              (std::vector<std::string>{"fail:engine null:6", "fail:timeline null:7", "fail:file list null:8"}));
}

}  // namespace
