// The editor's own tool tips. A tip object attached to a widget (the target,
// which owns it) shows a dark bubble centred under the target with an arrow
// pointing up at it, holding the text, a key-cap group per shortcut and,
// with a help address, a "?" button that opens it (http and https only).
//
//  - ToolTips: shown 100 ms after the mouse enters the target; closed when
//    the mouse has left both target and bubble (checked on leave events and
//    every 100 ms), or when the target's window moves.
//  - ToolFixedTips: shown by its owner (ShowOnEnterTarget); closed by a click
//    on the bubble or by its owner; moves along with its window.
//
// The bubble exists only while the tip is shown.
#pragma once

#include "KvShortCutManager.h"

#include <QFrame>
#include <QObject>
#include <QUrl>

class QLabel;

class ToolTipsWidget : public QFrame {
    Q_OBJECT
public:
    // A frameless tool-tip window without parent; a label wider than 450
    // pixels wraps at 450.
    ToolTipsWidget(const QString& text, const KvShortCutManager::Shortcuts& shortcuts, const QUrl& helpUrl);

    void SetText(const QString& text);
    // The fill used by the next paint; empty means "#0C0D13".
    void SetBGColor(const QString& color) { m_bgColor = color; }
    void SetTextStyle(const QString& style);
    QLabel* textLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label = nullptr;
    QString m_bgColor;
};

class ToolFixedTipsWidget : public ToolTipsWidget {
    Q_OBJECT
public:
    using ToolTipsWidget::ToolTipsWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What both tips share: the settings, showing and closing the bubble.
class ToolTipsBase : public QObject {
    Q_OBJECT
public:
    ~ToolTipsBase() override;

    // A new text while shown rebuilds the bubble in place.
    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // These take effect the next time the bubble is built or placed.
    void SetBGColor(const QString& color) { m_bgColor = color; }
    void SetShortcuts(const KvShortCutManager::Shortcuts& shortcuts) { m_shortcuts = shortcuts; }
    void SetHelpUrl(const QUrl& url) { m_helpUrl = url; }
    void SetPosY(float offset) { m_offsetY = offset; }
    // Shows the tip now (nothing for a hidden target).
    void ShowOnEnterTarget();
    void Close();

protected:
    // The target owns the tip; the tip watches the target's events.
    explicit ToolTipsBase(QWidget* target);
    // Builds this tip's kind of bubble.
    virtual ToolTipsWidget* createBubble(const QString& text, const KvShortCutManager::Shortcuts& shortcuts,
                                         const QUrl& helpUrl) = 0;

    QWidget* m_target;
    ToolTipsWidget* m_bubble = nullptr;
    bool m_overTarget = false;
    bool m_overBubble = false;

private:
    QString m_text;
    QString m_bgColor;
    KvShortCutManager::Shortcuts m_shortcuts;
    QUrl m_helpUrl;
    float m_offsetY = 0;
};

class ToolTips : public ToolTipsBase {
    Q_OBJECT
public:
    explicit ToolTips(QWidget* target) : ToolTipsBase(target) {}
    ToolTipsWidget* bubble() const { return m_bubble; }

protected:
    ToolTipsWidget* createBubble(const QString& text, const KvShortCutManager::Shortcuts& shortcuts,
                                 const QUrl& helpUrl) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();
};

class ToolFixedTips : public ToolTipsBase {
    Q_OBJECT
public:
    explicit ToolFixedTips(QWidget* target) : ToolTipsBase(target) {}
    // The text label's style sheet, while shown.
    void SetTextStyle(const QString& style);
    ToolFixedTipsWidget* bubble() const { return static_cast<ToolFixedTipsWidget*>(m_bubble); }

protected:
    ToolTipsWidget* createBubble(const QString& text, const KvShortCutManager::Shortcuts& shortcuts,
                                 const QUrl& helpUrl) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
