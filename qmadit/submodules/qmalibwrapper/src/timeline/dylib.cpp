#include "dylib.h"

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::string& executableDirOverride()
{
    static std::string dir;
    return dir;
}

std::string lastLoaderError()
{
    const char* err = dlerror();
    return err ? std::string(err) : std::string("Unknown error (dlerror failed)");
}

}  // namespace

namespace kivo_bridge_internal {
void SetAppExecutableDirOverride(const std::string& dir) { executableDirOverride() = dir; }
}  // namespace kivo_bridge_internal

std::string GetAppExecutableDir()
{
    if (!executableDirOverride().empty()) {
        return executableDirOverride();
    }
    char buf[1024];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf));
    // A path that fills the whole buffer may have been cut: treat it as unknown.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof(buf))) {
        return std::string();
    }
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return path.substr(0, slash + 1);
}

std::vector<std::string> dylib::candidates(const std::string& dirPath, const std::string& name, bool decorations)
{
    const std::string file = decorations ? "lib" + name + ".so" : name;
    std::vector<std::string> out;
    const std::string exeDir = GetAppExecutableDir();
    if (!exeDir.empty() && exeDir[0] == '/') {
        out.push_back(exeDir + "../lib/kivo/" + file);
    }
    // A relative folder would resolve against the working directory: skip it.
    if (!dirPath.empty() && dirPath[0] == '/') {
        std::string dir = dirPath;
        if (dir.back() != '/') {
            dir += '/';
        }
        if (out.empty() || out.front() != dir + file) {
            out.push_back(dir + file);
        }
    }
    return out;
}

dylib::dylib(const char* dirPath, const char* name, bool decorations)
{
    if (!dirPath || !name) {
        throw std::invalid_argument("Null parameter");
    }
    const std::vector<std::string> paths = candidates(dirPath, name, decorations);
    std::string error;
    for (const std::string& path : paths) {
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle) {
            return;
        }
        error = lastLoaderError();
    }
    const std::string first =
        paths.empty() ? (decorations ? "lib" + std::string(name) + ".so" : std::string(name)) : paths.front();
    if (paths.empty()) {
        error = "no application library folder is known";
    }
    throw load_error("Could not load library \"" + first + "\"\n" + error);
}

dylib::~dylib()
{
    if (m_handle) {
        dlclose(m_handle);
    }
}

void* dylib::get_symbol(const char* name) const
{
    if (!name) {
        throw std::invalid_argument("Null parameter");
    }
    if (!m_handle) {
        throw std::logic_error("The dynamic library handle is null");
    }
    dlerror();
    void* sym = dlsym(m_handle, name);
    if (sym) {
        return sym;
    }
    throw symbol_error("Could not get symbol \"" + std::string(name) + "\"\n" + lastLoaderError());
}
