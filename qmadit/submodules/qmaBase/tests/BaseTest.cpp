#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "TestUtil.h"
#include "base/CBaseInst.h"
#include "base/CBaseObject.h"
#include "base/CLogOutFunc.h"
#include "base/CMD5Func.h"

namespace {

// The engine's hash text from md5sum's digest: each byte's two hex digits
// swapped (the engine writes every state word from its lowest four bits).
std::string referenceHash(const std::string& text, const TempDir& dir)
{
    std::string file = dir / "md5-input";
    std::ofstream(file, std::ios::binary) << text << CMD5Func::kSuffix;
    std::string digest = runCommand("md5sum '" + file + "'").substr(0, 32);
    for (size_t i = 0; i + 1 < digest.size(); i += 2)
        std::swap(digest[i], digest[i + 1]);
    return digest;
}

struct Captured {
    std::atomic<int> calls{0};
    qmaEventItem last{};
    bool now = false;
    void* user = nullptr;
};

int captureNotify(void* user, qmaEventItem* item, bool now)
{
    auto* c = static_cast<Captured*>(user);
    c->calls++;
    c->last = *item;
    c->now = now;
    c->user = user;
    return 0;
}

}  // namespace

TEST(BaseObject, NameIsThePartAfterTheLastSeparator)
{
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"CThreadWork", "CThreadWork"},
        {"/src/engine/CMovie.cpp", "CMovie.cpp"},
        {"a/b\\c/d", "c/d"},  // a backslash wins over later slashes
        {"C:\\work\\CItem", "CItem"},
    };
    for (const auto& c : cases) {
        CBaseObject obj;
        obj.SetObjectName(c.given);
        EXPECT_STREQ(obj.GetObjectName(), c.expected) << c.given;
    }
    CBaseObject fresh;
    EXPECT_STREQ(fresh.GetObjectName(), "CBaseObject");

    std::string longName(70, 'n');
    CBaseObject obj;
    obj.SetObjectName(longName.c_str());
    EXPECT_EQ(std::string(obj.GetObjectName()), std::string(62, 'n'));
    std::string exact63(63, 'k');
    obj.SetObjectName(exact63.c_str());
    EXPECT_EQ(std::string(obj.GetObjectName()), exact63);
}

TEST(BaseObject, LiveObjectCountFollowsConstruction)
{
    int before = CBaseObject::g_ObjectNum;
    {
        CBaseObject a;
        CMutexLock b;
        EXPECT_EQ(CBaseObject::g_ObjectNum, before + 2);
    }
    EXPECT_EQ(CBaseObject::g_ObjectNum, before);
}

TEST(MutexLock, RecursiveLockReportsDepth)
{
    CMutexLock lock;
    EXPECT_STREQ(lock.GetObjectName(), "CMutexLock");
    EXPECT_FALSE(lock.IsLock());
    EXPECT_EQ(lock.Lock(), 0);
    EXPECT_EQ(lock.Lock(), 1);
    EXPECT_TRUE(lock.IsLock());
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_TRUE(lock.IsLock());
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_FALSE(lock.IsLock());

    // Another thread waits while this one holds it.
    std::atomic<bool> got{false};
    lock.Lock();
    std::thread other([&] {
        lock.Lock();
        got = true;
        lock.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got);
    lock.Unlock();
    other.join();
    EXPECT_TRUE(got);
}

TEST(BaseInst, FreshInstanceHoldsItsDefaults)
{
    CBaseInst inst;
    EXPECT_EQ(inst.m_nEngnState, QMA_STATE_EDIT);
    EXPECT_EQ(inst.m_nThumbWidth, 48);
    EXPECT_EQ(inst.m_nThumbHeight, 36);
    EXPECT_EQ(inst.m_nSampleRate, 44100);
    EXPECT_EQ(inst.m_nChannels, 2);
    EXPECT_DOUBLE_EQ(inst.m_dBoardScale, 11.0);
    EXPECT_EQ(inst.m_nPrevwHeightLimit, 1080);
    EXPECT_EQ(inst.m_nBitrateLevel, 60);
    EXPECT_FLOAT_EQ(inst.m_fClockRate, 40.0f);
    EXPECT_TRUE(inst.m_bHwDecode);
    EXPECT_EQ(inst.m_pMovieMng, nullptr);
    // Base folder, media root, draft folder and the process-wide work path
    // all start as the application folder.
    const std::string app = std::string(KIVO_BUILD_DIR) + "/";
    EXPECT_EQ(std::string(inst.m_szBaseFolder), app);
    EXPECT_EQ(std::string(inst.m_szMediaRoot), app);
    EXPECT_EQ(std::string(inst.m_szDraftFolder), app);
    EXPECT_EQ(std::string(g_szWorkPath), app);
}

TEST(BaseInst, NotifyEventPassesRecordAndUrgency)
{
    CBaseInst inst;
    EXPECT_EQ(inst.NotifyEvent(0x12000004, -1, 0, nullptr, -1), 0) << "no callback registered is fine";

    Captured cap;
    inst.m_pUserData = &cap;
    inst.m_fNotify = captureNotify;
    int payload = 5;
    struct {
        int delay;
        bool now;
    } cases[] = {{-1, true}, {0, false}, {5, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(inst.NotifyEvent(0x16000000, 42, 1234567890123LL, &payload, c.delay), 0);
        EXPECT_EQ(cap.now, c.now) << "delay " << c.delay;
        EXPECT_EQ(cap.last.nDelay, c.delay);
    }
    EXPECT_EQ(cap.user, &cap);
    EXPECT_EQ(cap.last.nEventID, 0x16000000);
    EXPECT_EQ(cap.last.nValue, 42);
    EXPECT_EQ(cap.last.llValue, 1234567890123LL);
    EXPECT_EQ(cap.last.pData, &payload);

    inst.m_nEngnState = QMA_STATE_DESTROYING;
    int calls = cap.calls;
    EXPECT_EQ(inst.NotifyEvent(0x12000003, 0, 0, nullptr, 0), QMA_ERR_STATUS);
    EXPECT_EQ(cap.calls, calls);
    inst.m_nEngnState = QMA_STATE_EDIT;
}

TEST(BaseInst, ScopeDepthPerThread)
{
    CBaseInst inst;
    EXPECT_EQ(inst.StartLogFunc(), 1);
    EXPECT_EQ(inst.StartLogFunc(), 2);
    int otherDepth = 0;
    std::thread([&] { otherDepth = inst.StartLogFunc(); }).join();
    EXPECT_EQ(otherDepth, 1) << "each thread has its own depth";
    EXPECT_EQ(inst.LeaveLogFunc(), 1);
    EXPECT_EQ(inst.LeaveLogFunc(), 0);
    EXPECT_EQ(inst.LeaveLogFunc(), 1) << "a thread without a slot gets 1";
    EXPECT_EQ(inst.StartLogFunc(), 1) << "the slot was freed and is taken again";
    EXPECT_EQ(inst.ResetLogFunc(), 0);
}

TEST(MD5Func, MatchesMd5sumForShortAndLongTexts)
{
    TempDir dir;
    // Up to the old 983-character limit, and far past it (a 4095-byte path).
    std::string path4095 = "/" + std::string(4094, 'p');
    const std::string texts[] = {"", "/home/user/Videos/clip.mp4", std::string(983, 'x'), std::string(1100, 'y'),
                                 path4095};
    for (const auto& t : texts) {
        std::string got = CMD5Func::HashText(t.c_str());
        EXPECT_EQ(got.size(), 32u);
        EXPECT_EQ(got, referenceHash(t, dir)) << "length " << t.size();
    }
    // Long texts that differ only at the end hash differently: the whole text counts.
    std::string other = path4095;
    other.back() = 'q';
    EXPECT_NE(CMD5Func::HashText(path4095.c_str()), CMD5Func::HashText(other.c_str()));

    CMD5Func md5;
    std::string byTime = md5.GetMD5ByTime();
    EXPECT_EQ(byTime.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(byTime.size(), 32u);
}

TEST(LogOutFunc, ScopeLinesAreIndentedByNestingDepth)
{
    CBaseInst inst;
    testing::internal::CaptureStdout();
    {
        int rc = 0;
        CLogOutFunc outer("engine.cpp", "OpenFile", &rc, &inst, 0x2A);
        {
            CLogOutFunc inner("engine.cpp", "ReadTrack", nullptr, &inst, 1);
        }
        rc = -5;
    }
    std::string out = testing::internal::GetCapturedStdout();
    auto pos = [&](const std::string& s) { return out.find(s); };
    EXPECT_NE(pos(" QMAFunc L"), std::string::npos) << out;
    size_t a = pos("----OpenFile Value is 0000002A start.");
    size_t b = pos("--------ReadTrack Value is 00000001 start.");
    size_t c = pos("--------ReadTrack leave! no return. Time: ");
    size_t d = pos("----OpenFile leave! rc =       -5. Time: ");
    ASSERT_NE(a, std::string::npos) << out;
    ASSERT_NE(b, std::string::npos) << out;
    ASSERT_NE(c, std::string::npos) << out;
    ASSERT_NE(d, std::string::npos) << out;
    EXPECT_TRUE(a < b && b < c && c < d);
    EXPECT_EQ(inst.LeaveLogFunc(), 1) << "both scopes gave their depth back";
}
