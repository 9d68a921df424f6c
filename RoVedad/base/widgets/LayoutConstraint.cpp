#include "LayoutConstraint.h"

#include <KivoLog.h>

#include <QWidget>

bool MacSystemInfo::IsMoreThanMinVersionTitlebar()
{
    static const bool logged = [] {
        KLOG_INFO("no native title-bar constraints under X11; using the plain title-bar layout");
        return true;
    }();
    (void)logged;
    return false;
}

void LayoutConstraint::Apply() const
{
    if (!view)
        return;
    if (edge == Top)
        view->move(view->x(), static_cast<int>(constant));
    else
        view->move(static_cast<int>(constant), view->y());
}

LayoutConstraint LayoutConstraint::LayoutConstraintTop(QWidget* view, double constant)
{
    return LayoutConstraint{view, Top, constant};
}

LayoutConstraint LayoutConstraint::LayoutConstraintLeft(QWidget* view, double constant)
{
    return LayoutConstraint{view, Left, constant};
}
