#include "WorksItem.h"

#include "BDraftManager.h"
#include "BFinishReleaseWidget.h"
#include "BUploadVideoManager.h"
#include "CKvLineEdit.h"
#include "CKvMenu.h"
#include "CKvReminderWidget.h"
#include "DraftWidgetUtils.h"
#include "KvLocalSettings.h"
#include "SensorsDataManager.h"
#include "ToolTips.h"
#include "WorksIndexFile.h"

#include <KivoLog.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

using kivo::startpage::kPreviewHeight;
using kivo::startpage::kPreviewWidth;

namespace {

const char* const kLoginAvatar = ":/img-back-loginBtn.svg";

void addEvent(const std::string& id, const SensorsDataManager::Pairs& pairs = {})
{
    if (pairs.empty())
        SensorsDataManager::GetInstance()->AddEvent(id, false);
    else
        SensorsDataManager::GetInstance()->AddEvent(id, pairs, false);
}

}  // namespace

// --- WorksItemImage ---------------------------------------------------------

WorksItemImage::WorksItemImage(QWidget* parent) : QLabel(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("timeWorkLabel"));
    grid->addWidget(m_timeLabel, 1, 1);
    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/draft_item_image.qss"));
}

void WorksItemImage::SetDuration(long long microseconds)
{
    const QString text = kivo::startpage::DurationText(microseconds);
    QFont font;
    font.setPixelSize(10);
    m_timeLabel->setFixedWidth(QFontMetrics(font).boundingRect(text).width() + 10);
    m_timeLabel->setText(text);
    update();
}

QString WorksItemImage::durationText() const { return m_timeLabel->text(); }

void WorksItemImage::setPreview(const QPixmap& pixmap, const QSize& shown)
{
    m_pixmap = pixmap;
    m_shown = shown;
    update();
}

QRect WorksItemImage::coverRect() const
{
    return QRect((kPreviewWidth - m_shown.width()) / 2, (kPreviewHeight - m_shown.height()) / 2, m_shown.width(),
                 m_shown.height());
}

void WorksItemImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    if (!m_pixmap.isNull())
        painter.drawPixmap(coverRect(), m_pixmap);
}

// --- WorksMenu --------------------------------------------------------------

WorksMenu::WorksMenu(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("worksMenu"));
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("worksMenuButton"));
    connect(m_button, &QPushButton::clicked, this, &WorksMenu::on_menu_button_slots);
    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/draft_item_image.qss"));
}

void WorksMenu::setStatus(EWorksStatus status, bool hasDraft)
{
    m_status = status;
    m_hasDraft = hasDraft;
}

CKvMenu* WorksMenu::popup() const { return m_menu; }

QStringList WorksMenu::entries() const
{
    QStringList list;
    if (m_status != WorksUploaded)
        list << tr("Rename");
    if (m_hasDraft)
        list << tr("Open draft");
    list << tr("Delete");
    return list;
}

void WorksMenu::on_menu_button_slots()
{
    m_menu = new CKvMenu(window(), false);
    for (const QString& text : entries()) {
        auto* item = new CKvMenuTextHintItem(text, QString(), m_menu);
        item->setFixedSize(60, 24);
        if (item->layout())
            item->layout()->setContentsMargins(6, 0, 0, 0);
        item->setData(text);
        m_menu->AddItem(item);
        connect(item, &QPushButton::clicked, this, &WorksMenu::on_btn_triggered);
    }
    m_menu->move(mapTo(window(), QPoint(m_button->x() - 30, m_button->y() + 14)));
    m_menu->show();
}

void WorksMenu::on_btn_triggered()
{
    auto* item = qobject_cast<CKvMenuItem*>(sender());
    if (!item)
        return;
    const QString data = item->data();
    if (m_menu)
        m_menu->Close();
    if (data == tr("Rename")) {
        emit sigRename();
        addEvent("editor.homepage.my-work.rename.click", {{"upload_status", "pending"}});
    } else if (data == tr("Open draft")) {
        emit sigOpenDraft();
    } else if (data == tr("Delete")) {
        emit sigStatusDelete(m_status);
        addEvent("editor.homepage.my-work.delete.click");
    }
}

// --- WorksItem --------------------------------------------------------------

WorksItem::WorksItem(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("worksItem"));
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_image = new WorksItemImage(this);
    m_image->setObjectName(QStringLiteral("previewDraftImageLabel"));
    row->addWidget(m_image);
    row->addSpacing(10);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column);

    auto* nameHost = new QWidget(this);
    m_nameStack = new QStackedLayout(nameHost);
    m_nameLabel = new QLabel(nameHost);
    m_nameLabel->setStyleSheet(
        QStringLiteral("QLabel{min-width: 132px;max-width: 132px;min-height: 20px;max-height: 20px;font-size: 12px;"
                       "color: #D2D3DC;qproperty-alignment: AlignLeft AlignVCenter;}"));
    m_nameLabel->adjustSize();
    m_nameLabel->setWordWrap(true);
    m_nameEdit = new CKvLineEdit(nameHost);
    m_nameEdit->setObjectName(QStringLiteral("nameWorksLineEdit"));
    m_nameEdit->setMaxLength(80);
    m_nameEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_nameStack->addWidget(m_nameLabel);
    m_nameStack->addWidget(m_nameEdit);
    m_nameTip = new ToolTips(m_nameLabel);
    column->addWidget(nameHost);
    column->addStretch(1);

    auto* dateRow = new QHBoxLayout();
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(QStringLiteral("lastUsedDateTimeLabel"));
    dateRow->addWidget(m_dateLabel, 0, Qt::AlignLeft);
    column->addLayout(dateRow);
    column->addSpacing(6);

    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(0);
    m_statusLabel = new QPushButton(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setIconSize(QSize(12, 12));
    statusRow->addWidget(m_statusLabel, 0, Qt::AlignLeft);
    statusRow->addStretch(1);
    m_actionButton = new QPushButton(this);
    m_actionButton->setStyleSheet(
        QStringLiteral("QPushButton{min-width: 44px;max-width: 44px;min-height: 14px;max-height: 14px;background: "
                       "#FF6490;border-radius: 4px;font-size: 9px;color: #FFFFFF;letter-spacing: 0;}"));
    m_actionButton->setText(tr("Post"));
    statusRow->addWidget(m_actionButton, 0, Qt::AlignBottom);
    statusRow->addSpacing(7);
    m_menu = new WorksMenu(this);
    statusRow->addWidget(m_menu, 0, Qt::AlignRight);
    column->addLayout(statusRow);
    connect(m_actionButton, &QPushButton::clicked, this, &WorksItem::OnManagerBtn);

    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/draft_item.qss"));

    connect(m_menu, &WorksMenu::sigRename, this, &WorksItem::OnRename);
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &WorksItem::OnRenameCompleted);
    connect(m_menu, &WorksMenu::sigOpenDraft, this, [this] {
        emit sigOpenDraft(m_draftId);
        addEvent("editor.homepage.my-work.open-draft.click", {{"upload_status", UploadStatusStr().toStdString()}});
    });
    connect(
        m_menu, &WorksMenu::sigStatusDelete, m_menu, [this](int status) { emit sigDelete(m_id, status); },
        Qt::DirectConnection);
    connect(m_menu, &WorksMenu::sigRelease, this, [this] { emit sigRelease(m_id); });
    connect(m_menu, &WorksMenu::sigSaveas, this, &WorksItem::sigSaveas);
    connect(m_menu, &WorksMenu::sigReadOnveltrano, this, &WorksItem::sigReadOnveltrano);
}

void WorksItem::elideName()
{
    m_nameLabel->setText(QFontMetrics(font()).elidedText(m_name, Qt::ElideMiddle, m_nameLabel->width()));
}

void WorksItem::set_name(const QString& name)
{
    m_name = name;
    m_nameTip->SetText(name);
    elideName();
}

void WorksItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideName();
}

void WorksItem::set_last_used_date_time(const QDateTime& time)
{
    m_lastUsed = time;
    m_dateLabel->setText(tr("Update at") + time.toString(QStringLiteral("yyyy/MM/dd")));
}

void WorksItem::SetPreviewImage(const QImage& image)
{
    QSize shown;
    const QPixmap pixmap = kivo::startpage::FitCover(image, devicePixelRatioF(), &shown);
    m_image->setPreview(pixmap, shown);
}

void WorksItem::setDuration(long long microseconds) { m_image->SetDuration(microseconds); }

bool WorksItem::isEditingName() const { return m_nameStack->currentWidget() == m_nameEdit; }

QString WorksItem::UploadStatusStr() const
{
    switch (m_status) {
    case WorksNotUploaded:
        return QStringLiteral("pending");
    case WorksUploading:
        return QStringLiteral("ongoing");
    case WorksUploaded:
        return QStringLiteral("uploaded");
    case WorksPaused:
        return QStringLiteral("pause");
    case WorksUploadFailed:
        return QStringLiteral("fail");
    default:
        return QString();
    }
}

QString WorksItem::UploadManagerUrl()
{
    return KvLocalSettings(QStringLiteral("publish"))
        .value(QStringLiteral("uploadManagerUrl"),
               QStringLiteral("https://creator.veltrano.com/platform/upload-manager/article"))
        .toString();
}

QString WorksItem::workFolder() const
{
    return QDir(BDraftManager::draftFolderPath() + QStringLiteral("/works/") + m_id).absolutePath();
}

std::vector<std::pair<std::string, std::string>> WorksItem::sourceFrom() const
{
    return {{"source_from", m_draftId.isEmpty() ? "1" : "0"}};
}

void WorksItem::setNotice(bool notice)
{
    m_statusLabel->setProperty("status", notice ? QStringLiteral("notice") : QString());
    m_statusLabel->style()->unpolish(m_statusLabel);
    m_statusLabel->style()->polish(m_statusLabel);
}

void WorksItem::setItemStatus(EWorksStatus status, bool store)
{
    m_status = status;
    m_menu->setStatus(status, !m_draftId.isEmpty());
    m_statusLabel->setIconSize(QSize(12, 12));
    bool notice = false;
    switch (status) {
    case WorksNotUploaded:
        m_statusLabel->setText(tr("To be uploaded"));
        m_statusLabel->setIcon(QIcon(QStringLiteral(":/res/icons/unupload.svg")));
        m_actionButton->setText(tr("Publish works"));
        break;
    case WorksUploading:
        m_statusLabel->setIconSize(QSize(0, 0));
        m_actionButton->setText(tr("Pause uploading"));
        break;
    case WorksUploaded:
        m_statusLabel->setText(tr("Uploaded"));
        m_statusLabel->setIcon(QIcon(QStringLiteral(":/res/icons/upload_finish.svg")));
        m_actionButton->setText(tr("Go to Veltrano"));
        break;
    case WorksPaused:
        m_statusLabel->setText(tr("Paused"));
        m_statusLabel->setIconSize(QSize(0, 0));
        m_actionButton->setText(tr("Continue uploading"));
        notice = true;
        break;
    case WorksUploadFailed:
        m_statusLabel->setText(tr("Upload failed"));
        m_statusLabel->setIcon(QIcon(QStringLiteral(":/res/icons/upload_fail.svg")));
        m_actionButton->setText(tr("Re upload"));
        notice = true;
        break;
    case WorksWaitingUpload:
        m_statusLabel->setText(tr("Waiting to upload"));
        m_statusLabel->setIcon(QIcon(QStringLiteral(":/res/icons/unupload.svg")));
        m_actionButton->setText(tr("Cancel upload"));
        break;
    }
    setNotice(notice);
    if (!store)
        return;
    // Only the entry of this work changes; a work the index does not hold
    // leaves the file as it is.
    worksindex::Update(BDraftManager::draftFolderPath(), m_id, [status](QJsonObject& entry) {
        if (entry.isEmpty())
            return false;
        entry.insert(QStringLiteral("status"), int(status));
        return true;
    });
}

bool WorksItem::CheckLoginStatusOK()
{
    kivo::startpage::PublishLoginTexts texts;
    texts.notLoggedIn[0] = tr("Account not logged in");
    texts.notLoggedIn[1] = tr("After successful login, you can upload your works");
    texts.expired[0] = tr("Account login information has expired");
    texts.expired[1] = tr("Please log out and log in again");
    texts.network[0] = tr("Network exception");
    texts.network[1] = tr("Please check the network and try again");
    texts.service[0] = tr("Service connection failed");
    texts.service[1] = tr("Please restart the software to try");
    return kivo::startpage::CheckPublishLogin(texts, [this] { emit open_login(QString::fromLatin1(kLoginAvatar)); });
}

void WorksItem::OnManagerBtn()
{
    auto* queue = BUploadVideoManager::Inst();
    const bool videoExists = QFileInfo::exists(m_videoPath);
    auto missing = [this] { CKvReminderWidget::Show(tr("Sorry. This video cannot be found."), this, QString()); };
    switch (m_status) {
    case WorksNotUploaded: {
        emit sigRelease(m_id);
        auto pairs = sourceFrom();
        pairs.insert(pairs.begin(), {"upload_status", "pending"});
        addEvent("editor.homepage.my-work.upload.click", pairs);
        break;
    }
    case WorksUploading: {
        queue->SetUploadPause();
        setItemStatus(WorksPaused, true);
        const QString folder = workFolder();
        if (QFileInfo(folder).isDir()) {
            queue->SaveUploadInfo(m_id, folder);
            queue->SetPauseStatus();
        } else {
            KLOG_WARN("{} not exist", folder.toStdString());
        }
        addEvent("editor.homepage.publish.pause.click", {{"button_state", "continue"}});
        break;
    }
    case WorksUploaded:
        QDesktopServices::openUrl(QUrl(UploadManagerUrl()));
        break;
    case WorksPaused:
        if (!videoExists) {
            missing();
            setItemStatus(WorksUploadFailed, true);
            break;
        }
        if (CheckLoginStatusOK()) {
            if (queue->IsUploadingOrQueue()) {
                setItemStatus(WorksWaitingUpload, true);
                queue->AddUploadQueue({m_id, m_videoPath});
            } else {
                setItemStatus(WorksUploading, true);
                queue->SetUploadResume(m_id, m_videoPath);
            }
        }
        addEvent("editor.homepage.publish.pause.click", {{"button_state", "pause"}});
        break;
    case WorksUploadFailed:
        if (!videoExists)
            missing();
        else if (CheckLoginStatusOK())
            emit SigUploadRetry(m_id, m_videoPath);
        break;
    case WorksWaitingUpload:
        if (!videoExists) {
            missing();
            setItemStatus(WorksUploadFailed, true);
        } else if (CheckLoginStatusOK()) {
            setItemStatus(WorksNotUploaded, true);
            queue->RemoveUploadQueue({m_id, m_videoPath});
        }
        break;
    }
}

void WorksItem::SetUploadStatus(int code, const std::string& message, int retryDelayMs)
{
    KLOG_INFO("Showing status: {}, errMsg is {}, and retry in {} ms", code, message, retryDelayMs);
    try {
        applyUploadStatus(code, message);
    } catch (const std::exception& error) {
        KLOG_ERROR("there was an exception in here: {}", error.what());
    }
}

void WorksItem::applyUploadStatus(int code, const std::string& message)
{
    auto* queue = BUploadVideoManager::Inst();
    switch (code) {
    case 4:
        setItemStatus(WorksUploading, true);
        break;
    case 5:
        m_statusLabel->setText(tr("Merging"));
        setItemStatus(WorksUploading, true);
        addEvent("editor.publish.upload.merging.show");
        break;
    case 6: {
        m_statusLabel->setText(tr("Upload complete"));
        queue->RemoveUploadCaches(m_id);
        const QString folder = workFolder();
        // Without a publish request no publish result comes, so the work
        // fails here and the next queued work starts; otherwise the queue
        // would wait for an answer that never arrives.
        bool requested = false;
        if (!QFileInfo(folder).isDir()) {
            KLOG_WARN("{} not exist", folder.toStdString());
        } else if (!queue->PublishVideo(m_id, folder)) {
            KLOG_WARN("publish video error, maybe frixLocation error");
            CKvReminderWidget::Show(tr("Upload failed"), this, QString());
        } else {
            requested = true;
        }
        SensorsDataManager::Pairs pairs;
        if (!m_id.isEmpty())
            pairs.emplace_back("draft_id", m_id.toStdString());
        if (!BDraftManager::getStorylineid().isEmpty())
            pairs.emplace_back("storyid", BDraftManager::getStorylineid().toStdString());
        if (!BDraftManager::getCloudDraftId().isEmpty())
            pairs.emplace_back("cloud_draft_id", BDraftManager::getCloudDraftId().toStdString());
        const auto from = sourceFrom();
        pairs.insert(pairs.end(), from.begin(), from.end());
        addEvent("editor.publish.upload.success.show", pairs);
        if (!requested) {
            setItemStatus(WorksUploadFailed, true);
            queue->UploadQueue();
        }
        break;
    }
    case 7: {
        // The uploader makes its new attempt by itself: the work stays the
        // current upload with its resume record, and nothing else starts
        // beside it. The tile shows the interruption until the attempt
        // reports again.
        m_statusLabel->setText(tr("Upload interrupted, retrying"));
        setItemStatus(WorksUploading, true);
        setNotice(true);
        SensorsDataManager::Pairs pairs{{"fail_reason", message}};
        if (!m_id.isEmpty())
            pairs.emplace_back("draft_id", m_id.toStdString());
        addEvent("editor.publish.upload.fail.show", pairs);
        break;
    }
    case 8: {
        queue->RemoveUploadCaches(m_id);
        queue->UploadQueue();
        setItemStatus(WorksUploadFailed, true);
        SensorsDataManager::Pairs pairs{{"fail_reason", message}};
        if (!m_id.isEmpty())
            pairs.emplace_back("draft_id", m_id.toStdString());
        addEvent("editor.publish.upload.fail.show", pairs);
        break;
    }
    default:
        break;
    }
}

void WorksItem::SetUploadProgress(int progress)
{
    setNotice(false);
    if (progress == -1)
        m_statusLabel->setText(tr("Uploading recovery in progress"));
    else
        m_statusLabel->setText(tr("Uploading ") + QString::number(float(progress) / 10, 'g', 6) + QStringLiteral("%"));
    setNotice(true);
}

void WorksItem::SetPublishRes(bool ok, const QString&)
{
    setItemStatus(ok ? WorksUploaded : WorksUploadFailed, true);
    auto* toast = new BFinishReleaseWidget(m_name, this);
    toast->setStatus(ok);
    toast->show();
    BUploadVideoManager::Inst()->UploadQueue();
}

void WorksItem::OnRename()
{
    m_nameEdit->setText(m_name);
    m_nameStack->setCurrentWidget(m_nameEdit);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
    m_nameEdit->selectAll();
}

void WorksItem::OnRenameCompleted()
{
    const QString text = m_nameEdit->text();
    if (text != m_name) {
        set_name(text);
        emit sigRename(m_id, text);
    }
    m_nameStack->setCurrentWidget(m_nameLabel);
}
