// Rows of the aspect-ratio menus: a 176 x 32 strip with a check mark on the
// left (shown only for the chosen entry), a caption and a ratio pictogram on
// the right. BAspectRatioWidget in the menu action BWidgetAction serves the
// monitor's menu; KvAspectRatioWidget is the same row for popup menus (the
// export menu's row item, KvWidgetAction, is the widget library's).
#pragma once

#include <QString>
#include <QWidget>
#include <QWidgetAction>

#include "CKvMenu.h"

class QLabel;

// The row both families share: three labels and the style's background.
class AspectRatioRow : public QWidget {
    Q_OBJECT
public:
    // Three labels without geometry, picture or text.
    explicit AspectRatioRow(QWidget* parent = nullptr);
    // The labels placed, the pictures loaded (an empty path loads none), the
    // check mark hidden.
    AspectRatioRow(const QString& leftIcon, const QString& text, const QString& rightIcon, QWidget* parent);

protected:
    // An empty path changes nothing.
    void LoadLeft(const QString& path);
    void LoadRight(const QString& path);
    void paintEvent(QPaintEvent* event) override;

    QLabel* m_left = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_right = nullptr;
};

class BAspectRatioWidget : public AspectRatioRow {
    Q_OBJECT
public:
    explicit BAspectRatioWidget(QWidget* parent = nullptr) : AspectRatioRow(parent) {}
    BAspectRatioWidget(const QString& leftIcon, const QString& text, const QString& rightIcon,
                       QWidget* parent = nullptr)
        : AspectRatioRow(leftIcon, text, rightIcon, parent)
    {}

    void SetLeftIcon(const QString& path) { LoadLeft(path); }
    void SetRightIcon(const QString& path) { LoadRight(path); }
    void SetText(const QString& text);
    void SetSelected(const bool& selected);

    QLabel* LeftLabel() const { return m_left; }
    QLabel* TextLabel() const { return m_text; }
    QLabel* RightLabel() const { return m_right; }
};

class KvAspectRatioWidget : public AspectRatioRow {
    Q_OBJECT
public:
    explicit KvAspectRatioWidget(QWidget* parent = nullptr) : AspectRatioRow(parent) {}
    KvAspectRatioWidget(const QString& leftIcon, const QString& text, const QString& rightIcon,
                        QWidget* parent = nullptr)
        : AspectRatioRow(leftIcon, text, rightIcon, parent)
    {}

    void setLeftIcon(const QString& path) { LoadLeft(path); }
    void setRightIcon(const QString& path) { LoadRight(path); }
    void setText(const QString& text);
    void setSelected(const bool& selected);

    QLabel* leftLabel() const { return m_left; }
    QLabel* textLabel() const { return m_text; }
    QLabel* rightLabel() const { return m_right; }
};

class BWidgetAction : public QWidgetAction {
    Q_OBJECT
public:
    explicit BWidgetAction(QObject* parent = nullptr);
    BWidgetAction(const QString& leftIcon, const QString& text, const QString& rightIcon, QObject* parent = nullptr);

    void SetSelected(bool selected);
    BAspectRatioWidget* Row() const { return m_row; }

private:
    BAspectRatioWidget* m_row = nullptr;
};
