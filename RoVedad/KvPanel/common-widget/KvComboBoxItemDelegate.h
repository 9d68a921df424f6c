// Paints list rows as usual and adds a check mark at the right end of one
// chosen row (chosenRow, 0 at first), as the combo boxes' pop-up lists show.
#pragma once

#include <QLabel>
#include <QStyledItemDelegate>

#include <memory>

class KvComboBoxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KvComboBoxItemDelegate(QWidget* parent = nullptr);
    ~KvComboBoxItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row that shows the check mark.
    int chosenRow = 0;

private:
    // Carries the check mark's style; never shown.
    std::unique_ptr<QLabel> m_checkMark;
};
