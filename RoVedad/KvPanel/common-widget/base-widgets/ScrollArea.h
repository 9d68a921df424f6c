// A scroll area with the editor's thin transparent scroll bars; right
// clicks on its scroll bars do nothing.
#pragma once

#include <QScrollArea>

class ScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollArea(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The material browser's second-level tab area; nothing of its own here.
class CBSndTabScrollArea : public ScrollArea {
    Q_OBJECT
public:
    using ScrollArea::ScrollArea;
};
