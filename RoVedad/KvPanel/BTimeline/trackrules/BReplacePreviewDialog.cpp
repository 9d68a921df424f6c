#include "BReplacePreviewDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "BPreviewPlayerWidget.h"
#include "DialogTitleBar.h"
#include "ProxyStyle.h"

namespace {

const char* const kOptionButtonStyleSheet =
    "#BReplacePreviewDialogMainWidget { background: #151620; border-bottom-left-radius: 10px;"
    " border-bottom-right-radius: 10px; padding-top: 10px; padding-bottom: 10px; }"
    "#cancelButton { background: #4A4B61; border-radius: 4px; color: #ffffff; font-size: 12px;"
    " min-width: 88px; max-width: 88px; min-height: 32px; max-height: 32px; }"
    "#replaceButton { min-width: 88px; max-width: 88px; min-height: 32px; max-height: 32px; color: #FFFFFF;"
    " background: #FF6490; border-radius: 4px; }"
    "#replaceButton:pressed { color: rgba(255, 255, 255, 0.6); background: rgba(255, 100, 144, 0.6); }";

}  // namespace

BReplacePreviewDialog::BReplacePreviewDialog(QWidget* parent) : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("BReplacePreviewDialog"));
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyle(new ProxyStyle());
    setStyleSheet(QString::fromLatin1(kOptionButtonStyleSheet));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mTitleBar = new DialogTitleBar(this, tr("替换"), 10);
    layout->addWidget(mTitleBar);

    auto* main = new QFrame(this);
    main->setObjectName(QStringLiteral("BReplacePreviewDialogMainWidget"));
    auto* mainLayout = new QVBoxLayout(main);
    auto* playerLayout = new QVBoxLayout();
    playerLayout->setContentsMargins(20, 0, 20, 0);
    playerLayout->setSpacing(0);
    mPlayer = new BPreviewPlayerWidget(previewBizTypeReplace, this);
    playerLayout->addWidget(mPlayer);
    mainLayout->addLayout(playerLayout);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->setAlignment(Qt::AlignRight);
    auto* cancel = new QPushButton(tr("取消"), main);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setStyleSheet(QString::fromLatin1(kOptionButtonStyleSheet));
    auto* replace = new QPushButton(tr("替换片段"), main);
    replace->setObjectName(QStringLiteral("replaceButton"));
    replace->setStyleSheet(QString::fromLatin1(kOptionButtonStyleSheet));
    buttons->addWidget(cancel);
    buttons->addSpacing(10);
    buttons->addWidget(replace);
    mainLayout->addLayout(buttons);
    layout->addWidget(main);

    connect(mTitleBar, &DialogTitleBar::Close, this, [this] { finish(false); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(replace, &QPushButton::clicked, this, [this] { finish(true); });
}

BReplacePreviewDialog::~BReplacePreviewDialog()
{
    if (mPlayer) {
        mPlayer->deleteLater();
    }
}

void BReplacePreviewDialog::finish(bool replace)
{
    mReplace = replace;
    close();
    emit signalClose(replace);
}

void BReplacePreviewDialog::loadResource(const AssetItemType& type, const QString& path, long long trimIn,
                                         long long trimOut)
{
    mAssetType = type;
    mResourcePath = path;
    mPlayer->show();
    if (path.isEmpty()) {
        mPlayer->SetTimeLineStop();
        return;
    }
    mPlayer->mMaterialSource = previewMaterialSourceReplace;
    mPlayer->mAssetItemType = type;
    mPlayer->mCoverPath.clear();
    mPlayer->mSrcPath = path;
    mPlayer->mDisplayName.clear();
    mPlayer->mTrimIn = trimIn;
    mPlayer->mTrimOut = trimOut * 1000;
    mPlayer->mDurationLock = true;
    if (mPlayer->LoadPreviewTimeLine()) {
        mPlayer->setDataInit();
        mPlayer->show();
    }
}

long long BReplacePreviewDialog::GetTrimIn() const
{
    return mAssetType == assetItemTypeLocalVideo ? mPlayer->mTrimIn : 0;
}

long long BReplacePreviewDialog::GetTrimOut() const { return mPlayer->mTrimOut; }

void BReplacePreviewDialog::showEvent(QShowEvent* event)
{
    if (QWidget* parent = parentWidget()) {
        const QSize hint = sizeHint();
        move(parent->mapToGlobal(
            QPoint(parent->width() / 2 - hint.width() / 2, parent->height() / 2 - hint.height() / 2)));
    }
    BaseCustomDialog::showEvent(event);
}

void BReplacePreviewDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    BaseCustomDialog::keyPressEvent(event);
}

void BReplacePreviewDialog::mousePressEvent(QMouseEvent* event) { BaseCustomDialog::mousePressEvent(event); }

void BReplacePreviewDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (mDragging && (event->globalPos() - mDragOffset).manhattanLength() > QApplication::startDragDistance()) {
        move(event->globalPos() - mDragOffset);
    }
    BaseCustomDialog::mouseMoveEvent(event);
}

void BReplacePreviewDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (mDragging) {
        move(event->globalPos() - mDragOffset);
        mDragging = false;
    }
    BaseCustomDialog::mouseReleaseEvent(event);
}
