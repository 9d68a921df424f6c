#include "KvLoadingWidget.h"

#include "KvWidgetResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

// ----------------------------------------------------------- KvLoadingWidget

KvLoadingWidget::KvLoadingWidget(QWidget* parent) : QWidget(parent)
{
    kivo::InitWidgetResources();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pixelRatio = devicePixelRatioF();

    m_layout = new QVBoxLayout(this);
    m_source = QPixmap(QStringLiteral(":/res/svg/browser/icon_loading.svg"));

    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setScaledContents(true);
    m_picture->setFixedSize(m_source.size());
    m_picture->setPixmap(m_source);

    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &KvLoadingWidget::updatePixmap);
    m_timer->setInterval(kMinInterval);

    m_caption = new QTextEdit(this);
    m_caption->setReadOnly(true);
    m_caption->setAttribute(Qt::WA_TranslucentBackground);
    m_caption->setStyleSheet(QStringLiteral("QTextEdit{background-color: transparent; border:0px solid black;}"));
    m_caption->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFixedSize(m_source.width() + 10, 25);
    QTextCharFormat format = m_caption->currentCharFormat();
    format.setTextOutline(QPen(QColor(0x66, 0x66, 0x66), 0.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_caption->setCurrentCharFormat(format);
    m_caption->setText(tr("loading"));
    m_caption->setAlignment(Qt::AlignCenter);

    m_layout->addWidget(m_picture, 0, Qt::AlignCenter);
    m_layout->addSpacing(12);
    m_layout->addWidget(m_caption, 0, Qt::AlignCenter);
    m_layout->addStretch();
    setMinimumSize(m_picture->width() + 100, m_picture->height() + 100);
}

void KvLoadingWidget::setLoading(const bool& loading)
{
    if (loading) {
        m_timer->start();
        m_caption->setText(tr("loading"));
    } else {
        m_timer->stop();
        m_caption->setText(QString());
    }
    m_caption->setAlignment(Qt::AlignCenter);
}

void KvLoadingWidget::setTimeInterval(int ms) { m_timer->setInterval(qMax(ms, kMinInterval)); }

int KvLoadingWidget::timeInterval() const { return m_timer->interval(); }

void KvLoadingWidget::setLoadingPixture(const QString& path) { m_source = QPixmap(path); }

void KvLoadingWidget::setTextColor(const QColor&) {}

QString KvLoadingWidget::caption() const { return m_caption->toPlainText(); }

void KvLoadingWidget::calculateText()
{
    static const char* const kTexts[] = {"loading.", "loading..", "loading...", "loading...."};
    if (m_angle % 90 != 0)
        return;
    m_caption->setText(QLatin1String(kTexts[(m_angle % 360) / 90]));
    m_caption->setAlignment(Qt::AlignCenter);
}

void KvLoadingWidget::updatePixmap()
{
    m_angle = m_angle < 360 ? m_angle + 5 : 0;
    QPixmap canvas(m_source.size());
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    painter.rotate(m_angle);
    painter.translate(-canvas.width() / 2.0, -canvas.height() / 2.0);
    // A fresh canvas has ratio 1; scale only where it differs.
    if (!qFuzzyCompare(canvas.devicePixelRatioF(), 1.0))
        painter.drawPixmap(0, 0,
                           m_source.scaled(m_source.size() * canvas.devicePixelRatioF(), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation));
    else
        painter.drawPixmap(0, 0, m_source);
    painter.end();
    canvas.setDevicePixelRatio(m_pixelRatio);
    m_picture->setPixmap(canvas);
}

void KvLoadingWidget::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }

void KvLoadingWidget::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void KvLoadingWidget::showEvent(QShowEvent* event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void KvLoadingWidget::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

// ------------------------------------------------------ KvLocalLoadingWidget

KvLocalLoadingWidget::KvLocalLoadingWidget(QWidget* parent) : QDialog(parent)
{
    kivo::InitWidgetResources();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(
        QStringLiteral("QDialog{ background-color: #222331;border: 1px solid rgba(74,75,97,1);border-radius: 12px;}"));
    resize(320, 100);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 10);

    m_titleBar = new QWidget(this);
    m_titleBar->setFixedHeight(30);
    m_titleLayout = new QHBoxLayout(m_titleBar);
    m_titleLayout->setContentsMargins(10, 0, 0, 0);
    m_title = new QLabel(tr("import asset"), m_titleBar);
    m_title->setStyleSheet(QStringLiteral("QLabel{width: 58px;height: 16px;font-family: MicrosoftYaHei;"
                                          "font-size: 12px;color: #5C5E70;letter-spacing: 0;font-weight: 400;}"));
    m_title->hide();
    m_close = new QPushButton(m_titleBar);
    m_close->setStyleSheet(QStringLiteral("QPushButton{ background-color: transparent;}"));
    m_close->setIcon(QIcon(QStringLiteral(":/res/svg/browser/icon_close.svg")));
    m_close->setIconSize(QSize(21, 21));
    m_close->hide();
    m_titleLayout->addWidget(m_title);
    m_titleLayout->addStretch();
    m_titleLayout->addWidget(m_close);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(20, 0, 20, 10);
    m_status = new QLabel(tr("Being imported..."), m_body);
    m_status->setFixedSize(100, 16);
    m_status->setStyleSheet(QStringLiteral("QLabel{ font-family: MicrosoftYaHei;font-size: 12px;color: #5C5E70;"
                                           "letter-spacing: 0;font-weight: 400;}"));
    m_progress = new QProgressBar(m_body);
    m_progress->setFixedSize(272, 6);
    m_progress->setStyleSheet(
        QStringLiteral("QProgressBar{ background: #2C2D3E; border-radius: 2px;}"
                       "QProgressBar::chunk {border-radius:2px;border:1px solid black;background:#FF6490;}"));
    m_progress->setTextVisible(false);
    m_progress->setValue(50);
    m_cancel = new QPushButton(tr("cancel"), m_body);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton{width: 76px;height: 28px;color: #FFFFFF;"
                                           "background: #4A4B61;border-radius: 4px;}"));
    m_cancel->hide();
    m_bodyLayout->addWidget(m_status, 0, Qt::AlignTop);
    m_bodyLayout->addWidget(m_progress, 0, Qt::AlignTop);
    m_bodyLayout->addWidget(m_cancel, 1, Qt::AlignHCenter);

    m_mainLayout->addWidget(m_titleBar);
    m_mainLayout->addStretch();
    m_mainLayout->addWidget(m_body, 1);

    auto stop = [this] {
        m_continue = false;
        hide();
    };
    connect(m_close, &QPushButton::clicked, this, stop);
    connect(m_cancel, &QPushButton::clicked, this, stop);
}

void KvLocalLoadingWidget::setRange(const int& minimum, const int& maximum) { m_progress->setRange(minimum, maximum); }

void KvLocalLoadingWidget::setValue(const int& value)
{
    // QProgressBar repaints at once, which waits for the X server; the bar
    // is drawn with the next paint instead, so a long import never stalls
    // on it.
    m_progress->setUpdatesEnabled(false);
    m_progress->setValue(value);
    m_progress->setUpdatesEnabled(true);
}

void KvLocalLoadingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, width() - 1, height() - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x22, 0x23, 0x31));
    painter.drawRoundedRect(r, 12, 12);
    painter.setPen(QColor(0x4A, 0x4B, 0x61));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r, 12, 12);
}
