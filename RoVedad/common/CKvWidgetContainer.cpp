#include "CKvWidgetContainer.h"

CKvWidgetContainer* CKvWidgetContainer::GetInstance()
{
    static CKvWidgetContainer instance;
    return &instance;
}

QWidget* CKvWidgetContainer::WindowOfPage(int page) const
{
    switch (page) {
    case 0: return startWindow;
    case 1: return mainEditWindow;
    case 2: return storyLineFrame;
    default: return nullptr;
    }
}
