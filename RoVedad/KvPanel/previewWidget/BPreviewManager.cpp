#include "BPreviewManager.h"

#include <QThreadPool>

BPreviewManager* BPreviewManager::getInstance()
{
    static BPreviewManager* manager = new BPreviewManager();
    return manager;
}

QThreadPool* BPreviewManager::threadPool()
{
    if (!m_pool) {
        m_pool = new QThreadPool(this);
        m_pool->setMaxThreadCount(4);
    }
    return m_pool;
}
