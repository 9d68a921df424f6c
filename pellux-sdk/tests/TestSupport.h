// Helpers of the SDK tests: a temporary folder, files, media made with the
// ffmpeg program, and the SDK library loaded by path as the engine loads it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "PelluxSDK.h"

namespace pellux_test {

struct TempDir {
    TempDir();
    ~TempDir();
    std::filesystem::path path;
};

void writeFile(const std::filesystem::path& path, const std::string& text);

// RGBA pixels of a testsrc2 picture made by ffmpeg (rows top first); empty
// when ffmpeg is missing.
std::vector<uint8_t> testsrc2(const std::filesystem::path& folder, int width, int height);

struct SdkLibrary {
    static SdkLibrary& get();
    void* handle = nullptr;
    pellux::PelluxCreateEngineFn create = nullptr;
    pellux::PelluxDestroyEngineFn destroy = nullptr;
};

}  // namespace pellux_test
