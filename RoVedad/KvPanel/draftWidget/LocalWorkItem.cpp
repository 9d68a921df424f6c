#include "LocalWorkItem.h"

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BLoginManager.h"
#include "BMediaSingleton.h"
#include "CKvReminderWidget.h"
#include "CKvWidgetContainer.h"
#include "DraftWidgetUtils.h"
#include "KvLocalSettings.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"
#include "UserProfile.h"

#include <KivoLog.h>

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const QStringList kSuffixes{"mp4", "flv", "avi", "wmv",  "mov", "webm", "mpeg4",
                            "ts",  "mpg", "rm",  "rmvb", "mkv", "m4v"};
constexpr qint64 kMaxBytes = 8589934592LL;
constexpr qint64 kMaxDurationMs = 36000000;

}  // namespace

LocalWorkItem::LocalWorkItem(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("localWorkItem"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    m_uploadArea = new QWidget(this);
    m_uploadArea->setObjectName(QStringLiteral("localUploadWidget"));
    m_uploadArea->installEventFilter(this);
    auto* areaLayout = new QVBoxLayout(m_uploadArea);
    areaLayout->addStretch();
    auto* icon = new QLabel(m_uploadArea);
    icon->setObjectName(QStringLiteral("localUploadImageLabel"));
    icon->setFixedSize(24, 24);
    areaLayout->addWidget(icon, 0, Qt::AlignCenter);
    auto* text = new QLabel(tr("Click here to upload"), m_uploadArea);
    text->setObjectName(QStringLiteral("localUploadImageText"));
    areaLayout->addWidget(text, 0, Qt::AlignCenter);
    areaLayout->addStretch();
    layout->addWidget(m_uploadArea);
    layout->addSpacing(10);
    auto* info = new QVBoxLayout();
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(0);
    for (const QString& line :
         {tr("uploading local videos"), tr("release Veltrano"), tr("divide up the campaign prize money~")}) {
        auto* label = new QLabel(line, this);
        label->setObjectName(QStringLiteral("localInfoLabel"));
        info->addWidget(label, 0, Qt::AlignVCenter);
    }
    info->addStretch();
    m_releaseBtn = new QPushButton(tr("release local work"), this);
    m_releaseBtn->setObjectName(QStringLiteral("localExportBtnMac"));
    info->addWidget(m_releaseBtn, 0, Qt::AlignRight);
    layout->addLayout(info);
    connect(m_releaseBtn, &QPushButton::clicked, this, [this] { OnUploadLocalFileBtnClicked(true); });
    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/local_item.qss"));
}

bool LocalWorkItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_uploadArea && event->type() == QEvent::MouseButtonPress)
        OnUploadLocalFileBtnClicked(false);
    return QWidget::eventFilter(watched, event);
}

QString LocalWorkItem::CheckVideoValid(const QString& path, float& imageRatio, qint64& duration)
{
    const QFileInfo file(path);
    if (!kSuffixes.contains(file.suffix().toLower())) {
        KLOG_DEBUG("local video refused: suffix {}", file.suffix().toStdString());
        return tr("The file format is not supported");
    }
    if (file.size() > kMaxBytes) {
        KLOG_DEBUG("local video refused: {} bytes", file.size());
        return tr("The file is too large");
    }
    // A file nobody could probe must not pass unchecked.
    qma::QmMediaInfo media;
    BMediaSingleton* probe = BMediaSingleton::instance();
    if (!file.isFile() || file.size() == 0 || !probe || !probe->GetMediaInfo(path, media) || media.nVideoStreams < 1 ||
        media.nWidth <= 0 || media.nHeight <= 0) {
        KLOG_WARN("local video refused: {} is not a readable video", path.toStdString());
        return tr("The file cannot be read as a video");
    }
    imageRatio = float(double(media.nWidth) / double(media.nHeight));
    duration = media.llDuration;
    if (duration > kMaxDurationMs) {
        KLOG_DEBUG("local video refused: {} ms", duration);
        return tr("The file duration is too long");
    }
    if (media.nWidth > 8192 || media.nHeight > 4320) {
        KLOG_DEBUG("local video refused: {} x {}", media.nWidth, media.nHeight);
        return tr("Maximum size ≤ 8192 * 4320");
    }
    if (media.nAudioStreams > 0 && media.audios[0].nSampleRate > 48000) {
        KLOG_DEBUG("local video refused: {} Hz", media.audios[0].nSampleRate);
        return tr("Maximum Audio sampling rate ≤ 48000Hz");
    }
    return QString();
}

QString LocalWorkItem::PrepareWorkFolder(const QString& path)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString folder = BDraftManager::draftFolderPath() + QStringLiteral("/works/") + id;
    if (!QDir().mkpath(folder)) {
        KLOG_ERROR("work folder {} cannot be made", folder.toStdString());
        return QString();
    }
    QImage cover;
    if (BEngineManager* engine = BEngineManager::Inst())
        engine->GetFirstFrame(path, 250, 141, cover);
    if (cover.isNull() || !cover.save(folder + QStringLiteral("/cover.jpg"), "JPG"))
        KLOG_WARN("no cover for the local video {}", path.toStdString());
    return id;
}

bool LocalWorkItem::CheckLoginInfo()
{
    const auto profile = UserProfile::GetProfile();
    const int result = profile->CheckNetAndCookieValidation();
    QWidget* parent = CKvWidgetContainer::GetInstance()->startWindow;
    if (result == 3 || result == 1) {
        SuerMessageBox box(result == 3 ? tr("Service connection failed") : tr("Network exception"),
                           result == 3 ? tr("Please restart the software to try")
                                       : tr("Please check the network and try again"),
                           SuerMessageBox::BoxTypeConfirmNotice, parent);
        box.exec();
        return false;
    }
    if (profile->GetLoginState() == QLatin1String("success"))
        return true;
    auto* hidden = new QPushButton(this);
    hidden->hide();
    auto* login = new BLoginManager(hidden, 0);
    login->PopupLoginDlg();
    hidden->deleteLater();
    return false;
}

void LocalWorkItem::OnUploadLocalFileBtnClicked(bool is_btn_clicked)
{
    if (!CheckLoginInfo())
        return;
    bool registered = false;
    if (!BEngineManager::Inst()) {
        if (!BEngineManager::Register())
            return;
        registered = true;
    }
    KvLocalSettings settings(QStringLiteral("LocalWorkItem"));
    QString start = settings.value(QStringLiteral("upload_local_video_path")).toString();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), start,
        QStringLiteral("Videos(*.mp4 *.flv *.avi *.wmv *.mov *.webm *.mpeg4 *.ts *.mpg *.rm *.rmvb *.mkv *.m4v)"));
    if (!path.isEmpty()) {
        float ratio = 1.f;
        qint64 duration = 0;
        const QString message = CheckVideoValid(path, ratio, duration);
        if (!message.isEmpty()) {
            CKvReminderWidget::Show(message, this);
        } else {
            const QString id = PrepareWorkFolder(path);
            SensorsDataManager::GetInstance()->AddEvent(is_btn_clicked ? "editor.homepage.my-work.publish.click"
                                                                       : "editor.homepage.my-work.uploadhere.click",
                                                        false);
            if (!id.isEmpty())
                emit sigReleaseLocalVideo(id, QFileInfo(path).fileName(), path, ratio, duration);
            settings.setValue(QStringLiteral("upload_local_video_path"), QFileInfo(path).absolutePath());
        }
    }
    if (registered)
        BEngineManager::UnRegister();
}
