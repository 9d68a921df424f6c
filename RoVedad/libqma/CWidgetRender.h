// Draws one RGBA frame held in CPU memory into an OpenGL framebuffer: the
// pixels go into a texture (its storage kept while the frame size stays; up
// to three mipmap levels when the picture is drawn smaller than the frame),
// the target is cleared to #11121A and the texture is drawn
// on a quad scaled so that the whole frame shows with its aspect ratio kept
// (bars in the clear colour). The last frame drawn from a fresh upload is
// copied into a backup texture, drawn when a caller passes texture 0.
//
// Threads: everything runs on the thread whose context is current, with the
// same context current from construction to destruction (the destructor
// deletes the GL objects it made). One renderer per context.
//
// Results: 0 success, -1 failure; rendData also answers a positive GL error
// code when the backup copy failed.
#pragma once

#include <QColor>
#include <QOpenGLFunctions_3_3_Core>

#include <string>
#include <vector>

class QOpenGLShaderProgram;

class CWidgetRender : public QOpenGLFunctions_3_3_Core {
public:
    struct ShaderProgramSource {
        std::vector<std::string> attributes;
        std::vector<std::string> uniforms;
        std::string vertexSource;
        std::string fragmentSource;
        std::string vertexPath;
        std::string fragmentPath;
    };

    // Resolves the GL 3.3 core functions of the current context.
    CWidgetRender();
    // Deletes the program, the vertex buffer, both textures and the copy
    // framebuffer; the context they were made in must be current.
    virtual ~CWidgetRender();
    CWidgetRender(const CWidgetRender&) = delete;
    CWidgetRender& operator=(const CWidgetRender&) = delete;

    // Builds the shader program and the copy framebuffer.
    int init();
    // Uploads width x height RGBA pixels (rows of 4 * width bytes, first row
    // shown at the top) and renders them with rendData.
    int rendView(GLuint fbo, const unsigned char* pixels, int width, int height, GLuint targetTexture, int viewWidth,
                 int viewHeight, bool keepBackup);
    // Renders texture (0: the backup) into framebuffer fbo over a viewport
    // of viewWidth x viewHeight; a non-zero targetTexture becomes the
    // framebuffer's colour attachment first. With keepBackup a freshly drawn
    // texture of width x height is copied into the backup texture.
    int rendData(GLuint fbo, GLuint texture, GLuint targetTexture, int width, int height, int viewWidth, int viewHeight,
                 bool keepBackup);
    // Clears the bound framebuffer and draws texture letter-boxed into it.
    int draw(GLuint texture, int viewWidth, int viewHeight);
    int setVectPos();
    void genMipMap(GLuint texture);
    int createShader(const ShaderProgramSource& source);
    // Replaces (width, height), a frame size, by the size it is drawn at in
    // a view of viewWidth x viewHeight.
    static void calculateTextSize(int& width, int& height, int viewWidth, int viewHeight);
    // With a framebuffer bound whose attachment 0 holds the source, blits
    // (0, 0, width, height) into texture through attachment 1.
    void copyFramebufferTex(int width, int height, GLuint texture);
    // Appends the lines of a text file to out; -1 when it cannot be opened.
    static int getFileContent(const std::string& path, std::string& out);

    // The GL objects it owns (0 until made), for the owner's bookkeeping.
    GLuint frameTexture() const { return m_frameTexture; }
    GLuint backupTexture() const { return m_backupTexture; }
    GLuint copyFramebuffer() const { return m_copyFbo; }
    const QColor& clearColor() const { return m_clearColor; }

private:
    // Linear filters and clamp-to-edge wrapping on the bound 2D texture.
    void setLinearClamp();
    // The pending GL error, 0 when none.
    GLenum pendingError() { return glGetError(); }

    std::string m_vertexText;
    std::string m_fragmentText;
    QOpenGLShaderProgram* m_program = nullptr;
    ShaderProgramSource m_source;
    GLuint m_vertexBuffer = 0;
    GLfloat m_quad[20];
    GLuint m_copyFbo = 0;
    GLuint m_backupTexture = 0;
    GLuint m_frameTexture = 0;
    int m_frameWidth = 0;  // size of the frame texture's storage
    int m_frameHeight = 0;
    QColor m_clearColor{17, 18, 26, 255};
};
