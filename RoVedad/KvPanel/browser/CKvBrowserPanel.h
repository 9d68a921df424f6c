// The material browser panel, holding only the media bin page until the
// browser's other pages exist: it creates the page when its media-bin tab is
// first shown, forwards the window's calls to it and relays its signals.
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include "KvRecords.h"

class BClip;
class CKvPageAsset;
class QListWidgetItem;

class CKvBrowserPanel : public QWidget {
    Q_OBJECT
public:
    explicit CKvBrowserPanel(QWidget* parent = nullptr);

    // Shows the media-bin tab, creating the page on the first call.
    void showMediaBin();
    CKvPageAsset* pageAsset() const;

    // The window's Import command: leaves the preview, opens the import
    // dialog and shows the media bin.
    void importByAction();
    // The video library page does not exist yet: nothing to rebuild or reload.
    void OnTimelineDidLoad() {}
    void OnShotClipSelected(const QString&) {}
    void removeItem(QListWidgetItem* item);
    void deleteAllSelectedItems();
    QListWidgetItem* getCurrentItem() const;

public slots:
    void OnClipAdded(QPointer<BClip> clip);
    void OnClipToRemove(QPointer<BClip> clip);

signals:
    void signalPreview(const AssetItemInfo* pInfo, qint64 time);
    void signalExitPreview();
    void signalAddItem(const AssetItemInfo* info);
    void signalAddItems(QList<AssetItemInfo> infos);
    void signalRemoveFile(QString file_);
    void signalRestoreLostFile(QString lostFile, QString newFile);
    void signalItemPressed(bool pressed);
    void SigRenameAsset(const QString& oldpath, const QString& newpath);
    void SigDeleteAsset(const QString& asset_path);
    void SigPutbackAsset(const QString& asset_path);

private:
    QStackedWidget* m_stack = nullptr;
    QPointer<CKvPageAsset> m_page;
};
