// The window glue of the two export dialogs. Both are frameless Qt windows
// that draw their own title row; its close and minimise buttons sit 15 and
// 35 px from the left, 10 px from the top, and report through the row's
// signals, which each dialog turns into its own closeBtnClicked and
// minBtnClicked. Dragging the row moves the window (through the window
// system). The dialogs emit sigSynRecover from changeEvent when they come
// back from the minimised state, and viewIsAppear from a queued call made
// in showEvent, once the window is on screen.
#pragma once

#include <QFrame>
#include <QWindow>

class QPushButton;

class ExportTitleRow : public QFrame {
    Q_OBJECT
public:
    explicit ExportTitleRow(QWidget* parent);
    QPushButton* closeButton() const { return m_close; }
    QPushButton* minButton() const { return m_min; }
    void setMinimiseHidden(bool hidden);

signals:
    void closeClicked();
    void minClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_close = nullptr;
    QPushButton* m_min = nullptr;
};

namespace exportglue {

// Frameless top-level window, shown as a child of transientParent (above it,
// modal to it) when one is given.
void MakeExportWindow(QWidget* dialog, QWidget* transientParent);

// True when a window state change left the minimised state.
bool LeftMinimised(QEvent* event, Qt::WindowStates now);

}  // namespace exportglue
