// A row of the aspect-ratio menus (the monitor's and the export's): a menu
// row of 176 x 32 with a check mark at its left (shown while selected), the
// text in the middle and a ratio icon at its right. Clicking it emits
// clicked().
#pragma once

#include "CKvMenu.h"

#include <cstdint>

class QLabel;

// The aspect-ratio code shared by the monitor and the export: 0 original,
// 1 9:16, 2 3:4, 3 1:1, 4 4:3, 5 16:9, 6 21:9.
using AspectRatio = int32_t;

class KvWidgetAction : public CKvMenuItem {
    Q_OBJECT
public:
    KvWidgetAction(const QString& checkMark, const QString& text, const QString& icon, QWidget* parent = nullptr);

    void setSelected(const bool& selected);
    bool isSelected() const;
    QLabel* textLabel() const { return m_text; }

private:
    QLabel* m_check = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_icon = nullptr;
};
