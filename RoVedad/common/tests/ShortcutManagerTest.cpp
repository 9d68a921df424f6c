// The shortcut manager: normalisation and display texts, the preset schemes,
// shortcut.ini with its migration and damaged entries, shortcut objects and
// key-event matching.
#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>  // BaseCustomDialog.h keeps a QPointer<QFrame>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalSpy>
#include <QWidget>

#include "BShortcutEditDialog.h"
#include "KvLocalSettings.h"
#include "KvShortCutManager.h"
#include "PosUtil.h"
#include "testsupport/KvTestApp.h"

namespace {

using SC = KvShortCutManager;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

QString iniPath() { return KvLocalSettings::FilePathOf(QStringLiteral("shortcut")); }

QString logText()
{
    QFile file(PosUtil::GetLogPos() + QStringLiteral("/kivo-pc-mac-ui.log"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Writes the INI text and reloads the manager from it.
SC* loadFrom(const QString& text)
{
    kivotest::App();
    SC* manager = SC::Instance();
    QFile::remove(iniPath());
    if (!text.isNull()) {
        QFile file(iniPath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    manager->Load();
    return manager;
}

QStringList groupKeys(const QString& group)
{
    QSettings s(iniPath(), QSettings::IniFormat);
    s.beginGroup(group);
    return s.allKeys();
}

TEST(ShortcutRecord, NormalisesShiftedFullWidthAndKeypadArrowKeys)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        Qt::Key wantKey;
        Qt::KeyboardModifiers wantModifiers;
    } cases[] = {
        {Qt::Key_Question, kShift, Qt::Key_Slash, kShift},
        {0xFF1F, Qt::NoModifier, Qt::Key_Slash, Qt::NoModifier},
        {0x3010, kCtrl, Qt::Key_BracketLeft, kCtrl},
        {Qt::Key_Up, kCtrl | Qt::KeypadModifier, Qt::Key_Up, kCtrl},
        {Qt::Key_5, Qt::KeypadModifier, Qt::Key_5, Qt::KeypadModifier},
        {Qt::Key_Plus, Qt::KeypadModifier, Qt::Key_Equal, Qt::KeypadModifier},
    };
    for (const Case& c : cases) {
        const SC::Shortcut s(c.key, c.modifiers);
        EXPECT_EQ(s.key, c.wantKey) << std::hex << c.key;
        EXPECT_EQ(s.modifiers, c.wantModifiers) << std::hex << c.key;
    }
    EXPECT_EQ(SC::TransferSBCKeyToQtKey(0x1234), Qt::Key(0x1234));
    EXPECT_EQ(SC::TransferQtKeyToSBCKey(Qt::Key_BracketLeft), 0x3010);
}

TEST(ShortcutRecord, DisplayTextsUseThisPlatformsKeyNames)
{
    const QString plus = QStringLiteral("+");
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_Z, kCtrl | kShift), plus), "Ctrl+Shift+Z");
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_Z, kCtrl | kShift), " + "), "Ctrl + Shift + Z");
    EXPECT_EQ(
        SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_K, kCtrl | Qt::AltModifier | kShift | Qt::MetaModifier), plus),
        "Ctrl+Alt+Shift+Meta+K");
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_Space, {}), plus), "Space");
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_Escape, {}), plus), "Esc");
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_Delete, {}), plus), "Delete");
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_Plus, Qt::KeypadModifier), plus), "Num+=(Num)");
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_Asterisk, Qt::KeypadModifier), plus), "Num+8(Num)");
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(Qt::Key_QuoteLeft, kShift), plus), "Shift+`");
    EXPECT_EQ(SC::ShortcutsToDisplayString({SC::Shortcut(Qt::Key_Delete, {}), SC::Shortcut(Qt::Key_Backspace, {})}, "/",
                                           plus),
              "Delete/Backspace");
    EXPECT_EQ(SC::ShortcutsToDisplayString({}, "/", plus), "");
    // The name table has one entry per Qt key; Key_Any shares Space's value.
    EXPECT_EQ(SC::QtKeyToStringifyStringMap().value(Qt::Key_F35), "F35");
    EXPECT_EQ(SC::QtKeyToStringifyStringMap().value(Qt::Key_Any), "Space");
    EXPECT_EQ(SC::StringifyStringToQtKeyMap().value("BracketLeft"), int(Qt::Key_BracketLeft));
    EXPECT_FALSE(SC::StringifyStringToQtKeyMap().contains("Any"));
}

TEST(ShortcutRecord, ValidityOfRecordedShortcuts)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool valid;
    } cases[] = {
        {Qt::Key_Return, {}, false},
        {Qt::Key_Return, kCtrl, true},
        {Qt::Key_Enter, Qt::KeypadModifier, false},
        {Qt::Key_Enter, Qt::KeypadModifier | kShift, true},
        {Qt::Key_Tab, {}, false},
        {Qt::Key_F12, {}, true},
        {Qt::Key_F13, {}, false},
        {Qt::Key_Shift, kShift, false},
        {Qt::Key_C, {}, true},
        {0x7fffffff, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SC::IsShortcutValid(SC::Shortcut(c.key, c.modifiers)), c.valid) << std::hex << c.key;
}

TEST(ShortcutSchemes, DefaultMapsDifferWhereTheSchemesDo)
{
    QSet<int> kivoVsPremiere, kivoVsFinalCut;
    const SC::ShortcutMap& kivo = SC::DefaultShortcutMap(SC::Kivo);
    for (int scheme : {SC::Kivo, SC::PremierePro, SC::FinalCutPro}) {
        const SC::ShortcutMap& map = SC::DefaultShortcutMap(scheme);
        EXPECT_EQ(map.size(), 29u);
        EXPECT_EQ(map.count(SC::Quit), 0u);
        for (const auto& entry : map) {
            EXPECT_TRUE(std::none_of(entry.second.begin(), entry.second.end(),
                                     [](const SC::Shortcut& s) { return s.modifiers.testFlag(Qt::KeypadModifier); }));
            if (entry.second != kivo.at(entry.first))
                (scheme == SC::PremierePro ? kivoVsPremiere : kivoVsFinalCut).insert(entry.first);
        }
    }
    EXPECT_EQ(kivoVsPremiere, QSet<int>({SC::NewDraft, SC::Export, SC::Split}));
    EXPECT_EQ(kivoVsFinalCut, QSet<int>({SC::SplitTool, SC::SelectTool, SC::Split, SC::FullScreen, SC::TrackZoomIn,
                                         SC::TrackZoomOut, SC::TrackAdaption}));
    EXPECT_EQ(kivo.at(SC::Delete),
              SC::Shortcuts({SC::Shortcut(Qt::Key_Delete, {}), SC::Shortcut(Qt::Key_Backspace, {})}));
    EXPECT_EQ(&SC::DefaultShortcutMap(7), &kivo);

    EXPECT_EQ(SC::ConstShortcutToDisplayString(SC::Kivo, SC::MultipleSelect), "Shift + Mouse click");
    EXPECT_EQ(SC::ConstShortcutToDisplayString(SC::Kivo, SC::TrackScrollLeftRight), "Wheel");
    EXPECT_EQ(SC::ConstShortcutToDisplayString(SC::FinalCutPro, SC::TrackZoom), "Ctrl + Wheel");
    EXPECT_EQ(SC::ConstShortcutToDisplayString(SC::FinalCutPro, SC::QuitApplication), "Ctrl + Q");
    for (int c = SC::MultipleSelect; c <= SC::QuitApplication; ++c)
        EXPECT_EQ(SC::ConstShortcutToDisplayString(SC::PremierePro, SC::ConstShortcut(c)),
                  SC::ConstShortcutToDisplayString(SC::Kivo, SC::ConstShortcut(c)));
}

TEST(ShortcutStorage, FirstStartWritesOnlyTheSchemeKey)
{
    SC* manager = loadFrom(QString());
    EXPECT_EQ(manager->preinstall_shortcut_type, SC::FinalCutPro);
    EXPECT_EQ(manager->shortcut_map(), SC::DefaultShortcutMap(SC::FinalCutPro));
    QSettings s(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(s.allKeys(), QStringList({"PreinstallShortcutType"}));
    EXPECT_EQ(s.value("PreinstallShortcutType").toString(), "FinalCutPro");
}

TEST(ShortcutStorage, OldLayoutMigratesIntoTheFinalCutGroupAndStays)
{
    SC* manager = loadFrom("[ShortcutMap]\nSplit\\1\\key=88\nSplit\\1\\modifiers=0\nSplit\\size=1\n"
                           "Delete\\1\\clear=0\nDelete\\size=1\n");
    EXPECT_EQ(manager->preinstall_shortcut_type, SC::FinalCutPro);
    EXPECT_EQ(manager->shortcut_map().at(SC::Split), SC::Shortcuts({SC::Shortcut(Qt::Key_X, {})}));
    EXPECT_TRUE(manager->shortcut_map().at(SC::Delete).empty());
    QStringList migrated = groupKeys("FinalCutProShortcutMap");
    migrated.sort();
    EXPECT_EQ(migrated,
              QStringList({"Delete/1/clear", "Delete/size", "Split/1/key", "Split/1/modifiers", "Split/size"}));
    EXPECT_FALSE(groupKeys("ShortcutMap").isEmpty());
}

TEST(ShortcutStorage, DamagedSettingsFallBackToTheDefaultsWithALogLine)
{
    SC* manager = loadFrom("[General]\nPreinstallShortcutType=Bogus\n");
    EXPECT_EQ(manager->preinstall_shortcut_type, SC::FinalCutPro);
    EXPECT_EQ(manager->shortcut_map(), SC::DefaultShortcutMap(SC::FinalCutPro));
    EXPECT_TRUE(logText().contains("scheme \"Bogus\" is unknown"));

    // A key without a display text, and one that cannot be a shortcut: each
    // drops only its own action's entry.
    manager = loadFrom("[General]\nPreinstallShortcutType=Kivo\n[KivoShortcutMap]\n"
                       "Undo\\1\\key=2147483647\nUndo\\1\\modifiers=0\nUndo\\size=1\n"
                       "Redo\\1\\key=16777217\nRedo\\1\\modifiers=0\nRedo\\size=1\n"
                       "Mark\\1\\key=75\nMark\\1\\modifiers=0\nMark\\size=1\n");
    EXPECT_EQ(manager->preinstall_shortcut_type, SC::Kivo);
    EXPECT_EQ(manager->shortcut_map().at(SC::Undo), SC::DefaultShortcutMap(SC::Kivo).at(SC::Undo));
    EXPECT_EQ(manager->shortcut_map().at(SC::Redo), SC::DefaultShortcutMap(SC::Kivo).at(SC::Redo));
    EXPECT_EQ(manager->shortcut_map().at(SC::Mark), SC::Shortcuts({SC::Shortcut(Qt::Key_K, {})}));
    EXPECT_TRUE(logText().contains("Undo element 1 holds key 2147483647"));
    EXPECT_EQ(SC::ShortcutToDisplayString(SC::Shortcut(0x7fffffff, {}), "+").isNull(), false);
}

TEST(ShortcutStorage, OnlyChangedActionsAreStoredAndEachSchemeKeepsItsEdits)
{
    SC* manager = loadFrom("[General]\nPreinstallShortcutType=Kivo\n");
    QSignalSpy changed(manager, &SC::ShortCutMapChanged);
    SC::ShortcutMap edited = manager->shortcut_map();
    edited[SC::Mark] = {SC::Shortcut(Qt::Key_K, kCtrl)};
    edited[SC::Split] = {};
    manager->set_shortcut_map(edited);
    EXPECT_EQ(changed.count(), 1);
    QStringList keys = groupKeys("KivoShortcutMap");
    keys.sort();
    EXPECT_EQ(keys, QStringList({"Mark/1/key", "Mark/1/modifiers", "Mark/size", "Split/1/clear", "Split/size"}));

    // To PremierePro and back: the Kivo edits come back.
    manager->preinstall_shortcut_type = SC::PremierePro;
    manager->set_shortcut_map(manager->LoadByPreinstall(SC::PremierePro));
    EXPECT_EQ(manager->shortcut_map(), SC::DefaultShortcutMap(SC::PremierePro));
    EXPECT_TRUE(groupKeys("PremiereProShortcutMap").isEmpty());
    manager->preinstall_shortcut_type = SC::Kivo;
    manager->set_shortcut_map(manager->LoadByPreinstall(SC::Kivo));
    EXPECT_EQ(manager->shortcut_map(), edited);

    // Back to the defaults: the group empties; the slot works by name too.
    QMetaObject::invokeMethod(manager, "set_shortcut_map",
                              Q_ARG(KvShortCutManager::ShortcutMap, SC::DefaultShortcutMap(SC::Kivo)));
    EXPECT_TRUE(groupKeys("KivoShortcutMap").isEmpty());
    manager->Load();
    EXPECT_EQ(manager->shortcut_map(), SC::DefaultShortcutMap(SC::Kivo));
}

TEST(ShortcutObjects, OneObjectPerCombinationAndFullWidthTwinsFirst)
{
    SC* manager = loadFrom("[General]\nPreinstallShortcutType=Kivo\n");
    SC::ShortcutMap map = manager->shortcut_map();
    map[SC::Mark] = {SC::Shortcut(Qt::Key_BracketLeft, kCtrl)};
    map[SC::Split] = {};
    map.erase(SC::SelectAll);
    manager->set_shortcut_map(map);
    QWidget host;
    const auto mark = manager->CreateShortcuts(SC::Mark, &host, Qt::WindowShortcut);
    ASSERT_EQ(mark.size(), 2u);
    EXPECT_EQ(mark[0]->key(), QKeySequence(0x3010 | int(kCtrl)));
    EXPECT_EQ(mark[1]->key(), QKeySequence(Qt::Key_BracketLeft | int(kCtrl)));
    EXPECT_EQ(mark[0]->parent(), &host);
    EXPECT_EQ(mark[1]->context(), Qt::WindowShortcut);
    EXPECT_EQ(manager->CreateShortcuts(SC::PlayAndPause, &host, Qt::WindowShortcut).size(), 1u);
    EXPECT_EQ(manager->CreateShortcuts(SC::Split, &host, Qt::WindowShortcut).size(), 0u);
    EXPECT_EQ(manager->CreateShortcuts(SC::SelectAll, &host, Qt::WindowShortcut).size(), 0u);
    EXPECT_EQ(manager->CreateShortcuts(SC::Quit, &host, Qt::WindowShortcut).size(), 0u);

    // A full-width key with Ctrl matches the action of Ctrl+[.
    QKeyEvent fullWidth(QEvent::KeyPress, 0x3010, kCtrl);
    EXPECT_EQ(manager->QKeyEventMapShortcut(&fullWidth), std::make_pair(true, SC::Mark));
    QKeyEvent keypadArrow(QEvent::KeyPress, Qt::Key_Left, Qt::KeypadModifier);
    EXPECT_FALSE(manager->QKeyEventMapShortcut(&keypadArrow).first);
    manager->set_shortcut_map(SC::DefaultShortcutMap(SC::Kivo));
}

TEST(ShortcutObjects, FixedShortcutChecksFollowTheScheme)
{
    SC* manager = loadFrom("[General]\nPreinstallShortcutType=Kivo\n");
    EXPECT_TRUE(manager->CheckConstShortcutModifiers(Qt::AltModifier, SC::TrackZoom));
    EXPECT_FALSE(manager->CheckConstShortcutModifiers(Qt::AltModifier | kShift, SC::TrackZoom));
    EXPECT_TRUE(manager->CheckConstShortcutModifiers(Qt::NoModifier, SC::TrackScrollLeftRight));
    EXPECT_TRUE(manager->CheckConstShortcutKey(Qt::Key_Shift, SC::MultipleSelect));
    manager = loadFrom("[General]\nPreinstallShortcutType=FinalCutPro\n");
    EXPECT_TRUE(manager->CheckConstShortcutModifiers(Qt::NoModifier, SC::TrackScrollUpDown));
    EXPECT_TRUE(manager->CheckConstShortcutKey(Qt::Key_Control, SC::MultipleSelect));
}

}  // namespace

namespace {

TEST(ShortcutEditorHooks, TheEditorsMapGoesToTheManagerAndUnusableKeysStayOut)
{
    SC* manager = loadFrom("[General]\nPreinstallShortcutType=Kivo\n");
    BShortcutEditDialog dialog;
    dialog.setSequence("Mark", "Ctrl+K");
    dialog.setSequence("Split", "Tab");  // no shortcut may be Tab
    EXPECT_TRUE(dialog.save());
    EXPECT_EQ(manager->shortcut_map().at(SC::Mark), SC::Shortcuts({SC::Shortcut(Qt::Key_K, kCtrl)}));
    EXPECT_TRUE(manager->shortcut_map().at(SC::Split).empty());
    // Two combinations of one action read back as two.
    EXPECT_EQ(dialog.editedMap().value("Delete"), "Del, Backspace");
    manager->set_shortcut_map(SC::DefaultShortcutMap(SC::Kivo));
}

}  // namespace
