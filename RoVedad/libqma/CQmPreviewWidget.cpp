#include "CQmPreviewWidget.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <cmath>

#include "BEngineManager.h"
#include "BTimeline.h"
#include "CWidgetRender.h"
#include "KivoLog.h"

CQmPreviewWidget::CQmPreviewWidget(QWidget* parent) : QOpenGLWidget(parent, Qt::WindowFlags())
{
    setFocusPolicy(Qt::StrongFocus);
    setUpdatesEnabled(false);
    if (BEngineManager* manager = BEngineManager::Inst()) {
        SetTimeline(manager->CurTimeline());
    }
}

CQmPreviewWidget::~CQmPreviewWidget()
{
    if (m_glContext) {
        disconnect(m_glContext, nullptr, this, nullptr);
    }
    if (context()) {
        makeCurrent();
        ReleaseGL();
        doneCurrent();
    }
    m_timeline.clear();
}

void CQmPreviewWidget::SetTimeline(QPointer<BTimeline> timeline)
{
    if (m_frameConnection) {
        disconnect(m_frameConnection);
    }
    m_timeline = timeline;
    if (m_timeline) {
        m_frameConnection = connect(m_timeline.data(), &BTimeline::sigTexureUpdate, this, [this] { OnTexureReady(); });
        // A widget initialised without a timeline makes its renderer at the
        // next paint.
        setUpdatesEnabled(true);
    }
}

void CQmPreviewWidget::OnTexureReady()
{
    m_resizeDue = true;
    update();
}

// ---------------------------------------------------------------- preview size

void CQmPreviewWidget::SetPreviewSize(float ratio, int height)
{
    m_aspectRatio = ratio;
    m_canonicalHeight = height;
    m_canonicalWidth = static_cast<int>(static_cast<float>(height) * ratio);
    if (m_timeline) {
        m_timeline->SetPreviewSize(ratio, height);
    }
}

void CQmPreviewWidget::PostPreviewSize(float ratio, int height)
{
    m_aspectRatio = ratio;
    m_canonicalHeight = height;
    m_canonicalWidth = static_cast<int>(static_cast<float>(height) * ratio);
    if (m_timeline) {
        m_timeline->PostPreviewSize(ratio, height);
    }
}

void CQmPreviewWidget::GetPreviewSize(float& ratio, int& height) const
{
    ratio = m_aspectRatio;
    height = m_canonicalHeight;
}

void CQmPreviewWidget::SetPreferredAspectRatio(EPreferredAspectRatio ratio)
{
    m_preferredAspectRatio = ratio;
    if (m_timeline) {
        m_timeline->SetPreviewAspectRatioType(ratio);
    }
}

// ---------------------------------------------------------------- geometry

void CQmPreviewWidget::GetEngineDrawArea(int& w, int& h) const
{
    const int W = width();
    const int H = height();
    if (m_canonicalWidth <= 0 || m_canonicalHeight <= 0) {
        w = W;  // no canvas yet: the whole widget
        h = H;
        return;
    }
    const float rx = static_cast<float>(W) / static_cast<float>(m_canonicalWidth);
    const float ry = static_cast<float>(H) / static_cast<float>(m_canonicalHeight);
    if (ry > rx) {
        w = W;
        h = static_cast<int>(static_cast<float>(m_canonicalHeight) * rx + 0.5f);
    } else {
        h = H;
        w = static_cast<int>(static_cast<float>(m_canonicalWidth) * ry + 0.5f);
    }
}

CQmPreviewWidget::DrawFrame CQmPreviewWidget::Frame() const
{
    int dw = 0;
    int dh = 0;
    GetEngineDrawArea(dw, dh);
    // The products in single precision, then widened.
    return DrawFrame{static_cast<float>(width()) * 0.5f, static_cast<float>(height()) * 0.5f,
                     static_cast<float>(dw) * 0.5f, static_cast<float>(dh) * 0.5f};
}

QPointF CQmPreviewWidget::MapNormalizedToWidget(const QPointF& p) const
{
    const DrawFrame f = Frame();
    return QPointF(f.cx + f.hw * p.x(), f.cy + f.hh * p.y());
}

QPointF CQmPreviewWidget::MapWidgetToNormalized(const QPointF& p) const
{
    const DrawFrame f = Frame();
    if (f.hw <= 0 || f.hh <= 0) {
        return QPointF();
    }
    return QPointF((p.x() - f.cx) / f.hw, (p.y() - f.cy) / f.hh);
}

QPointF CQmPreviewWidget::MapCanonicalToWidget(const QPointF& p) const
{
    return QPointF(p.x() * m_canonicalWidth, p.y() * m_canonicalHeight);
}

QPointF CQmPreviewWidget::MapWidgetToCanonical(const QPointF& p) const
{
    if (m_canonicalWidth <= 0 || m_canonicalHeight <= 0) {
        return QPointF();
    }
    return QPointF(p.x() / m_canonicalWidth, p.y() / m_canonicalHeight);
}

// ---------------------------------------------------------------- engine slots

void CQmPreviewWidget::onLoopTimeOut()
{
    int interval = 1000;
    if (m_timeline) {
        if (m_timeline->CurState() == qma::Edit && !isVisible()) {
            m_pendingRedraw = true;
        } else if (m_idleTicks >= 50) {
            m_idleTicks = 0;
            m_pendingRedraw = false;
        } else if (m_pendingRedraw) {
            m_pendingRedraw = false;
        } else {
            ++m_idleTicks;
        }
        interval = 20;
    }
    QTimer::singleShot(interval, Qt::PreciseTimer, this, &CQmPreviewWidget::onLoopTimeOut);
}

void CQmPreviewWidget::onEngineMakeProgress(qlonglong llPos, int nProgress)
{
    m_makePos = llPos;
    KLOG_WARN("Making movie...{}%", nProgress);
    m_pendingRedraw = true;
    emit makeProgress(nProgress);
}

void CQmPreviewWidget::onEngineMakeDone()
{
    KLOG_WARN("Making movie completed");
    m_makePos = -1;
    emit makeDone();
}

void CQmPreviewWidget::onEngineStatusChanged(int nStatus)
{
    if (nStatus != 5) {
        m_makePos = -1;
    }
    m_pendingRedraw = true;
    emit statusChanged(nStatus);
}

void CQmPreviewWidget::onEnginePlayTimeUpdate(qlonglong llTime)
{
    KLOG_WARN("CQmPreviewWidget::onEnginePlayTimeUpdate {}", llTime);
}

void CQmPreviewWidget::onEnginePlayStopped() { KLOG_WARN("CQmPreviewWidget::onEnginePlayStopped"); }

void CQmPreviewWidget::onEnginePlayEOF() { KLOG_WARN("CQmPreviewWidget::onEnginePlayEOF"); }

// ---------------------------------------------------------------- OpenGL

bool CQmPreviewWidget::CreateRenderer()
{
    QOpenGLContext* ctx = context();
    if (m_glContext != ctx) {
        // A new context (first use, or the widget moved to another window):
        // the old one's objects went with its aboutToBeDestroyed.
        if (m_glContext) {
            disconnect(m_glContext, nullptr, this, nullptr);
        }
        m_glContext = ctx;
        m_renderFailed = false;
        connect(
            ctx, &QOpenGLContext::aboutToBeDestroyed, this,
            [this] {
                makeCurrent();
                ReleaseGL();
                doneCurrent();
            },
            Qt::DirectConnection);
    }
    if (!m_vao.isCreated() && !m_vao.create()) {
        KLOG_WARN("CQmPreviewWidget::initializeGL create VAO failed");
        m_renderFailed = true;
        return false;
    }
    m_vao.bind();
    m_render.reset(new CWidgetRender());
    if (m_render->init() < 0) {
        m_render.reset();
        m_renderFailed = true;
        m_vao.release();
        return false;
    }
    m_makePos = -1;
    m_pendingRedraw = true;
    run();
    if (GLenum err = ctx->functions()->glGetError()) {
        KLOG_WARN("CWidgetRender::RendData fail, GL_ERR_CODE{}", err);
    }
    m_vao.release();
    return true;
}

void CQmPreviewWidget::ReleaseGL()
{
    m_render.reset();
    if (m_vao.isCreated()) {
        m_vao.destroy();
    }
}

void CQmPreviewWidget::ClearToBackground()
{
    QOpenGLFunctions* f = context()->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    f->glClearColor(17.f / 255.f, 18.f / 255.f, 26.f / 255.f, 1.f);
    f->glClear(GL_COLOR_BUFFER_BIT);
}

void CQmPreviewWidget::initializeGL()
{
    if (!m_timeline) {
        return;
    }
    setUpdatesEnabled(true);
    const QSurfaceFormat format = context()->format();
    KLOG_INFO("CQmPreviewWidget opengl version: {}.{}", format.majorVersion(), format.minorVersion());
    if (m_render && m_glContext == context()) {
        return;
    }
    m_render.reset();  // belonged to a context that is gone
    CreateRenderer();
}

void CQmPreviewWidget::resizeGL(int w, int h)
{
    context()->functions()->glViewport(0, 0, w, h);
    m_pendingRedraw = true;
    if (m_timeline) {
        m_timeline->RequestNewTexture();
    }
}

void CQmPreviewWidget::resizeEvent(QResizeEvent* event)
{
    // The first size, a hidden (empty) one and a widget without a renderer
    // yet go the usual way: frame buffer and paint now.
    if (!isValid() || !m_render || event->oldSize().isEmpty() || event->size().isEmpty()) {
        m_resizePending = false;
        QOpenGLWidget::resizeEvent(event);
        return;
    }
    if (!m_resizePending) {
        m_sizeBeforeResize = event->oldSize();
        m_resizePending = true;
        m_resizeDue = false;
        QTimer::singleShot(kResizeSettleMs, this, [this] {
            if (m_resizePending) {
                m_resizeDue = true;
                update();
            }
        });
    }
    m_pendingRedraw = true;
    if (m_timeline) {
        m_timeline->RequestNewTexture();
    }
}

void CQmPreviewWidget::paintEvent(QPaintEvent* event)
{
    if (m_resizePending) {
        if (!m_resizeDue) {
            return;  // the last frame stays until the next one
        }
        m_resizePending = false;
        m_resizeDue = false;
        // New frame buffer, resizeGL and the paint at the new size.
        QResizeEvent resize(size(), m_sizeBeforeResize);
        QOpenGLWidget::resizeEvent(&resize);
        return;
    }
    QOpenGLWidget::paintEvent(event);
}

void CQmPreviewWidget::paintGL()
{
    if (!m_timeline) {
        ClearToBackground();
        return;
    }
    if (!m_render && !(m_renderFailed && m_glContext == context())) {
        CreateRenderer();
    }
    if (!m_render) {
        ClearToBackground();  // no usable renderer: the background only
        return;
    }
    QOpenGLFunctions* f = context()->functions();
    if (GLenum err = f->glGetError()) {
        KLOG_ERROR("paintGL failure, GL_ERR_CODE{}", err);
        return;
    }
    m_vao.bind();
    const QScreen* s = screen();
    const double dpr = s ? s->devicePixelRatio() : 1.0;
    const int viewW = static_cast<int>(std::lround(width() * dpr));
    const int viewH = static_cast<int>(std::lround(height() * dpr));
    const GLuint fbo = defaultFramebufferObject();

    const qma::CanvasTexture frame = m_timeline->TakeTexture();
    if (frame.pixels) {
        m_render->rendView(fbo, frame.pixels, frame.width, frame.height, 0, viewW, viewH, true);
        m_timeline->ReleaseTexture();
        m_vao.release();
        emit signalEngineUpdate();
        return;
    }
    m_timeline->ReleaseTexture();
    m_vao.release();
    ClearToBackground();
}
