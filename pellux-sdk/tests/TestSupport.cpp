#include "TestSupport.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace pellux_test {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pellux-XXXXXX";
    if (mkdtemp(pattern.data()))
        path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path, ec);
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<uint8_t> testsrc2(const fs::path& folder, int width, int height)
{
    const fs::path png = folder / ("testsrc2-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(width) + "x" +
                                std::to_string(height) + " -frames:v 1 '" + png.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(png.c_str(), &w, &h, &n, 4);
    if (!pixels)
        return {};
    std::vector<uint8_t> out(pixels, pixels + size_t(w) * h * 4);
    stbi_image_free(pixels);
    return out;
}

SdkLibrary& SdkLibrary::get()
{
    static SdkLibrary lib;
    if (!lib.handle) {
        lib.handle = dlopen(PELLUX_SDK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (lib.handle) {
            lib.create = reinterpret_cast<pellux::PelluxCreateEngineFn>(dlsym(lib.handle, "PelluxCreateEngine"));
            lib.destroy = reinterpret_cast<pellux::PelluxDestroyEngineFn>(dlsym(lib.handle, "PelluxDestroyEngine"));
        }
    }
    return lib;
}

}  // namespace pellux_test
