#include "gl/GlQuad.h"

namespace qma {

void UploadQuad(GLuint& vertexArray, GLuint& vertexBuffer, const float (&vertices)[20], GLuint program)
{
    if (vertexArray == 0)
        glGenVertexArrays(1, &vertexArray);
    if (vertexBuffer == 0)
        glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    if (program == 0)
        return;
    const GLint pos = glGetAttribLocation(program, "aVertexPos");
    const GLint tex = glGetAttribLocation(program, "aTexturPos");
    if (pos >= 0) {
        glVertexAttribPointer(pos, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(pos);
    }
    if (tex >= 0) {
        glVertexAttribPointer(tex, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(tex);
    }
}

}  // namespace qma
