#include "BGLContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLVertexArrayObject>
#include <QThread>

#include "KivoLog.h"

namespace qma {

BGLContext::~BGLContext()
{
    if (m_vao) {
        if (!m_locked && m_context && m_surface) {
            m_context->makeCurrent(m_surface);
        }
        m_vao->release();
        delete m_vao;
        m_vao = nullptr;
    }
    if (m_context) {
        m_context->doneCurrent();
    }
    delete m_context;
    delete m_surface;
    m_context = nullptr;
    m_surface = nullptr;
    m_locked = false;
}

bool BGLContext::CreateContext()
{
    m_context = new QOpenGLContext();
    m_context->setShareContext(QOpenGLContext::globalShareContext());
    if (!m_context->create()) {
        KLOG_INFO("CQmEngine::InitGL create opengl context failed.");
        delete m_context;
        m_context = nullptr;
        return false;
    }
    m_surface = new QOffscreenSurface();
    m_surface->setFormat(m_context->format());
    m_surface->create();
    if (!m_context->makeCurrent(m_surface)) {
        KLOG_INFO("CQmEngine::InitGL create opengl context failed.");
        return false;
    }
    m_vao = new QOpenGLVertexArrayObject();
    m_vao->create();
    m_context->doneCurrent();
    return true;
}

bool BGLContext::OwnedByCaller() const { return m_context && m_vao && m_context->thread() == QThread::currentThread(); }

bool BGLContext::LockContext()
{
    if (m_locked) {
        return true;
    }
    if (!OwnedByCaller()) {
        KLOG_INFO("current thread not context thread");
        return false;
    }
    if (!m_context->makeCurrent(m_surface)) {
        KLOG_INFO("context make current failed");
        return false;
    }
    m_vao->bind();
    m_locked = true;
    return true;
}

bool BGLContext::UnLockContext()
{
    if (!m_locked) {
        return true;
    }
    if (!OwnedByCaller()) {
        KLOG_INFO("current thread not context thread");
        return false;
    }
    m_vao->release();
    m_context->doneCurrent();
    m_locked = false;
    return true;
}

void BGLContext::MoveToThread(QThread* thread)
{
    if (m_context) {
        m_context->moveToThread(thread);
    }
    if (m_surface) {
        m_surface->moveToThread(thread);
    }
    if (m_vao) {
        m_vao->moveToThread(thread);
    }
}

}  // namespace qma
