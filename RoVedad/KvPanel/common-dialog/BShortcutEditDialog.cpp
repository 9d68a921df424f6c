#include "BShortcutEditDialog.h"

#include <KivoLog.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <mutex>

namespace {
std::mutex g_hookMutex;
std::function<BShortcutEditDialog::KeyMap()> g_current;
std::function<QMap<QString, QString>()> g_labels;
std::function<void(const BShortcutEditDialog::KeyMap&)> g_apply;
BShortcutEditDialog::PresetHooks g_presets;
}  // namespace

void BShortcutEditDialog::SetPresetHooks(PresetHooks hooks)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_presets = std::move(hooks);
}

void BShortcutEditDialog::SetKeyMapHooks(std::function<KeyMap()> current,
                                         std::function<QMap<QString, QString>()> labels,
                                         std::function<void(const KeyMap&)> apply)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_current = std::move(current);
    g_labels = std::move(labels);
    g_apply = std::move(apply);
}

BShortcutEditDialog::BShortcutEditDialog(QWidget* parent) : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("BShortcutEditDialog"));
    setModal(true);
    resize(520, 560);
    QMap<QString, QString> labels;
    PresetHooks presets;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        if (g_current)
            m_original = g_current();
        if (g_labels)
            labels = g_labels();
        presets = g_presets;
    }
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 16);
    auto* title = new QLabel(tr("Shortcuts"), this);
    title->setObjectName(QStringLiteral("labelText"));
    root->addWidget(title);
    if (presets.names && presets.current && presets.mapOf) {
        m_presets = new QComboBox(this);
        m_presets->setObjectName(QStringLiteral("presetCombo"));
        m_presets->addItems(presets.names());
        m_originalPreset = presets.current();
        m_presets->setCurrentIndex(m_originalPreset);
        connect(m_presets, QOverload<int>::of(&QComboBox::activated), this, &BShortcutEditDialog::choosePreset);
        root->addWidget(m_presets);
    }
    m_table = new QTableWidget(m_original.size(), 2, this);
    m_table->setObjectName(QStringLiteral("shortcutTable"));
    m_table->setHorizontalHeaderLabels({tr("Action"), tr("Shortcut")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    int row = 0;
    for (auto it = m_original.cbegin(); it != m_original.cend(); ++it, ++row) {
        auto* name = new QTableWidgetItem(labels.value(it.key(), it.key()));
        name->setData(Qt::UserRole, it.key());
        name->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(row, 0, name);
        m_table->setCellWidget(row, 1, new QKeySequenceEdit(m_table));
    }
    fillTable(m_original);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("labelInfo"));
    m_error->hide();
    auto* saveButton = new QPushButton(tr("confirm"), this);
    saveButton->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(tr("cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    root->addWidget(m_table, 1);
    root->addWidget(m_error);
    root->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BShortcutEditDialog::fillTable(const KeyMap& map)
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QString action = m_table->item(row, 0)->data(Qt::UserRole).toString();
        if (auto* edit = qobject_cast<QKeySequenceEdit*>(m_table->cellWidget(row, 1)))
            edit->setKeySequence(QKeySequence::fromString(map.value(action), QKeySequence::PortableText));
    }
}

void BShortcutEditDialog::choosePreset(int index)
{
    std::function<KeyMap(int)> mapOf;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        mapOf = g_presets.mapOf;
    }
    if (!m_presets || !mapOf || index < 0 || index >= m_presets->count())
        return;
    m_presets->setCurrentIndex(index);
    fillTable(mapOf(index));
    m_error->hide();
}

BShortcutEditDialog::KeyMap BShortcutEditDialog::editedMap() const
{
    KeyMap map;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QString action = m_table->item(row, 0)->data(Qt::UserRole).toString();
        auto* edit = qobject_cast<QKeySequenceEdit*>(m_table->cellWidget(row, 1));
        map.insert(action, edit ? edit->keySequence().toString(QKeySequence::PortableText) : QString());
    }
    return map;
}

void BShortcutEditDialog::setSequence(const QString& action, const QString& sequence)
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->item(row, 0)->data(Qt::UserRole).toString() == action) {
            if (auto* edit = qobject_cast<QKeySequenceEdit*>(m_table->cellWidget(row, 1)))
                edit->setKeySequence(QKeySequence::fromString(sequence, QKeySequence::PortableText));
        }
    }
}

bool BShortcutEditDialog::save()
{
    const KeyMap map = editedMap();
    // Every combination (chord) belongs to one action at most.
    QMap<int, QString> owner;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QKeySequence sequence = QKeySequence::fromString(it.value(), QKeySequence::PortableText);
        for (int i = 0; i < sequence.count(); ++i) {
            const int combination = sequence[uint(i)];
            if (owner.contains(combination) && owner.value(combination) != it.key()) {
                m_error->setText(tr("%1 is used by two actions")
                                     .arg(QKeySequence(combination).toString(QKeySequence::PortableText)));
                m_error->show();
                return false;
            }
            owner.insert(combination, it.key());
        }
    }
    const int preset = m_presets ? m_presets->currentIndex() : -1;
    if (preset != m_originalPreset) {
        std::function<void(int, const KeyMap&)> apply;
        {
            std::lock_guard<std::mutex> lock(g_hookMutex);
            apply = g_presets.apply;
        }
        if (apply)
            apply(preset, map);
        KLOG_INFO("shortcut scheme {} chosen ({} actions)", preset, map.size());
        emit sigKeyMapChanged(map);
    } else if (map != m_original) {
        std::function<void(const KeyMap&)> apply;
        {
            std::lock_guard<std::mutex> lock(g_hookMutex);
            apply = g_apply;
        }
        if (apply)
            apply(map);
        KLOG_INFO("shortcut map changed ({} actions)", map.size());
        emit sigKeyMapChanged(map);
    }
    accept();
    return true;
}
