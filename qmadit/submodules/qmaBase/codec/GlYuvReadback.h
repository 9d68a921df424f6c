// Reads an RGBA texture back as BT.709 limited-range YUV 4:2:0 converted
// on the GPU: one draw writes the three planes into a single 8-bit texture
// laid out as the planar picture in memory (luma rows two texture rows each,
// then the two chroma planes), and one read-back fetches a third of the bytes
// of an RGBA read-back, with no colour conversion left for the CPU.
//
// Used only on the thread whose GL context is current; the GL objects are
// made on the first Read and released by the destructor, which must run with
// the same context current (without one the deletions do nothing).
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

struct AVFrame;
class CShaderImp;

class GlYuvReadback {
public:
    GlYuvReadback() = default;
    ~GlYuvReadback();
    GlYuvReadback(const GlYuvReadback&) = delete;
    GlYuvReadback& operator=(const GlYuvReadback&) = delete;

    // Converts the w x h texture (top row first, alpha ignored) into dst, a
    // YUV 4:2:0 planar frame of the same size. Chroma is the mean of each
    // 2 x 2 block. w and h must be even. 0, or -1 when the sizes do not fit or
    // the program cannot be built (the caller falls back to the CPU path).
    int Read(GLuint texture, int w, int h, AVFrame* dst);

private:
    int setup(int w, int h);

    CShaderImp* m_program = nullptr;
    bool m_failed = false;
    GLuint m_vao = 0, m_vbo = 0, m_fbo = 0, m_tex = 0;
    int m_w = 0, m_h = 0;
    std::vector<uint8_t> m_staging;  // planes when the frame's strides differ
};
