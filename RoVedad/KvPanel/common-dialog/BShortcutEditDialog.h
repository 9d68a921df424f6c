// Edits the key map: one row per action with its key sequence, and, when the
// shortcut manager offers preset schemes, a chooser of the scheme. A changed
// map goes to the shortcut manager through the hooks it installs. An action
// with several key combinations shows them as the chords of one sequence
// ("Del, Backspace").
#pragma once

#include "BaseCustomDialog.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QTableWidget;
class QLabel;

class BShortcutEditDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    // Action id -> key sequence text (portable form).
    using KeyMap = QMap<QString, QString>;

    explicit BShortcutEditDialog(QWidget* parent = nullptr);

    // The shortcut manager's map, labels (action id -> shown name) and the
    // call that takes a changed map.
    static void SetKeyMapHooks(std::function<KeyMap()> current, std::function<QMap<QString, QString>()> labels,
                               std::function<void(const KeyMap&)> apply);

    // The preset schemes: their shown names in order, the current one, the
    // key map of a scheme (its defaults with the edits stored for it), and
    // the call that makes a scheme current with the edited map.
    struct PresetHooks {
        std::function<QStringList()> names;
        std::function<int()> current;
        std::function<KeyMap(int)> mapOf;
        std::function<void(int, const KeyMap&)> apply;
    };
    static void SetPresetHooks(PresetHooks hooks);

    KeyMap editedMap() const;
    // Shows the key map of another preset scheme (as choosing it would).
    void choosePreset(int index);
    // Sets the sequence of one action in the table (as the user would).
    void setSequence(const QString& action, const QString& sequence);
    // Saves: refuses a map in which two actions share a key combination (the
    // conflict is shown), otherwise hands a changed map (or a chosen scheme)
    // over and accepts.
    bool save();

signals:
    void sigKeyMapChanged(const BShortcutEditDialog::KeyMap& map);

private:
    void fillTable(const KeyMap& map);

    QComboBox* m_presets = nullptr;
    int m_originalPreset = -1;
    QTableWidget* m_table = nullptr;
    QLabel* m_error = nullptr;
    KeyMap m_original;
};
