// Edits the key map: one row per action with its key sequence. A changed
// map goes to the shortcut manager through the hooks it installs.
#pragma once

#include "BaseCustomDialog.h"

#include <QMap>
#include <QString>
#include <functional>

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

    KeyMap editedMap() const;
    // Sets the sequence of one action in the table (as the user would).
    void setSequence(const QString& action, const QString& sequence);
    // Saves: refuses a map in which two actions share a sequence (the
    // conflict is shown), otherwise hands a changed map over and accepts.
    bool save();

signals:
    void sigKeyMapChanged(const BShortcutEditDialog::KeyMap& map);

private:
    QTableWidget* m_table = nullptr;
    QLabel* m_error = nullptr;
    KeyMap m_original;
};
