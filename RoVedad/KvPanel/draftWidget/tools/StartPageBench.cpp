// The start page with 500 drafts and 500 works whose covers are 1280 x 720
// JPEG files: the time from building the page to its first paint, from
// choosing the works tab to its first paint, and of each page of tiles loaded
// when a grid is scrolled to the bottom. Prints the median of each over the
// runs against the 150 ms budget, with the machine's load.
//
//   startpagebench [runs]     (default 7; under xvfb-run)
#include "BDraftManager.h"
#include "CKvGlobalApp.h"
#include "DraftItem.h"
#include "DraftWidget.h"
#include "DraftWorksWidget.h"
#include "KvStartup.h"
#include "ScrollArea.h"
#include "TabBarWidget.h"
#include "WorksItem.h"
#include "WorksWidget.h"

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
#include <functional>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDrafts = 500;
constexpr int kWorks = 500;
constexpr double kBudgetMs = 150.0;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

QStringList makeRoot(const QString& root)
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

    QStringList works;
    QJsonArray workEntries;
    for (int i = 0; i < kWorks; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        works << id;
        QDir().mkpath(root + "/works/" + id);
        QFile::copy(coverFile, root + "/works/" + id + "/cover.jpg");
        // The list leaves out works whose video and draft are both gone.
        QFile(root + "/works/" + id + "/video.mp4").open(QIODevice::WriteOnly);
        workEntries.append(QJsonObject{{"id", id},
                                       {"name", QString("work %1").arg(i)},
                                       {"filePath", root + "/works/" + id + "/video.mp4"},
                                       {"draftId", ""},
                                       {"duration", 60e6},
                                       {"modifyTime", 1.7e12 + i * 1000.0},
                                       {"imageRatio", 1.78},
                                       {"status", 0}});
    }
    QFile worksIndex(root + "/worksInfo.json");
    worksIndex.open(QIODevice::WriteOnly);
    worksIndex.write(QJsonDocument(QJsonObject{{"worksInfos", workEntries}}).toJson());
    return works;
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
    const QStringList works = makeRoot(root);
    BDraftManager::setDraftFolderPath(root);

    std::vector<double> first;
    std::vector<double> firstCpu;
    std::vector<double> covers;
    std::vector<double> pages;
    std::vector<double> pagesCpu;
    std::vector<double> worksFirst;
    std::vector<double> worksFirstCpu;
    std::vector<double> worksPagesCpu;
    std::vector<double> worksCovers;
    std::vector<double> worksPages;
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

        // Scrolls a grid to the bottom until every tile is made; each step
        // that makes tiles is one lazy page.
        auto scrollThrough = [&](QScrollBar* bar, std::function<int()> tiles, int all, std::vector<double>& out,
                                 std::vector<double>& outCpu) {
            while (tiles() < all) {
                const int before = tiles();
                QCoreApplication::processEvents();
                timer.restart();
                const double cpu = threadCpuMs();
                bar->setValue(bar->maximum());
                paintNow(page);
                if (tiles() == before)
                    break;
                out.push_back(timer.nsecsElapsed() / 1e6);
                outCpu.push_back(threadCpuMs() - cpu);
            }
        };
        DraftWidget* grid = page->draftGrid();
        scrollThrough(
            grid->scrollArea()->verticalScrollBar(), [grid] { return int(grid->shownTiles().size()); }, kDrafts,
            pages, pagesCpu);

        // The works tab: its grid is filled when it is first chosen.
        WorksWidget* worksGrid = page->worksGrid();
        timer.restart();
        const double worksCpu = threadCpuMs();
        page->tabBar()->setWorkWidgetCurrent();
        paintNow(page);
        worksFirst.push_back(timer.nsecsElapsed() / 1e6);
        worksFirstCpu.push_back(threadCpuMs() - worksCpu);
        auto worksCoversIn = [&] {
            for (int i = 0; i < worksGrid->nextIndex(); ++i) {
                WorksItem* tile = worksGrid->tileOf(works.at(kWorks - 1 - i));
                if (!tile || !tile->image()->hasPreview())
                    return false;
            }
            return true;
        };
        while (!worksCoversIn())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        paintNow(page);
        worksCovers.push_back(timer.nsecsElapsed() / 1e6);
        scrollThrough(
            worksGrid->scrollArea()->verticalScrollBar(), [worksGrid] { return worksGrid->nextIndex(); }, kWorks,
            worksPages, worksPagesCpu);
        if (worksGrid->nextIndex() != kWorks)
            std::printf("only %d of the %d works were listed\n", worksGrid->nextIndex(), kWorks);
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
    std::printf("lazy page of 20 tiles: median %.1f ms (slowest %.1f ms over %zu pages), %.2f of the budget "
                "(GUI thread CPU %.1f ms, %.2f)\n",
                p, pages.empty() ? 0.0 : *std::max_element(pages.begin(), pages.end()), pages.size(), p / kBudgetMs,
                median(pagesCpu), median(pagesCpu) / kBudgetMs);
    const double wf = median(worksFirst);
    const double wp = median(worksPages);
    std::printf("works tab, %d works with 1280x720 covers\n", kWorks);
    std::printf("first works page paint: median %.1f ms, %.2f of the budget (GUI thread CPU %.1f ms, %.2f)\n", wf,
                wf / kBudgetMs, median(worksFirstCpu), median(worksFirstCpu) / kBudgetMs);
    std::printf("first works page with its covers painted: median %.1f ms\n", median(worksCovers));
    std::printf("lazy page of 20 work tiles: median %.1f ms (slowest %.1f ms over %zu pages), %.2f of the budget "
                "(GUI thread CPU %.1f ms, %.2f)\n",
                wp, worksPages.empty() ? 0.0 : *std::max_element(worksPages.begin(), worksPages.end()),
                worksPages.size(), wp / kBudgetMs, median(worksPagesCpu), median(worksPagesCpu) / kBudgetMs);
    return 0;
}
