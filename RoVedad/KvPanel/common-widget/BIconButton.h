// A push button that shows an icon beside a text, with an adjustable gap and
// side padding. The button's own text stays empty; the labels carry it.
#pragma once

#include <QPushButton>

class QFrame;
class QHBoxLayout;
class QLabel;

// The button's form: its layout, the frame and the two labels.
struct Ui_BIconButton {
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* iconLabel = nullptr;
    QLabel* textLabel = nullptr;
    void setupUi(QPushButton* button);
};

class BIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit BIconButton(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // The icon label takes the size and shows the image at path.
    void setIcon(const QString& path, const QSize& size);
    // Right to left puts the icon after the text.
    void setLayoutDirection(Qt::LayoutDirection direction);
    // Space between icon and text.
    void SetDistance(int distance);
    // Left and right margins around icon and text; none above or below.
    void SetHorizonPadding(int padding);

    // The width icon, gap, text and padding need in the current font.
    int contentWidth() const;

    QLabel* iconLabel() const { return ui.iconLabel; }
    QLabel* textLabel() const { return ui.textLabel; }

private:
    Ui_BIconButton ui;
};
