// Engine demonstration: creates an engine on an off-screen OpenGL context,
// prints its version word and the OpenGL version it found, destroys it.
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "QmaGLContext.h"
#include "qmaCoreApi.h"

namespace {

// <folder of this program>/../lib/kivo/
std::string libraryFolder()
{
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return std::string();
    exe[n] = 0;
    std::string path(exe);
    path.resize(path.find_last_of('/'));
    return path + "/../lib/kivo/";
}

}  // namespace

int main()
{
    // A write past a file-size limit fails with EFBIG instead of ending the
    // program (the engine installs no signal handlers).
    signal(SIGXFSZ, SIG_IGN);
    QmaGLContext gl;
    std::string error;
    if (!gl.Create(3, 3, &error)) {
        std::fprintf(stderr, "qmaDemo: no OpenGL 3.3 core context: %s\n", error.c_str());
        return 1;
    }
    const std::string libPath = libraryFolder() + "libqmaCore.so";
    void* lib = dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "qmaDemo: cannot load %s: %s\n", libPath.c_str(), dlerror());
        return 1;
    }
    auto create = reinterpret_cast<qmaCreateEngine_t>(dlsym(lib, "qmaCreateEngine"));
    auto destroy = reinterpret_cast<qmaDestroyEngine_t>(dlsym(lib, "qmaDestroyEngine"));
    if (!create || !destroy) {
        std::fprintf(stderr, "qmaDemo: %s lacks the engine entry points\n", libPath.c_str());
        dlclose(lib);
        return 1;
    }
    qmaEngineTable table;
    int rc = create(&table);
    if (rc != 0) {
        std::fprintf(stderr, "qmaDemo: qmaCreateEngine failed: 0x%08X\n", (unsigned)rc);
        dlclose(lib);
        return 1;
    }
    std::printf("engine version 0x%08X\n", (unsigned)table.nVersion);
    std::printf("OpenGL %s\n", QmaGLContext::GLVersion().c_str());
    rc = destroy(&table);
    if (rc != 0) {
        std::fprintf(stderr, "qmaDemo: qmaDestroyEngine failed: 0x%08X\n", (unsigned)rc);
        dlclose(lib);
        return 1;
    }
    std::printf("engine destroyed\n");
    gl.Terminate();
    dlclose(lib);
    return 0;
}
