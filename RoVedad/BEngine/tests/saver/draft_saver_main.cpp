// Saves drafts in child processes that the crash-safety test kills with
// SIGKILL at random moments. Qt is loaded once here; each child is a fork
// that does nothing but save, so a kill always lands in the middle of the
// save loop.
//
// Arguments: the ids of drafts that exist. Protocol on stdin/stdout, one
// line each:
//   out "ready"                  started
//   in  "go"   -> out "child <pid>" a child is saving ("go new": it makes a
//                                 new draft first)
//   (child)       out "created <uid>" after a new draft's index entry is on disk
//   in  "reap" -> out "reaped"   the (killed) child was collected
//   in  "quit" or end of input   the program ends
#include "BDraftManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QStringList>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

class ConstantTimeline : public BDraftTimelineAccess {
public:
    bool HasLiveMainTimeline() const override { return true; }
    qint64 CurrentTimelineDurationMs() override { return 4321; }
    bool RenderTimelineImage(qint64, int, int, QImage&) override { return false; }
};

[[noreturn]] void saveForever(QStringList uids, bool newDraftFirst)
{
    ConstantTimeline timeline;
    BDraftManager::SetTimelineAccess(&timeline);
    BDraftManager manager;
    QJsonArray tracks;
    for (int i = 0; i < 200; ++i)
        tracks.append(QJsonObject{{"clip", i}, {"path", QString("/media/clip-%1.mp4").arg(i)}});
    for (unsigned i = 0;; ++i) {
        if (uids.isEmpty() || (i == 0 && newDraftFirst) || i % 8 == 7) {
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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Kivo");
    QCoreApplication::setApplicationVersion("3.4.9");
    const QStringList uids = app.arguments().mid(1);

    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    pid_t child = -1;
    while (std::fgets(line, sizeof(line), stdin)) {
        if (std::strncmp(line, "go", 2) == 0) {
            std::fflush(stdout);
            child = fork();
            if (child == 0)
                saveForever(uids, std::strncmp(line, "go new", 6) == 0);
            std::printf("child %d\n", static_cast<int>(child));
            std::fflush(stdout);
        } else if (std::strncmp(line, "reap", 4) == 0) {
            if (child > 0)
                waitpid(child, nullptr, 0);
            child = -1;
            std::printf("reaped\n");
            std::fflush(stdout);
        } else {
            break;
        }
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 0;
}
