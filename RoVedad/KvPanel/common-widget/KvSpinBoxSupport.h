// What the application's spin boxes (CKvSpinBox, CKvDoubleSpinBox and their
// multi-value kin) share: their style sheet and set-up, the rounded frame
// they paint under Qt's drawing, the prefix label, the click-to-focus rule
// of their text editor and their key table.
#pragma once

#include <QString>
#include <functional>

class QAbstractSpinBox;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QObject;

namespace kivo::spin {

// The style sheet for the spin box class name "QSpinBox" or "QDoubleSpinBox".
QString StyleSheet(const QString& className);

// Keyboard tracking off, acceleration on; the editor takes tab focus only,
// centres its text and is filtered by filter.
void SetUp(QAbstractSpinBox* box, QLineEdit* edit, QObject* filter);

// The dark rounded field left of the button column, outlined in the hover
// grey while the pointer is over the editor.
void PaintFrame(QAbstractSpinBox* box, const QLineEdit* edit, bool hovered);

// A grey prefix label at the left; the number moves to the right end.
void AddPrefix(QAbstractSpinBox* box, QLineEdit* edit, const QString& prefix);

// The editor's events: Enter/Leave track hovered; a release over the
// enabled editor of an unfocused box focuses the box (unless read-only)
// and is consumed; for the right button askMenu() runs first and, when it
// answers true (a menu was shown), the release is consumed and nothing else
// happens. Returns whether the event was consumed.
bool FilterEditorEvent(QAbstractSpinBox* box, QLineEdit* edit, QEvent* event, bool& hovered,
                       const std::function<bool()>& askMenu);

struct KeyHandlers {
    std::function<void()> base;         // the spin box's own key handling
    std::function<void()> up;           // Up key
    std::function<void()> down;         // Down key
    std::function<void()> afterReturn;  // after Return/Enter left the field (may be empty)
};
// Escape undoes the last edit and leaves the field; Return/Enter take the
// typed value over and leave the field; Up/Down step; Page Up/Down do
// nothing; every other key takes the base path.
void HandleKey(QAbstractSpinBox* box, QLineEdit* edit, QKeyEvent* event, const KeyHandlers& handlers);

}  // namespace kivo::spin
