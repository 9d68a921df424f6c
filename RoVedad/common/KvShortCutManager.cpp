#include "KvShortCutManager.h"

#include <QFrame>  // BaseCustomDialog.h keeps a QPointer<QFrame>

#include "BShortcutEditDialog.h"
#include "KvLocalSettings.h"

#include <KivoLog.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaEnum>
#include <QSet>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

namespace {

using SC = KvShortCutManager;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

const char* const kSchemeKey = "PreinstallShortcutType";
const char* const kOldGroup = "ShortcutMap";

// The keys that have a symbol on macOS are named in this platform's words.
const QHash<int, QString>& symbolKeyNames()
{
    static const QHash<int, QString> names = {
        {Qt::Key_Escape, QStringLiteral("Esc")},      {Qt::Key_Tab, QStringLiteral("Tab")},
        {Qt::Key_Backtab, QStringLiteral("Backtab")}, {Qt::Key_Backspace, QStringLiteral("Backspace")},
        {Qt::Key_Return, QStringLiteral("Return")},   {Qt::Key_Enter, QStringLiteral("Enter")},
        {Qt::Key_Clear, QStringLiteral("Clear")},     {Qt::Key_Home, QStringLiteral("Home")},
        {Qt::Key_End, QStringLiteral("End")},         {Qt::Key_Left, QStringLiteral("Left")},
        {Qt::Key_Up, QStringLiteral("Up")},           {Qt::Key_Right, QStringLiteral("Right")},
        {Qt::Key_Down, QStringLiteral("Down")},       {Qt::Key_PageUp, QStringLiteral("PgUp")},
        {Qt::Key_PageDown, QStringLiteral("PgDown")}, {Qt::Key_Shift, QStringLiteral("Shift")},
        {Qt::Key_Control, QStringLiteral("Ctrl")},    {Qt::Key_Meta, QStringLiteral("Meta")},
        {Qt::Key_Alt, QStringLiteral("Alt")},         {Qt::Key_CapsLock, QStringLiteral("CapsLock")},
        {Qt::Key_Space, QStringLiteral("Space")},
    };
    return names;
}

// Shifted symbol -> its base key on a US keyboard.
const QHash<int, Qt::Key>& shiftTable()
{
    static const QHash<int, Qt::Key> table = {
        {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
        {Qt::Key_Exclam, Qt::Key_1},
        {Qt::Key_At, Qt::Key_2},
        {Qt::Key_NumberSign, Qt::Key_3},
        {Qt::Key_Dollar, Qt::Key_4},
        {Qt::Key_Percent, Qt::Key_5},
        {Qt::Key_AsciiCircum, Qt::Key_6},
        {Qt::Key_Ampersand, Qt::Key_7},
        {Qt::Key_Asterisk, Qt::Key_8},
        {Qt::Key_ParenLeft, Qt::Key_9},
        {Qt::Key_ParenRight, Qt::Key_0},
        {Qt::Key_Underscore, Qt::Key_Minus},
        {Qt::Key_Plus, Qt::Key_Equal},
        {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
        {Qt::Key_BraceRight, Qt::Key_BracketRight},
        {Qt::Key_Bar, Qt::Key_Backslash},
        {Qt::Key_Colon, Qt::Key_Semicolon},
        {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
        {Qt::Key_Less, Qt::Key_Comma},
        {Qt::Key_Greater, Qt::Key_Period},
        {Qt::Key_Question, Qt::Key_Slash},
    };
    return table;
}

// Full-width character of a Chinese input method -> the US key.
const QHash<int, Qt::Key>& sbcTable()
{
    static const QHash<int, Qt::Key> table = {
        {0x00B7, Qt::Key_QuoteLeft},
        {0xFF5E, Qt::Key_QuoteLeft},
        {0xFF01, Qt::Key_1},
        {0x00A5, Qt::Key_4},
        {0x2026, Qt::Key_6},
        {0xFF08, Qt::Key_9},
        {0xFF09, Qt::Key_0},
        {0x2014, Qt::Key_Minus},
        {0x3010, Qt::Key_BracketLeft},
        {0x300C, Qt::Key_BracketLeft},
        {0x3011, Qt::Key_BracketRight},
        {0x300D, Qt::Key_BracketRight},
        {0x3001, Qt::Key_Backslash},
        {0xFF5C, Qt::Key_Backslash},
        {0xFF1B, Qt::Key_Semicolon},
        {0xFF1A, Qt::Key_Semicolon},
        {0x2018, Qt::Key_Apostrophe},
        {0x2019, Qt::Key_Apostrophe},
        {0x201C, Qt::Key_Apostrophe},
        {0x201D, Qt::Key_Apostrophe},
        {0xFF0C, Qt::Key_Comma},
        {0x300A, Qt::Key_Comma},
        {0x3002, Qt::Key_Period},
        {0x300B, Qt::Key_Period},
        {0xFF1F, Qt::Key_Slash},
    };
    return table;
}

const QHash<int, int>& reverseSbcTable()
{
    static const QHash<int, int> table = {
        {Qt::Key_QuoteLeft, 0x00B7}, {Qt::Key_1, 0xFF01},           {Qt::Key_4, 0x00A5},
        {Qt::Key_6, 0x2026},         {Qt::Key_9, 0xFF08},           {Qt::Key_0, 0xFF09},
        {Qt::Key_Minus, 0x2014},     {Qt::Key_BracketLeft, 0x3010}, {Qt::Key_BracketRight, 0x3011},
        {Qt::Key_Backslash, 0x3001}, {Qt::Key_Semicolon, 0xFF1B},   {Qt::Key_Apostrophe, 0x2018},
        {Qt::Key_Comma, 0xFF0C},     {Qt::Key_Period, 0x3002},      {Qt::Key_Slash, 0xFF1F},
    };
    return table;
}

template <class K, class V>
QHash<V, K> inverted(const QHash<K, V>& forward)
{
    QHash<V, K> result;
    for (auto it = forward.cbegin(); it != forward.cend(); ++it)
        result.insert(it.value(), it.key());
    return result;
}

SC::ShortcutMap buildKivoMap()
{
    SC::ShortcutMap m;
    auto one = [&m](SC::EditedShortcut id, int key, Qt::KeyboardModifiers modifiers) {
        m[id] = {SC::Shortcut(key, modifiers)};
    };
    one(SC::NewDraft, Qt::Key_N, kCtrl);
    one(SC::SaveDraft, Qt::Key_S, kCtrl);
    one(SC::Import, Qt::Key_I, kCtrl);
    one(SC::Export, Qt::Key_E, kCtrl);
    one(SC::SplitTool, Qt::Key_C, kNone);
    one(SC::SelectTool, Qt::Key_V, kNone);
    one(SC::Split, Qt::Key_X, kNone);
    one(SC::Copy, Qt::Key_C, kCtrl);
    one(SC::Cut, Qt::Key_X, kCtrl);
    one(SC::Paste, Qt::Key_V, kCtrl);
    m[SC::Delete] = {SC::Shortcut(Qt::Key_Delete, kNone), SC::Shortcut(Qt::Key_Backspace, kNone)};
    one(SC::Undo, Qt::Key_Z, kCtrl);
    one(SC::Redo, Qt::Key_Z, kCtrl | kShift);
    one(SC::SelectAll, Qt::Key_A, kCtrl);
    one(SC::NudgeUp, Qt::Key_Up, kCtrl);
    one(SC::NudgeDown, Qt::Key_Down, kCtrl);
    one(SC::NudgeLeft, Qt::Key_Left, kCtrl);
    one(SC::NudgeRight, Qt::Key_Right, kCtrl);
    one(SC::PlayAndPause, Qt::Key_Space, kNone);
    one(SC::PreviousFrame, Qt::Key_Left, kNone);
    one(SC::NextFrame, Qt::Key_Right, kNone);
    one(SC::FullScreen, Qt::Key_QuoteLeft, kShift);
    one(SC::ExitFullScreen, Qt::Key_Escape, kNone);
    one(SC::TrackZoomIn, Qt::Key_Equal, kNone);
    one(SC::TrackZoomOut, Qt::Key_Minus, kNone);
    one(SC::TrackAdaption, Qt::Key_Backslash, kNone);
    one(SC::Mark, Qt::Key_M, kNone);
    one(SC::RoughCutInitialPoint, Qt::Key_I, kNone);
    one(SC::RoughCutEndPoint, Qt::Key_O, kNone);
    return m;
}

SC::ShortcutMap buildPremiereMap()
{
    SC::ShortcutMap m = buildKivoMap();
    m[SC::NewDraft] = {SC::Shortcut(Qt::Key_N, kCtrl | kAlt)};
    m[SC::Export] = {SC::Shortcut(Qt::Key_M, kCtrl)};
    m[SC::Split] = {SC::Shortcut(Qt::Key_K, kCtrl)};
    return m;
}

SC::ShortcutMap buildFinalCutMap()
{
    SC::ShortcutMap m = buildKivoMap();
    m[SC::SplitTool] = {SC::Shortcut(Qt::Key_B, kNone)};
    m[SC::SelectTool] = {SC::Shortcut(Qt::Key_A, kNone)};
    m[SC::Split] = {SC::Shortcut(Qt::Key_B, kCtrl)};
    m[SC::FullScreen] = {SC::Shortcut(Qt::Key_F, kCtrl | kShift)};
    m[SC::TrackZoomIn] = {SC::Shortcut(Qt::Key_Equal, kCtrl)};
    m[SC::TrackZoomOut] = {SC::Shortcut(Qt::Key_Minus, kCtrl)};
    m[SC::TrackAdaption] = {SC::Shortcut(Qt::Key_Z, kShift)};
    return m;
}

// The shortcut editor shows a list of combinations as one key sequence
// whose chords are the alternatives ("Del, Backspace").
QString toEditorText(const SC::Shortcuts& list)
{
    int keys[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < list.size() && i < 4; ++i)
        keys[i] = int(list[i].key) | int(list[i].modifiers);
    return QKeySequence(keys[0], keys[1], keys[2], keys[3]).toString(QKeySequence::PortableText);
}

SC::Shortcuts fromEditorText(const QString& name, const QString& text)
{
    SC::Shortcuts list;
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    for (int i = 0; i < sequence.count(); ++i) {
        const int k = sequence[uint(i)];
        const SC::Shortcut shortcut(k & ~int(Qt::KeyboardModifierMask),
                                    Qt::KeyboardModifiers(k & int(Qt::KeyboardModifierMask)));
        if (SC::IsShortcutValid(shortcut))
            list.push_back(shortcut);
        else
            KLOG_WARN("shortcut editor: {} for {} cannot be used, left out", text.toStdString(), name.toStdString());
    }
    return list;
}

BShortcutEditDialog::KeyMap toEditorMap(const SC::ShortcutMap& map)
{
    BShortcutEditDialog::KeyMap result;
    const auto& names = SC::EditedShortcutToStringifyStringMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(names.value(it->first), toEditorText(it->second));
    return result;
}

// The edited texts over base; names that are no action are ignored.
SC::ShortcutMap withEditorMap(SC::ShortcutMap base, const BShortcutEditDialog::KeyMap& edited)
{
    const auto& ids = SC::StringifyStringToEditedShortcutMap();
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        const auto id = ids.constFind(it.key());
        if (id == ids.cend() || base.find(SC::EditedShortcut(id.value())) == base.end())
            continue;
        base[SC::EditedShortcut(id.value())] = fromEditorText(it.key(), it.value());
    }
    return base;
}

QMap<QString, QString> editorLabels()
{
    static const char* const labels[] = {
        QT_TRANSLATE_NOOP("KvShortCutManager", "New draft"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Save draft"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Import"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Export"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Quit"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Split tool"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Select tool"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Split"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Copy"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Cut"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Paste"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Delete"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Undo"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Redo"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Select all"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Nudge up"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Nudge down"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Nudge left"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Nudge right"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Play/Pause"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Previous frame"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Next frame"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Full screen"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Exit full screen"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Track zoom in"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Track zoom out"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Fit tracks"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Mark"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Rough cut in point"),
        QT_TRANSLATE_NOOP("KvShortCutManager", "Rough cut out point"),
    };
    static_assert(sizeof(labels) / sizeof(labels[0]) == SC::EditedShortcutCount, "one label per action");
    QMap<QString, QString> result;
    for (int id = 0; id < SC::EditedShortcutCount; ++id)
        result.insert(SC::EditedShortcutToStringifyStringMap().value(id),
                      QCoreApplication::translate("KvShortCutManager", labels[id]));
    return result;
}

}  // namespace

const char* const KvShortCutManager::kModuleName = "shortcut";

// --- The shortcut record -------------------------------------------------------

KvShortCutManager::Shortcut::Shortcut(int k, Qt::KeyboardModifiers m)
    : key(QtKeyWithShiftToQtKey(TransferSBCKeyToQtKey(k))), modifiers(m)
{
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
        modifiers &= ~Qt::KeypadModifier;
}

Qt::Key KvShortCutManager::TransferSBCKeyToQtKey(int key) { return sbcTable().value(key, Qt::Key(key)); }

int KvShortCutManager::TransferQtKeyToSBCKey(Qt::Key key) { return reverseSbcTable().value(key, int(key)); }

Qt::Key KvShortCutManager::QtKeyWithShiftToQtKey(Qt::Key key) { return shiftTable().value(key, key); }

// --- Name and display tables ---------------------------------------------------------

const QHash<int, QString>& KvShortCutManager::QtKeyToStringifyStringMap()
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
        for (int i = 0; i < keys.keyCount(); ++i) {
            const int value = keys.value(i);
            if (t.contains(value))
                continue;  // Key_Any repeats Key_Space: the first name stays
            QString name = QString::fromLatin1(keys.key(i));
            if (name.startsWith(QLatin1String("Key_")))
                name = name.mid(4);
            t.insert(value, symbolKeyNames().value(value, name));
        }
        return t;
    }();
    return table;
}

const QHash<int, QString>& KvShortCutManager::QtKeyToDisplayStringMap()
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t = QtKeyToStringifyStringMap();
        const QHash<int, QString> caps = {
            {Qt::Key_QuoteLeft, QStringLiteral("`")},    {Qt::Key_Minus, QStringLiteral("-")},
            {Qt::Key_Equal, QStringLiteral("=")},        {Qt::Key_BracketLeft, QStringLiteral("[")},
            {Qt::Key_BracketRight, QStringLiteral("]")}, {Qt::Key_Backslash, QStringLiteral("\\")},
            {Qt::Key_Semicolon, QStringLiteral(";")},    {Qt::Key_Apostrophe, QStringLiteral("'")},
            {Qt::Key_Comma, QStringLiteral(",")},        {Qt::Key_Period, QStringLiteral(".")},
            {Qt::Key_Slash, QStringLiteral("/")},
        };
        for (auto it = caps.cbegin(); it != caps.cend(); ++it)
            t.insert(it.key(), it.value());
        const auto& shifted = shiftTable();
        for (auto it = shifted.cbegin(); it != shifted.cend(); ++it)
            t.insert(it.key(), t.value(it.value()));
        return t;
    }();
    return table;
}

const QHash<int, QString>& KvShortCutManager::QtKeyBoardModifierToStringifyStringMap()
{
    static const QHash<int, QString> table = {
        {Qt::NoModifier, QStringLiteral("NoModifier")},
        {Qt::ShiftModifier, QStringLiteral("ShiftModifier")},
        {Qt::ControlModifier, QStringLiteral("ControlModifier")},
        {Qt::AltModifier, QStringLiteral("AltModifier")},
        {Qt::MetaModifier, QStringLiteral("MetaModifier")},
        {Qt::KeypadModifier, QStringLiteral("KeypadModifier")},
        {Qt::GroupSwitchModifier, QStringLiteral("GroupSwitchModifier")},
    };
    return table;
}

const QHash<int, QString>& KvShortCutManager::QtKeyBoardModifierToDisplayStringMap()
{
    static const QHash<int, QString> table = {
        {Qt::NoModifier, QString()},
        {Qt::ShiftModifier, QStringLiteral("Shift")},
        {Qt::ControlModifier, QStringLiteral("Ctrl")},
        {Qt::AltModifier, QStringLiteral("Alt")},
        {Qt::MetaModifier, QStringLiteral("Meta")},
        {Qt::KeypadModifier, QStringLiteral("Num")},
        {Qt::GroupSwitchModifier, QStringLiteral("GroupSwitch")},
    };
    return table;
}

const QHash<QString, int>& KvShortCutManager::StringifyStringToQtKeyMap()
{
    static const QHash<QString, int> table = inverted(QtKeyToStringifyStringMap());
    return table;
}

const QHash<QString, int>& KvShortCutManager::StringifyStringToQtKeyBoardModifierMap()
{
    static const QHash<QString, int> table = inverted(QtKeyBoardModifierToStringifyStringMap());
    return table;
}

const std::vector<Qt::KeyboardModifier>& KvShortCutManager::kSupportKeyboardModifiers()
{
    static const std::vector<Qt::KeyboardModifier> list = {Qt::ControlModifier, Qt::AltModifier,
                                                           Qt::ShiftModifier,   Qt::MetaModifier,
                                                           Qt::KeypadModifier,  Qt::GroupSwitchModifier};
    return list;
}

// --- Display texts ------------------------------------------------------------------------

bool KvShortCutManager::HasDisplayString(int key) { return QtKeyToDisplayStringMap().contains(key); }

QString KvShortCutManager::ModifiersToDisplayString(Qt::KeyboardModifiers modifiers, const QString& separator)
{
    QString text;
    for (Qt::KeyboardModifier modifier : kSupportKeyboardModifiers()) {
        if (!modifiers.testFlag(modifier))
            continue;
        if (!text.isEmpty())
            text += separator;
        text += QtKeyBoardModifierToDisplayStringMap().value(modifier);
    }
    return text;
}

QString KvShortCutManager::ShortcutToDisplayString(const Shortcut& shortcut, const QString& separator)
{
    QString text = ModifiersToDisplayString(shortcut.modifiers, separator);
    if (!text.isEmpty())
        text += separator;
    const auto found = QtKeyToDisplayStringMap().constFind(shortcut.key);
    text += found != QtKeyToDisplayStringMap().cend() ? found.value()
                                                      : QKeySequence(shortcut.key).toString(QKeySequence::NativeText);
    if (shortcut.modifiers.testFlag(Qt::KeypadModifier))
        text += QCoreApplication::translate("KvShortCutManager", "(Num)");
    return text;
}

QString KvShortCutManager::ShortcutsToDisplayString(const Shortcuts& shortcuts, const QString& listSeparator,
                                                    const QString& keySeparator)
{
    QStringList parts;
    for (const Shortcut& shortcut : shortcuts)
        parts << ShortcutToDisplayString(shortcut, keySeparator);
    return parts.join(listSeparator);
}

bool KvShortCutManager::IsShortcutValid(const Shortcut& shortcut)
{
    static const QSet<int> keys = [] {
        QSet<int> s = {
            Qt::Key_Escape,      Qt::Key_QuoteLeft,    Qt::Key_Minus,     Qt::Key_Equal,     Qt::Key_Backspace,
            Qt::Key_BracketLeft, Qt::Key_BracketRight, Qt::Key_Backslash, Qt::Key_Semicolon, Qt::Key_Apostrophe,
            Qt::Key_Comma,       Qt::Key_Period,       Qt::Key_Slash,     Qt::Key_Space,     Qt::Key_Delete,
            Qt::Key_Home,        Qt::Key_End,          Qt::Key_PageUp,    Qt::Key_PageDown,  Qt::Key_Up,
            Qt::Key_Down,        Qt::Key_Left,         Qt::Key_Right,     Qt::Key_Return,    Qt::Key_Enter};
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
            s.insert(k);
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            s.insert(k);
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            s.insert(k);
        for (auto it = shiftTable().cbegin(); it != shiftTable().cend(); ++it)
            s.insert(it.key());
        return s;
    }();
    if (!keys.contains(shortcut.key))
        return false;
    if (shortcut.key == Qt::Key_Enter && shortcut.modifiers == Qt::KeypadModifier)
        return false;
    if (shortcut.key == Qt::Key_Return && shortcut.modifiers == Qt::NoModifier)
        return false;
    return true;
}

// --- Schemes -------------------------------------------------------------------------------

const QHash<int, QString>& KvShortCutManager::PreinstallShortcutTypeToStringifyStringMap()
{
    static const QHash<int, QString> table = {{Kivo, QStringLiteral("Kivo")},
                                              {PremierePro, QStringLiteral("PremierePro")},
                                              {FinalCutPro, QStringLiteral("FinalCutPro")}};
    return table;
}

const QHash<int, QString>& KvShortCutManager::PreinstallShortcutTypeToDisplayStringMap()
{
    // Translated where it is shown; the table keeps the source texts.
    static const QHash<int, QString> table = {
        {Kivo, QStringLiteral(QT_TRANSLATE_NOOP("KvShortCutManager", "Kivo"))},
        {PremierePro, QStringLiteral(QT_TRANSLATE_NOOP("KvShortCutManager", "Premiere Pro"))},
        {FinalCutPro, QStringLiteral(QT_TRANSLATE_NOOP("KvShortCutManager", "Final cut Pro"))}};
    return table;
}

const QHash<QString, int>& KvShortCutManager::StringifyStringToPreinstallShortcutTypeMap()
{
    static const QHash<QString, int> table = inverted(PreinstallShortcutTypeToStringifyStringMap());
    return table;
}

const QHash<int, QString>& KvShortCutManager::EditedShortcutToStringifyStringMap()
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        const QMetaEnum actions = QMetaEnum::fromType<EditedShortcut>();
        for (int id = 0; id < EditedShortcutCount; ++id)
            t.insert(id, QString::fromLatin1(actions.valueToKey(id)));
        return t;
    }();
    return table;
}

const QHash<QString, int>& KvShortCutManager::StringifyStringToEditedShortcutMap()
{
    static const QHash<QString, int> table = inverted(EditedShortcutToStringifyStringMap());
    return table;
}

const KvShortCutManager::ShortcutMap& KvShortCutManager::DefaultShortcutMap(int scheme)
{
    static const ShortcutMap kivo = buildKivoMap();
    static const ShortcutMap premiere = buildPremiereMap();
    static const ShortcutMap finalCut = buildFinalCutMap();
    switch (scheme) {
    case PremierePro: return premiere;
    case FinalCutPro: return finalCut;
    default: return kivo;
    }
}

const QHash<int, Qt::KeyboardModifiers>& KvShortCutManager::DefaultConstShortcutModifier(PreinstallShortcutType scheme)
{
    static const QHash<int, Qt::KeyboardModifiers> kivo = {{MultipleSelect, kShift},
                                                           {TrackZoom, kAlt},
                                                           {TrackScrollUpDown, kCtrl},
                                                           {TrackScrollLeftRight, kNone},
                                                           {QuitApplication, kCtrl}};
    static const QHash<int, Qt::KeyboardModifiers> premiere = kivo;
    static const QHash<int, Qt::KeyboardModifiers> finalCut = {{MultipleSelect, kCtrl},
                                                               {TrackZoom, kCtrl},
                                                               {TrackScrollUpDown, kNone},
                                                               {TrackScrollLeftRight, kShift},
                                                               {QuitApplication, kCtrl}};
    return scheme == FinalCutPro ? finalCut : scheme == PremierePro ? premiere : kivo;
}

const QHash<int, Qt::Key>& KvShortCutManager::DefaultConstShortcutKey(PreinstallShortcutType scheme)
{
    static const QHash<int, Qt::Key> kivo = {{MultipleSelect, Qt::Key_Shift},
                                             {TrackZoom, Qt::Key_Alt},
                                             {TrackScrollUpDown, Qt::Key_Control},
                                             {TrackScrollLeftRight, Qt::Key_unknown},
                                             {QuitApplication, Qt::Key_Control}};
    static const QHash<int, Qt::Key> premiere = kivo;
    static const QHash<int, Qt::Key> finalCut = {{MultipleSelect, Qt::Key_Control},
                                                 {TrackZoom, Qt::Key_Control},
                                                 {TrackScrollUpDown, Qt::Key_unknown},
                                                 {TrackScrollLeftRight, Qt::Key_Shift},
                                                 {QuitApplication, Qt::Key_Control}};
    return scheme == FinalCutPro ? finalCut : scheme == PremierePro ? premiere : kivo;
}

QString KvShortCutManager::ConstShortcutToDisplayString(PreinstallShortcutType scheme, ConstShortcut shortcut)
{
    QString text = ModifiersToDisplayString(DefaultConstShortcutModifier(scheme).value(shortcut), QStringLiteral("+"));
    if (!text.isEmpty())
        text += QStringLiteral(" + ");
    switch (shortcut) {
    case MultipleSelect: text += QCoreApplication::translate("KvShortCutManager", "Mouse click"); break;
    case QuitApplication: text += QStringLiteral("Q"); break;
    default: text += QCoreApplication::translate("KvShortCutManager", "Wheel"); break;
    }
    return text;
}

// --- The manager ---------------------------------------------------------------------------

KvShortCutManager* KvShortCutManager::Instance()
{
    static KvShortCutManager* instance = [] {
        auto* manager = new KvShortCutManager(nullptr);
        manager->installEditorHooks();
        return manager;
    }();
    return instance;
}

KvShortCutManager::KvShortCutManager(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<ShortcutMap>("KvShortCutManager::ShortcutMap");
    qRegisterMetaType<EditedShortcut>("KvShortCutManager::EditedShortcut");
    Load();
}

KvShortCutManager::~KvShortCutManager() = default;

bool KvShortCutManager::readActionArray(QSettings& settings, EditedShortcut id, Shortcuts& list)
{
    const QString name = EditedShortcutToStringifyStringMap().value(id);
    const int size = settings.beginReadArray(name);
    bool used = true;
    if (size > 0) {
        settings.setArrayIndex(0);
        if (settings.contains(QStringLiteral("clear"))) {
            list.clear();
        } else {
            Shortcuts read;
            for (int i = 0; i < size && used; ++i) {
                settings.setArrayIndex(i);
                const Shortcut shortcut(settings.value(QStringLiteral("key")).toInt(),
                                        Qt::KeyboardModifiers(settings.value(QStringLiteral("modifiers")).toInt()));
                // A key that cannot be shown or used (a damaged or hand-edited
                // file) drops the whole entry: the action keeps its default.
                if (!HasDisplayString(shortcut.key) || !IsShortcutValid(shortcut)) {
                    KLOG_ERROR("shortcut settings: {} element {} holds key {} modifiers {}, which cannot be "
                               "used; the default stays",
                               name.toStdString(), i + 1, int(shortcut.key), int(shortcut.modifiers));
                    used = false;
                }
                read.push_back(shortcut);
            }
            if (used)
                list = read;
        }
    }
    settings.endArray();
    return used;
}

void KvShortCutManager::overlay(QSettings& settings, ShortcutMap& map) const
{
    for (auto& entry : map)
        readActionArray(settings, entry.first, entry.second);
}

KvShortCutManager::ShortcutMap KvShortCutManager::LoadByPreinstall(PreinstallShortcutType scheme) const
{
    KIVO_LOG::ScopedFuncLogger scope(
        "kivo_main", __FILE__,
        "KvShortCutManager::ShortcutMap KvShortCutManager::LoadByPreinstall(KvShortCutManager::PreinstallShortcutType)",
        __LINE__);
    ShortcutMap map = DefaultShortcutMap(scheme);
    KvLocalSettings settings(QString::fromLatin1(kModuleName));
    settings.beginGroup(PreinstallShortcutTypeToStringifyStringMap().value(scheme) + QStringLiteral("ShortcutMap"));
    overlay(settings, map);
    settings.endGroup();
    return map;
}

void KvShortCutManager::LoadOldSettings()
{
    KIVO_LOG::ScopedFuncLogger scope("kivo_main", __FILE__, "void KvShortCutManager::LoadOldSettings()", __LINE__);
    KvLocalSettings settings(QString::fromLatin1(kModuleName));
    settings.beginGroup(QString::fromLatin1(kOldGroup));
    overlay(settings, m_map);
    settings.endGroup();
}

void KvShortCutManager::Load()
{
    KIVO_LOG::ScopedFuncLogger scope("kivo_main", __FILE__, "void KvShortCutManager::Load()", __LINE__);
    bool firstStart = false;
    {
        KvLocalSettings settings(QString::fromLatin1(kModuleName));
        firstStart = !settings.contains(QString::fromLatin1(kSchemeKey));
    }
    if (firstStart) {
        preinstall_shortcut_type = FinalCutPro;
        m_map = DefaultShortcutMap(FinalCutPro);
        LoadOldSettings();
        Save(FinalCutPro);
    }
    QString name;
    {
        KvLocalSettings settings(QString::fromLatin1(kModuleName));
        name = settings.value(QString::fromLatin1(kSchemeKey)).toString();
    }
    const auto scheme = StringifyStringToPreinstallShortcutTypeMap().constFind(name);
    if (scheme == StringifyStringToPreinstallShortcutTypeMap().cend()) {
        KLOG_ERROR("shortcut settings: scheme \"{}\" is unknown; using FinalCutPro", name.toStdString());
        preinstall_shortcut_type = FinalCutPro;
    } else {
        preinstall_shortcut_type = PreinstallShortcutType(scheme.value());
    }
    m_map = LoadByPreinstall(preinstall_shortcut_type);
}

void KvShortCutManager::Save() { Save(preinstall_shortcut_type); }

void KvShortCutManager::Save(PreinstallShortcutType scheme)
{
    KIVO_LOG::ScopedFuncLogger scope(
        "kivo_main", __FILE__, "void KvShortCutManager::Save(KvShortCutManager::PreinstallShortcutType)", __LINE__);
    KvLocalSettings settings(QString::fromLatin1(kModuleName));
    settings.setValue(QString::fromLatin1(kSchemeKey), PreinstallShortcutTypeToStringifyStringMap().value(scheme));
    settings.beginGroup(PreinstallShortcutTypeToStringifyStringMap().value(scheme) + QStringLiteral("ShortcutMap"));
    settings.remove(QString());
    const ShortcutMap& defaults = DefaultShortcutMap(preinstall_shortcut_type);
    for (int id = 0; id < EditedShortcutCount; ++id) {
        const auto current = m_map.find(EditedShortcut(id));
        if (current == m_map.end())
            continue;
        const auto standard = defaults.find(EditedShortcut(id));
        if (standard != defaults.end() && standard->second == current->second)
            continue;
        const Shortcuts& list = current->second;
        settings.beginWriteArray(EditedShortcutToStringifyStringMap().value(id));
        if (list.empty()) {
            settings.setArrayIndex(0);
            settings.QSettings::setValue(QStringLiteral("clear"), 0);
        }
        for (size_t i = 0; i < list.size(); ++i) {
            settings.setArrayIndex(int(i));
            settings.QSettings::setValue(QStringLiteral("key"), int(list[i].key));
            settings.QSettings::setValue(QStringLiteral("modifiers"), int(list[i].modifiers));
        }
        settings.endArray();
    }
    settings.endGroup();
}

void KvShortCutManager::set_shortcut_map(const ShortcutMap& map)
{
    if (&map != &m_map)
        m_map = map;
    Save(preinstall_shortcut_type);
    emit ShortCutMapChanged(m_map);
}

std::vector<QShortcut*> KvShortCutManager::CreateShortcuts(EditedShortcut id, QWidget* widget,
                                                           Qt::ShortcutContext context) const
{
    std::vector<QShortcut*> result;
    const auto entry = m_map.find(id);
    if (entry == m_map.end())
        return result;
    for (const Shortcut& shortcut : entry->second) {
        const int modifiers = int(shortcut.modifiers);
        const int fullWidth = TransferQtKeyToSBCKey(shortcut.key);
        if (fullWidth != int(shortcut.key))
            result.push_back(new QShortcut(QKeySequence(fullWidth | modifiers), widget, nullptr, nullptr, context));
        result.push_back(new QShortcut(QKeySequence(int(shortcut.key) | modifiers), widget, nullptr, nullptr, context));
    }
    return result;
}

std::pair<bool, KvShortCutManager::EditedShortcut> KvShortCutManager::QKeyEventMapShortcut(const QKeyEvent* event) const
{
    const Qt::Key key = QtKeyWithShiftToQtKey(TransferSBCKeyToQtKey(event->key()));
    for (int id = 0; id < EditedShortcutCount; ++id) {
        const auto entry = m_map.find(EditedShortcut(id));
        if (entry == m_map.end())
            continue;
        for (const Shortcut& shortcut : entry->second) {
            if (shortcut.modifiers == event->modifiers() && shortcut.key == key) {
                KLOG_INFO("QKeyEventMapShortcut: event->modifiers() = {}, event->key() = {}", int(event->modifiers()),
                          event->key());
                return {true, EditedShortcut(id)};
            }
        }
    }
    return {false, NewDraft};
}

bool KvShortCutManager::CheckConstShortcutModifiers(Qt::KeyboardModifiers modifiers, ConstShortcut shortcut) const
{
    return DefaultConstShortcutModifier(preinstall_shortcut_type).value(shortcut) == modifiers;
}

bool KvShortCutManager::CheckConstShortcutKey(int key, ConstShortcut shortcut) const
{
    return DefaultConstShortcutKey(preinstall_shortcut_type).value(shortcut, Qt::Key_unknown) == key;
}

void KvShortCutManager::installEditorHooks()
{
    BShortcutEditDialog::SetKeyMapHooks([] { return toEditorMap(Instance()->shortcut_map()); },
                                        [] { return editorLabels(); },
                                        [](const BShortcutEditDialog::KeyMap& edited) {
                                            KvShortCutManager* manager = Instance();
                                            manager->set_shortcut_map(withEditorMap(manager->shortcut_map(), edited));
                                        });
    BShortcutEditDialog::PresetHooks presets;
    presets.names = [] {
        QStringList names;
        for (int scheme = Kivo; scheme <= FinalCutPro; ++scheme)
            names << QCoreApplication::translate(
                "KvShortCutManager", PreinstallShortcutTypeToDisplayStringMap().value(scheme).toUtf8().constData());
        return names;
    };
    presets.current = [] { return int(Instance()->preinstall_shortcut_type); };
    presets.mapOf = [](int scheme) {
        return toEditorMap(Instance()->LoadByPreinstall(PreinstallShortcutType(scheme)));
    };
    presets.apply = [](int scheme, const BShortcutEditDialog::KeyMap& edited) {
        KvShortCutManager* manager = Instance();
        const auto type = PreinstallShortcutType(scheme);
        manager->preinstall_shortcut_type = type;
        manager->set_shortcut_map(withEditorMap(manager->LoadByPreinstall(type), edited));
    };
    BShortcutEditDialog::SetPresetHooks(std::move(presets));
}
