#include "BShortcutEditDialog.h"

#include <KivoLog.h>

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
}  // namespace

void BShortcutEditDialog::SetKeyMapHooks(std::function<KeyMap()> current, std::function<QMap<QString, QString>()> labels,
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
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        if (g_current)
            m_original = g_current();
        if (g_labels)
            labels = g_labels();
    }
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 16);
    auto* title = new QLabel(tr("Shortcuts"), this);
    title->setObjectName(QStringLiteral("labelText"));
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
        auto* edit = new QKeySequenceEdit(QKeySequence::fromString(it.value(), QKeySequence::PortableText), m_table);
        m_table->setCellWidget(row, 1, edit);
    }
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
    root->addWidget(title);
    root->addWidget(m_table, 1);
    root->addWidget(m_error);
    root->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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
    QMap<QString, QString> owner;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        if (owner.contains(it.value())) {
            m_error->setText(tr("%1 is used by two actions").arg(it.value()));
            m_error->show();
            return false;
        }
        owner.insert(it.value(), it.key());
    }
    if (map != m_original) {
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
