// The registry of the editor's three top-level windows: the launcher, the
// main editing window and the storyline editor frame. Code that is not a
// window itself (help, login, upload and export code, tiles, message boxes)
// takes the parent of its dialogs from here. Each window registers itself in
// its constructor and clears its member in its destructor; the registry
// never owns or deletes a window. A member whose window is gone reads null
// even if nobody cleared it. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class CKvWidgetContainer : public QObject {
    Q_OBJECT
public:
    // The single registry, made on the first call, destroyed at exit.
    static CKvWidgetContainer* GetInstance();

    // The window of a page code: 0 the launcher, 1 the main editing window,
    // 2 the storyline frame; any other code gives null.
    QWidget* WindowOfPage(int page) const;

    QPointer<QWidget> startWindow;
    QPointer<QWidget> mainEditWindow;
    QPointer<QWidget> storyLineFrame;

private:
    CKvWidgetContainer() = default;
};
