#include "CKvBrowserPanel.h"

#include <QVBoxLayout>

#include "BClip.h"
#include "CKvPageAsset.h"

CKvBrowserPanel::CKvBrowserPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    showMediaBin();
}

void CKvBrowserPanel::showMediaBin()
{
    if (!m_page) {
        m_page = new CKvPageAsset(this);
        m_stack->addWidget(m_page);
        connect(m_page, &CKvPageAsset::signalPreview, this, &CKvBrowserPanel::signalPreview);
        connect(m_page, &CKvPageAsset::signalExitPreview, this, &CKvBrowserPanel::signalExitPreview);
        connect(m_page, &CKvPageAsset::signalAssetAdd, this, &CKvBrowserPanel::signalAddItem);
        connect(m_page, &CKvPageAsset::signalAssetAdds, this, &CKvBrowserPanel::signalAddItems);
        connect(m_page, &CKvPageAsset::signalRemoveFile, this, &CKvBrowserPanel::signalRemoveFile);
        connect(m_page, &CKvPageAsset::signalRestoreLostFile, this, &CKvBrowserPanel::signalRestoreLostFile);
        connect(m_page, &CKvPageAsset::signalImportFile, this, &CKvBrowserPanel::showMediaBin);
        connect(m_page, &CKvPageAsset::signalItemPressed, this, &CKvBrowserPanel::signalItemPressed);
        connect(m_page, &CKvPageAsset::SigRenameAsset, this, &CKvBrowserPanel::SigRenameAsset);
        connect(m_page, &CKvPageAsset::SigDeleteAsset, this, &CKvBrowserPanel::SigDeleteAsset);
        connect(m_page, &CKvPageAsset::SigPutbackAsset, this, &CKvBrowserPanel::SigPutbackAsset);
    }
    m_stack->setCurrentWidget(m_page);
}

CKvPageAsset* CKvBrowserPanel::pageAsset() const { return m_page.data(); }

void CKvBrowserPanel::importByAction()
{
    emit signalExitPreview();
    if (m_page)
        m_page->on_assetImport();
    showMediaBin();
}

void CKvBrowserPanel::removeItem(QListWidgetItem* item)
{
    emit signalExitPreview();
    if (m_page)
        m_page->removeItem(item, true);
}

void CKvBrowserPanel::deleteAllSelectedItems()
{
    if (m_page)
        m_page->deleteAllSelectedItems();
}

QListWidgetItem* CKvBrowserPanel::getCurrentItem() const { return m_page ? m_page->getCurrentItem() : nullptr; }

void CKvBrowserPanel::OnClipAdded(QPointer<BClip> clip)
{
    if (m_page)
        m_page->updateAssetRefCount(clip.data(), true);
}

void CKvBrowserPanel::OnClipToRemove(QPointer<BClip> clip)
{
    if (m_page)
        m_page->updateAssetRefCount(clip.data(), false);
}
