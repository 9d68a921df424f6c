// OpenGL entry points of the SDK, resolved by name for the context current
// on the calling thread. The SDK never calls OpenGL by its link-time
// symbols: the render kit goes through the table of the current context
// (rendix::TGFXUtils::currentGLFunctions) and the SDK's own GL helpers
// through the pellux:: pointers filled by pellux::MakeNativeGLInterface.
//
// The native context is the current GLX context, else the current EGL
// context; it keys every per-context registry of the SDK (pools, data
// centres, package engines). Entry points come from glXGetProcAddressARB or
// eglGetProcAddress to match the kind of context.
#pragma once

#include <GL/glcorearb.h>

// The GL 1.1 entry points have no pointer types in glcorearb.h once another
// GL header (GLEW's, for one) has declared them: name the types here.
typedef void(APIENTRYP PELLUX_PFN_BINDTEXTURE)(GLenum target, GLuint texture);
typedef void(APIENTRYP PELLUX_PFN_COPYTEXSUBIMAGE2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                                     GLint y, GLsizei width, GLsizei height);
typedef void(APIENTRYP PELLUX_PFN_DELETETEXTURES)(GLsizei n, const GLuint* textures);
typedef void(APIENTRYP PELLUX_PFN_DRAWARRAYS)(GLenum mode, GLint first, GLsizei count);
typedef void(APIENTRYP PELLUX_PFN_DRAWELEMENTS)(GLenum mode, GLsizei count, GLenum type, const void* indices);
typedef void(APIENTRYP PELLUX_PFN_GENTEXTURES)(GLsizei n, GLuint* textures);
typedef GLboolean(APIENTRYP PELLUX_PFN_ISTEXTURE)(GLuint texture);
typedef void(APIENTRYP PELLUX_PFN_TEXSUBIMAGE2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                 GLsizei width, GLsizei height, GLenum format, GLenum type,
                                                 const void* pixels);

#define PELLUX_GL_FUNCTIONS(X)                                                                                         \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                                         \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                           \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                               \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                                     \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                                   \
    X(PELLUX_PFN_BINDTEXTURE, glBindTexture)                                                                           \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                                     \
    X(PFNGLBLENDCOLORPROC, glBlendColor)                                                                               \
    X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                                                                         \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)                                                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                                                 \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                                                                                 \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                               \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                                         \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                                       \
    X(PFNGLCLEARPROC, glClear)                                                                                         \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                                                               \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                                                                           \
    X(PFNGLCOLORMASKPROC, glColorMask)                                                                                 \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                                         \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                                                           \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D)                                                     \
    X(PELLUX_PFN_COPYTEXSUBIMAGE2D, glCopyTexSubImage2D)                                                               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                           \
    X(PFNGLCULLFACEPROC, glCullFace)                                                                                   \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                               \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                                         \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                                             \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                                           \
    X(PELLUX_PFN_DELETETEXTURES, glDeleteTextures)                                                                     \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                                               \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                                                                 \
    X(PFNGLDISABLEPROC, glDisable)                                                                                     \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                                                   \
    X(PELLUX_PFN_DRAWARRAYS, glDrawArrays)                                                                             \
    X(PELLUX_PFN_DRAWELEMENTS, glDrawElements)                                                                         \
    X(PFNGLENABLEPROC, glEnable)                                                                                       \
    X(PFNGLISENABLEDPROC, glIsEnabled)                                                                                 \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                                     \
    X(PFNGLFINISHPROC, glFinish)                                                                                       \
    X(PFNGLFLUSHPROC, glFlush)                                                                                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                                     \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                           \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                                                                 \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                                     \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                                                       \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                                                   \
    X(PELLUX_PFN_GENTEXTURES, glGenTextures)                                                                           \
    X(PFNGLGETBUFFERPARAMETERIVPROC, glGetBufferParameteriv)                                                           \
    X(PFNGLGETERRORPROC, glGetError)                                                                                   \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv)                             \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                                                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                                 \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                           \
    X(PFNGLGETRENDERBUFFERPARAMETERIVPROC, glGetRenderbufferParameteriv)                                               \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                             \
    X(PFNGLGETSTRINGPROC, glGetString)                                                                                 \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                               \
    X(PELLUX_PFN_ISTEXTURE, glIsTexture)                                                                               \
    X(PFNGLLINEWIDTHPROC, glLineWidth)                                                                                 \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                             \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                                             \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                                                               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                                             \
    X(PFNGLSCISSORPROC, glScissor)                                                                                     \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                           \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc)                                                                             \
    X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)                                                             \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                                                                             \
    X(PFNGLSTENCILMASKSEPARATEPROC, glStencilMaskSeparate)                                                             \
    X(PFNGLSTENCILOPPROC, glStencilOp)                                                                                 \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                                                                 \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                                               \
    X(PFNGLTEXPARAMETERFPROC, glTexParameterf)                                                                         \
    X(PFNGLTEXPARAMETERFVPROC, glTexParameterfv)                                                                       \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                                         \
    X(PFNGLTEXPARAMETERIVPROC, glTexParameteriv)                                                                       \
    X(PELLUX_PFN_TEXSUBIMAGE2D, glTexSubImage2D)                                                                       \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                                                 \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                                 \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                                                               \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                                                               \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                                                 \
    X(PFNGLUNIFORM2IPROC, glUniform2i)                                                                                 \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                                                               \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv)                                                                               \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                                                                 \
    X(PFNGLUNIFORM3IPROC, glUniform3i)                                                                                 \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                                                               \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv)                                                                               \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                                                                 \
    X(PFNGLUNIFORM4IPROC, glUniform4i)                                                                                 \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                                               \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv)                                                                               \
    X(PFNGLUNIFORMMATRIX2FVPROC, glUniformMatrix2fv)                                                                   \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                                                                   \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                                                   \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                               \
    X(PFNGLVERTEXATTRIB1FPROC, glVertexAttrib1f)                                                                       \
    X(PFNGLVERTEXATTRIB2FVPROC, glVertexAttrib2fv)                                                                     \
    X(PFNGLVERTEXATTRIB3FVPROC, glVertexAttrib3fv)                                                                     \
    X(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv)                                                                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                                             \
    X(PFNGLVIEWPORTPROC, glViewport)                                                                                   \
    X(PFNGLGETSTRINGIPROC, glGetStringi)

namespace rendix {

struct GLFunctions {
#define PELLUX_GL_MEMBER(type, name) type name = nullptr;
    PELLUX_GL_FUNCTIONS(PELLUX_GL_MEMBER)
#undef PELLUX_GL_MEMBER
};

// The native handle of the context current on this thread (GLX first, then
// EGL), or null.
void* currentNativeContext();
// The entry point of that name for the kind of context current (GLX when no
// context is current), or null.
void* glProcAddress(const char* name);
// Fills a table with every entry point of the list; missing ones stay null.
void resolveGLFunctions(GLFunctions& table);

}  // namespace rendix
