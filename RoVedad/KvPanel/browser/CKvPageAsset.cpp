// The media bin page: construction, captions and filters, item clicks, the
// records and held files, the draft array, menus, removal, adding to the
// timeline, sorting and drops. Imports are in CKvPageAssetImport.cpp, file
// watching and relinking in CKvPageAssetWatch.cpp.
#include "CKvPageAsset.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QStandardPaths>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "BEngineManager.h"
#include "BDraftManager.h"
#include "BMediaSingleton.h"
#include "CKvCommonDialogs.h"
#include "FSMonitor.h"
#include "KivoLog.h"
#include "KvLoadingWidget.h"
#include "KvLocalSettings.h"
#include "KvTabButton.h"
#include "KvWidgetResources.h"
#include "SensorsDataManager.h"

static void InitMediaBinResources() { Q_INIT_RESOURCE(kivo_mediabin); }

namespace {
const QSize kTileSize(115, 102);
constexpr int kAll = 0, kVideo = 1, kPicture = 2, kAudio = 3;

CKvIconItem* TileOfRow(CKvListWidget* list, QListWidgetItem* row)
{
    return list && row ? qobject_cast<CKvIconItem*>(list->itemWidget(row)) : nullptr;
}

QString SortOrderText(quint64 kind)
{
    switch (kind) {
    case KvStoryPanelMaterialSortMenu::CreateDate: return "1";
    case KvStoryPanelMaterialSortMenu::RecentlyUsed: return "2";
    case KvStoryPanelMaterialSortMenu::ImportDate: return "3";
    case KvStoryPanelMaterialSortMenu::FileType: return "4";
    default: return "5";
    }
}
}  // namespace

CKvPageAsset::CKvPageAsset(QWidget* parent) : CKvBasePagePanel(parent)
{
    static const bool resources = (InitMediaBinResources(), kivo::InitWidgetResources(), true);
    (void)resources;
    qRegisterMetaType<KvStoryPanelMaterialSortMenu::SORT_TYPE>("KvStoryPanelMaterialSortMenu::SORT_TYPE");
    qRegisterMetaType<QList<AssetItemInfo>>("QList<AssetItemInfo>");
    m_probePool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() / 2, 4));
    if (!BMediaSingleton::instance())
        BMediaSingleton::setInstance(new BMediaSingleton(qApp));
    empty();
    initUI();
    initMenu();
    setAcceptDrops(true);
    KvLocalSettings settings(QStringLiteral("import"));
    m_importPath = settings.value(QStringLiteral("importPath")).toString().trimmed();
    if (m_importPath.isEmpty())
        m_importPath = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    initFileMonitor();
}

CKvPageAsset::~CKvPageAsset()
{
    // Pending jobs are dropped unfinished: nothing is shown or emitted from
    // a page that is going away.
    m_jobs.clear();
    if (m_job)
        m_job->state->cancelled = true;
    m_job.reset();
    m_probePool.clear();
    m_probePool.waitForDone();
    KvLocalSettings settings(QStringLiteral("import"));
    settings.setValue(QStringLiteral("importPath"), m_importPath);
    settings.writeNow();
    for (const AssetItemInfo& info : m_assetList)
        FSMonitor::GetInstance()->RemovePath(info.isMissing ? info.lostPath : info.srcPath);
    CKvListWidget* list = m_listWidget;
    empty();
    // The tiles go with the list; their covers not begun are skipped, those
    // being made are waited for, so none outlives the engine.
    delete list;
    CKvIconItem::waitForCovers();
}

void CKvPageAsset::empty()
{
    m_listWidget = nullptr;
    for (auto it = m_fileHandles.begin(); it != m_fileHandles.end(); ++it)
        delete it.value().data();
    m_fileHandles.clear();
    m_assetList.clear();
}

void CKvPageAsset::initUI()
{
    QWidget* container = getContainerWidget();
    const QStringList texts = {tr("all"), tr("video"), tr("picture"), tr("audio")};
    for (int i = 0; i < 4; ++i) {
        m_filterButtons[i] = new KvTabButton(texts[i], container);
        m_filterButtons[i]->setCheckable(true);
    }
    auto* filterBar = new QWidget(container);
    filterBar->setFixedHeight(32);
    auto* filterLayout = new QHBoxLayout(filterBar);
    filterLayout->setContentsMargins(16, 0, 0, 0);
    filterLayout->setSpacing(24);
    for (KvTabButton* b : m_filterButtons)
        filterLayout->addWidget(b);
    filterLayout->addStretch();

    m_sortBar = new QWidget(container);
    m_sortBar->setFixedHeight(40);
    m_sortBarLayout = new QHBoxLayout(m_sortBar);
    m_sortBarLayout->setContentsMargins(0, 8, 8, 8);
    m_btnSort = new QPushButton(m_sortBar);
    m_btnSort->setObjectName(QStringLiteral("btnSort"));
    m_btnSort->setStyleSheet(QStringLiteral("background:#222331; border-radius:0px;"));
    m_btnSort->setFixedWidth(64);
    auto* sortLayout = new QHBoxLayout(m_btnSort);
    sortLayout->setSpacing(0);
    sortLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(m_btnSort);
    icon->setFixedSize(16, 16);
    icon->setStyleSheet(QStringLiteral("image:url(:/res/svg/browser/btn_sort_icon.svg)"));
    auto* sortText = new QLabel(tr("Sort"), m_btnSort);
    sortText->setStyleSheet(QStringLiteral("font-size:12px; color:#9FA1B2;"));
    auto* more = new QLabel(m_btnSort);
    more->setFixedSize(16, 16);
    more->setStyleSheet(QStringLiteral("image:url(:/res/svg/browser/btn_sort_more.svg)"));
    sortLayout->addWidget(icon, 0, Qt::AlignVCenter);
    sortLayout->addSpacing(4);
    sortLayout->addWidget(sortText, 0, Qt::AlignVCenter);
    sortLayout->addSpacing(4);
    sortLayout->addWidget(more, 0, Qt::AlignVCenter);
    m_sortBarLayout->addStretch();
    m_sortBarLayout->addWidget(m_btnSort);
    connect(m_btnSort, &QPushButton::clicked, this, [this] {
        m_sortMenu = new KvStoryPanelMaterialSortMenu(window());
        m_sortMenu->setType(KvStoryPanelMaterialSortMenu::SORT_TYPE(m_sortType));
        connect(m_sortMenu, &KvStoryPanelMaterialSortMenu::sortTypeChange, this, &CKvPageAsset::on_sortTypeChange);
        const QPoint at = m_sortBar->pos() + m_btnSort->pos() + QPoint(0, 28);
        m_sortMenu->Popup(mapTo(window(), at) + window()->mapToGlobal(QPoint(0, 0)));
    });

    m_audioPreview = new CBAudioPreviewPanel(this);
    m_audioPreview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_audioPreview->setFixedHeight(58);
    connect(m_audioPreview, &CBAudioPreviewPanel::signalExitPreview, this, &CKvPageAsset::signalExitPreview);
    connect(m_audioPreview, &CBAudioPreviewPanel::signalSliderPressed, this, &CKvPageAsset::signalItemPressed);

    m_loadingWidget = new KvLocalLoadingWidget(this);
    // Its style sheet's fonts are looked up (fontconfig, which may read its
    // files) at its first layout: do that now, not when an import shows it.
    m_loadingWidget->ensurePolished();
    if (QLayout* layout = m_loadingWidget->layout())
        layout->activate();
    m_filterGroup = new QButtonGroup(this);
    m_filterGroup->setExclusive(true);
    for (KvTabButton* b : m_filterButtons)
        m_filterGroup->addButton(b);
    getNavigationWidget()->hide();

    m_listWidget = new CKvListWidget(container, false);
    m_listWidget->setObjectName(QStringLiteral("CKvListWidget"));
    m_listWidget->setMultipleChoiceEnable(true);
    setListWidgetProperty(m_listWidget, QListView::IconMode);
    m_listWidget->setGridSize(QSize(131, 116));
    auto* listLayout = new QHBoxLayout;
    listLayout->setContentsMargins(8, 0, 0, 0);
    listLayout->addWidget(m_listWidget);

    auto* separator = new QLabel(this);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background-color: black;"));

    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(filterBar);
    layout->addWidget(separator);
    layout->addWidget(m_sortBar);
    layout->addLayout(listLayout, 1);
    layout->addWidget(m_audioPreview);
    m_audioPreview->hide();

    connect(m_listWidget, &CKvListWidget::doubleClickedSpace, this, &CKvPageAsset::on_assetImport);
    connect(m_listWidget, &CKvListWidget::prewWidgetItem, this,
            QOverload<CKvBaseItem*>::of(&CKvPageAsset::on_itemClicked));
    connect(m_listWidget, &CKvListWidget::signalExitPreview, this, &CKvPageAsset::signalExitPreview);
    connect(m_listWidget, &CKvListWidget::signalItemPressed, this, &CKvPageAsset::signalItemPressed);

    m_addItem = new CKvIconItem(nullptr, AssetItemInfo(), container);
    m_addItem->setObjectName(QStringLiteral("AddAssetItem"));
    m_addItem->resize(kTileSize);
    connect(m_addItem, &CKvIconItem::itemClicked, this, &CKvPageAsset::on_assetImport);
    auto* addRow = new QListWidgetItem(m_listWidget);
    addRow->setSizeHint(kTileSize);
    m_listWidget->setItemWidget(addRow, m_addItem);

    m_filterButtons[kAll]->click();
    connect(m_filterGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &CKvPageAsset::onbtnClicked);
}

QListWidgetItem* CKvPageAsset::getCurrentItem() const { return m_listWidget ? m_listWidget->currentItem() : nullptr; }

CKvIconItem* CKvPageAsset::tileOf(const QString& path) const
{
    for (int i = 0; m_listWidget && i < m_listWidget->count(); ++i) {
        CKvIconItem* tile = m_listWidget->tileAt(i);
        if (tile && tile->row() && (tile->info().srcPath == path || tile->info().lostPath == path))
            return tile;
    }
    return nullptr;
}

void CKvPageAsset::updateValue()
{
    int videos = 0, audios = 0, pictures = 0;
    for (int i = 0; i < m_listWidget->count(); ++i) {
        CKvIconItem* tile = m_listWidget->tileAt(i);
        if (!tile)
            continue;
        const int kind = tile->info().itemType;
        videos += kind == assetItemTypeLocalVideo;
        audios += kind == assetItemTypeLocalAudio;
        pictures += kind == assetItemTypeLocalImage;
    }
    m_filterButtons[kAll]->setText(tr("all") + QStringLiteral("(%1)").arg(videos + audios + pictures));
    m_filterButtons[kVideo]->setText(tr("video") + QStringLiteral("(%1)").arg(videos));
    m_filterButtons[kPicture]->setText(tr("picture") + QStringLiteral("(%1)").arg(pictures));
    m_filterButtons[kAudio]->setText(tr("audio") + QStringLiteral("(%1)").arg(audios));
}

void CKvPageAsset::onbtnClicked(QAbstractButton* button)
{
    emit signalExitPreview();
    const int index = int(std::find(m_filterButtons.begin(), m_filterButtons.end(), button) - m_filterButtons.begin());
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.homepage.banner.class-2.click",
        {{"function1_name", "1"}, {"function2_name", std::to_string(index + 1)}}, false);
    const int shown[] = {0, assetItemTypeLocalVideo, assetItemTypeLocalImage, assetItemTypeLocalAudio};
    for (int i = 1; i < m_listWidget->count(); ++i) {
        CKvIconItem* tile = m_listWidget->tileAt(i);
        const bool show = index == kAll || (tile && tile->info().itemType == shown[index]);
        m_listWidget->item(i)->setHidden(!show);
    }
}

void CKvPageAsset::on_itemClicked(QListWidgetItem* item) { on_itemClicked(TileOfRow(m_listWidget, item)); }

void CKvPageAsset::on_itemClicked(CKvBaseItem* widgetItem)
{
    auto* tile = qobject_cast<CKvIconItem*>(widgetItem);
    if (!tile)
        return;
    const AssetItemInfo& info = tile->info();
    const qint64 start = CKvIconItem::isControlType(info.itemType) ? tile->rulerPosition() : 0;
    if (info.itemType == assetItemTypeLocalAudio) {
        m_audioPreview->show();
        m_audioPreview->setFixedHeight(56);
    }
    emit signalPreview(&tile->info(), start);
}

void CKvPageAsset::addBtnClicked()
{
    auto* tile = qobject_cast<CKvIconItem*>(sender());
    if (!tile)
        return;
    updateValue();
    tile->info().recentlyUsedTime = QDateTime::currentDateTime();
    emit signalAssetAdd(&tile->info());
}

void CKvPageAsset::addListWidgetItem(AssetItemInfo info, bool countUse)
{
    m_assetList.append(info);
    CKvIconItem* tile = m_listWidget->addIconItem(kTileSize, info, false, true);
    tile->setObjectName(QStringLiteral("AssetWidget"));
    connect(tile, &CKvIconItem::signalbtnAddClicked, this, &CKvPageAsset::addBtnClicked);
    if (info.itemType == assetItemTypeLocalVideo && !info.isMissing)
        tile->getVideoCover();
    if (countUse)
        tile->updateRefCount(true);
}

void CKvPageAsset::holdFileHandle(QString path)
{
    // Only regular files: opening a FIFO blocks, a device is no media.
    if (!KvIsRegularFile(path) || m_fileHandles.value(path))
        return;
    auto* file = new QFile(path);
    file->open(QIODevice::ReadOnly);
    m_fileHandles.insert(path, file);
}

void CKvPageAsset::holdFileHandleRemove(const QString& path)
{
    const auto it = m_fileHandles.find(path);
    if (it == m_fileHandles.end())
        return;
    delete it.value().data();
    m_fileHandles.erase(it);
}

int CKvPageAsset::deleteItemFromAssetList(AssetItemInfo info)
{
    holdFileHandleRemove(info.srcPath);
    for (int i = 0; i < m_assetList.size(); ++i) {
        if (m_assetList[i].srcPath == info.srcPath) {
            m_assetList.removeAt(i);
            return i;
        }
    }
    return -1;
}

bool CKvPageAsset::isAssetExisted(const QString& path) const
{
    return std::any_of(m_assetList.begin(), m_assetList.end(),
                       [&](const AssetItemInfo& a) { return a.srcPath == path && !a.isMissing; });
}

QJsonArray CKvPageAsset::getAssetsJsonArray() const
{
    QJsonArray array;
    if (m_listWidget)  // an import's newest tiles are written where they will show
        m_listWidget->placeBatch(true);
    for (int i = 1; m_listWidget && i < m_listWidget->count(); ++i) {
        CKvIconItem* tile = m_listWidget->tileAt(i);
        if (!tile)
            continue;
        const AssetItemInfo info = tile->info();
        QJsonObject o;
        o.insert("srcPath", info.srcPath);
        o.insert("itemType", int(info.itemType));
        o.insert("duration", QString::number(info.duration));
        o.insert("height", info.height);
        o.insert("width", info.width);
        o.insert("frameRateNum", info.frameRateNum);
        o.insert("frameRateDen", info.frameRateDen);
        o.insert("importTime", info.importTime.toString(Qt::TextDate));
        o.insert("recentlyUsedTime", info.recentlyUsedTime.toString(Qt::TextDate));
        array.append(o);
    }
    for (const QJsonObject& entry : m_pendingDraftEntries)
        array.append(entry);
    return array;
}

// ---- menus and actions -----------------------------------------------------

void CKvPageAsset::initMenu()
{
    m_listWidget->registerShowContentMenu([this](QPoint pos) { showBlankMenu(pos); });
    m_listWidget->registerShowItemMenu(
        [this](QPoint pos, QListWidgetItem* row, bool reload) { showItemMenu(pos, row, reload); });
}

namespace {
CKvMenuTextHintItem* MenuRow(CKvMenu* menu, const QString& text, const QString& data, int width)
{
    auto* row = new CKvMenuTextHintItem(text, QString(), menu);
    row->setData(data);
    row->setFixedSize(width, 24);
    if (row->layout())
        row->layout()->setContentsMargins(12, 0, 24, 0);
    menu->AddItem(row);
    return row;
}
}  // namespace

void CKvPageAsset::showBlankMenu(const QPoint& pos)
{
    m_blankMenu = new CKvMenu(window());
    m_blankMenu->GetContainer()->layout()->setContentsMargins(8, 8, 8, 8);
    const QString text = tr("Import");
    auto* row = MenuRow(m_blankMenu, text, "0", 0);
    row->setFixedWidth(row->fontMetrics().horizontalAdvance(text) + 36);
    connect(row, &QPushButton::clicked, this, &CKvPageAsset::on_actionTriggered);
    m_blankMenu->Popup(pos);
}

void CKvPageAsset::showItemMenu(const QPoint& pos, QListWidgetItem* rowItem, bool reload)
{
    m_itemMenu = new CKvMenu(window());
    CKvIconItem* tile = TileOfRow(m_listWidget, rowItem);
    if (!tile) {
        m_itemMenu->deleteLater();
        return;
    }
    const QString del = tr("Delete"), add = tr("add to track"), rel = tr("Reload");
    const QFontMetrics fm(m_itemMenu->font());
    const int width = qMax(fm.horizontalAdvance(del), qMax(fm.horizontalAdvance(add), fm.horizontalAdvance(rel))) + 36;
    QList<CKvMenuTextHintItem*> rows{MenuRow(m_itemMenu, del, "1", width)};
    if (tile->info().isMissing && reload)
        rows.append(MenuRow(m_itemMenu, rel, "3", width));
    const int kind = tile->kind();
    if (kind == assetItemTypeLocalVideo || kind == assetItemTypeLocalAudio || kind == assetItemTypeLocalImage)
        rows.append(MenuRow(m_itemMenu, add, "2", width));
    for (CKvMenuTextHintItem* r : rows)
        connect(r, &QPushButton::clicked, this, &CKvPageAsset::on_actionTriggered);
    m_listWidget->setCurrentItem(rowItem);
    m_itemMenu->Popup(pos);
}

void CKvPageAsset::on_actionTriggered()
{
    const auto* row = qobject_cast<CKvMenuItem*>(sender());
    const int action = row ? row->data().toInt() : -1;
    if (m_blankMenu)
        m_blankMenu->Close();
    if (m_itemMenu)
        m_itemMenu->Close();
    KLOG_INFO("Action {} is triggered", action);
    switch (action) {
    case 0: on_assetImport(); break;
    case 1: deleteAllSelectedItems(); break;
    case 2: addAllSelectedToTimeline(); break;
    case 3: reloadItem(); break;
    default: break;
    }
}

namespace {
const char* kUsedText =
    QT_TRANSLATE_NOOP("CKvPageAsset", "The selected material has already been used in the track, continue to "
                                      "delete the track material will be deleted at the same time, this "
                                      "operation is irreversible, do you want to continue?");
const char* kDeleteText = QT_TRANSLATE_NOOP(
    "CKvPageAsset",
    "Are you sure to delete? This operation cannot be withdrawn. Exercise caution when performing this operation.");
}  // namespace

static bool ConfirmDelete(CKvPageAsset* page, bool used)
{
    QPointer<CKvMsgDialog> dialog =
        new CKvMsgDialog(CKvPageAsset::tr("warning"), CKvPageAsset::tr(used ? kUsedText : kDeleteText), page, true);
    dialog->setTitleVisible(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setIconVisable(true);
    dialog->setOkText(CKvPageAsset::tr("yes"));
    dialog->setCancleText(CKvPageAsset::tr("no"));
    const bool ok = dialog->exec() == 1;
    delete dialog.data();
    return ok;
}

void CKvPageAsset::removeItem(QListWidgetItem* item, bool confirm)
{
    QPointer<CKvIconItem> tile = TileOfRow(m_listWidget, item);
    if (!tile || !tile->row() || tile->info().itemType == assetItemTypeImport)
        return;
    if (confirm && (!ConfirmDelete(this, tile->refCount() > 0) || !tile))
        return;
    const AssetItemInfo info = tile->info();
    const bool selected = m_listWidget->selectItem() == tile.data();
    if (tile->refCount() > 0 || selected)
        emit signalRemoveFile(info.srcPath);
    if (selected)
        m_listWidget->setSelectItem(nullptr);
    KLOG_INFO("Delete local asset item {}", info.srcPath.toStdString());
    deleteItemFromAssetList(info);
    unwatchIfUnused(info.isMissing ? info.lostPath : info.srcPath);
    m_listWidget->removeItemWidget(item);
    delete m_listWidget->takeItem(m_listWidget->row(item));
    updateValue();
}

void CKvPageAsset::deleteAllSelectedItems()
{
    const QList<QListWidgetItem*> rows = m_listWidget->seletecItems();
    if (rows.isEmpty()) {
        if (QListWidgetItem* current = m_listWidget->currentItem())
            removeItem(current, true);
        return;
    }
    const bool used = std::any_of(rows.begin(), rows.end(), [this](QListWidgetItem* r) {
        CKvIconItem* t = TileOfRow(m_listWidget, r);
        return t && t->refCount() > 0;
    });
    if (!ConfirmDelete(this, used))
        return;
    // Rows are looked up again after the dialog: nothing is kept across it.
    const QList<QListWidgetItem*> now = m_listWidget->seletecItems();
    m_listWidget->unselectSelectedItems();
    for (QListWidgetItem* r : now)
        removeItem(r, false);
    m_listWidget->setCurrentRow(-1);
}

void CKvPageAsset::addAllSelectedToTimeline()
{
    const QList<QListWidgetItem*> rows = m_listWidget->seletecItems();
    QListWidgetItem* current = m_listWidget->currentItem();
    if (rows.isEmpty() || !rows.contains(current)) {
        CKvIconItem* tile = TileOfRow(m_listWidget, current);
        if (tile && tile->row()) {
            emit signalAssetAdd(&tile->info());
            tile->info().recentlyUsedTime = QDateTime::currentDateTime();
        }
        return;
    }
    QList<AssetItemInfo> infos;
    for (QListWidgetItem* r : rows) {
        CKvIconItem* tile = TileOfRow(m_listWidget, r);
        if (!tile || !tile->row())
            continue;
        infos.append(tile->info());
        tile->info().recentlyUsedTime = QDateTime::currentDateTime();
    }
    if (!infos.isEmpty())
        emit signalAssetAdds(infos);
}

// ---- sorting ---------------------------------------------------------------

void CKvPageAsset::on_sortTypeChange(KvStoryPanelMaterialSortMenu::SORT_TYPE type_)
{
    m_sortType = type_;
    const quint64 kinds[] = {KvStoryPanelMaterialSortMenu::CreateDate, KvStoryPanelMaterialSortMenu::RecentlyUsed,
                             KvStoryPanelMaterialSortMenu::ImportDate, KvStoryPanelMaterialSortMenu::FileType,
                             KvStoryPanelMaterialSortMenu::Duration};
    for (quint64 kind : kinds) {
        if (!(m_sortType & kind))
            continue;
        switch (kind) {
        case KvStoryPanelMaterialSortMenu::CreateDate: sortByCreateDate(m_sortType); break;
        case KvStoryPanelMaterialSortMenu::RecentlyUsed: sortByRecentlyUsedDate(m_sortType); break;
        case KvStoryPanelMaterialSortMenu::ImportDate: sortByImportDate(m_sortType); break;
        case KvStoryPanelMaterialSortMenu::FileType: sortByFileType(m_sortType); break;
        default: sortByDuration(m_sortType); break;
        }
        BEngineManager* engine = BEngineManager::Inst();
        BDraftManager* drafts = engine ? engine->getDraftManager() : nullptr;
        SensorsDataManager::GetInstance()->AddEvent("editor.editor.local-material.sort.click",
                                                    {{"draft_id", drafts ? drafts->uid().toStdString() : std::string()},
                                                     {"sort_order", SortOrderText(kind).toStdString()}},
                                                    false);
        return;
    }
}

// Sorts rows 1.. by key, equal keys keeping their order; row 0 (the add
// tile) stays first. invert: the key order runs against the direction bits
// (the file-type ranks). The rows move with their tiles.
void CKvPageAsset::applySort(quint64 type, const std::function<QVariant(CKvIconItem*)>& key, bool invert)
{
    const bool asc = type & KvStoryPanelMaterialSortMenu::Ascending;
    const bool desc = type & KvStoryPanelMaterialSortMenu::Descending;
    if (!asc && !desc)
        return;
    const bool increasing = asc != invert;
    QList<QPair<QVariant, QListWidgetItem*>> rows;
    for (int i = 1; i < m_listWidget->count(); ++i) {
        CKvIconItem* tile = m_listWidget->tileAt(i);
        rows.append({tile ? key(tile) : QVariant(), m_listWidget->item(i)});
    }
    auto less = [](const QVariant& a, const QVariant& b) {
        if (a.type() == QVariant::DateTime || b.type() == QVariant::DateTime) {
            const QDateTime x = a.toDateTime(), y = b.toDateTime();
            if (!x.isValid() || !y.isValid())
                return !x.isValid() && y.isValid();  // never set: older than any time
            return x < y;
        }
        return a.toLongLong() < b.toLongLong();
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return increasing ? less(a.first, b.first) : less(b.first, a.first);
    });
    QList<QListWidgetItem*> order{m_listWidget->item(0)};
    for (const auto& row : rows)
        order.append(row.second);
    m_listWidget->reorderRows(order);
}

void CKvPageAsset::sortByCreateDate(quint64 type)
{
    applySort(
        type,
        [](CKvIconItem* t) {
            const QFileInfo fi(t->info().srcPath);
            const QDateTime birth = fi.birthTime();
            return QVariant(birth.isValid() ? birth : fi.metadataChangeTime());
        },
        false);
}

void CKvPageAsset::sortByRecentlyUsedDate(quint64 type)
{
    applySort(
        type, [](CKvIconItem* t) { return QVariant(t->info().recentlyUsedTime); }, false);
}

void CKvPageAsset::sortByImportDate(quint64 type)
{
    applySort(
        type, [](CKvIconItem* t) { return QVariant(t->info().importTime); }, false);
}

void CKvPageAsset::sortByFileType(quint64 type)
{
    applySort(
        type, [](CKvIconItem* t) { return QVariant(qint64(KvFileTypeRank(t->info().srcPath))); }, true);
}

void CKvPageAsset::sortByDuration(quint64 type)
{
    applySort(
        type, [](CKvIconItem* t) { return QVariant(t->info().duration); }, false);
}

// ---- drops on the page -----------------------------------------------------

void CKvPageAsset::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    if (getContainerWidget()->geometry().contains(event->pos()))
        event->accept();
    else
        event->ignore();
}

void CKvPageAsset::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CKvPageAsset::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    QStringList paths;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        // A name that is not valid in the file system's encoding cannot be
        // spelled back: it would name another file, so it is refused.
        const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!path.isEmpty() && QFile::encodeName(path) != raw) {
            KLOG_WARN("Dropped file name is not valid text, refused: {}", path.toStdString());
            m_refusedDropNames.append(url.toDisplayString(QUrl::PreferLocalFile));
            continue;
        }
        paths.append(path);
    }
    importFiles(paths);
    event->acceptProposedAction();
}
