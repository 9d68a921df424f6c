// Bases of the application's frameless dialogs.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <functional>

class QFrame;
class QLabel;

class BaseCustomDialog : public QDialog {
    Q_OBJECT
public:
    // Stops playback of the main timeline (through the hook the project
    // model installs) and, with a parent, lays a translucent mask frame
    // ("background: rgba(0, 0, 0, 0.6);") over the whole parent.
    explicit BaseCustomDialog(QWidget* parent = nullptr);
    ~BaseCustomDialog() override;

    // Appends "border-radius: <radius>px;" to the mask's style.
    void SetMaskRadius(int radius);
    void MaskHide();
    QFrame* maskFrame() const { return m_mask; }

    // Called by every new dialog to pause playback; empty until installed.
    static void SetPausePlaybackHook(std::function<void()> hook);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QFrame> m_mask;
};

// A dialog base whose mask shows a snapshot of the parent's given rectangle
// under the translucent layer.
class BaseCustomBackgroundImageDialog : public QDialog {
    Q_OBJECT
public:
    BaseCustomBackgroundImageDialog(const QRect& rect, QWidget* parent = nullptr);
    ~BaseCustomBackgroundImageDialog() override;
    QFrame* maskFrame() const { return m_mask; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QFrame> m_mask;
};
