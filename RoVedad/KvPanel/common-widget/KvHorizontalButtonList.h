// A one-row strip of push buttons that scrolls sideways. Left and right
// arrow buttons appear only when the strip is wider than what is visible,
// and each only while there is room to scroll that way. Arrow keys never
// scroll the strip or move the focus between its buttons.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class ScrollArea;

class KvHorizontalButtonList : public QWidget {
    Q_OBJECT
public:
    explicit KvHorizontalButtonList(QWidget* parent = nullptr);

    // Appends a button; it becomes a child of the strip.
    void addPushButton(QPushButton* button);

    QToolButton* leftArrow() const { return m_left; }
    QToolButton* rightArrow() const { return m_right; }
    ScrollArea* scrollArea() const { return m_scroll; }

public slots:
    void widgetMoveLeft();
    void widgetMoveRight();
    void horizontalScrollBarValueChange(const int& value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHBoxLayout* m_layout = nullptr;
    ScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_contentLayout = nullptr;
    QToolButton* m_left = nullptr;
    QToolButton* m_right = nullptr;
};
