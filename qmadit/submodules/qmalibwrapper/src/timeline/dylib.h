// Run-time loader of the engine library and the folder of the running program.
//
// The editor does not link libqmaCore; it opens it while running and looks up
// its C entry points by name. Libraries are opened by absolute path only: the
// application library folder (<folder of the executable>/../lib/kivo/) first,
// then an absolute folder the caller names. Neither the working directory nor
// the system search path is consulted, so no other copy can be picked up.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The folder of the running executable with its trailing "/", or "" when the
// platform cannot tell (or the path is 1024 bytes or longer). Not normalised.
std::string GetAppExecutableDir();

namespace kivo_bridge_internal {
// Replaces the folder GetAppExecutableDir answers (tests lay out a copy of the
// application tree). An empty text restores the real one. Not thread-safe:
// set it before any loader is constructed.
void SetAppExecutableDirOverride(const std::string& dir);
}  // namespace kivo_bridge_internal

class dylib {
public:
    class exception : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class load_error : public exception {
    public:
        using exception::exception;
    };
    class symbol_error : public exception {
    public:
        using exception::exception;
    };

    // Opens "lib<name>.so" (decorations on) or <name> (off). dirPath may be
    // empty; when not empty it must be absolute and is tried after the
    // application library folder. Throws std::invalid_argument("Null
    // parameter") for null arguments and load_error when no candidate opens;
    // the message names the first candidate tried and the loader's error.
    dylib(const char* dirPath, const char* name, bool decorations = true);
    ~dylib();

    dylib(const dylib&) = delete;
    dylib& operator=(const dylib&) = delete;

    // Address of the named symbol, never null: throws std::invalid_argument
    // for a null name, std::logic_error without a handle, symbol_error when
    // the library has no such symbol.
    void* get_symbol(const char* name) const;

    // The absolute paths tried, in order, for these arguments.
    static std::vector<std::string> candidates(const std::string& dirPath, const std::string& name, bool decorations);

private:
    void* m_handle = nullptr;
};
