#include "BTimelineSingle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QThreadPool>

#include "KivoLog.h"

static void initKivoTimelineResources() { Q_INIT_RESOURCE(kivo_timeline); }

namespace kivo {
void InitTimelineResources()
{
    static const bool done = [] {
        initKivoTimelineResources();
        return true;
    }();
    (void)done;
}
}  // namespace kivo

namespace {

QString Res(const char* file)
{
    return QStringLiteral(":/timelineWidget/res/timelinewidget/image/") + QLatin1String(file);
}

// A pixmap read from the file and fitted into w x h, keeping the aspect ratio.
QPixmap Fitted(const char* file, int w, int h)
{
    return QPixmap(Res(file)).scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap ToWidth(const char* file, int w) { return QPixmap(Res(file)).scaledToWidth(w, Qt::SmoothTransformation); }

}  // namespace

BTimelineSingle*& BTimelineSingle::instance()
{
    static BTimelineSingle* single = nullptr;
    return single;
}

BTimelineSingle::BTimelineSingle(QObject* parent) : QObject(parent)
{
    kivo::InitTimelineResources();
    const int cursorPixels = qRound(qApp->devicePixelRatio() * 24);
    m_dragLeft = GetSvePixmap(Res("trimLeftIcon.svg"), QSize(cursorPixels, cursorPixels));
    m_dragRight = GetSvePixmap(Res("trimRightIcon.svg"), QSize(cursorPixels, cursorPixels));
    m_emptyMidTrackIcon = QImage(Res("midtrackIcon.svg")).scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_switchIcon = Fitted("switchicon.svg", 16, 16);
    m_clipSubtt = ToWidth("clipIcon4.svg", 12);
    m_clipSticker = ToWidth("clipIcon3.svg", 12);
    m_clipThreeSeries = ToWidth("clipIcon5.svg", 12);
    m_clipEffect = ToWidth("clipIcon2.svg", 12);
    m_clipFilter = ToWidth("clipIcon7.svg", 12);
    m_clipAdjust = ToWidth("clipIcon1.svg", 12);
    m_clipSrcMissSmall = QPixmap(Res("clipIcon8.svg"));
    m_clipSrcMissBig = Fitted("clipIcon8-1.svg", 28, 28);
    m_needleBlockIcon = QPixmap(Res("needleicon_2.svg"));
    m_needleBlockIconDisable = QPixmap(Res("needleicon_1.svg"));
}

BTimelineSingle::~BTimelineSingle() = default;

QPixmap BTimelineSingle::GetSvePixmap(const QString& path, const QSize& size)
{
    QSvgRenderer renderer(path);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    pixmap.setDevicePixelRatio(qApp->devicePixelRatio());
    return pixmap;
}

const QPixmap* BTimelineSingle::ClipIcon(int clipType) const
{
    switch (clipType) {
    case 4:
    case 5: return &m_clipSubtt;
    case 7: return &m_clipThreeSeries;
    case 8: return &m_clipFilter;
    case 9: return &m_clipEffect;
    case 11: return &m_clipAdjust;
    case 13: return &m_clipSrcMissSmall;
    default: return &m_clipSticker;
    }
}

const QPixmap* BTimelineSingle::TrimHandle(QMap<int, QPixmap>& cache, int height, const char* smallFile,
                                           const char* bigFile, const char* function)
{
    auto found = cache.constFind(height);
    if (found != cache.constEnd()) {
        return &found.value();
    }
    if (height == 24) {
        cache.insert(24, Fitted(smallFile, 10, 24));
    } else if (height == 58) {
        cache.insert(58, Fitted(bigFile, 10, 58));
    } else {
        cache.insert(height, Fitted(bigFile, 10, height));
        KLOG_DEBUG("{} trimhandle pixmap error", function);
    }
    return &cache.find(height).value();
}

const QPixmap* BTimelineSingle::ClipLeftTrimHandle(int height)
{
    return TrimHandle(m_leftTrimHandles, height, "trimhandle_s_left.svg", "trimhandle_big_left.svg",
                      "ClipLeftTrimHandle");
}

const QPixmap* BTimelineSingle::ClipRightTrimHandle(int height)
{
    return TrimHandle(m_rightTrimHandles, height, "trimhandle_s_right.svg", "trimhandle_big_right.svg",
                      "ClipRightTrimHandle");
}

QCursor BTimelineSingle::ModeCursor(int mode)
{
    if (mode == 0) {
        return QCursor(Qt::ArrowCursor);
    }
    if (m_splitCursorPixmap.isNull()) {
        m_splitCursorPixmap = Fitted("spliticon2.svg", 48, 48);
    }
    return QCursor(m_splitCursorPixmap);
}

int BTimelineSingle::PoolThreadsFor(int hardwareThreads)
{
    const int c = hardwareThreads < 3 ? 2 : hardwareThreads;
    return c / 2;
}

QThreadPool* BTimelineSingle::threadPool(int purpose)
{
    if (QThreadPool* pool = m_threadPools.value(purpose, nullptr)) {
        return pool;
    }
    auto* pool = new QThreadPool(this);
    pool->setMaxThreadCount(PoolThreadsFor(QThread::idealThreadCount()));
    m_threadPools.insert(purpose, pool);
    return pool;
}
