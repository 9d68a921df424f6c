// Saves drafts in a loop until it is killed. The crash-safety test starts it
// with the ids of existing drafts, kills it at random moments and checks that
// the draft index still parses and lists every draft.
//
// Prints "ready" once started and "created <uid>" after each new draft's
// index entry is on disk.
#include "BDraftManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QStringList>

#include <cstdio>

namespace {
class ConstantTimeline : public BDraftTimelineAccess {
public:
    bool HasLiveMainTimeline() const override { return true; }
    qint64 CurrentTimelineDurationMs() override { return 4321; }
    bool RenderTimelineImage(qint64, int, int, QImage&) override { return false; }
};
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Kivo");
    QCoreApplication::setApplicationVersion("3.4.9");
    ConstantTimeline timeline;
    BDraftManager::SetTimelineAccess(&timeline);
    BDraftManager manager;
    QStringList uids = app.arguments().mid(1);

    QJsonArray tracks;
    for (int i = 0; i < 200; ++i)
        tracks.append(QJsonObject{{"clip", i}, {"path", QString("/media/clip-%1.mp4").arg(i)}});
    std::printf("ready\n");
    std::fflush(stdout);
    for (unsigned i = 0;; ++i) {
        if (uids.isEmpty() || i % 16 == 0) {
            manager.initDraftPath(QString(), QString(), QString());
            uids << manager.uid();
            std::printf("created %s\n", manager.uid().toUtf8().constData());
            std::fflush(stdout);
            continue;
        }
        manager.setUid(uids.at(static_cast<int>(i % static_cast<unsigned>(uids.size()))));
        manager.setDraftName(QString("draft %1").arg(i));
        QJsonObject snapshot{{"tracks", tracks}, {"needlePos", static_cast<int>(i)}};
        manager.saveDraft(snapshot, false);
    }
}
