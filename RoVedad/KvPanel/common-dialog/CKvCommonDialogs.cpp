#include "CKvCommonDialogs.h"

#include "CKvGlobalApp.h"
#include "KvWidgetUtils.h"
#include "PCSystemInfo.h"
#include "ProjectInfo.h"
#include "ProxyStyle.h"

#include <KivoLog.h>

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(76);
    b->setFixedHeight(28);
    return b;
}

QHBoxLayout* centredRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(20);
    row->addStretch();
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}
}  // namespace

// ---------------------------------------------------------------- CKvMsgDialog

CKvMsgDialog::CKvMsgDialog(const QString& title, const QString& text, QWidget* parent, const bool& withCancel)
    : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("CKvMsgDialog"));
    setStyle(new ProxyStyle());
    setModal(true);
    setMinimumSize(320, 200);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 20);
    root->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("labelIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setPixmap(QPixmap(QStringLiteral(":/res/icons/notice.svg"))
                          .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("labelText"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setVisible(!title.isEmpty());
    auto* body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("labelInfo"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setVisible(!text.isEmpty());
    m_ok = makeButton(tr("OK"), "btnOk", this);
    m_cancel = makeButton(tr("Cancel"), "btnCancel", this);
    m_cancel->setVisible(withCancel);
    root->addWidget(m_icon);
    root->addWidget(m_title);
    root->addWidget(body);
    root->addStretch();
    root->addLayout(centredRow({m_cancel, m_ok}));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_ok->setDefault(true);
}

void CKvMsgDialog::setTitleVisible(bool visible) { m_title->setVisible(visible && !m_title->text().isEmpty()); }
void CKvMsgDialog::setIconVisable(const bool& visible) { m_icon->setVisible(visible); }
void CKvMsgDialog::setOkText(const QString& text) { m_ok->setText(text); }
void CKvMsgDialog::setCancleText(const QString& text) { m_cancel->setText(text); }

// ------------------------------------------------------------- BProgressDialog

BProgressDialog::BProgressDialog(const QString& title, QWidget* parent) : QDialog(parent), m_title(title)
{
    setObjectName(QStringLiteral("BProgressDialog"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setStyle(new ProxyStyle());
    setFixedSize(360, 140);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 16);
    root->setSpacing(12);
    m_label = new QLabel(QStringLiteral("%1 %2 %").arg(title).arg(0), this);
    m_label->setObjectName(QStringLiteral("labelProgress"));
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    auto* cancel = makeButton(tr("cancel"), "btnCancel", this);
    root->addWidget(m_label);
    root->addWidget(m_bar);
    root->addLayout(centredRow({cancel}));
    connect(cancel, &QPushButton::clicked, this, [this] {
        setProperty("cancel", true);
        hide();
        emit sigCancel();
    });
}

void BProgressDialog::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_bar->setValue(qBound(0, value, 100));
    m_label->setText(QStringLiteral("%1 %2 %").arg(m_title).arg(value));
    emit sigValueChange(value);
    if (value >= 100)
        emit sigFinish();
}

// ------------------------------------------------------------ CKvReverseDialog

CKvReverseDialog::CKvReverseDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CKvReverseDialog"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    setStyle(new ProxyStyle());
    setModal(true);
    setFixedSize(300, 180);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    m_animation = new QLabel(this);
    m_animation->setObjectName(QStringLiteral("labelAnimation"));
    m_animation->setFixedSize(48, 48);
    m_label = new QLabel(tr("Clip is being reversed...%1%").arg(0), this);
    m_label->setObjectName(QStringLiteral("labelReverse"));
    m_label->setAlignment(Qt::AlignCenter);
    auto* cancel = new QPushButton(tr("cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setFixedSize(76, 28);
    root->addWidget(m_animation, 0, Qt::AlignHCenter);
    root->addWidget(m_label);
    root->addLayout(centredRow({cancel}));
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
    // A turning arc drawn into the picture label.
    m_timer = new QTimer(this);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        QPixmap pm(48, 48);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xFF, 0x64, 0x90), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(6, 6, 36, 36), -m_frame * 16 * 20, 270 * 16);
        m_frame = (m_frame + 1) % 18;
        m_animation->setPixmap(pm);
    });
    m_timer->start();
}

void CKvReverseDialog::updateProgress(int percent)
{
    if (m_cancelled)
        return;
    m_label->setText(tr("Clip is being reversed...%1%").arg(percent));
}

QString CKvReverseDialog::text() const { return m_label->text(); }

// -------------------------------------------------------------- CKvColorDialog

CKvColorDialog::CKvColorDialog(QWidget* parent) : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("CKvColorDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(tr("Select Color"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 16);
    auto* title = new QLabel(tr("Select Color"), this);
    title->setObjectName(QStringLiteral("labelText"));
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setFixedSize(28, 28);
    auto* top = new QHBoxLayout();
    top->addWidget(title);
    top->addStretch();
    top->addWidget(close);
    m_color = new QColorDialog(Qt::white, this);
    m_color->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    m_color->setWindowFlags(Qt::Widget);
    auto* ok = makeButton(tr("ok"), "btnOk", this);
    auto* cancel = makeButton(tr("cancel"), "btnCancel", this);
    root->addLayout(top);
    root->addWidget(m_color);
    root->addLayout(centredRow({cancel, ok}));
    connect(ok, &QPushButton::clicked, this, [this] {
        emit currentColorChanged(m_color->currentColor());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// ------------------------------------------------------------- BTTSInputDialog

BTTSInputDialog::BTTSInputDialog(QWidget* parent, const QString& title, const QString& text, int maxLength)
    : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("BTTSInputDialog"));
    setStyle(new ProxyStyle());
    setModal(true);
    setFixedSize(360, 200);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 20);
    root->setSpacing(12);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("labelText"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("lineEditInput"));
    if (maxLength > 0)
        m_edit->setMaxLength(maxLength);
    m_edit->setText(text);
    m_ok = makeButton(tr("confirm"), "btnOk", this);
    m_cancel = makeButton(tr("cancel"), "btnCancel", this);
    root->addWidget(titleLabel);
    root->addWidget(m_edit);
    root->addStretch();
    root->addLayout(centredRow({m_cancel, m_ok}));
    connect(m_ok, &QPushButton::clicked, this, [this] { finish(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(this, &QDialog::rejected, this, [this] {
        if (!m_emitted) {
            m_emitted = true;
            emit closePage(false);
        }
    });
}

void BTTSInputDialog::finish(bool confirmed)
{
    if (!m_emitted) {
        m_emitted = true;
        emit closePage(confirmed);
    }
    if (confirmed)
        accept();
    else
        reject();
}

void BTTSInputDialog::setOkText(const QString& text) { m_ok->setText(text); }
void BTTSInputDialog::setCancleText(const QString& text) { m_cancel->setText(text); }
QString BTTSInputDialog::currentText() const { return m_edit->text(); }

// ------------------------------------------------------------- CKvPolicyDialog

CKvPolicyDialog::CKvPolicyDialog(const QString& title, const QString& htmlResource, QWidget* parent)
    : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("CKvPolicyDialog"));
    setModal(true);
    resize(640, 520);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 20);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("labelText"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("policyBrowser"));
    m_browser->setOpenLinks(false);
    QFile page(htmlResource);
    if (page.open(QIODevice::ReadOnly)) {
        m_browser->setHtml(QString::fromUtf8(page.readAll()));
    } else {
        KLOG_WARN("policy page {} is missing", htmlResource.toStdString());
        m_browser->setPlainText(tr("The page cannot be shown."));
    }
    connect(m_browser, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { kivo::OpenExternalUrl(url); });
    auto* ok = makeButton(tr("I got it"), "btnOk", this);
    root->addWidget(titleLabel);
    root->addWidget(m_browser, 1);
    root->addLayout(centredRow({ok}));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// ------------------------------------------------------- CKvVersionUpdateDialog

CKvVersionUpdateDialog::CKvVersionUpdateDialog(QWidget* parent) : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("CKvVersionUpdateDialog"));
    setStyle(new ProxyStyle());
    setModal(true);
    setFixedSize(330, 240);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 20);
    root->setSpacing(10);
    auto* logo = new QLabel(this);
    logo->setPixmap(
        QPixmap(QStringLiteral(":/logo-mainEdit")).scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(tr("Version %1").arg(ProjectInfo::GetProjectVersion()), this);
    version->setObjectName(QStringLiteral("labelText"));
    version->setAlignment(Qt::AlignCenter);
    QString detail = tr("Build %1").arg(ProjectInfo::GetProjectBuild());
    const QString sdk = ProjectInfo::GetSDKVersion();
    if (!sdk.isEmpty())
        detail += QStringLiteral("  ·  SDK ") + sdk;
    auto* info = new QLabel(detail, this);
    info->setObjectName(QStringLiteral("labelInfo"));
    info->setAlignment(Qt::AlignCenter);
    auto* ok = makeButton(tr("I got it"), "btnOk", this);
    root->addWidget(logo);
    root->addWidget(version);
    root->addWidget(info);
    root->addStretch();
    root->addLayout(centredRow({ok}));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// --------------------------------------------------------- CKvDeviceInfoDialog

CKvDeviceInfoDialog::CKvDeviceInfoDialog(QWidget* parent) : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("CKvDeviceInfoDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setStyle(new ProxyStyle());
    resize(420, 300);
    PCSystemInfo info;
    m_lines << tr("System: %1").arg(QString::fromStdString(info.GetOsVersion()))
            << tr("Processor: %1 (%2 threads)").arg(QString::fromStdString(info.GetCpuName())).arg(info.GetCpuCores())
            << tr("Memory: %1 GB").arg(info.GetTotalRamGB(), 0, 'f', 1)
            << tr("Disk: %1 GB").arg(info.GetSystemDiskTotalSizeGB(), 0, 'f', 1);
    for (const auto& gpu : system_information::GetGpuInformation())
        m_lines << tr("Graphics: %1").arg(QString::fromStdWString(gpu.name));
    m_lines << tr("Version: %1 (%2)").arg(ProjectInfo::GetProjectVersion(), ProjectInfo::GetProjectBuild());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 20);
    root->setSpacing(8);
    auto* title = new QLabel(tr("Device information"), this);
    title->setObjectName(QStringLiteral("labelText"));
    root->addWidget(title);
    for (const QString& line : m_lines) {
        auto* l = new QLabel(line, this);
        l->setObjectName(QStringLiteral("labelInfo"));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        root->addWidget(l);
    }
    root->addStretch();
    auto* ok = makeButton(tr("I got it"), "btnOk", this);
    root->addLayout(centredRow({ok}));
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
}

// -------------------------------------------------------------- CKvGuideDialog

CKvGuideDialog::CKvGuideDialog(GuideDetail& detail, QWidget* parent) : BaseCustomDialog(parent)
{
    setObjectName(QStringLiteral("CKvGuideDialog"));
    setStyle(new ProxyStyle());
    setModal(true);
    setFixedSize(560, 520);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 20);
    root->setSpacing(10);
    auto* video = new QVideoWidget(this);
    video->setObjectName(QStringLiteral("guideVideo"));
    video->setFixedHeight(280);
    root->addWidget(video);
    if (!detail.videoPath.isEmpty()) {
        m_player = new QMediaPlayer(this);
        auto* playlist = new QMediaPlaylist(m_player);
        const QUrl url = QUrl::fromUserInput(detail.videoPath);
        playlist->addMedia(url);
        playlist->setPlaybackMode(QMediaPlaylist::Loop);
        m_player->setPlaylist(playlist);
        m_player->setVideoOutput(video);
        m_player->setMuted(true);
        m_player->play();
    }
    auto* heading = new QLabel(detail.heading, this);
    heading->setObjectName(QStringLiteral("labelText"));
    heading->setWordWrap(true);
    root->addWidget(heading);
    for (const QString& tip : detail.tips) {
        auto* row = new QLabel(tip, this);
        row->setObjectName(QStringLiteral("labelInfo"));
        row->setWordWrap(true);
        root->addWidget(row);
    }
    root->addStretch();
    auto* ok = makeButton(detail.buttonText.isEmpty() ? tr("I got it") : detail.buttonText, "btnOk", this);
    root->addLayout(centredRow({ok}));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// ------------------------------------------------------------ count-down

KvCountDownDialog::KvCountDownDialog(unsigned int seconds, QWidget* parent, int tickMs)
    : QDialog(parent), m_left(seconds)
{
    setObjectName(QStringLiteral("KvCountDownDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(136, 136);
    m_label = new QLabel(QString::number(seconds), this);
    m_label->setObjectName(QStringLiteral("labelCountDown"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGeometry(rect());
    QFont f = m_label->font();
    f.setPixelSize(56);
    m_label->setFont(f);
    auto* timer = new QTimer(this);
    timer->setInterval(tickMs);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (m_left > 0)
            --m_left;
        if (m_left == 0) {
            timer->stop();
            emit sigTick(0);
            accept();
            return;
        }
        m_label->setText(QString::number(m_left));
        emit sigTick(m_left);
    });
    timer->start();
}

QString KvCountDownDialog::currentText() const { return m_label->text(); }

void utils::PopupCountDownDlg(unsigned int seconds)
{
    if (seconds == 0)
        return;
    QWidget* main = CKvGlobalApp::Inst() ? CKvGlobalApp::Inst()->windowInstance() : nullptr;
    KvCountDownDialog dialog(seconds, main);
    if (main)
        dialog.move(main->mapToGlobal(main->rect().center()) - QPoint(68, 68));
    dialog.exec();
}

// ------------------------------------------------------------- folder picker

QString CKvFileDialogUtils::MseGetFolderName(const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(nullptr,
                                             QCoreApplication::translate("CKvFileDialogUtils", "Select export path"),
                                             startFolder, QFileDialog::ShowDirsOnly);
}

// -------------------------------------------------------------------- toast

KvToast::KvToast(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("kvToast"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMaximumWidth(420);
    setMargin(10);
}

KvToast* KvToast::ShowToast(const QString& text, QWidget* parent, int durationMs)
{
    auto* toast = new KvToast(text, nullptr);
    if (parent)
        QObject::connect(parent, &QObject::destroyed, toast, &QWidget::close);
    toast->adjustSize();
    QRect area;
    if (parent && parent->isVisible())
        area = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    else if (QScreen* s = QGuiApplication::screenAt(QCursor::pos()))
        area = s->availableGeometry();
    else if (QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    // X11 honours move() for frameless tool windows.
    toast->move(area.center() - toast->rect().center());
    toast->show();
    QTimer::singleShot(qMax(0, durationMs), toast, [toast] { toast->close(); });
    return toast;
}
