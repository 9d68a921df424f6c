// The start page with 500 drafts whose covers are 1280 x 720 JPEG files: the
// time from building the page to its first paint, and of each page of tiles
// loaded when the view is scrolled to the bottom. Prints the median of each
// over the runs against the 150 ms budget, with the machine's load.
//
//   startpagebench [runs]     (default 7; under xvfb-run)
#include "BDraftManager.h"
#include "CKvGlobalApp.h"
#include "DraftItem.h"
#include "DraftWidget.h"
#include "DraftWorksWidget.h"
#include "KvStartup.h"
#include "ScrollArea.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDrafts = 500;
constexpr double kBudgetMs = 150.0;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void makeRoot(const QString& root)
{
    QImage cover(1280, 720, QImage::Format_RGB32);
    QPainter painter(&cover);
    painter.fillRect(cover.rect(), QColor(40, 90, 160));
    painter.fillRect(200, 100, 600, 400, QColor(220, 120, 40));
    painter.end();
    const QString coverFile = root + "/cover-template.jpg";
    cover.save(coverFile, "JPG", 90);
    QJsonArray entries;
    for (int i = 0; i < kDrafts; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        QDir().mkpath(root + '/' + id);
        QFile::copy(coverFile, root + '/' + id + "/cover.jpg");
        entries.append(QJsonObject{{"id", id},
                                   {"name", QString("draft %1").arg(i)},
                                   {"duration", 60e6},
                                   {"modifyTime", 1.7e12 + i * 1000.0},
                                   {"storyLineId", ""},
                                   {"cloud_draft_id", ""}});
    }
    QFile index(root + "/draftInfo.json");
    index.open(QIODevice::WriteOnly);
    index.write(QJsonDocument(QJsonObject{{"draftInfos", entries}}).toJson());
}

// CPU time of the calling (GUI) thread: on a machine shared by many
// processes it shows the page's own work, which wall time buries under waits
// for a core.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Paints the widget now, as the next frame would.
void paintNow(QWidget* w)
{
    w->repaint();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    CKvGlobalApp app(argc, argv);
    kivo::InitResources();
    kivo::InitLogging();
    const QString root = home.path() + "/Kivo Drafts";
    QDir().mkpath(root);
    makeRoot(root);
    BDraftManager::setDraftFolderPath(root);

    std::vector<double> first;
    std::vector<double> firstCpu;
    std::vector<double> covers;
    std::vector<double> pages;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        auto* page = new DraftWorksWidget();
        page->resize(640, 480);
        page->show();
        paintNow(page);
        first.push_back(timer.nsecsElapsed() / 1e6);
        firstCpu.push_back(threadCpuMs() - cpuStart);
        // The covers are decoded on workers and arrive after the first paint.
        DraftWidget* shown = page->draftGrid();
        auto coversIn = [shown] {
            for (DraftItem* tile : shown->shownTiles())
                if (tile->preview()->previewPixmap().isNull())
                    return false;
            return true;
        };
        while (!coversIn())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        paintNow(page);
        covers.push_back(timer.nsecsElapsed() / 1e6);

        DraftWidget* grid = page->draftGrid();
        QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
        while (grid->shownTiles().size() < size_t(kDrafts)) {
            const size_t before = grid->shownTiles().size();
            QCoreApplication::processEvents();
            timer.restart();
            bar->setValue(bar->maximum());
            paintNow(page);
            if (grid->shownTiles().size() == before)
                break;
            pages.push_back(timer.nsecsElapsed() / 1e6);
        }
        delete page;
        QCoreApplication::processEvents();
    }
    double load[3] = {0, 0, 0};
    if (FILE* f = fopen("/proc/loadavg", "r")) {
        if (fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        fclose(f);
    }
    const double f = median(first);
    const double p = median(pages);
    std::printf("start page, %d drafts with 1280x720 covers, %d runs (load average %.2f %.2f %.2f)\n", kDrafts, runs,
                load[0], load[1], load[2]);
    std::printf("first page paint: median %.1f ms, %.2f of the %.0f ms budget (GUI thread CPU %.1f ms, %.2f)\n", f,
                f / kBudgetMs, kBudgetMs, median(firstCpu), median(firstCpu) / kBudgetMs);
    std::printf("first page with its 20 covers painted: median %.1f ms\n", median(covers));
    std::printf("lazy page of 20 tiles: median %.1f ms (slowest %.1f ms over %zu pages), %.2f of the budget\n", p,
                pages.empty() ? 0.0 : *std::max_element(pages.begin(), pages.end()), pages.size(), p / kBudgetMs);
    return 0;
}
