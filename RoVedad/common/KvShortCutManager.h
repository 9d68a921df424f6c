// Keyboard shortcuts of the editor: the records that name one shortcut and
// the display text of a shortcut.
//
// This is the part the widgets need today (tool-tip key caps) and the
// shortcut objects of the player actions with their fixed default keys. The
// shortcut manager itself (schemes, shortcut.ini, the display table) grows
// here.
#pragma once

#include <QList>
#include <QString>
#include <Qt>

class QShortcut;
class QWidget;

class KvShortCutManager {
public:
    // Editable shortcut actions (the numbers are those of the key map).
    enum EditedShortcut {
        PlayAndPause = 19,
        PreviousFrame = 20,
        NextFrame = 21,
        FullScreen = 22,
        ExitFullScreen = 23,
    };

    static KvShortCutManager* Instance();

    // One QShortcut on widget, with context, for each key of the action in
    // the current key map (Space plays and pauses, Left and Right step a
    // frame, Shift+` enters full screen, Escape leaves it); empty for an
    // action without keys. The widget owns them; the caller connects each
    // one's activated signal.
    QList<QShortcut*> CreateShortcuts(EditedShortcut action, QWidget* widget, Qt::ShortcutContext context);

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
