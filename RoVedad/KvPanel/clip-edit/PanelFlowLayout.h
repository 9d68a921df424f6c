#pragma once
// Places its items left to right and wraps them into rows (the mask kinds
// and the speed presets). The main window's flow layout may replace it.

#include <QLayout>
#include <QList>

class PanelFlowLayout : public QLayout {
public:
    PanelFlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing);
    ~PanelFlowLayout() override;

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return m_items.size(); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return doLayout(QRect(0, 0, width, 0), true); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int doLayout(const QRect& rect, bool testOnly) const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
};
