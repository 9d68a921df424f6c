// The dialog in which the user previews a replacement material in the trim
// player before it replaces a clip. Closes through the title bar's close
// control, cancel or "replace"; signalClose tells which (the dialog is closed
// by then). Escape does not close it. One per track list, reused.
#pragma once

#include <QPoint>
#include <QString>

#include "BaseCustomDialog.h"
#include "KvRecords.h"

class BPreviewPlayerWidget;
class DialogTitleBar;
class QPushButton;

class BReplacePreviewDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    explicit BReplacePreviewDialog(QWidget* parent);
    ~BReplacePreviewDialog() override;

    // trimIn, trimOut: the clip's range in the source, ms (trimIn is taken
    // as the player keeps it).
    void loadResource(const AssetItemType& type, const QString& path, long long trimIn, long long trimOut);
    // The chosen range, microseconds; the in point only for a video.
    long long GetTrimIn() const;
    long long GetTrimOut() const;
    QString getResourcePath() const { return mResourcePath; }

    BPreviewPlayerWidget* player() const { return mPlayer; }
    bool replaced() const { return mReplace; }

signals:
    void signalClose(bool replace);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void finish(bool replace);

    DialogTitleBar* mTitleBar = nullptr;
    BPreviewPlayerWidget* mPlayer = nullptr;
    AssetItemType mAssetType = assetItemTypeLocalImage;
    QString mResourcePath;
    bool mReplace = false;
    bool mDragging = false;
    QPoint mDragOffset;
};
