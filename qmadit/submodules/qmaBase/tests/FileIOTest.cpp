#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/CFileIO.h"
#include "io/CIORead.h"

namespace {

class IOFolder {
public:
    IOFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kivo-io-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        path_ = mkdtemp(buf.data()) ? buf.data() : "";
    }
    ~IOFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(path_.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                    names.push_back(entry->d_name);
            }
            closedir(dir);
        }
        return names;
    }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// n bytes whose value is their offset.
std::string Counting(int n)
{
    std::string bytes;
    for (int i = 0; i < n; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// Runs as the current folder for one test, restoring the old one after.
class InFolder {
public:
    explicit InFolder(const std::string& path)
    {
        char* old = getcwd(nullptr, 0);
        old_ = old ? old : "/";
        std::free(old);
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(old_.c_str()), 0); }

private:
    std::string old_;
};

}  // namespace

TEST(FileIO, OpenStripsFileSchemeAndStartsAtGivenPosition)
{
    IOFolder dir;
    WriteBytes(dir.File("a.mp4"), Counting(100));

    CFileIO file;
    ASSERT_EQ(file.Open(("file://" + dir.File("a.mp4")).c_str(), 40, -1, QMA_IO_READ), 0);
    EXPECT_EQ(file.GetSize(), 100);
    EXPECT_EQ(file.GetReadPos(), 40);
    unsigned char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 40);

    EXPECT_EQ(file.Open(dir.File("missing").c_str(), 0, -1, QMA_IO_READ), QMA_ERR_FAILED);
    EXPECT_EQ(file.Open(dir.Path().c_str(), 0, -1, QMA_IO_READ), QMA_ERR_FAILED);  // a folder
    EXPECT_EQ(file.Read(&byte, 1), QMA_ERR_FAILED);
    EXPECT_EQ(file.Write(&byte, 1, 0), QMA_ERR_FAILED);
    EXPECT_EQ(file.SetPos(0, QMA_IO_SEEK_SET), -1);
}

TEST(FileIO, SetPosFollowsOriginsAndReadsFromThere)
{
    IOFolder dir;
    WriteBytes(dir.File("f"), Counting(100));
    CFileIO file;
    ASSERT_EQ(file.Open(dir.File("f").c_str(), 0, 0, QMA_IO_READ), 0);

    struct Step {
        int64_t offset;
        int origin;
        int64_t expected;
    } steps[] = {
        {10, QMA_IO_SEEK_END, 90},
        {5, QMA_IO_SEEK_CUR, 95},
        {-20, QMA_IO_SEEK_CUR, 75},
        {7, QMA_IO_SEEK_SET, 7},
        {3, 9, 7},
        {-1, QMA_IO_SEEK_SET, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.offset << " from origin " << s.origin);
        EXPECT_EQ(file.SetPos(s.offset, s.origin), s.expected);
    }
    // The refused move left both the position and the file where they were.
    EXPECT_EQ(file.GetReadPos(), 7);
    unsigned char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 7);

    unsigned char buf[4] = {};
    EXPECT_EQ(file.ReadAt(50, buf, 4), 4);
    EXPECT_EQ(buf[0], 50);
    EXPECT_EQ(buf[3], 53);
}

TEST(FileIO, ReadingAtTheEnd)
{
    IOFolder dir;
    WriteBytes(dir.File("f"), Counting(100));
    CFileIO file;
    ASSERT_EQ(file.Open(dir.File("f").c_str(), 0, 0, QMA_IO_READ), 0);
    EXPECT_FALSE(file.IsEOF());

    unsigned char buf[32] = {};
    EXPECT_EQ(file.ReadAt(90, buf, 32), 10);  // reaching the end gives the shorter count
    EXPECT_EQ(buf[9], 99);
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(file.Read(buf, 1), QMA_ERR_END);

    WriteBytes(dir.File("empty"), "");
    ASSERT_EQ(file.Open(dir.File("empty").c_str(), 0, 0, QMA_IO_READ), 0);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_FALSE(file.IsEOF());  // nothing read yet
    EXPECT_EQ(file.Read(buf, 1), QMA_ERR_END);
}

TEST(FileIO, WriteGoesWhereTheFileStandsAndCountsOwnBytes)
{
    IOFolder dir;
    std::string path = dir.File("out");
    {
        CFileIO file;
        ASSERT_EQ(file.Open(path.c_str(), 0, 0, QMA_IO_WRITE), 0);
        EXPECT_EQ(file.Write("abc", 3, 0), 3);
        EXPECT_EQ(file.Write("def", 3, 0), 3);  // the position argument is not used
        EXPECT_EQ(file.GetSize(), 6);
        EXPECT_EQ(file.GetReadPos(), 6);
        // Flushed after every write: the bytes are on disk before Close.
        EXPECT_EQ(ReadBytes(path), "abcdef");
    }
    CFileIO append;
    ASSERT_EQ(append.Open(path.c_str(), 0, 0, 0), 0);
    EXPECT_EQ(append.GetSize(), 0);
    EXPECT_EQ(append.Write("gh", 2, 0), 2);
    EXPECT_EQ(append.GetSize(), 2);
    append.Close();
    EXPECT_EQ(ReadBytes(path), "abcdefgh");

    // Opening for writing truncates.
    CFileIO again;
    ASSERT_EQ(again.Open(path.c_str(), 0, 0, QMA_IO_WRITE), 0);
    again.Close();
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(FileIO, WriteThatTheDiskRefusesIsAFailure)
{
    CFileIO file;
    ASSERT_EQ(file.Open("/dev/full", 0, 0, QMA_IO_WRITE), 0);
    EXPECT_EQ(file.Write("abc", 3, 0), QMA_ERR_FAILED);

    CIORead io;
    EXPECT_EQ(io.SaveFile("/dev/full", "abc", 3), QMA_ERR_FAILED);
}

TEST(FileIO, ReadFileKeepsWholeContentNulTerminated)
{
    IOFolder dir;
    std::string bytes = "x" + std::string(5000, 'y');
    WriteBytes(dir.File("c"), bytes);
    CFileIO file;
    ASSERT_EQ(file.ReadFile(dir.File("c").c_str()), 0);
    ASSERT_NE(file.m_pContent, nullptr);
    EXPECT_EQ(file.GetContentSize(), 5001);
    EXPECT_EQ(std::string(file.m_pContent), bytes);
    EXPECT_EQ(file.ReadFile(dir.File("none").c_str()), QMA_ERR_FAILED);
}

TEST(IORead, ResolvesShortNamesBelowResourceFolders)
{
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"style.json", "res/json/style.json"}, {"ui/btn.png", "res/ui/btn.png"}, {"a.png", "res/jpeg/a.png"},
        {"b.jpg", "res/jpeg/b.jpg"},           {"c.jpeg", "res/jpeg/c.jpeg"},    {"a.txt", "res/a.txt"},
        {"fonts/x.ttf", "res/fonts/x.ttf"},    {"/abs/a.json", "/abs/a.json"},   {"res/json/s.json", "res/json/s.json"},
        {"/res/a.png", "/res/a.png"},          {"C:a.json", "C:a.json"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIORead::ResolvePath(c.name), c.path) << c.name;
}

TEST(IORead, ReadsShortNameFromCurrentFolderResources)
{
    IOFolder dir;
    ASSERT_EQ(mkdir(dir.File("res").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("res/json").c_str(), 0755), 0);
    WriteBytes(dir.File("res/json/style.json"), "{\"a\":\"1\"}");

    InFolder here(dir.Path());
    CIORead io;
    char* data = nullptr;
    EXPECT_EQ(io.ReadFile("style.json", &data), 9);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "{\"a\":\"1\"}");
}

TEST(IORead, SkipsByteOrderMarkAndRefusesEmptyFiles)
{
    IOFolder dir;
    const std::string bom = "\xEF\xBB\xBF";
    WriteBytes(dir.File("bom.txt"), bom + "hello");
    WriteBytes(dir.File("onlybom.txt"), bom);
    WriteBytes(dir.File("empty.txt"), "");

    CIORead io;
    char* data = nullptr;
    EXPECT_EQ(io.ReadFile(dir.File("bom.txt").c_str(), &data), 5);
    EXPECT_STREQ(data, "hello");

    EXPECT_EQ(io.ReadFile(dir.File("onlybom.txt").c_str(), &data), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*data, '\0');

    EXPECT_EQ(io.ReadFile(dir.File("empty.txt").c_str(), &data), QMA_ERR_NODATA);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(io.ReadFile(dir.File("none.txt").c_str(), &data), QMA_ERR_FAILED);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(io.ReadFile(nullptr, &data), QMA_ERR_POINTER);
    EXPECT_EQ(io.ReadFile("x", nullptr), QMA_ERR_POINTER);
}

TEST(IORead, SaveFileReplacesTargetAndLeavesNothingElse)
{
    IOFolder dir;
    std::string path = dir.File("doc.json");
    WriteBytes(path, "old content");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    CIORead io;
    ASSERT_EQ(io.SaveFile(path.c_str(), "new", 3), 0);
    EXPECT_EQ(ReadBytes(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Saving through a link replaces the file it points at and keeps the link.
    ASSERT_EQ(symlink("doc.json", dir.File("link.json").c_str()), 0);
    ASSERT_EQ(io.SaveFile(dir.File("link.json").c_str(), "linked", 6), 0);
    EXPECT_EQ(ReadBytes(path), "linked");
    struct stat link;
    ASSERT_EQ(lstat(dir.File("link.json").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    auto names = dir.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"doc.json", "link.json"}));

    EXPECT_EQ(io.SaveFile(dir.File("no/such/folder.json").c_str(), "x", 1), QMA_ERR_FAILED);
}

TEST(IORead, FailedSaveKeepsThePreviousFile)
{
    IOFolder dir;
    std::string path = dir.File("doc.json");
    WriteBytes(path, "previous");

    // A file size limit makes the write fail part way, as a full disk would.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string big(1 << 16, 'z');
    CIORead io;
    int rc = io.SaveFile(path.c_str(), big.data(), static_cast<int>(big.size()));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(rc, QMA_ERR_FAILED);
    EXPECT_EQ(ReadBytes(path), "previous");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"doc.json"});
}
