// The off-screen OpenGL 3.3 core context of GL tests, with GLEW loaded. GL tests call
// GlTestContext::Acquire() in SetUp and GTEST_SKIP when it answers false.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gltest {

// Makes (once per process) and makes current on the calling thread an
// off-screen 3.3 core context with GLEW loaded. False when none can be made.
bool Acquire();

// RGBA8 texture + framebuffer of a given size, bound while alive.
struct Target {
    GLuint tex = 0, fbo = 0;
    int width = 0, height = 0;
    Target(int w, int h);
    ~Target();
    std::vector<uint8_t> Read() const;  // rows bottom-up as GL stores them
};

// A unique temporary folder, removed at destruction.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
};

// Runs a shell command; true when it exits with 0.
bool Run(const std::string& command);
std::vector<uint8_t> ReadFile(const std::string& path);

}  // namespace gltest
