// Off-screen OpenGL context for engine hosts and tests: EGL with an OpenGL
// 3.3 (or later) core context, on Mesa's surfaceless platform when present
// (no display needed), else on the default display with a small pbuffer.
#pragma once

#include <string>

class QmaGLContext {
public:
    QmaGLContext() = default;
    ~QmaGLContext();

    QmaGLContext(const QmaGLContext&) = delete;
    QmaGLContext& operator=(const QmaGLContext&) = delete;

    // Creates the context and makes it current on the calling thread.
    // False with a reason in *pError when no such context can be made.
    bool Create(int nMajor = 3, int nMinor = 3, std::string* pError = nullptr);
    // Makes the context current on / releases it from the calling thread.
    bool MakeCurrent();
    void ReleaseCurrent();
    void Destroy();
    // Destroys the context and ends the EGL display and this thread's EGL
    // state (for a program's last context).
    void Terminate();

    bool IsValid() const { return m_context != nullptr; }
    // GL_VERSION of the context (it must be current).
    static std::string GLVersion();

private:
    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    bool m_bOwnDisplay = false;
};
