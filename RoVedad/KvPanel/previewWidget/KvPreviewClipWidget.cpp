#include "KvPreviewClipWidget.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "BPreviewManager.h"
#include "BPreviewThumbListWidget.h"
#include "KvDragPayload.h"

const char* const BPreviewHandWidget::kMimeFormat = "BPreviewHandWidget";

namespace {

// One frame at 30 frames per second, in microseconds.
constexpr double kFrameUs = 33333;

// The handle pictures, loaded once per process.
const QPixmap& HandleImage(bool left)
{
    static const QPixmap leftImage(QStringLiteral(":/res/icons/viedeoClipLeft.svg"));
    static const QPixmap rightImage(QStringLiteral(":/res/icons/viedeoClipRight.svg"));
    return left ? leftImage : rightImage;
}

QCursor ImageCursor(const QString& path) { return QCursor(QPixmap(path)); }

int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// ---------------------------------------------------------------- handle widget

BPreviewHandWidget::BPreviewHandWidget(QWidget* parent) : QWidget(parent)
{
    mLeftImage = HandleImage(true).scaled(4, 28, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    mRightImage = HandleImage(false).scaled(4, 28, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    setFixedHeight(50);
}

void BPreviewHandWidget::setWidgetWidth(const int& width)
{
    mWidgetWidth = width;
    setFixedWidth(width);
}

void BPreviewHandWidget::setTrimInAndTrimOut(const int64_t& trimIn, const int64_t& trimOut)
{
    mTrimIn = trimIn;
    mTrimOut = trimOut;
    mSegment.trimIn = trimIn;
    mSegment.trimOut = trimOut;
}

void BPreviewHandWidget::setInit()
{
    const double scale = BPreviewManager::getInstance()->pixPerMsec();
    mHandleWidth = mDurationLock ? 0 : 4;
    if (mAssetItemType == assetItemTypeLocalImage || mAssetItemType == assetItemTypeImageMaterial) {
        mCurInX = 0;
        mCurOutX = mWidgetWidth;
    } else if (mDurationLock) {
        mCurInX = static_cast<int>(0.25 * mWidgetWidth);
        mCurOutX = static_cast<int>(mWidgetWidth * 3 * 0.25);
    } else {
        mCurInX = qRound(mTrimIn * scale);
        mCurOutX = qRound(mTrimOut * scale) + 4;
    }
    qDebug() << "setInit"
             << "mTrimIn" << mTrimIn << "mTrimOut" << mTrimOut << "mDuration" << mDuration << "mWidgetWidth"
             << mWidgetWidth << "pixPerMsec" << scale << "mCurInX" << mCurInX << "mCurOutX" << mCurOutX;
    mTarget = TargetNone;
    mPressed = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, mDurationLock);
    setMouseTracking(!mDurationLock);
    update();
}

void BPreviewHandWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor dim(21, 22, 32, 180);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(mCurInX + mHandleWidth - 1, 46)), dim);
    painter.fillRect(QRect(QPoint(mCurOutX, 0), QPoint(mWidgetWidth - 4, 46)), dim);
    painter.setPen(QPen(Qt::white, 3));
    if (IsStill()) {
        painter.drawRoundedRect(QRect(mCurInX, 0, mCurOutX - mCurInX, height() - 3), 7, 7);
        return;
    }
    painter.drawPixmap(LeftHandleRect(), mLeftImage);
    painter.drawPixmap(RightHandleRect(), mRightImage);
    painter.drawRoundedRect(QRect(mCurInX + mHandleWidth, 0, mCurOutX - mCurInX - mHandleWidth, height() - 3), 7, 7);
}

void BPreviewHandWidget::mousePressEvent(QMouseEvent* event)
{
    grabMouse();
    mPressed = true;
    if (IsStill()) {
        return;
    }
    mPressPoint = QPoint(RoundHalfUp(event->localPos().x()), RoundHalfUp(event->localPos().y()));
    if (LeftHandleRect().contains(mPressPoint)) {
        mTarget = TargetLeft;
        setCursor(ImageCursor(QStringLiteral(":/res/svg/storyline/drag_left.svg")));
        event->accept();
    } else if (RightHandleRect().contains(mPressPoint)) {
        mTarget = TargetRight;
        setCursor(ImageCursor(QStringLiteral(":/res/svg/storyline/drag_right.svg")));
        event->accept();
    } else {
        mTarget = TargetElsewhere;
        QWidget::mousePressEvent(event);
    }
    mPressGlobalX = event->globalPos().x();
    mPressInX = mCurInX;
    mPressOutX = mCurOutX;
}

void BPreviewHandWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int d = event->globalPos().x() - mPressGlobalX;
    if (mPressed && mTarget == TargetLeft) {
        mCurInX = std::max(0, mPressInX + d);
        if (mCurInX + mHandleWidth >= mCurOutX) {
            mCurInX = mCurOutX - mHandleWidth - 1;
        }
        emit sigNeedlePositionChanged(mCurInX, mCurInX, mCurOutX - mHandleWidth, previewOperationInMoving);
        update();
        return;
    }
    if (mPressed && mTarget == TargetRight) {
        mCurOutX = std::min(mWidgetWidth - mHandleWidth, mPressOutX + d);
        if (mCurInX + mHandleWidth >= mCurOutX) {
            mCurOutX = mCurInX + mHandleWidth + 1;
        }
        emit sigNeedlePositionChanged(mCurOutX - mHandleWidth, mCurInX, mCurOutX - mHandleWidth,
                                      previewOperationOutMoving);
        update();
        return;
    }
    if (mTarget != TargetNone && mTarget != TargetElsewhere) {
        return;
    }
    if (!IsStill() && !mDurationLock) {
        const QPoint hover = mapFromGlobal(QCursor::pos());
        if (RightHandleRect().contains(hover)) {
            setCursor(ImageCursor(QStringLiteral(":/res/svg/storyline/drag_right.svg")));
        } else if (LeftHandleRect().contains(hover)) {
            setCursor(ImageCursor(QStringLiteral(":/res/svg/storyline/drag_left.svg")));
        } else {
            setCursor(Qt::ArrowCursor);
        }
    }
    if ((event->buttons() & Qt::LeftButton) && mPressed &&
        (event->pos() - mPressPoint).manhattanLength() > QApplication::startDragDistance()) {
        StartDrag();
    }
}

void BPreviewHandWidget::StartDrag()
{
    mPressed = false;
    // The drag carries a token of this process, never an address; the token
    // resolves to a copy of the segment while the drag runs.
    kivo::ScopedDragPayload payload(QVariant::fromValue(mSegment));
    auto* mime = new QMimeData();
    mime->setData(QString::fromLatin1(kMimeFormat), payload.token());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setHotSpot(mPressPoint);
    mCurThumbnail = mCurThumbnail.scaled(120, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    drag->setDragCursor(QPixmap::fromImage(mCurThumbnail), Qt::MoveAction);
    QPixmap transparent(1, 1);
    transparent.fill(Qt::transparent);
    drag->setPixmap(transparent);
    drag->exec(Qt::MoveAction);
}

bool BPreviewHandWidget::SegmentFromMime(const QMimeData* mime, BPreviewSegment* segment)
{
    const QString format = QString::fromLatin1(kMimeFormat);
    if (!mime || !mime->hasFormat(format)) {
        return false;
    }
    QVariant payload;
    if (!kivo::DragPayloadRegistry::Resolve(mime->data(format), &payload) || !payload.canConvert<BPreviewSegment>()) {
        return false;
    }
    if (segment) {
        *segment = payload.value<BPreviewSegment>();
    }
    return true;
}

void BPreviewHandWidget::mouseReleaseEvent(QMouseEvent* event)
{
    releaseMouse();
    setCursor(Qt::ArrowCursor);
    const double scale = BPreviewManager::getInstance()->pixPerMsec();
    const int minimum = static_cast<int>(std::ceil(scale * kFrameUs));
    if (mTarget == TargetLeft) {
        if ((mCurOutX - mHandleWidth) - mCurInX < minimum) {
            mCurInX = mCurOutX - mHandleWidth - minimum;
        }
        emit sigImgThumbnailChanged(mCurInX);
        mSegment.trimIn = std::llround(mCurInX / scale);
        emit sigNeedlePositionChanged(mCurInX, mCurInX, mCurOutX - mHandleWidth, previewOperationInReleased);
    } else if (mTarget == TargetRight) {
        if (mCurOutX - (mCurInX + mHandleWidth) < minimum) {
            mCurOutX = mCurInX + mHandleWidth + minimum;
        }
        mSegment.trimOut = std::llround((mCurOutX - mHandleWidth) / scale);
        emit sigNeedlePositionChanged(mCurOutX - mHandleWidth, mCurInX, mCurOutX - mHandleWidth,
                                      previewOperationOutReleased);
    } else if (mPressed) {
        const int x = RoundHalfUp(event->localPos().x());
        if (mCurInX + mHandleWidth <= x && x <= mCurOutX) {
            emit sigNeedlePositionChanged(x - mHandleWidth, mCurInX, mCurOutX - mHandleWidth, previewOperationSeek);
        }
    }
    mPressed = false;
    mTarget = TargetNone;
    update();
}

// ---------------------------------------------------------------- needle

BPreviewNeedleWidget::BPreviewNeedleWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(4, 50);
    hide();
}

void BPreviewNeedleWidget::move(int x, int y)
{
    QWidget::move(x, y);
    show();
    raise();
}

void BPreviewNeedleWidget::move(const QPoint& point) { move(point.x(), point.y()); }

void BPreviewNeedleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.save();
    painter.setPen(QPen(QColor(QStringLiteral("#FF6490")), 1));
    painter.drawLine(0, 2, 0, 46);
    painter.restore();
}

void BPreviewNeedleWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        mPressX = x();
        mPressGlobalX = event->globalPos().x();
    }
}

void BPreviewNeedleWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        const int position = mPressX + (event->globalPos().x() - mPressGlobalX) - 4;
        emit sigNeedlePositionChanged(position, -1, -1, previewOperationNeedleMoving);
    }
}

void BPreviewNeedleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    emit sigPlayStateRecover();
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- track and clip widget

void BPreviewTrackWidget::addClipWidget(QWidget* widget, const bool&)
{
    if (widget) {
        widget->setParent(this);
    }
}

KvPreviewClipWidget::KvPreviewClipWidget(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(50);
    mThumbList = new BPreviewThumbListWidget(this);
    mHandWidget = new BPreviewHandWidget(this);
}

void KvPreviewClipWidget::setInit()
{
    BPreviewManager* manager = BPreviewManager::getInstance();
    double scale = static_cast<double>(mWidgetWidth - 8) / static_cast<double>(mDuration);
    manager->setPixPerMsec(scale);
    mThumbList->mTotalWidth = mWidgetWidth;
    mThumbList->setFixedHeight(50);
    const int thumbWidth = static_cast<int>(std::llround(0.125 * mWidgetWidth));
    mTotalWidth = mWidgetWidth;
    int64_t thumbCount = 8;
    const bool video = mAssetItemType == assetItemTypeLocalVideo || mAssetItemType == assetItemTypeRoraZeder;
    if (mDurationLock && video && mTrimOut > mTrimIn) {
        scale = 0.5 * mWidgetWidth / static_cast<double>(mTrimOut - mTrimIn);
        mTotalWidth = static_cast<int>(std::llround(mDuration * scale));
        thumbCount = thumbWidth > 0 ? mTotalWidth / thumbWidth : 0;
        mThumbList->mTotalWidth = mTotalWidth;
        manager->setPixPerMsec(scale);
    }

    mHandWidget->setDurationLock(mDurationLock);
    mHandWidget->setWidgetWidth(mWidgetWidth);
    mHandWidget->setFilePath(mFilePath);
    mHandWidget->setAssetItemType(mAssetItemType);
    mHandWidget->setTrimInAndTrimOut(mTrimIn, mTrimOut);
    mHandWidget->setDuration(mDuration);
    mHandWidget->setInit();

    mThumbList->mDurationLock = mDurationLock;
    mThumbList->mWidgetWidth = mWidgetWidth;
    mThumbList->mFilePath = mFilePath;
    mThumbList->mAssetItemType = mAssetItemType;
    mThumbList->mThumbWidth = thumbWidth;
    mThumbList->mThumbCount = thumbCount;
    mThumbList->mDuration = mDuration;
    mThumbList->setInit();
    mHandWidget->raise();

    if (!mConnected) {
        mConnected = true;
        connect(mThumbList, &BPreviewThumbListWidget::sigSelectRangeChanged, this,
                &KvPreviewClipWidget::OnSelectRangeChanged);
        connect(mHandWidget, &BPreviewHandWidget::sigImgThumbnailChanged, this,
                &KvPreviewClipWidget::sigImgThumbnailChanged);
        connect(mHandWidget, &BPreviewHandWidget::sigNeedlePositionChanged, this,
                &KvPreviewClipWidget::OnNeedlePositionChanged);
    }
}

void KvPreviewClipWidget::OnNeedlePositionChanged(int needleX, int startX, int endX, const BPreviewOperation& operation)
{
    emit sigSelectRangeChanged(needleX, startX, endX, mTotalWidth, operation);
}

void KvPreviewClipWidget::OnSelectRangeChanged(int needleX, int startX, int endX, int)
{
    emit sigSelectRangeChanged(needleX, startX, endX, mTotalWidth, previewOperationRangeChanged);
}
