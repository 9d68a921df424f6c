// Speed of the old-project reader against `xmllint --stream --noout` on the
// same file: a generated 10 MB project of 5,000 clips, paired runs, medians.
// Prints the ratio (reader / xmllint) and the number of progress signalCount.
//   oldprojectbench [runs]

#include "OldProjectReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>

#include <sys/resource.h>
#include <cstdio>

namespace {

QByteArray Project(const QString& media, int clips, int targetBytes)
{
    QByteArray videos;
    const int padding = std::max(0, targetBytes / clips - 600);
    const QByteArray filler = "<fxParam type=\"string\" key=\"note\" value=\"" + QByteArray(padding, 'x') + "\"/>";
    for (int i = 0; i < clips; ++i) {
        videos += QString("<video path=\"%1\" oriPath=\"%1\" materialLibraryId=\"%2\" volume=\"0.8\" speed=\"1\" "
                          "inPoint=\"%3\" outPoint=\"%4\" trimIn=\"0\" trimOut=\"1000000\"><videoFxs><videoFx "
                          "rawImgWidth=\"1920\" rawImgHeight=\"1080\"><fxParams><fxParam type=\"float\" "
                          "key=\"Brightness\" value=\"0.2\"/>")
                      .arg(media)
                      .arg(i)
                      .arg(qint64(i) * 1000000)
                      .arg(qint64(i + 1) * 1000000)
                      .toUtf8() +
                  filler + "</fxParams></videoFx></videoFxs></video>\n";
    }
    return "<?xml version=\"1.0\"?>\n<SVProject><timeline resWidth=\"1920\" resHeight=\"1080\"><videoTracks>"
           "<videoTrack uiIndex=\"1\"><videos>\n" +
           videos + "</videos></videoTrack></videoTracks></timeline></SVProject>\n";
}

// CPU time of this thread, and of the finished child processes: on a machine
// shared by many processes they show each side's own work, which wall time
// buries under waits for a core.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ChildrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString media = dir.path() + "/clip.mp4";
    QFile(media).open(QIODevice::WriteOnly);
    const QByteArray xml = Project(media, 5000, 10 << 20);
    const QString path = dir.path() + "/project.xml";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return 1;
    file.close();

    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    int signalCount = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double childCpu = ChildrenCpuMs();
        QProcess lint;
        lint.start("xmllint", {"--stream", "--noout", path});
        lint.waitForFinished(-1);
        const double lintMs = t.nsecsElapsed() / 1e6;
        const double lintCpu = ChildrenCpuMs() - childCpu;

        t.restart();
        const double readCpuStart = ThreadCpuMs();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        oldproject::Services services;
        int count = 0;
        services.progress = [&count](int) { ++count; };
        const oldproject::Conversion result = oldproject::ReadOldProject(bytes, dir.path(), services);
        const double readMs = t.nsecsElapsed() / 1e6;
        const double readCpu = ThreadCpuMs() - readCpuStart;
        if (result.code != 0) {
            std::fprintf(stderr, "conversion failed: %d\n", result.code);
            return 1;
        }
        signalCount = count;
        ratios.push_back(readMs / lintMs);
        cpuRatios.push_back(readCpu / std::max(1.0, lintCpu));
        std::printf("run %d: reader %.1f ms (CPU %.1f ms), xmllint %.1f ms (CPU %.1f ms)\n", i + 1, readMs, readCpu,
                    lintMs, lintCpu);
    }
    std::printf("file %.1f MB, 5000 clips; median ratio reader/xmllint %.2f (CPU time %.2f); progress signals %d\n",
                xml.size() / 1048576.0, Median(ratios), Median(cpuRatios), signalCount);
    return 0;
}
