// Keyboard shortcuts of the editor: the shortcut record and its display
// texts, the three preset schemes, and the manager that keeps the current key
// map in the settings store "shortcut", hands out QShortcut objects and maps
// key events to actions.
//
// Keys and modifiers are Qt's. Shortcuts are normalised when they are made:
// a full-width character from a Chinese input method becomes its US key, a
// shifted symbol becomes its base key (Shift+? is Slash with Shift), and the
// keypad flag is dropped from the arrow keys. Display texts follow this
// platform: "Ctrl+Shift+Z", "Space", "Esc"; the integers stored in the
// settings file are Qt's values whatever the platform.
//
// Everything runs on the GUI thread. The static tables are built once, on
// first use, safely under concurrent first use, and never change.
#pragma once

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <unordered_map>
#include <utility>
#include <vector>

class QKeyEvent;
class QSettings;
class QShortcut;
class QWidget;

class KvShortCutManager : public QObject {
    Q_OBJECT
public:
    // The preset schemes.
    enum PreinstallShortcutType { Kivo = 0, PremierePro = 1, FinalCutPro = 2 };
    // The editable actions; their settings names equal the enumerator names.
    enum EditedShortcut {
        NewDraft = 0,
        SaveDraft,
        Import,
        Export,
        Quit,
        SplitTool,
        SelectTool,
        Split,
        Copy,
        Cut,
        Paste,
        Delete,
        Undo,
        Redo,
        SelectAll,
        NudgeUp,
        NudgeDown,
        NudgeLeft,
        NudgeRight,
        PlayAndPause,
        PreviousFrame,
        NextFrame,
        FullScreen,
        ExitFullScreen,
        TrackZoomIn,
        TrackZoomOut,
        TrackAdaption,
        Mark,
        RoughCutInitialPoint,
        RoughCutEndPoint,
        EditedShortcutCount
    };
    Q_ENUM(EditedShortcut)
    // The fixed (not editable) shortcuts of a scheme: a modifier with a
    // mouse click, the wheel or Q.
    enum ConstShortcut { MultipleSelect = 0, TrackZoom, TrackScrollUpDown, TrackScrollLeftRight, QuitApplication };

    // One key combination, normalised by its constructor.
    struct Shortcut {
        Shortcut(int key, Qt::KeyboardModifiers modifiers);
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const Shortcut& other) const { return key == other.key && modifiers == other.modifiers; }
        bool operator!=(const Shortcut& other) const { return !(*this == other); }
    };
    using Shortcuts = std::vector<Shortcut>;
    using ShortcutMap = std::unordered_map<EditedShortcut, Shortcuts>;

    // --- Key names and display texts --------------------------------------

    // Table lookups; a value that is not in the table comes back unchanged.
    static Qt::Key TransferSBCKeyToQtKey(int key);
    static int TransferQtKeyToSBCKey(Qt::Key key);
    static Qt::Key QtKeyWithShiftToQtKey(Qt::Key key);

    static const QHash<int, QString>& QtKeyToStringifyStringMap();
    static const QHash<int, QString>& QtKeyToDisplayStringMap();
    static const QHash<int, QString>& QtKeyBoardModifierToStringifyStringMap();
    static const QHash<int, QString>& QtKeyBoardModifierToDisplayStringMap();
    static const QHash<QString, int>& StringifyStringToQtKeyMap();
    static const QHash<QString, int>& StringifyStringToQtKeyBoardModifierMap();
    // The modifiers that are shown, in display order.
    static const std::vector<Qt::KeyboardModifier>& kSupportKeyboardModifiers();

    // Whether the key has a display text.
    static bool HasDisplayString(int key);
    static QString ModifiersToDisplayString(Qt::KeyboardModifiers modifiers, const QString& separator);
    // A key without a display text (only possible for a hand-edited file,
    // whose entries are dropped on load) shows Qt's own name of the key.
    static QString ShortcutToDisplayString(const Shortcut& shortcut, const QString& separator);
    static QString ShortcutsToDisplayString(const Shortcuts& shortcuts, const QString& listSeparator,
                                            const QString& keySeparator);
    // Whether a recorded shortcut may be used.
    static bool IsShortcutValid(const Shortcut& shortcut);

    // --- Preset schemes ------------------------------------------------------

    static const QHash<int, QString>& PreinstallShortcutTypeToStringifyStringMap();
    static const QHash<int, QString>& PreinstallShortcutTypeToDisplayStringMap();
    static const QHash<QString, int>& StringifyStringToPreinstallShortcutTypeMap();
    static const QHash<int, QString>& EditedShortcutToStringifyStringMap();
    static const QHash<QString, int>& StringifyStringToEditedShortcutMap();

    // The scheme's default map (29 entries; Quit has none). 1 selects
    // PremierePro, 2 FinalCutPro, any other value Kivo.
    static const ShortcutMap& DefaultShortcutMap(int scheme);
    // The scheme's fixed-shortcut tables; scheme must be 0, 1 or 2.
    static const QHash<int, Qt::KeyboardModifiers>& DefaultConstShortcutModifier(PreinstallShortcutType scheme);
    static const QHash<int, Qt::Key>& DefaultConstShortcutKey(PreinstallShortcutType scheme);
    // "Shift + Mouse click", "Alt + Wheel", "Wheel", "Ctrl + Q" and so on.
    static QString ConstShortcutToDisplayString(PreinstallShortcutType scheme, ConstShortcut shortcut);

    // --- The manager ---------------------------------------------------------

    // The single manager, made and loaded on the first call; it also
    // installs the shortcut editor's hooks.
    static KvShortCutManager* Instance();
    ~KvShortCutManager() override;

    // The settings name.
    static const char* const kModuleName;

    // The current scheme. The shortcut editor assigns it before it calls
    // set_shortcut_map, so the choice and the edits are stored together.
    PreinstallShortcutType preinstall_shortcut_type = FinalCutPro;
    const ShortcutMap& shortcut_map() const { return m_map; }

    // Reads the scheme and its map from the settings (migrating the older
    // layout on first start). A scheme name or an entry that cannot be used
    // is dropped with a log line and the defaults stand in.
    void Load();
    void Save();
    void Save(PreinstallShortcutType scheme);
    // The scheme's defaults with the edits stored for it; changes nothing here.
    ShortcutMap LoadByPreinstall(PreinstallShortcutType scheme) const;
    // Applies the edits of the older layout (group "ShortcutMap") to the
    // current map.
    void LoadOldSettings();

    // One QShortcut on widget per combination of the action (one more first
    // for a key that has a full-width character); the caller owns them.
    std::vector<QShortcut*> CreateShortcuts(EditedShortcut id, QWidget* widget, Qt::ShortcutContext context) const;
    // The first action whose combination the key event matches exactly.
    std::pair<bool, EditedShortcut> QKeyEventMapShortcut(const QKeyEvent* event) const;
    bool CheckConstShortcutModifiers(Qt::KeyboardModifiers modifiers, ConstShortcut shortcut) const;
    bool CheckConstShortcutKey(int key, ConstShortcut shortcut) const;

public slots:
    // Installs a new key map: copies it, saves it with the current scheme
    // and emits ShortCutMapChanged.
    void set_shortcut_map(const KvShortCutManager::ShortcutMap& map);

signals:
    void ShortCutMapChanged(const KvShortCutManager::ShortcutMap& map);

private:
    explicit KvShortCutManager(QObject* parent = nullptr);
    // Reads one action's array of the current settings group over the list;
    // false (list untouched) when an element cannot be used.
    static bool readActionArray(QSettings& settings, EditedShortcut id, Shortcuts& list);
    void overlay(QSettings& settings, ShortcutMap& map) const;
    void installEditorHooks();

    ShortcutMap m_map;
};

Q_DECLARE_METATYPE(KvShortCutManager::ShortcutMap)
Q_DECLARE_METATYPE(KvShortCutManager::EditedShortcut)
