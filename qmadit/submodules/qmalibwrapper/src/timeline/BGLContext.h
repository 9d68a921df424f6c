// The canvas worker's off-screen OpenGL context. It is created in Qt's global
// share group so that the preview widgets can sample the textures the engine
// renders into it. It takes the application's default surface format.
#pragma once

class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLVertexArrayObject;
class QThread;

namespace qma {

class BGLContext {
public:
    BGLContext() = default;
    ~BGLContext();
    BGLContext(const BGLContext&) = delete;
    BGLContext& operator=(const BGLContext&) = delete;

    // Creates the context, its surface and one vertex array object; false on
    // failure. Call on the thread that will use the context.
    bool CreateContext();
    // Makes the context current on the calling thread with the vertex array
    // bound; true when it is (or already was) current.
    bool LockContext();
    // Releases the vertex array and the context; true when not current after.
    bool UnLockContext();
    void MoveToThread(QThread* thread);

    QOpenGLContext* Context() const { return m_context; }

private:
    bool OwnedByCaller() const;

    QOpenGLContext* m_context = nullptr;
    QOffscreenSurface* m_surface = nullptr;
    QOpenGLVertexArrayObject* m_vao = nullptr;
    bool m_locked = false;
};

}  // namespace qma
