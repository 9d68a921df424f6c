#include "QmaGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>

namespace {

bool hasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
            return true;
    return false;
}

EGLDisplay openDisplay()
{
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
                return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
        return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

QmaGLContext::~QmaGLContext() { Destroy(); }

bool QmaGLContext::Create(int nMajor, int nMinor, std::string* pError)
{
    auto fail = [&](const char* why) {
        if (pError)
            *pError = why;
        Destroy();
        return false;
    };
    Destroy();
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY)
        return fail("no EGL display");
    m_display = display;
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail("EGL cannot bind the OpenGL API");

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
        return fail("no EGL configuration with OpenGL and pbuffers");

    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     nMajor,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     nMinor,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT)
        return fail("EGL cannot create the OpenGL core context");
    m_context = context;

    const EGLint pbufferAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
    m_surface = surface == EGL_NO_SURFACE ? nullptr : surface;
    if (!m_surface && !hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
        return fail("EGL has neither pbuffers nor surfaceless contexts");
    if (!MakeCurrent())
        return fail("EGL cannot make the context current");
    return true;
}

bool QmaGLContext::MakeCurrent()
{
    if (!m_context)
        return false;
    EGLSurface s = m_surface ? static_cast<EGLSurface>(m_surface) : EGL_NO_SURFACE;
    return eglMakeCurrent(m_display, s, s, m_context) == EGL_TRUE;
}

void QmaGLContext::ReleaseCurrent()
{
    if (m_display)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void QmaGLContext::Destroy()
{
    if (!m_display)
        return;
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface)
        eglDestroySurface(m_display, m_surface);
    if (m_context)
        eglDestroyContext(m_display, m_context);
    // The display stays initialised: other contexts of the process may share it.
    m_surface = nullptr;
    m_context = nullptr;
    m_display = nullptr;
}

void QmaGLContext::Terminate()
{
    EGLDisplay display = m_display;
    Destroy();
    if (display)
        eglTerminate(display);
    eglReleaseThread();
}

std::string QmaGLContext::GLVersion()
{
    const GLubyte* v = glGetString(GL_VERSION);
    return v ? std::string(reinterpret_cast<const char*>(v)) : std::string();
}
