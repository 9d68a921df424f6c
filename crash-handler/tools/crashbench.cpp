// crashbench: how long a crash of a large process takes from the fault to
// the process's end, and how big its core is, beside gdb's gcore writing a
// core of the same process.
//
//   crashbench <crashme> <KIVOHandler> [runs=5] [threads=40] [rss MiB=1024]
//
// Each run: crashme with that many threads and that much touched heap
// faults; the time from its "fault" line to its end is measured and the
// report's core size read. Paired with it: the same crashme idles and
// "gcore" writes a core of it. Prints the medians, the ratios and the load.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

long long nowNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

struct Child {
    pid_t pid = 0;
    int out = -1;
    std::string text;
};

Child spawn(const std::vector<std::string>& args, const std::string& dataHome)
{
    Child c;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return c;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            env.emplace_back(*e);
    }
    env.push_back("XDG_DATA_HOME=" + dataHome);
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads the child's output until the marker appears; false at its end.
bool readUntil(Child& c, const char* marker)
{
    char buf[4096];
    while (c.text.find(marker) == std::string::npos) {
        const ssize_t n = read(c.out, buf, sizeof buf);
        if (n <= 0)
            return false;
        c.text.append(buf, static_cast<size_t>(n));
    }
    return true;
}

long long fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string findFile(const std::string& dir, const std::string& suffix)
{
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                found = dir + "/" + n;
        }
        closedir(d);
    }
    return found;
}

std::string tempDir()
{
    char t[] = "/tmp/crashbench-XXXXXX";
    return mkdtemp(t) ? t : "/tmp";
}

void removeTree(const std::string& dir) { std::system(("rm -rf '" + dir + "'").c_str()); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: crashbench <crashme> <KIVOHandler> [runs] [threads] [rss MiB]\n");
        return 2;
    }
    const std::string crashme = argv[1], handler = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    const int threads = argc > 4 ? std::atoi(argv[4]) : 40;
    const int rss = argc > 5 ? std::atoi(argv[5]) : 1024;
    const bool haveGcore = std::system("command -v gcore >/dev/null 2>&1") == 0;
    const std::string workers = std::to_string(threads - 1);

    std::vector<double> ourMs, ourMiB, gcoreMs, gcoreMiB;
    for (int r = 0; r < runs; ++r) {
        // Ours: fault to end.
        const std::string home = tempDir();
        Child c = spawn({crashme, handler, "segv", "--threads", workers, "--rss-mb", std::to_string(rss)}, home);
        const bool faulted = readUntil(c, "fault ");
        long long faultNs = 0;
        if (faulted) {
            readUntil(c, "\n");
            const size_t at = c.text.find("fault ");
            faultNs = std::atoll(c.text.c_str() + at + 6);
        }
        int status = 0;
        waitpid(c.pid, &status, 0);
        const long long endNs = nowNs();
        close(c.out);
        const std::string core = findFile(home + "/Kivo/log/dump/completed", ".core");
        if (!faulted || !WIFSIGNALED(status) || core.empty()) {
            std::fprintf(stderr, "run %d: no crash report\n", r);
        } else {
            ourMs.push_back((endNs - faultNs) / 1e6);
            ourMiB.push_back(fileSize(core) / 1048576.0);
        }
        // Let the handler finish its pack and upload attempt before the next run.
        usleep(500 * 1000);
        removeTree(home);

        if (!haveGcore)
            continue;
        const std::string home2 = tempDir();
        Child idle = spawn({crashme, handler, "none", "--threads", workers, "--rss-mb", std::to_string(rss)}, home2);
        if (readUntil(idle, "ready")) {
            const std::string out = home2 + "/gcore";
            const long long t0 = nowNs();
            const int rc =
                std::system(("gcore -o '" + out + "' " + std::to_string(idle.pid) + " >/dev/null 2>&1").c_str());
            const long long t1 = nowNs();
            const std::string file = out + "." + std::to_string(idle.pid);
            if (rc == 0 && fileSize(file) > 0) {
                gcoreMs.push_back((t1 - t0) / 1e6);
                gcoreMiB.push_back(fileSize(file) / 1048576.0);
            }
        }
        kill(idle.pid, SIGKILL);
        waitpid(idle.pid, nullptr, 0);
        close(idle.out);
        usleep(200 * 1000);
        removeTree(home2);
    }

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("crash of %d threads with %d MiB touched heap, %zu runs\n", threads, rss, ourMs.size());
    std::printf("  KIVOHandler: fault to exit median %.0f ms, core median %.1f MiB\n", median(ourMs), median(ourMiB));
    if (!gcoreMs.empty()) {
        std::printf("  gcore:       core written in median %.0f ms, core median %.1f MiB\n", median(gcoreMs),
                    median(gcoreMiB));
        std::printf("  ratio (ours / gcore): time %.3f, size %.4f\n", median(ourMs) / median(gcoreMs),
                    median(ourMiB) / median(gcoreMiB));
    } else {
        std::printf("  gcore: not installed (Debian package gdb), no peer figure\n");
    }
    std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    const bool ok = !ourMs.empty() && median(ourMs) < 2000 && median(ourMiB) < 32;
    std::printf("  targets: fault to exit < 2000 ms, core < 32 MiB: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
