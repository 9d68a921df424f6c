// Window-layout helpers of the title bars.
#pragma once

// Stand-ins for the macOS title-bar helpers: the native constraint layout
// does not exist under X11, so the check is false and constraints are plain
// records that place a widget inside its parent.
class MacSystemInfo {
public:
    static bool IsMoreThanMinVersionTitlebar();
};

class QWidget;
struct LayoutConstraint {
    enum Edge { Top, Left };
    QWidget* view = nullptr;
    Edge edge = Top;
    double constant = 0;
    // Moves the view so that its edge lies at the constant from the parent's edge.
    void Apply() const;
    static LayoutConstraint LayoutConstraintTop(QWidget* view, double constant);
    static LayoutConstraint LayoutConstraintLeft(QWidget* view, double constant);
};
