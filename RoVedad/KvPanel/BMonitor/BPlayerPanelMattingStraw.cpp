#include "BPlayerPanelMattingStraw.h"

#include "BClip.h"
#include "CQmPreviewWidget.h"

BPlayerPanelMattingStraw::BPlayerPanelMattingStraw(QWidget* parent) : QWidget(parent) {}

void BPlayerPanelMattingStraw::ChangeMattingStrawStatus(bool on, QWidget* requester)
{
    m_on = on;
    m_requester = requester;
}

void BPlayerPanelMattingStraw::OnCloseMattingStrawByEvent(int event)
{
    m_lastCloseEvent = event;
    m_on = false;
}
