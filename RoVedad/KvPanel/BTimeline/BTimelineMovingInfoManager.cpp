#include "BTimelineMovingInfoManager.h"

#include "BClip.h"
#include "KivoLog.h"
#include "clipwidget/BClipWidget.h"

BTimelineMovingInfo::BTimelineMovingInfo(QPointer<BClipWidget> widget, const QPoint& pressPoint) : clipWidget(widget)
{
    pixmap = widget->grab();
    widget->SetIsMoving(true);
    const QPoint at = widget->pos();
    KLOG_DEBUG("BTimelineMovingInfo widget ({}, {}) press ({}, {}) offset ({}, {})", at.x(), at.y(), pressPoint.x(),
               pressPoint.y(), pressPoint.x() - at.x(), pressPoint.y() - at.y());
}

BTimelineMovingInfo::~BTimelineMovingInfo()
{
    if (clipWidget) {
        clipWidget->SetIsMoving(false);
    }
}

BTimelineMovingInfoManager::BTimelineMovingInfoManager(QObject* parent) : QObject(parent) {}

BTimelineMovingInfoManager::~BTimelineMovingInfoManager() { clear(); }

void BTimelineMovingInfoManager::startMoving(const QList<QPointer<BClipWidget>>& widgets, const QPoint& point)
{
    m_clipWidgets = widgets;
    m_startPos = point;
    for (const QPointer<BClipWidget>& w : widgets) {
        if (!w) {
            continue;
        }
        auto* info = new BTimelineMovingInfo(w, m_startPos);
        if (w->Type() == qma::ClipTransition) {
            m_infoList.append(info);
        } else {
            m_infoList.prepend(info);
        }
        // A widget without a live clip cannot be compared; it only becomes
        // the left-most one while there is no other.
        const QPointer<BClip> clip = w->GetClip();
        const QPointer<BClip> left = m_leftClipWidget ? m_leftClipWidget->GetClip() : QPointer<BClip>();
        if (!m_leftClipWidget || (clip && (!left || clip->GetInPoint() < left->GetInPoint()))) {
            m_leftClipWidget = w;
        }
    }
    KLOG_DEBUG("startMoving ({}, {})", m_startPos.x(), m_startPos.y());
}

void BTimelineMovingInfoManager::clear()
{
    qDeleteAll(m_infoList);
    m_infoList.clear();
    m_clipWidgets.clear();
    m_leftClipWidget = nullptr;
}
