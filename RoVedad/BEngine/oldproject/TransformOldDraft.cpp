#include "TransformOldDraft.h"

#include "BasicVariables.h"
#include "CKvCommonDialogs.h"
#include "CKvWidgetContainer.h"
#include "KivoLog.h"
#include "KvRecords.h"
#include "KvUtils.h"
#include "OldProjectMedia.h"
#include "OldProjectWriter.h"
#include "QmMediaUtil.h"
#include "SuerMessageBox.h"
#include "resources_path.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>

void CBEffectDownloader::loadNormalInfo(const QList<int>& ids, int category)
{
    KLOG_INFO("material {} of category {} asked for; no material service in this build",
              ids.isEmpty() ? 0 : ids.first(), category);
    QMetaObject::invokeMethod(
        this, [this] { emit signalEffectLoadFailed(QStringLiteral("not available")); }, Qt::QueuedConnection);
}

namespace oldproject {

MaterialSource::MaterialSource(Factory factory, int timeoutMs, QObject* parent)
    : QObject(parent), m_factory(std::move(factory)), m_timeoutMs(timeoutMs)
{
    qRegisterMetaType<AssetItemInfo>("AssetItemInfo");
}

Material MaterialSource::Fetch(const QString& id, int category, const std::atomic<bool>* cancel)
{
    struct Request {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        Material material;
    };
    auto request = std::make_shared<Request>();
    const std::weak_ptr<Request> weak = request;
    auto answer = [weak](const Material& material) {
        if (const std::shared_ptr<Request> r = weak.lock()) {
            std::lock_guard<std::mutex> lock(r->mutex);
            if (!r->done) {
                r->material = material;
                r->done = true;
                r->answered.notify_all();
            }
        }
    };
    KLOG_INFO("material {} ({}) requested", id.toStdString(), category);
    const Factory factory = m_factory;
    QMetaObject::invokeMethod(
        this,
        [this, factory, answer, id, category] {
            CBEffectDownloader* downloader = factory ? factory(this) : new CBEffectDownloader(this);
            // A late answer of an ended request changes nothing (answer holds a weak reference).
            connect(downloader, &CBEffectDownloader::signalEffectLoadFailed, this, [answer, downloader] {
                answer(Material{});
                downloader->deleteLater();
            });
            connect(downloader, &CBEffectDownloader::signalEffectLoadFinished, this,
                    [answer, downloader](const QString&, const AssetItemInfo& info) {
                        Material m;
                        m.path = info.srcPath;
                        m.assetPath = info.bagPath;
                        m.packageUrl = info.bagUrl;
                        m.itemName = info.itemName;
                        m.displayName = info.displayName;
                        m.coverPath = info.coverPath;
                        m.fontPath = info.fontSrcPath;
                        m.code = m.path.isEmpty() ? kMaterialUnavailable : kOk;
                        answer(m);
                        downloader->deleteLater();
                    });
            downloader->loadNormalInfo({id.toInt()}, category);
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(request->mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
    while (!request->done && std::chrono::steady_clock::now() < deadline && !(cancel && cancel->load()))
        request->answered.wait_for(lock, std::chrono::milliseconds(50));
    request->done = true;  // a later answer is ignored
    KLOG_INFO("material {} answered: {}", id.toStdString(), request->material.path.isEmpty() ? "no" : "yes");
    return request->material;
}

}  // namespace oldproject

TransformOldDraft::TransformOldDraft(const QString& draftDir, const QString& fileName, QObject* parent)
    : QThread(parent), m_draftDir(draftDir), m_fileName(fileName)
{
    qRegisterMetaType<AssetItemInfo>("AssetItemInfo");
    m_progressDialog = new BProgressDialog(tr("The draft is being upgraded"), CKvWidgetContainer::GetInstance()->startWindow);
    m_progressDialog->hide();
    m_materials = new oldproject::MaterialSource({}, 10000, this);
}

TransformOldDraft::~TransformOldDraft()
{
    m_cancel = true;
    quit();
    wait();
    KLOG_DEBUG("~TransformOldDraft running {} finished {}", isRunning(), isFinished());
    if (m_progressDialog)
        m_progressDialog->deleteLater();
}

BProgressDialog* TransformOldDraft::progressDialog() const { return m_progressDialog.data(); }

void TransformOldDraft::setDownloaderFactory(oldproject::MaterialSource::Factory factory)
{
    delete m_materials;
    m_materials = new oldproject::MaterialSource(std::move(factory), 10000, this);
}

bool TransformOldDraft::start(QThread::Priority priority)
{
    if (QFileInfo::exists(m_draftDir + QLatin1Char('/') + QLatin1String(oldproject::kMarkerName)))
        return false;
    QEventLoop loop;
    m_cancel = false;
    m_progressDialog->setProperty("cancel", false);
    m_progressDialog->show();
    connect(this, &TransformOldDraft::sigProgress, m_progressDialog.data(), &BProgressDialog::setValue,
            Qt::QueuedConnection);
    connect(m_progressDialog.data(), &BProgressDialog::sigCancel, &loop, [this] { m_cancel = true; });
    connect(this, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QThread::start(priority);
    loop.exec();
    wait();
    if (m_progressDialog->property("cancel").toBool() || m_resultCode == oldproject::kCancelled)
        return false;
    m_progressDialog->hide();
    return true;
}

void TransformOldDraft::run()
{
    std::unique_ptr<qma::QmMediaUtil> media;
    try {
        media = std::make_unique<qma::QmMediaUtil>();
    } catch (const std::exception& e) {
        KLOG_ERROR("no media tool for the upgrade: {}", e.what());
    }
    oldproject::Services services = media ? oldproject::MediaServices(*media, &m_cancel) : oldproject::Services{};
    services.cancel = &m_cancel;
    services.progress = [this](int percent) { emit sigProgress(percent); };
    oldproject::MaterialSource* materials = m_materials;
    services.fetchMaterial = [this, materials](const QString& id, int category) {
        return materials->Fetch(id, category, &m_cancel);
    };
    services.materialDir = utils::LocalMaterialDir();
    services.cacheDir = utils::GetAppDataCachePos();
    services.resourceDir = kivo::ResourceUtil::GetResourceDir();
    m_resultCode = oldproject::ConvertOldProject(m_draftDir, m_fileName, services);
}

namespace oldproject {

bool UpgradeOldDraft(const QString& folder, const QString& xmlName, QString& failure)
{
    TransformOldDraft converter(folder, xmlName);
    if (!converter.start(QThread::InheritPriority))
        return false;
    const int code = converter.isSuccess();
    if (code == kOk)
        return true;
    struct Box {
        int code;
        const char* failure;
        const char* text;
        const char* info;
        const char* left;
    };
    static const Box boxes[] = {
        {kTransition, "十分抱歉,由于转场功能升级,暂不支持含有转场的草稿升级",
         QT_TRANSLATE_NOOP("TransformOldDraft", "Sorry, due to the transition function upgrade, the draft upgrade with transition is not supported at the moment"),
         QT_TRANSLATE_NOOP("TransformOldDraft", "If you want to continue editing, please download and use the pocket bag"), "Ok"},
        {kSpeedCurve, "曲线变速的不支持", QT_TRANSLATE_NOOP("TransformOldDraft", "Sorry, this draft cannot be upgraded"),
         QT_TRANSLATE_NOOP("TransformOldDraft", "If you want to continue editing, please download and use the pocket bag"), "Ok"},
        {kBadMaterial, "该草稿含有异常格式素材,暂时无法升级",
         QT_TRANSLATE_NOOP("TransformOldDraft", "Sorry, this draft contains materials with abnormal format and cannot be upgraded for the time being"),
         QT_TRANSLATE_NOOP("TransformOldDraft", "If you want to continue editing, please download and use the pocket bag"), "Ok"},
        {-16, "升级失败", QT_TRANSLATE_NOOP("TransformOldDraft", "Sorry, the upgrade failed. Please try again later"),
         QT_TRANSLATE_NOOP("TransformOldDraft", "You can still download the old draft package and continue to edit it"), "Ok"},
        {kMissingFile, "丢失素材的草稿",
         QT_TRANSLATE_NOOP("TransformOldDraft", "Sorry, the draft upgrade with missing materials is not supported at the moment"),
         QT_TRANSLATE_NOOP("TransformOldDraft", "The draft has lost material. If you want to continue editing, please download and use the bottom bag"),
         "Cancel"},
    };
    QWidget* parent = CKvWidgetContainer::GetInstance()->startWindow;
    auto tr = [](const char* text) { return QCoreApplication::translate("TransformOldDraft", text); };
    for (const Box& box : boxes) {
        if (box.code != code)
            continue;
        failure = QString::fromUtf8(box.failure);
        QPointer<SuerMessageBox> dialog = new SuerMessageBox(tr(box.text), tr(box.info), SuerMessageBox::BoxTypeDownload, parent);
        dialog->setObjectName(QStringLiteral("oldDraftFailureBox"));
        dialog->setBtnText(tr(box.left), tr("DownLoad"));
        const int answer = dialog->exec();
        delete dialog.data();
        if (answer == 1) {
            BasicVariables::EnsureInitialized();
            const QUrl url(BasicVariables::package_download_url);
            if (url.scheme() == QLatin1String("https") && url.isValid())
                QDesktopServices::openUrl(url);
            else
                KLOG_WARN("installer page {} is not an https address; not opened",
                          BasicVariables::package_download_url.toStdString());
        }
        return false;
    }
    failure = QStringLiteral("未知错误");
    QPointer<SuerMessageBox> dialog = new SuerMessageBox(converter.errorString(), QString(), SuerMessageBox::BoxTypeOk, parent);
    dialog->setObjectName(QStringLiteral("oldDraftFailureBox"));
    dialog->exec();
    delete dialog.data();
    return false;
}

}  // namespace oldproject
