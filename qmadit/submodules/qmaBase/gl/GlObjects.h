// Small GL helpers shared by the items' passes: programs built from the
// shared sources (with the engine's warning when the GL reports an error)
// and empty textures clamped at the edges.
// Call them on the thread that holds the engine's GL context.
#pragma once

#include <GL/glew.h>

class CShaderImp;

// A program from vertex and fragment text; null when it does not compile or
// link, with "Create video render gl error. GL_ERR_CODE:%d, %s" logged under
// owner when the GL reports an error.
CShaderImp* qmaBuildProgram(const char* vertex, const char* fragment, const char* owner);
// Gives the texture storage of that size without data (internalFormat
// GL_RGBA8 or GL_R8), the filter both ways and clamped edges.
void qmaTextureStorage(GLuint texture, int width, int height, GLenum internalFormat, GLenum filter);
// A new texture set up as above; 0 when the GL gives no name.
GLuint qmaNewTexture(int width, int height, GLenum internalFormat, GLenum filter);
