#include "KvMediaBinWidgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "BEngineManager.h"
#include "KvMediaProbe.h"

CKvBasePagePanel::CKvBasePagePanel(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_navigation = new QWidget(this);
    m_container = new QWidget(this);
    layout->addWidget(m_navigation);
    layout->addWidget(m_container, 1);
}

void CKvBasePagePanel::setListWidgetProperty(QListWidget* list, QListView::ViewMode mode)
{
    list->setViewMode(mode);
    list->setFlow(QListView::LeftToRight);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setResizeMode(QListView::Adjust);
    list->setSpacing(16);
    list->setMovement(QListView::Static);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->verticalScrollBar()->setSingleStep(30);
}

CBAudioPreviewPanel::CBAudioPreviewPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CBAudioPreviewPanel"));
}

CKvIconItem::CKvIconItem(QListWidgetItem* row, const AssetItemInfo& info, QWidget* parent)
    : CKvBaseItem(parent), m_info(info), m_kind(info.itemType), m_row(row)
{
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_cover = new QLabel(this);
    m_cover->setObjectName(QStringLiteral("IconItemCover"));
    m_cover->setAlignment(Qt::AlignCenter);
    m_cover->setMinimumSize(115, 80);
    m_cover->setMouseTracking(true);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("IconItemTitle"));
    m_duration = new QLabel(m_cover);
    m_duration->setObjectName(QStringLiteral("IconItemDuration"));
    m_badge = new QLabel(m_cover);
    m_badge->setObjectName(QStringLiteral("IconItemCount"));
    m_badge->hide();
    m_add = new QPushButton(QStringLiteral("+"), m_cover);
    m_add->setObjectName(QStringLiteral("IconItemAdd"));
    m_add->setFixedSize(20, 20);
    m_add->move(90, 55);
    m_add->hide();
    layout->addWidget(m_cover, 1);
    layout->addWidget(m_title);
    connect(m_add, &QPushButton::clicked, this, &CKvIconItem::signalbtnAddClicked);
    if (row) {
        m_title->setText(info.itemName);
        m_duration->setText(info.durationText);
        if (!info.coverPixmap.isNull())
            setItemCoverPixmap(info.coverPixmap);
    } else {
        m_cover->setText(QStringLiteral("+"));
    }
}

bool CKvIconItem::isControlType(const AssetItemType& type)
{
    return type == assetItemTypeLocalVideo || type == assetItemTypeVideoMaterial || type == assetItemTypeRoraZeder;
}

void CKvIconItem::updateRefCount(bool added) { setRefCount(added ? m_refCount + 1 : qMax(0, m_refCount - 1)); }

void CKvIconItem::setRefCount(int count)
{
    m_refCount = qMax(0, count);
    m_badge->setText(QString::number(m_refCount));
    m_badge->setVisible(m_refCount > 0);
}

void CKvIconItem::setRulerPosition(qint64 ms) { m_ruler = qBound<qint64>(0, ms, qMax<qint64>(0, m_info.duration)); }

namespace {
// The covers' own pool, so that a page going away can wait for them.
QThreadPool* CoverPool()
{
    static QThreadPool pool;
    return &pool;
}
}  // namespace

CKvIconItem::~CKvIconItem() { m_alive->store(false); }

void CKvIconItem::waitForCovers() { CoverPool()->waitForDone(); }

void CKvIconItem::getVideoCover()
{
    const quint64 generation = ++m_coverGeneration;
    if (m_info.isMissing) {
        setItemCoverPixmap(m_info.coverPixmap);
        return;
    }
    const QString path = m_info.srcPath;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        if (generation == m_coverGeneration && !image.isNull())
            setItemCoverPixmap(QPixmap::fromImage(image));
    });
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    watcher->setFuture(QtConcurrent::run(CoverPool(), [path, alive] {
        KvLowerThreadPriority();
        QImage image;
        BEngineManager* engine = alive->load() ? BEngineManager::Inst() : nullptr;
        if (engine)
            engine->GetFirstFrame(path, 120, 90, image);
        return image;
    }));
}

void CKvIconItem::setItemCover(const QString& path)
{
    ++m_coverGeneration;
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
        auto* movie = new QMovie(path, QByteArray(), m_cover);
        movie->setScaledSize(QSize(115, 80));
        m_cover->setMovie(movie);
        movie->start();
        return;
    }
    m_cover->setPixmap(QPixmap(path).scaledToHeight(80, Qt::SmoothTransformation));
}

void CKvIconItem::setItemCoverPixmap(const QPixmap& pixmap)
{
    ++m_coverGeneration;
    m_cover->setPixmap(pixmap);
}

QPixmap CKvIconItem::coverPixmap() const { return m_cover->pixmap(Qt::ReturnByValue); }

void CKvIconItem::setDuration(const QString& text) { m_duration->setText(text); }

void CKvIconItem::setText(const QString& text) { m_title->setText(text); }

QString CKvIconItem::text() const { return m_title->text(); }

void CKvIconItem::setMarked(bool marked)
{
    m_info.isSelected = marked;
    setProperty("marked", marked);
    setFrameShape(marked ? QFrame::Box : QFrame::NoFrame);
}

void CKvIconItem::mouseMoveEvent(QMouseEvent* event)
{
    if (isControlType(AssetItemType(m_info.itemType)) && width() > 0)
        setRulerPosition(m_info.duration * qBound(0, event->pos().x(), width()) / width());
    CKvBaseItem::mouseMoveEvent(event);
}

void CKvIconItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit itemClicked();
    CKvBaseItem::mouseReleaseEvent(event);
}

void CKvIconItem::enterEvent(QEvent* event)
{
    if (m_row)
        m_add->show();
    CKvBaseItem::enterEvent(event);
}

void CKvIconItem::leaveEvent(QEvent* event)
{
    m_add->hide();
    CKvBaseItem::leaveEvent(event);
}

CKvListWidget::CKvListWidget(QWidget* parent, bool) : QListWidget(parent) {}

CKvIconItem* CKvListWidget::tileAt(int row) const
{
    QListWidgetItem* rowItem = item(row);
    return rowItem ? qobject_cast<CKvIconItem*>(itemWidget(rowItem)) : nullptr;
}

CKvIconItem* CKvListWidget::addIconItem(QSize size, const AssetItemInfo& info, bool atInsertRow, bool atRowOne)
{
    auto* row = new QListWidgetItem;
    row->setSizeHint(size);
    if (atInsertRow) {
        insertItem(qMin(m_insertRow, count()), row);
    } else if (atRowOne && m_batchOpen && count() > 0) {
        addItem(row);
        m_batchRows.append(QPersistentModelIndex(indexFromItem(row)));
    } else if (atRowOne) {
        insertItem(qMin(1, count()), row);
    } else {
        addItem(row);
    }
    auto* tile = new CKvIconItem(row, info, this);
    tile->resize(size);
    setItemWidget(row, tile);
    return tile;
}

void CKvListWidget::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (!m_batchOpen) {
        QListWidget::rowsInserted(parent, start, end);
        return;
    }
    // The layout starts from scratch, and every position asked for before it
    // runs (visualRect, indexAt) runs it first.
    scheduleDelayedItemsLayout();
}

void CKvListWidget::reorderRows(const QList<QListWidgetItem*>& order)
{
    // Each row gets its position as display text, the list sorts on it once
    // and the texts are cleared again.
    for (int i = 0; i < order.size(); ++i)
        order[i]->setData(Qt::DisplayRole, QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')));
    setSortingEnabled(true);
    sortItems(Qt::AscendingOrder);
    setSortingEnabled(false);
    for (int i = 0; i < count(); ++i)
        item(i)->setData(Qt::DisplayRole, QVariant());
}

void CKvListWidget::openBatch()
{
    if (m_batchOpen)
        return;
    m_batchOpen = true;
    m_batchPlaced.start();
}

void CKvListWidget::placeBatch(bool now)
{
    constexpr qint64 kPlaceEveryMs = 250;
    if (m_batchRows.isEmpty() || (!now && m_batchPlaced.isValid() && m_batchPlaced.elapsed() < kPlaceEveryMs))
        return;
    m_batchPlaced.start();
    QList<QListWidgetItem*> batch;  // newest first; rows removed meanwhile are gone
    for (auto it = m_batchRows.crbegin(); it != m_batchRows.crend(); ++it)
        if (it->isValid())
            batch.append(itemFromIndex(*it));
    m_batchRows.clear();
    if (batch.isEmpty())
        return;
    const QSet<QListWidgetItem*> inBatch(batch.begin(), batch.end());
    QList<QListWidgetItem*> order;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* row = item(i);
        if (inBatch.contains(row))
            continue;
        order.append(row);
        if (order.size() == 1)
            order.append(batch);  // row 1
    }
    if (order.size() < count())
        order.append(batch);
    reorderRows(order);
}

void CKvListWidget::closeBatch()
{
    placeBatch(true);
    m_batchOpen = false;
}

QList<QListWidgetItem*> CKvListWidget::seletecItems() const
{
    QList<QListWidgetItem*> rows;
    for (int i = 0; i < count(); ++i) {
        CKvIconItem* tile = tileAt(i);
        if (tile && tile->isMarked())
            rows.append(item(i));
    }
    return rows;
}

void CKvListWidget::unselectSelectedItems()
{
    for (int i = 0; i < count(); ++i)
        if (CKvIconItem* tile = tileAt(i))
            tile->setMarked(false);
}

void CKvListWidget::setSelectItem(CKvBaseItem* item)
{
    m_selected = item;
    if (!item)
        setCurrentRow(-1);
}

void CKvListWidget::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    QListWidgetItem* row = itemAt(event->pos());
    CKvIconItem* tile = row ? qobject_cast<CKvIconItem*>(itemWidget(row)) : nullptr;
    if (event->button() != Qt::LeftButton || !tile || !tile->row())
        return;
    if (m_multiple && (event->modifiers() & Qt::ControlModifier)) {
        tile->setMarked(!tile->isMarked());
        return;
    }
    setCurrentItem(row);
    setSelectItem(tile);
    emit signalItemPressed(true);
    emit prewWidgetItem(tile);
}

void CKvListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    emit signalItemPressed(false);
}

void CKvListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!itemAt(event->pos()))
        emit doubleClickedSpace();
    QListWidget::mouseDoubleClickEvent(event);
}

void CKvListWidget::contextMenuEvent(QContextMenuEvent* event)
{
    emit signalClickRightButton();
    QListWidgetItem* row = itemAt(event->pos());
    if (row) {
        CKvIconItem* tile = qobject_cast<CKvIconItem*>(itemWidget(row));
        const int kind = tile ? tile->kind() : 0;
        if (m_itemMenu &&
            (kind == assetItemTypeLocalVideo || kind == assetItemTypeLocalAudio || kind == assetItemTypeLocalImage))
            m_itemMenu(event->globalPos(), row, m_reload);
    } else if (count() > 0 && m_contentMenu) {
        m_contentMenu(event->globalPos());
    }
}

KvStoryPanelMaterialSortMenu::KvStoryPanelMaterialSortMenu(QWidget* parent) : CKvMenu(parent)
{
    const QList<QPair<quint64, QString>> kinds = {
        {CreateDate, tr("create date")}, {RecentlyUsed, tr("recently used")},
        {ImportDate, tr("import date")}, {FileType, tr("file type")},
        {Duration, tr("duration")},      {CharacterRecognition, tr("character recognition")},
        {SceneLabel, tr("scene label")},
    };
    auto add = [this](quint64 flag, const QString& text) {
        auto* row = new CKvMenuTextIconItem(text, QString(), this);
        row->setData(QString::number(flag));
        connect(row, &QPushButton::clicked, this, [this, flag] { choose(flag); });
        AddItem(row);
        m_rows.append({flag, row});
        if (flag == CharacterRecognition || flag == SceneLabel)
            row->hide();
    };
    for (const auto& k : kinds)
        add(k.first, k.second);
    AddSeparator();
    add(Ascending, tr("ascending"));
    add(Descending, tr("descending"));
    setType(m_type);
}

CKvMenuTextIconItem* KvStoryPanelMaterialSortMenu::row(quint64 flag) const
{
    for (const auto& r : m_rows)
        if (r.first == flag)
            return r.second;
    return nullptr;
}

void KvStoryPanelMaterialSortMenu::setType(const SORT_TYPE& type)
{
    m_type = type;
    for (const auto& r : m_rows)
        r.second->setChecked((quint64(type) & r.first) != 0);
}

void KvStoryPanelMaterialSortMenu::choose(quint64 flag)
{
    const quint64 keep = (flag & kDirectionBits) ? kKindBits : kDirectionBits;
    const auto type = SORT_TYPE((quint64(m_type) & keep) | flag);
    emit sortTypeChange(type);
    setType(type);
    Close();
}
