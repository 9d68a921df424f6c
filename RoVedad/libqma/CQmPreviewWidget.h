// The OpenGL widget that shows the frame the engine renders for one
// timeline. The timeline's canvas worker reads each frame back into an RGBA
// buffer and announces it with BTimeline::sigTexureUpdate (on the worker
// thread; queued here); paintGL then takes the buffer under the worker's
// frame lock (QmTimeline::TakeTexture), has CWidgetRender upload and draw it
// letter-boxed, releases the lock on every path and emits
// signalEngineUpdate. No timer drives the repaints: one per announced frame.
//
// Besides drawing, the widget tells the engine the canvas it wants (an
// aspect ratio and a height, SetPreviewSize) and maps points between widget
// pixels and normalised canvas coordinates: -1..1 across the letter-boxed
// draw area, origin at the widget's centre, y growing downwards.
//
// A resize of a widget already drawing does not redraw synchronously (a
// new frame buffer and a full paint inside the layout change that caused
// it): the last frame stays, scaled, until the next engine frame (asked for
// at once) or kResizeSettleMs, whichever comes first, and that paint makes
// the frame buffer at the new size.
//
// Everything runs on the GUI thread. The widget is bound to the engine
// manager's current timeline at construction; owners with a timeline of
// their own bind it with SetTimeline.
#pragma once

#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <QPointF>
#include <QPointer>

#include <memory>

class BTimeline;
class CWidgetRender;
class QOpenGLContext;

class CQmPreviewWidget : public QOpenGLWidget {
    Q_OBJECT
    Q_PROPERTY(EFillMode fillMode READ FillMode WRITE SetFillMode NOTIFY fillModeChanged FINAL)
    Q_PROPERTY(EPreferredAspectRatio preferredAspectRatio READ PreferredAspectRatio WRITE SetPreferredAspectRatio NOTIFY
                   preferredAspectRatioChanged FINAL)
public:
    enum EFillMode {
        FillModePreserveAspectCrop = 0,
        FillModePreserveAspectFit = 1,
        FillModeStretch = 2,
    };
    Q_ENUM(EFillMode)
    enum EPreferredAspectRatio {
        PreferredAspectRatioNone = 0,
        PreferredAspectRatioOrigin = 1,
        PreferredAspectRatio16v9 = 2,
        PreferredAspectRatio1v1 = 3,
        PreferredAspectRatio9v16 = 4,
        PreferredAspectRatio4v3 = 5,
        PreferredAspectRatio3v4 = 6,
        PreferredAspectRatio21v9 = 7,
    };
    Q_ENUM(EPreferredAspectRatio)

    explicit CQmPreviewWidget(QWidget* parent = nullptr);
    ~CQmPreviewWidget() override;

    // Binds the widget to a timeline (null unbinds); the old timeline's
    // frames no longer reach it. The preview size is not re-sent.
    void SetTimeline(QPointer<BTimeline> timeline);
    QPointer<BTimeline> Timeline() const { return m_timeline; }
    // Schedules a repaint; the target of the timeline's sigTexureUpdate.
    void OnTexureReady();

    // Stores the canvas shape (width = height x ratio, truncated) and passes
    // it to the bound timeline, which tells the engine when it changed.
    void SetPreviewSize(float ratio, int height);
    // As SetPreviewSize; the timeline takes the size without waiting for
    // the engine's pass in progress (BTimeline::PostPreviewSize).
    void PostPreviewSize(float ratio, int height);
    void GetPreviewSize(float& ratio, int& height) const;
    void SetFillMode(EFillMode mode) { m_fillMode = mode; }
    EFillMode FillMode() const { return m_fillMode; }
    // Stores the value and records it as the timeline's aspect type.
    void SetPreferredAspectRatio(EPreferredAspectRatio ratio);
    EPreferredAspectRatio PreferredAspectRatio() const { return m_preferredAspectRatio; }

    // Size of the letter-boxed rectangle the canvas takes in the widget.
    void GetEngineDrawArea(int& w, int& h) const;
    QPointF MapNormalizedToWidget(const QPointF& p) const;
    QPointF MapWidgetToNormalized(const QPointF& p) const;
    QPointF MapCanonicalToWidget(const QPointF& p) const;
    QPointF MapWidgetToCanonical(const QPointF& p) const;
    int CanonicalWidth() const { return m_canonicalWidth; }
    int CanonicalHeight() const { return m_canonicalHeight; }

    // The renderer's GL objects for the current context (null when none).
    const CWidgetRender* Renderer() const { return m_render.get(); }

signals:
    void fillModeChanged();
    void preferredAspectRatioChanged();
    void statusChanged(int status);
    void makeProgress(int progress);
    void makeDone();
    // A frame was drawn.
    void signalEngineUpdate();

public slots:
    // One keep-alive tick; nothing in the editor starts the tick.
    void onLoopTimeOut();
    void needRedraw() { m_pendingRedraw = true; }
    void onEngineMakeProgress(qlonglong llPos, int nProgress);
    void onEngineMakeDone();
    void onEngineStatusChanged(int nStatus);
    void onEnginePlayTimeUpdate(qlonglong llTime);
    void onEnginePlayStopped();
    void onEnginePlayEOF();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Called once at the end of a successful GL initialisation.
    virtual void run() {}

private:
    // The widget's centre and the draw area's half extents, in pixels.
    struct DrawFrame {
        double cx, cy, hw, hh;
    };
    DrawFrame Frame() const;
    // Makes and initialises a renderer for the current context; false when
    // it cannot (the renderer is then dropped).
    bool CreateRenderer();
    // Deletes the renderer and the vertex array of the current context.
    void ReleaseGL();
    void ClearToBackground();

    QOpenGLVertexArrayObject m_vao;
    int m_canonicalWidth = 0;
    int m_canonicalHeight = 0;
    EFillMode m_fillMode = FillModePreserveAspectCrop;
    EPreferredAspectRatio m_preferredAspectRatio = PreferredAspectRatioNone;
    std::unique_ptr<CWidgetRender> m_render;
    long long m_makePos = -1;
    bool m_pendingRedraw = false;
    long long m_idleTicks = 0;
    float m_aspectRatio = 0.f;
    QPointer<BTimeline> m_timeline;
    // The context the renderer was made in, and whether making one failed
    // there (no retry in that context).
    QPointer<QOpenGLContext> m_glContext;
    bool m_renderFailed = false;
    QMetaObject::Connection m_frameConnection;
    // A resize waiting for the next paint (see the opening comment): the
    // size before it, and whether a frame or the settle time came since.
    bool m_resizePending = false;
    bool m_resizeDue = false;
    QSize m_sizeBeforeResize;

public:
    // Longest time a resized widget keeps showing its last frame, in ms.
    static constexpr int kResizeSettleMs = 100;
    // Whether a resize still waits for its paint (tests).
    bool ResizePending() const { return m_resizePending; }
};
