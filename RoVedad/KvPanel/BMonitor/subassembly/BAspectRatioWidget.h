// Rows of the aspect-ratio menus: a 176 x 32 strip with a check mark on the
// left (shown only for the chosen entry), a caption and a ratio pictogram on
// the right. BAspectRatioWidget in the menu action BWidgetAction serves the
// monitor's menu; KvAspectRatioWidget in the popup-menu row KvWidgetAction
// serves the export settings' menu.
#pragma once

#include <QString>
#include <QWidget>
#include <QWidgetAction>

#include "CKvMenu.h"

class QLabel;

class BAspectRatioWidget : public QWidget {
    Q_OBJECT
public:
    explicit BAspectRatioWidget(QWidget* parent = nullptr);
    BAspectRatioWidget(const QString& leftIcon, const QString& text, const QString& rightIcon,
                       QWidget* parent = nullptr);

    // An empty path changes nothing.
    void SetLeftIcon(const QString& path);
    void SetRightIcon(const QString& path);
    void SetText(const QString& text);
    void SetSelected(const bool& selected);

    QLabel* LeftLabel() const { return m_left; }
    QLabel* TextLabel() const { return m_text; }
    QLabel* RightLabel() const { return m_right; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_left = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_right = nullptr;
};

class KvAspectRatioWidget : public QWidget {
    Q_OBJECT
public:
    explicit KvAspectRatioWidget(QWidget* parent = nullptr);
    KvAspectRatioWidget(const QString& leftIcon, const QString& text, const QString& rightIcon,
                        QWidget* parent = nullptr);

    void setLeftIcon(const QString& path);
    void setRightIcon(const QString& path);
    void setText(const QString& text);
    void setSelected(const bool& selected);

    QLabel* leftLabel() const { return m_left; }
    QLabel* textLabel() const { return m_text; }
    QLabel* rightLabel() const { return m_right; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_left = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_right = nullptr;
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

class KvWidgetAction : public CKvMenuItem {
    Q_OBJECT
public:
    explicit KvWidgetAction(QWidget* parent = nullptr);
    KvWidgetAction(const QString& leftIcon, const QString& text, const QString& rightIcon, QWidget* parent = nullptr);

    void setSelected(bool selected);
    // Fixes the row and the item itself to the size.
    void setWidgetSize(int width, int height);
    KvAspectRatioWidget* row() const { return m_row; }

private:
    KvAspectRatioWidget* m_row = nullptr;
};
