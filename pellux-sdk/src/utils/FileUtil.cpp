#include "utils/FileUtil.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include "MessageLogger.h"

namespace pellux {

int64_t FileUtil::getFileSize(const char* path)
{
    if (!path)
        return -1;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return -1;
    const std::streamoff end = in.tellg();
    return end < 0 ? -1 : int64_t(end);
}

namespace {
std::vector<uint8_t> readWithMode(const std::string& path, std::ios::openmode mode)
{
    const int64_t size = FileUtil::getFileSize(path.c_str());
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes(size_t(size), 0);
    std::ifstream in(path, mode | std::ios::in);
    if (in)
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    return bytes;
}
}  // namespace

std::vector<uint8_t> FileUtil::readFileBytes(const std::string& path) { return readWithMode(path, std::ios::binary); }

std::vector<uint8_t> FileUtil::readFileBytesWithMode(const std::string& path, int mode)
{
    const std::clock_t start = std::clock();
    std::vector<uint8_t> bytes = readWithMode(path, std::ios::openmode(mode));
    const float took = float(std::clock() - start) / 1000.0f;
    PELLUX_LOGE << "readFileBytesWithMode " << path << " took " << took << std::endl;
    return bytes;
}

uint8_t* FileUtil::readFileBytesPtr(const std::string& path, int64_t* size)
{
    const int64_t n = getFileSize(path.c_str());
    if (n <= 0)
        return nullptr;
    auto* data = new uint8_t[size_t(n)];
    std::ifstream in(path, std::ios::binary);
    if (in)
        in.read(reinterpret_cast<char*>(data), std::streamsize(n));
    if (size)
        *size = n;
    return data;
}

std::string FileUtil::readUtf8File(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void FileUtil::saveBytesToFile(const uint8_t* data, int64_t size, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out && data && size > 0)
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void FileUtil::saveStringToFile(const std::string& text, const std::string& path)
{
    std::ofstream out(path, std::ios::trunc);
    if (out)
        out << text << "\n";
}

void FileUtil::copyFile(const char* source, const char* destination)
{
    if (!destination)
        return;
    const std::vector<uint8_t> bytes = readFileBytes(source ? source : "");
    saveBytesToFile(bytes.data(), int64_t(bytes.size()), destination);
}

}  // namespace pellux
