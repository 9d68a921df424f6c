// A layout that places its items left to right in their natural size and
// starts a new row when the next item would pass the right edge, like words
// in a paragraph; its height depends on the width. An item wider than the
// row is placed alone at the start of its row. The layout owns its items,
// not the widgets in them.
#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

class BFlowLayout : public QLayout {
    Q_OBJECT
public:
    // Margin goes to all four sides; a negative spacing means "the style's".
    BFlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit BFlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~BFlowLayout() override;

    int horizontalSpacing() const;
    int verticalSpacing() const;
    // Takes every item out; their widgets are detached (hidden, parentless,
    // alive) and the items deleted.
    void clearItems();

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    // Places the items in rect (or only measures, testOnly) and returns the
    // height used.
    int doLayout(const QRect& rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
};
