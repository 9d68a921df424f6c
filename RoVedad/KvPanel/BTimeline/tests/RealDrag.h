// A real in-process drag under X11: a QDrag from a source widget of this
// process, moved by the X server's pointer (xdotool) onto a target widget and
// dropped there. Only such a drag names its source in the drop events, which
// is what the track list requires before it reads a drag token.
#pragma once

#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace timeline_test {

class DropWatch : public QObject {
public:
    explicit DropWatch(std::function<void()> beforeDrop) : m_beforeDrop(std::move(beforeDrop)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragMove) {
            ++moves;
        }
        if (event->type() == QEvent::Drop) {
            dropped = true;
            if (m_beforeDrop) {
                m_beforeDrop();
            }
        }
        return false;
    }
    int moves = 0;
    bool dropped = false;

private:
    std::function<void()> m_beforeDrop;
};

inline QStringList XdoArgs(const QPoint& p) { return {QString::number(p.x()), QString::number(p.y())}; }

// Drags a copy of mime's formats from source's centre to `to` (in target's
// coordinates) and drops it. beforeDrop runs when the drop reaches target,
// before target handles it (the drag preview is still shown then). Returns
// whether target saw the drop.
inline bool RealDrag(QWidget* source, const QMimeData& mime, QWidget* target, const QPoint& to,
                     std::function<void()> beforeDrop = {})
{
    const QPoint from = source->mapToGlobal(source->rect().center());
    const QPoint end = target->mapToGlobal(to);
    const QPoint near = end + QPoint(-3, 0);
    QProcess::execute(QStringLiteral("xdotool"), QStringList{"mousemove", "--sync"} + XdoArgs(from));
    QProcess::execute(QStringLiteral("xdotool"), {"mousedown", "1"});
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    DropWatch watch(std::move(beforeDrop));
    target->installEventFilter(&watch);

    const QString script =
        QStringLiteral("sleep 0.3; xdotool mousemove %1 %2; sleep 0.2; xdotool mousemove %3 %4; sleep 0.2; "
                       "xdotool mousemove %5 %6; sleep 0.3; xdotool mousemove %7 %8; sleep 0.3; xdotool mouseup 1")
            .arg(from.x() + 20)
            .arg(from.y() + 20)
            .arg((from.x() + end.x()) / 2)
            .arg((from.y() + end.y()) / 2)
            .arg(near.x())
            .arg(near.y())
            .arg(end.x())
            .arg(end.y());
    QProcess::startDetached(QStringLiteral("sh"), {"-c", script});

    auto* data = new QMimeData;
    for (const QString& format : mime.formats()) {
        data->setData(format, mime.data(format));
    }
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    QTimer guard;  // never leave a test hanging in the drag loop
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QDrag::cancel(); });
    guard.start(15000);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    guard.stop();
    target->removeEventFilter(&watch);
    drag->deleteLater();
    return watch.dropped;
}

}  // namespace timeline_test
