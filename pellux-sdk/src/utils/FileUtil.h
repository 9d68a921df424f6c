// Whole-file reads and writes. Paths are byte strings handed to the C
// library unchanged; a missing or unreadable file gives an empty (or null)
// result, never an exception.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pellux {

class FileUtil {
public:
    // Size in bytes, -1 when the file cannot be opened or positioned.
    static int64_t getFileSize(const char* path);
    // The whole file; empty for a missing or empty file. The buffer has the
    // reported size and is zero-filled before the read.
    static std::vector<uint8_t> readFileBytes(const std::string& path);
    // As readFileBytes with extra open-mode bits; logs the processor time taken.
    static std::vector<uint8_t> readFileBytesWithMode(const std::string& path, int mode);
    // A new[] array the caller frees with delete[]; null (size untouched) when empty.
    static uint8_t* readFileBytesPtr(const std::string& path, int64_t* size);
    // The whole file as bytes in a string; empty when it cannot be opened.
    static std::string readUtf8File(const std::string& path);
    static void saveBytesToFile(const uint8_t* data, int64_t size, const std::string& path);
    // Writes the text and one "\n".
    static void saveStringToFile(const std::string& text, const std::string& path);
    static void copyFile(const char* source, const char* destination);
};

}  // namespace pellux
