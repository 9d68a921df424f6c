#include "DraftWidget.h"

#include "BDraftManager.h"
#include "CKvWidgetContainer.h"
#include "DraftItem.h"
#include "DraftWidgetUtils.h"
#include "ProxyStyle.h"
#include "ScrollArea.h"
#include "SuerMessageBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

DraftWidget::DraftWidget(QWidget* parent, SSVDraftInfoMap& drafts) : QWidget(parent)
{
    setStyle(new ProxyStyle());
    setObjectName(QStringLiteral("draftWidget"));
    m_stack = new QStackedLayout(this);

    m_pages[1] = new QFrame();
    m_pages[1]->setObjectName(QStringLiteral("recentNoDraftsWidget"));
    m_stack->addWidget(m_pages[1]);
    auto* noDraftsLayout = new QVBoxLayout(m_pages[1]);
    auto* placeholder = new QWidget(m_pages[1]);
    placeholder->setObjectName(QStringLiteral("placeholderWidget"));
    noDraftsLayout->addWidget(placeholder);
    auto* placeholderLayout = new QVBoxLayout(placeholder);
    placeholderLayout->addStretch(1);
    auto* image = new QLabel(placeholder);
    image->setObjectName(QStringLiteral("placeholderImageLabel"));
    placeholderLayout->addWidget(image, 0, Qt::AlignCenter);
    auto* text = new QLabel(tr("No draft yet. Start your creation"), placeholder);
    text->setObjectName(QStringLiteral("placeholderTextLabel"));
    placeholderLayout->addWidget(text, 0, Qt::AlignCenter);
    placeholderLayout->addStretch(1);

    m_pages[0] = new QFrame();
    m_pages[0]->setObjectName(QStringLiteral("recentDraftsShowWidget"));
    m_stack->addWidget(m_pages[0]);
    auto* showLayout = new QVBoxLayout(m_pages[0]);
    m_scrollArea = new ScrollArea(m_pages[0]);
    m_scrollArea->setStyle(new ProxyStyle());
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->horizontalScrollBar()->setDisabled(true);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidgetResizable(true);
    showLayout->addWidget(m_scrollArea);

    m_holder = new QFrame(m_scrollArea);
    m_holder->setObjectName(QStringLiteral("recentDraftItemsWidget"));
    m_scrollArea->setWidget(m_holder);
    m_grid = new QGridLayout(m_holder);
    m_grid->setVerticalSpacing(38);
    m_grid->setHorizontalSpacing(24);

    m_scrollArea->verticalScrollBar()->setSingleStep(30);
    connectScrollBar(true);

    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/start_page.qss"));
    RecentDraftsListUpdated(drafts);
}

DraftWidget::~DraftWidget() = default;

void DraftWidget::connectScrollBar(bool on)
{
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    if (on)
        connect(bar, &QScrollBar::valueChanged, this, &DraftWidget::OnScrollBarChange, Qt::UniqueConnection);
    else
        disconnect(bar, &QScrollBar::valueChanged, this, &DraftWidget::OnScrollBarChange);
}

bool DraftWidget::showsPlaceholder() const { return m_stack->currentWidget() == m_pages[1]; }

void DraftWidget::SetNoDrafts(bool isNoDrafts) { m_stack->setCurrentWidget(m_pages[isNoDrafts ? 1 : 0]); }

void DraftWidget::RecentDraftsListUpdated(SSVDraftInfoMap& draftinfoList)
{
    SetNoDrafts(draftinfoList.isEmpty());
    m_batchShow = false;
    m_batchSelected = false;
    if (draftinfoList.isEmpty())
        return;

    m_sorted.clear();
    m_sorted.reserve(draftinfoList.size());
    for (auto it = draftinfoList.cbegin(); it != draftinfoList.cend(); ++it)
        m_sorted.append(qMakePair(it.key(), it.value()));
    std::sort(m_sorted.begin(), m_sorted.end(),
              [](const QPair<qint64, SSVDraftInfo>& a, const QPair<qint64, SSVDraftInfo>& b) {
                  return a.second.modifyTime > b.second.modifyTime;
              });

    m_lastScroll = 0;
    connectScrollBar(false);
    m_scrollArea->verticalScrollBar()->setValue(0);
    connectScrollBar(true);
    m_loading = false;
    m_nextIndex = 0;
    m_pageEnd = m_pageSize;

    while (QLayoutItem* item = m_grid->takeAt(0))
        delete item;
    for (DraftItem* tile : m_shown) {
        QObject::disconnect(tile, nullptr, this, nullptr);
        tile->hide();
        m_pool.push_back(tile);
    }
    m_shown.clear();
    LazyLoading();
}

void DraftWidget::LazyLoading()
{
    m_lastScroll = m_scrollArea->verticalScrollBar()->value();
    const int n = m_sorted.size();
    if (m_nextIndex >= n)
        return;
    const QString root = BDraftManager::draftFolderPath();
    m_loading = true;
    const qreal dpr = devicePixelRatioF();
    int i = m_nextIndex;
    for (; i < m_pageEnd; ++i) {
        if (i >= n) {
            m_grid->setRowStretch((n - 1) / 4 + 1, 1);
            m_grid->setColumnStretch(4, 1);
            return;
        }
        DraftItem* tile = nullptr;
        if (!m_pool.empty()) {
            tile = m_pool.front();
            m_pool.pop_front();
        } else {
            tile = new DraftItem(m_holder);
        }
        m_shown.push_back(tile);
        connect(tile, &DraftItem::sigOpen, this, &DraftWidget::sigOpen);
        connect(tile, &DraftItem::sigRename, this, &DraftWidget::sigRename);
        connect(tile, &DraftItem::sigDelete, this, &DraftWidget::OnDelete);
        connect(tile, &DraftItem::sigCopy, this, &DraftWidget::sigCopy);

        const SSVDraftInfo& draft = m_sorted.at(i).second;
        tile->SetBatchShow(m_batchShow);
        tile->SetBatchSelected(m_batchSelected);
        tile->set_name(draft.name);
        tile->set_last_used_date_time(QDateTime::fromMSecsSinceEpoch(draft.modifyTime));
        tile->setItemID(draft.id);
        tile->setDuration(draft.duration);
        tile->setTtvLogoShow(!draft.cloud_draft_id.isEmpty());

        const QString folder = QFileInfo(root + QLatin1Char('/') + draft.id).absoluteFilePath();
        const QString modified = folder + QStringLiteral("/modifiedCover.jpg");
        const QString cover = QFileInfo::exists(modified) ? modified : folder + QStringLiteral("/cover.jpg");
        // A pooled tile may be reused before its cover arrives: a cover is
        // applied only while the tile still shows the draft it was read for.
        tile->SetPreviewImage(QImage());
        const QString id = draft.id;
        kivo::startpage::ReadCoverLater(tile, cover, dpr, [tile, id](const QImage& image) {
            if (tile->itemID() == id)
                tile->SetPreviewImage(image);
        });

        m_grid->addWidget(tile, i / 4, i % 4);
        tile->show();
    }
    m_nextIndex += m_pageSize;
    m_pageEnd += m_pageSize;
    m_loading = false;
}

void DraftWidget::OnScrollBarChange(int value)
{
    if (value <= m_lastScroll)
        return;
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    if (bar->maximum() == 0)
        return;
    if (value == bar->maximum() && !m_loading)
        LazyLoading();
}

void DraftWidget::OnDelete(const QString& id)
{
    SuerMessageBox box(tr("Are you sure you want to delete？"),
                       tr(" This operation is irreversible. Please be cautious!"), SuerMessageBox::BoxTypeDeleteWarn,
                       CKvWidgetContainer::GetInstance()->startWindow);
    if (box.exec() == 1)
        emit sigDelete(QList<QString>{id});
}

void DraftWidget::SlotOnBatchDelete()
{
    const bool anyMarked =
        std::any_of(m_shown.begin(), m_shown.end(), [](DraftItem* tile) { return tile->isDelete(); });
    if (!anyMarked)
        return;
    SuerMessageBox box(tr("Are you sure you want to delete?"),
                       tr("This operation is irreversible. Please be cautious!"), SuerMessageBox::BoxTypeDeleteDrafts,
                       CKvWidgetContainer::GetInstance()->startWindow);
    if (box.exec() != 1)
        return;
    QList<QString> ids;
    for (DraftItem* tile : m_shown)
        if (tile->isDelete())
            ids << tile->itemID();
    if (!ids.isEmpty())
        emit sigDelete(ids);
}

void DraftWidget::SetBatchShow(bool batch) { m_batchShow = batch; }

void DraftWidget::SetBatchSelected(bool selected) { m_batchSelected = selected; }
