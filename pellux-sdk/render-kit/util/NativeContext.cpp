// The one place that talks to GLX and EGL directly.
#include <EGL/egl.h>
#include <GL/glx.h>

namespace rendix {

// Declared in util/GLFunctions.h, which cannot share a file with the GLX header.
void* currentNativeContext();
void* glProcAddress(const char* name);

void* currentNativeContext()
{
    if (GLXContext glx = glXGetCurrentContext())
        return glx;
    EGLContext egl = eglGetCurrentContext();
    return egl == EGL_NO_CONTEXT ? nullptr : egl;
}

void* glProcAddress(const char* name)
{
    if (!glXGetCurrentContext() && eglGetCurrentContext() != EGL_NO_CONTEXT)
        return reinterpret_cast<void*>(eglGetProcAddress(name));
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace rendix
