// Reads a core file written by ProcessDumper back with elfutils' libdw: the
// modules with their build ids, and each thread's frames with symbols.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kivo {

struct CoreFrame {
    uint64_t pc = 0;
    std::string module;    // file path, or empty
    std::string function;  // symbol, or empty
    uint64_t offset = 0;   // pc - symbol start
};

struct CoreThread {
    int tid = 0;
    std::vector<CoreFrame> frames;
    std::string unwindError;  // why unwinding stopped early, if it did
};

struct CoreModule {
    std::string path;
    uint64_t start = 0, end = 0;
    std::string buildId;  // lowercase hexadecimal, empty when unknown
};

struct CoreReport {
    std::vector<CoreModule> modules;
    std::vector<CoreThread> threads;  // in the core's order: the crashing thread first
    std::string error;                // set when the core could not be read at all
};

// At most maxFrames frames per thread.
CoreReport AnalyzeCore(const std::string& corePath, const std::string& executable, int maxFrames = 64);

}  // namespace kivo
