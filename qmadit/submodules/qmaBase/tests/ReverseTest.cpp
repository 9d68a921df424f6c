// Reversed clips against ffmpeg's own reverse filters.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "MediaTestUtil.h"
#include "base/CBaseInst.h"
#include "engine/CEngnUpend.h"

using namespace mediatest;

namespace {

std::string Shell(const std::string& cmd) { return CommandOutput(cmd); }

struct Events {
    std::mutex m;
    std::vector<qmaEventItem> items;
    static int Callback(void* user, qmaEventItem* item, bool)
    {
        Events* e = (Events*)user;
        std::lock_guard<std::mutex> g(e->m);
        e->items.push_back(*item);
        return 0;
    }
    int Count(int id, int value)
    {
        std::lock_guard<std::mutex> g(m);
        int n = 0;
        for (auto& i : items)
            n += i.nEventID == id && (value < 0 || i.nValue == value);
        return n;
    }
    bool ProgressRisesBelow100()
    {
        std::lock_guard<std::mutex> g(m);
        int last = -1;
        for (auto& i : items) {
            if (i.nEventID != QMA_EVENT_UPEND_PROGRESS || i.nValue == 100)
                continue;
            if (i.nValue <= last || i.nValue > 99)
                return false;
            last = i.nValue;
        }
        return true;
    }
};

struct Fixture {
    CBaseInst inst;
    Events events;
    std::string folder;
    explicit Fixture(const std::string& name)
    {
        folder = TempDir() + "/" + name + "/";
        mkdir(folder.c_str(), 0700);
        snprintf(inst.m_szDraftFolder, sizeof(inst.m_szDraftFolder), "%s", folder.c_str());
        inst.m_pUserData = &events;
        inst.m_fNotify = &Events::Callback;
    }
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

std::vector<float> Pcm(const std::string& path, const std::string& filter = "")
{
    std::string cmd = "ffmpeg -nostdin -v error -i '" + path + "' " + (filter.empty() ? "" : "-af " + filter + " ") +
                      "-ac 1 -ar 44100 -f f32le - 2>/dev/null";
    std::string raw = Shell(cmd);
    std::vector<float> v(raw.size() / 4);
    memcpy(v.data(), raw.data(), v.size() * 4);
    return v;
}

double Correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i)
        ab += a[i] * b[i], aa += a[i] * a[i], bb += b[i] * b[i];
    return aa > 0 && bb > 0 ? ab / sqrt(aa * bb) : 0;
}

// A 3 s clip: moving picture, a rising tone (so reversal shows), key frame
// every 30 frames.
std::string Clip()
{
    return Make("rev.mp4",
                "-f lavfi -i testsrc2=size=320x240:rate=30:duration=3 -f lavfi -i "
                "aevalsrc='0.5*sin(2*PI*(300+300*t)*t)':s=44100:d=3 -c:v libx264 -preset ultrafast -qp 0 -g 30 "
                "-pix_fmt yuv420p -c:a pcm_s16le -f mov");
}

}  // namespace

TEST(Reverse, MatchesFfmpegReverseInPictureAndSound)
{
    std::string src = Clip();
    ASSERT_FALSE(src.empty());
    Fixture f("match");
    CEngnUpend job(&f.inst);
    ASSERT_EQ(0, job.UpendPath(src.c_str()));
    ASSERT_TRUE(job.Wait(30000));
    ASSERT_EQ(1, f.events.Count(QMA_EVENT_UPEND_PROGRESS, 100));
    EXPECT_EQ(0, f.events.Count(QMA_EVENT_UPEND_FAILED, -1));
    EXPECT_TRUE(f.events.ProgressRisesBelow100());
    const std::string out = job.OutputPathFor(src.c_str());
    EXPECT_EQ(std::vector<std::string>{out.substr(out.rfind('/') + 1)}, f.Files());  // no temporary files left
    EXPECT_EQ("90\n", Shell("ffprobe -v error -select_streams v -count_frames -show_entries stream=nb_read_frames -of "
                            "default=nw=1:nk=1 '" +
                            out + "'"));
    std::string psnr =
        Shell("ffmpeg -nostdin -i '" + out + "' -i '" + src + "' -lavfi '[1:v]reverse[r];[0:v][r]psnr' -f null - 2>&1");
    size_t at = psnr.find(" min:");
    ASSERT_NE(std::string::npos, at) << psnr;
    EXPECT_GE(atof(psnr.c_str() + at + 5), 30.0) << psnr.substr(psnr.find("PSNR"));
    // Sound: against ffmpeg's areverse of the source.
    std::vector<float> ours = Pcm(out), ref = Pcm(src, "areverse");
    ASSERT_GT(ours.size(), 44100u * 29 / 10);
    EXPECT_NEAR((double)ref.size(), (double)ours.size(), 2048);  // the AAC tail is there
    EXPECT_GE(Correlation(ours, ref), 0.9);

    // A second request for the same source reuses the file at once.
    f.events.items.clear();
    ASSERT_EQ(0, job.UpendPath(src.c_str()));
    ASSERT_TRUE(job.Wait(2000));
    EXPECT_EQ(1, f.events.Count(QMA_EVENT_UPEND_PROGRESS, 100));
    EXPECT_EQ(0, f.events.Count(QMA_EVENT_UPEND_PROGRESS, 0));
}

TEST(Reverse, ReplacedSourceGetsANewName)
{
    std::string a = TempDir() + "/replaced.mp4";
    Shell("cp '" + Clip() + "' '" + a + "'");
    Fixture f("replaced");
    CEngnUpend job(&f.inst);
    std::string first = job.OutputPathFor(a.c_str());
    Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -c:v libx264 -preset "
          "ultrafast '" +
          a + "'");
    EXPECT_NE(first, job.OutputPathFor(a.c_str()));
    EXPECT_EQ("", job.OutputPathFor((TempDir() + "/missing.mp4").c_str()));
}

TEST(Reverse, StopOrBadSourceLeavesNoFilesAndReportsFailure)
{
    std::string src = Clip();
    {
        Fixture f("stop");
        CEngnUpend job(&f.inst);
        ASSERT_EQ(0, job.UpendPath(src.c_str()));
        EXPECT_EQ(QMA_ERR_STATUS, job.UpendPath(src.c_str()));  // one job at a time
        job.StopUpend();
        EXPECT_TRUE(f.Files().empty());
        EXPECT_EQ(1, f.events.Count(QMA_EVENT_UPEND_FAILED, QMA_ERR_UPEND));
        EXPECT_EQ(0, f.events.Count(QMA_EVENT_UPEND_PROGRESS, 100));
    }
    {
        Fixture f("bad");
        std::string bad = TempDir() + "/not-media.mp4";
        Shell("head -c 5000 /dev/urandom > '" + bad + "'");
        CEngnUpend job(&f.inst);
        ASSERT_EQ(0, job.UpendPath(bad.c_str()));
        ASSERT_TRUE(job.Wait(5000));
        EXPECT_TRUE(f.Files().empty());
        EXPECT_EQ(1, f.events.Count(QMA_EVENT_UPEND_FAILED, QMA_ERR_UPEND));
        EXPECT_EQ(QMA_ERR_POINTER, job.UpendFile(nullptr));
    }
}
