#include "ScrollPic.h"

#include "KvHttp.h"

#include <KivoLog.h>

#include <QBuffer>
#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

static void initBannerResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(banner);
        return true;
    }();
    (void)done;
}

namespace {
QLabel* makeLabel(QWidget* parent, int w, int h)
{
    auto* label = new QLabel(parent);
    label->setScaledContents(true);
    label->setFixedSize(w, h);
    label->raise();
    label->show();
    return label;
}

// A picture within the limits, or a null image (an unreadable picture gives
// an empty one, which shows as an empty label); false when it is too large.
bool decodePicture(const QByteArray& body, QImage& image)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.width() > ScrollPic::kMaxPictureSide || size.height() > ScrollPic::kMaxPictureSide) {
        KLOG_WARN("banner picture of {}x{} refused", size.width(), size.height());
        return false;
    }
    image = reader.read();
    return true;
}
}  // namespace

ScrollPic::ScrollPic(QWidget* parent, const QSize& pictureSize)
    : QWidget(parent), m_width(pictureSize.width()), m_height(pictureSize.height())
{
    initBannerResources();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    connect(&m_timer, &QTimer::timeout, this, &ScrollPic::SlotOnTimerOut);
    setFixedSize(2 * m_width, m_height);
    m_firstLabel = makeLabel(this, m_width, m_height);
}

ScrollPic::~ScrollPic()
{
    m_timer.stop();
    m_outAnimation.stop();
    m_inAnimation.stop();
}

void ScrollPic::setDefaultImage(const QString& path)
{
    m_defaultImage = path;
    showDefaultOn(m_firstLabel);
}

void ScrollPic::showDefaultOn(QLabel* label)
{
    label->clear();
    label->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(m_defaultImage));
}

void ScrollPic::setImageInfoList(const QList<CRspBannerGet::STBannerPre>& list, bool download)
{
    if (list.isEmpty()) {
        m_useLocalImage = true;
        m_networkPictures = false;
        StartAnimation();
        return;
    }
    m_useLocalImage = false;
    m_bannerList = list;
    if (download) {
        AnalyseBannerList();
        return;
    }
    for (const auto& banner : list) {
        const QPixmap pixmap(QString::fromStdString(banner.image));
        m_rotation.append(pixmap);
        m_allPictures.append(pixmap);
    }
    StartAnimation();
}

void ScrollPic::AnalyseBannerList()
{
    m_expected = m_bannerList.size();
    m_received = 0;
    m_downloaded.clear();
    const int generation = ++m_generation;
    for (int i = 0; i < m_bannerList.size(); ++i) {
        const QUrl url(QString::fromStdString(m_bannerList[i].image));
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            KLOG_WARN("banner picture with scheme {} refused", scheme.toStdString());
            PictureFinished(i, false, QByteArray());
            continue;
        }
        kivo::Http::Config config;
        config.cookies = false;
        auto connector = kivo::Http::Get(url.toString(), config);
        std::weak_ptr<kivo::Http::Connector> weak = connector;
        if (QNetworkReply* reply = connector->reply()) {
            connect(reply, &QNetworkReply::downloadProgress, this, [weak](qint64 received, qint64 total) {
                if (received > kMaxPictureBytes || total > kMaxPictureBytes) {
                    KLOG_WARN("banner picture larger than {} bytes refused", kMaxPictureBytes);
                    if (auto c = weak.lock())
                        c->Abort();
                }
            });
        }
        connector->Finished(
            [this, i, generation](const kivo::Http::Response& r) {
                if (generation == m_generation)
                    PictureFinished(i, true, r.body);
            },
            [this, i, generation](const kivo::Http::Error&) {
                if (generation == m_generation)
                    PictureFinished(i, false, QByteArray());
            },
            this);
    }
}

void ScrollPic::PictureFinished(int index, bool ok, const QByteArray& body)
{
    ++m_received;
    QImage image;
    if (!ok || !decodePicture(body, image)) {
        // The default picture stays for good; later pictures are collected
        // but never shown.
        m_currentIndex = -1;
        m_networkPictures = false;
        StartAnimation();
        return;
    }
    if (m_received <= m_expected) {
        const QPixmap pixmap = QPixmap::fromImage(image);
        const QUrl address(QString::fromStdString(m_bannerList.value(index).image));
        for (int j = 0; j < m_bannerList.size(); ++j) {
            if (QUrl(QString::fromStdString(m_bannerList[j].image)) == address)
                m_downloaded.insert(j, pixmap);
        }
    }
    if (m_received == m_expected) {
        m_rotation.clear();
        for (const QPixmap& p : m_downloaded)  // ascending index
            m_rotation.append(p);
        m_allPictures = m_rotation;
        m_loadingOver = true;
        StartAnimation();
    }
}

void ScrollPic::StartAnimation()
{
    if (m_started)
        return;
    m_started = true;
    m_secondLabel = makeLabel(this, m_width, m_height);
    if (m_networkPictures && !m_rotation.isEmpty()) {
        m_firstLabel->setStyleSheet(QString());
        m_firstLabel->setPixmap(PopOutImage());
    } else {
        m_currentIndex = -1;
        showDefaultOn(m_firstLabel);
    }
    const bool rotating = m_currentIndex >= 0 && m_rotation.size() >= 2;
    if (rotating) {
        InitChangeImageButtonGroup();
        checkDot(m_currentIndex);
        m_timer.start(m_periodMs);
        m_timerArmed = true;
    } else if (m_currentIndex >= 0 && m_currentIndex < m_bannerList.size()) {
        // A single banner counts as shown.
        emit SignalSendCurrentImageData(m_bannerList[m_currentIndex]);
    }
    if (!rotating) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(m_firstLabel);
        row->addWidget(m_secondLabel);
    } else {
        m_firstLabel->move(0, 0);
        m_secondLabel->move(0, 0);
        for (QPushButton* dot : m_dots)
            dot->raise();
    }
}

QPixmap ScrollPic::PopOutImage()
{
    if (m_rotation.isEmpty())
        return QPixmap();
    const QPixmap p = m_rotation.takeFirst();
    m_rotation.append(p);
    return p;
}

void ScrollPic::InitChangeImageButtonGroup()
{
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    auto* row = new QHBoxLayout();
    row->addStretch();
    for (int i = 0; i < m_rotation.size(); ++i) {
        auto* dot = new QPushButton(this);
        dot->setObjectName(QStringLiteral("bannerDot%1").arg(i));
        dot->setCheckable(true);
        dot->setFixedSize(8, 8);
        dot->setCursor(Qt::PointingHandCursor);
        dot->setStyleSheet(QStringLiteral(
            "QPushButton{border-image:url(:/res/images/BMaterial/btn_circle.svg);background:transparent;}"
            "QPushButton:checked{border-image:url(:/res/images/BMaterial/btn_circle_red.svg);}"));
        group->addButton(dot, i);
        row->addWidget(dot);
        dot->raise();
        m_dots.append(dot);
    }
    row->addStretch();
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    connect(group, &QButtonGroup::idClicked, this, &ScrollPic::SlotOnImageSwitchBtnClicked);
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addLayout(row);
    column->setContentsMargins(0, 0, m_width, 15);
}

void ScrollPic::checkDot(int index)
{
    if (index != 0 && index - 1 < m_dots.size())
        m_dots[index - 1]->setChecked(false);
    if (index >= 0 && index < m_dots.size())
        m_dots[index]->setChecked(true);
}

void ScrollPic::SlotOnTimerOut() { TakeAnimation(); }

void ScrollPic::TakeAnimation()
{
    if (m_rotation.isEmpty())
        return;
    QObject* outTarget = m_outAnimation.targetObject();
    QLabel* out = (!outTarget || outTarget == m_secondLabel) ? m_firstLabel : m_secondLabel;
    m_outAnimation.stop();
    m_outAnimation.setTargetObject(out);
    m_outAnimation.setPropertyName("geometry");
    m_outAnimation.setDuration(kSlideMs);
    m_outAnimation.setStartValue(QRect(0, 0, m_width, m_height));
    m_outAnimation.setEndValue(QRect(-m_width, 0, 0, m_height));

    QObject* inTarget = m_inAnimation.targetObject();
    QLabel* in = (!inTarget || inTarget == m_firstLabel) ? m_secondLabel : m_firstLabel;
    in->setStyleSheet(QString());
    in->setPixmap(PopOutImage());
    m_inAnimation.stop();
    m_inAnimation.setTargetObject(in);
    m_inAnimation.setPropertyName("geometry");
    m_inAnimation.setDuration(kSlideMs);
    m_inAnimation.setStartValue(QRect(m_width, 0, 2 * m_width, m_height));
    m_inAnimation.setEndValue(QRect(0, 0, m_width, m_height));
    in->raise();
    for (QPushButton* dot : m_dots)
        dot->raise();
    m_outAnimation.start();
    m_inAnimation.start();

    m_currentIndex = (m_currentIndex + 1) % m_rotation.size();
    if (m_currentIndex < m_bannerList.size())
        emit SignalSendCurrentImageData(m_bannerList[m_currentIndex]);
    m_firstInFront = !m_firstInFront;
    checkDot(m_currentIndex);
}

void ScrollPic::SlotOnImageSwitchBtnClicked(int id)
{
    if (id < 0 || id >= m_allPictures.size())
        return;
    qDebug() << "Button id:" << id;
    m_currentIndex = id;
    emit SigSendCurrentIndexNum(id);
    QLabel* front = m_firstInFront ? m_firstLabel : m_secondLabel;
    front->setStyleSheet(QString());
    front->setPixmap(m_allPictures[id]);
    front->move(0, 0);
    m_timer.start(m_periodMs);
    m_rotation.clear();
    for (int i = id + 1; i < m_allPictures.size(); ++i)
        m_rotation.append(m_allPictures[i]);
    for (int i = 0; i <= id; ++i)
        m_rotation.append(m_allPictures[i]);
}

CRspBannerGet::STBannerPre ScrollPic::GetCurrentImageData() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_bannerList.size())
        return CRspBannerGet::STBannerPre();
    return m_bannerList[m_currentIndex];
}

void ScrollPic::StopPicChangeTimer()
{
    if (m_timer.isActive())
        m_timer.stop();
}

void ScrollPic::BeginPicChangeTimer()
{
    if (m_timerArmed)
        m_timer.start(m_periodMs);
}

void ScrollPic::ShowDefaultImage()
{
    m_currentIndex = -1;
    m_networkPictures = false;
    StartAnimation();
}
