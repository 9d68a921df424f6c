#include "ScrollArea.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace {
const char kStyleSheet[] =
    "QScrollArea{background: transparent;border: none;padding-right: 4px;padding-bottom: 4px;}"
    "QScrollBar:vertical{background: transparent;width: 6px;border: none;}"
    "QScrollBar::handle:vertical{background: rgba(74,75,97,153);border-radius: 3px;min-height: 100px;}"
    "QScrollBar::handle:vertical:hover{background: rgba(74,75,97,255);}"
    "QScrollBar::handle:vertical:pressed{background: rgba(74,75,97,255);}"
    "QScrollBar:horizontal{background: transparent;height: 6px;border: none;}"
    "QScrollBar::handle:horizontal{background: rgba(74,75,97,153);border-radius: 3px;min-width: 100px;}"
    "QScrollBar::handle:horizontal:hover{background: rgba(74,75,97,255);}"
    "QScrollBar::handle:horizontal:pressed{background: rgba(74,75,97,255);}"
    "QScrollBar::add-line:vertical, QScrollBar::add-line:horizontal"
    "{background: transparent;height: 0px;width: 0px;}"
    "QScrollBar::sub-line:vertical, QScrollBar::sub-line:horizontal"
    "{background: transparent;height: 0px;width: 0px;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical, "
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal{background: transparent;}";
}  // namespace

ScrollArea::ScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setStyleSheet(QLatin1String(kStyleSheet));
    // The bars get the rules themselves as well: under an ancestor that has
    // a style sheet of its own, Qt does not carry the area's rules down to
    // its scroll bars.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        if (!bar)
            continue;
        bar->setStyleSheet(QLatin1String(kStyleSheet));
        bar->installEventFilter(this);
    }
}

bool ScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == horizontalScrollBar() || watched == verticalScrollBar()) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    return QScrollArea::eventFilter(watched, event);
}
