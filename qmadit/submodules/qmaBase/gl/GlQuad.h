// The one quad set-up of the engine's GL drawers: four vertices of x, y, z
// and u, v (20 bytes each) in a vertex buffer behind a vertex array object,
// fed to a program's "aVertexPos" and "aTexturPos" attributes.
#pragma once

#include <GL/glew.h>

namespace qma {

// Makes the vertex array and buffer when they are 0, binds both, uploads
// the 20 floats and, with a program (not 0), points its two attributes at
// them. Leaves the vertex array bound. Runs on the thread of the current
// context.
void UploadQuad(GLuint& vertexArray, GLuint& vertexBuffer, const float (&vertices)[20], GLuint program);

}  // namespace qma
