// Keyboard shortcuts of the editor: the records that name one shortcut and
// the display text of a shortcut.
//
// This is the part the widgets need today (tool-tip key caps). The shortcut
// manager itself (schemes, shortcut.ini, the display table) grows here.
#pragma once

#include <QList>
#include <QString>

class KvShortCutManager {
public:
    // One keyboard shortcut: a Qt key code and Qt keyboard modifier flags.
    struct Shortcut {
        int key = 0;
        int modifiers = 0;
    };
    using Shortcuts = QList<Shortcut>;

    // The display text of one shortcut: its modifiers, then its key, the
    // parts joined by separator. For now the parts are those of the key
    // sequence's portable text ("Ctrl+Shift+A" gives "Ctrl", "Shift", "A";
    // a "+" key stays one part).
    static QString ShortcutToDisplayString(const Shortcut& shortcut, const QString& separator);
};
