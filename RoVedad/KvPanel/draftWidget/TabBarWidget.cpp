#include "TabBarWidget.h"

#include "BIconButton.h"
#include "DraftWidgetUtils.h"
#include "FileManager.h"
#include "KvDevTools.h"
#include "ProxyStyle.h"
#include "SensorsDataManager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>

namespace {
void record(const char* eventId) { SensorsDataManager::GetInstance()->AddEvent(eventId, false); }
}  // namespace

TabBarWidget::TabBarWidget(QWidget* parent, int draftsCount, int worksCount) : QWidget(parent)
{
    setStyle(new ProxyStyle());
    setObjectName(QStringLiteral("tabBarWidget"));

    auto* outer = new QHBoxLayout(this);
    auto* tabs = new QHBoxLayout();
    outer->addLayout(tabs, 0);
    m_draftBtn = new QPushButton(tr("Drafts(%1)").arg(draftsCount), this);
    m_draftBtn->setObjectName(QStringLiteral("draftBtn"));
    tabs->addWidget(m_draftBtn);
    tabs->addSpacing(18);
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separatorLine"));
    tabs->addWidget(separator);
    tabs->addSpacing(15);
    m_worksBtn = new QPushButton(tr("Local works(%1)").arg(worksCount), this);
    m_worksBtn->setObjectName(QStringLiteral("worksBtn"));
    tabs->addWidget(m_worksBtn);
    tabs->addSpacing(18);

    m_cloudDraftBtn = new QPushButton(tr("Cloud drafts(%1)"));
    m_cloudDraftBtn->setObjectName(QStringLiteral("cloudDraftBtn"));
    m_cloudDraftBtn->hide();

    outer->addStretch(1);

    m_cloudViewBtn = new BIconButton(this);
    m_cloudViewBtn->setText(QStringLiteral("草稿云"));
    m_cloudViewBtn->setObjectName(QStringLiteral("showCloudDraft_btn"));
    m_cloudViewBtn->setIcon(QStringLiteral(":/cloudDraftDownload"), QSize(18, 18));
    m_cloudViewBtn->SetDistance(4);
    m_cloudViewBtn->SetHorizonPadding(8);
    m_cloudViewBtn->setStyleSheet(QStringLiteral("color: #4ACFFF;"));
    m_cloudViewBtn->hide();
    m_cloudViewBtn->setCursor(Qt::PointingHandCursor);

    m_holder = new QWidget(this);
    outer->addWidget(m_holder, 0, Qt::AlignRight);
    outer->addSpacing(12);
    outer->addWidget(m_cloudViewBtn, 0, Qt::AlignTop);

    m_stack = new QStackedLayout(m_holder);
    m_normalPage = new QWidget(m_holder);
    auto* normal = new QHBoxLayout(m_normalPage);
    normal->setSpacing(12);
    m_refreshBtn = new QPushButton(QStringLiteral("刷新"), m_normalPage);
    m_refreshBtn->setObjectName(QStringLiteral("refresh_btn"));
    m_downloadBtn = new QPushButton(QStringLiteral("下载"), m_normalPage);
    m_downloadBtn->setObjectName(QStringLiteral("download_btn"));
    m_batchBtn = new QPushButton(tr("Batch processing"), m_normalPage);
    m_batchBtn->setObjectName(QStringLiteral("batchBtn"));
    for (QPushButton* b : {m_refreshBtn, m_downloadBtn, m_batchBtn})
        normal->addWidget(b, 0, Qt::AlignTop);
    m_refreshBtn->hide();
    m_downloadBtn->hide();

    m_batchPage = new QWidget(m_holder);
    auto* batch = new QHBoxLayout(m_batchPage);
    batch->setSpacing(12);
    m_selectAllBtn = new QPushButton(tr("Multiple choice"), m_batchPage);
    m_deleteBtn = new QPushButton(tr("Delete"), m_batchPage);
    m_cancelBtn = new QPushButton(tr("Cancel"), m_batchPage);
    for (QPushButton* b : {m_selectAllBtn, m_deleteBtn, m_cancelBtn}) {
        b->setObjectName(QStringLiteral("subBatchBtn"));
        batch->addWidget(b, 0, Qt::AlignTop);
    }
    m_stack->addWidget(m_normalPage);
    m_stack->addWidget(m_batchPage);
    m_stack->setCurrentWidget(m_normalPage);

    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/tar_bar.qss"));

    connect(m_draftBtn, &QPushButton::clicked, this, [this] {
        currentTab = 0;
        emit sigDraftWidget();
        m_holder->show();
        m_refreshBtn->hide();
        m_downloadBtn->hide();
        m_stack->setCurrentWidget(m_draftsBatch ? m_batchPage : m_normalPage);
        restyleTabs();
    });
    connect(m_worksBtn, &QPushButton::clicked, this, [this] {
        currentTab = 1;
        emit sigWorksWidget();
        m_holder->hide();
        restyleTabs();
    });
    connect(m_cloudDraftBtn, &QPushButton::clicked, this, [this] {
        currentTab = 2;
        emit sigCloudDraftWidget();
        m_holder->show();
        if (m_cloudBatch) {
            m_stack->setCurrentWidget(m_batchPage);
        } else {
            m_stack->setCurrentWidget(m_normalPage);
            m_refreshBtn->show();
            m_downloadBtn->show();
        }
        restyleTabs();
    });

    connect(m_batchBtn, &QPushButton::clicked, this, [this] {
        m_stack->setCurrentWidget(m_batchPage);
        emit sigBatchShow(true);
        if (currentTab == 0)
            emit GlobalSignal::Instance()->sigIsShowSelected(true);
        record("editor.homepage.draft.multimanage.click");
        if (currentTab == 0)
            m_draftsBatch = 1;
        else if (currentTab == 2)
            m_cloudBatch = 1;
    });
    connect(m_selectAllBtn, &QPushButton::clicked, this, [this] {
        m_selectAll = !m_selectAll;
        emit sigBatchSelected(m_selectAll);
        if (currentTab == 0)
            emit GlobalSignal::Instance()->sigBatchSelectAll(m_selectAll);
        record("editor.homepage.draft.multimanage-all.click");
    });
    connect(m_deleteBtn, &QPushButton::clicked, this, [this] {
        emit sigDeleteBtn();
        record("editor.homepage.draft.multimanage-delete.click");
    });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] {
        m_selectAll = false;
        m_stack->setCurrentWidget(m_normalPage);
        emit sigBatchShow(false);
        if (currentTab == 2) {
            m_refreshBtn->show();
            m_downloadBtn->show();
            m_cloudBatch = 0;
        } else if (currentTab == 0) {
            emit GlobalSignal::Instance()->sigIsShowSelected(false);
            m_refreshBtn->hide();
            m_downloadBtn->hide();
            m_draftsBatch = 0;
        }
    });
    connect(m_cloudViewBtn, &QPushButton::clicked, this, [this] {
        emit sigShowClodDraftView();
        record("editor.homepage.cloud-draft.0.click");
    });

    FileManager* files = FileManager::Instance();
    connect(files, &FileManager::sigDraftListUpdated, this,
            [this](const FileManager::FileList& list) { update(list.size()); });
    connect(files, &FileManager::sigWorksListUpdated, this,
            [this](const FileManager::FileList& list) { updateWorksSize(list.size()); });
}

TabBarWidget::~TabBarWidget() { delete m_cloudDraftBtn; }

void TabBarWidget::update(int count) { m_draftBtn->setText(tr("Drafts(%1)").arg(count)); }

void TabBarWidget::updateWorksSize(int count) { m_worksBtn->setText(tr("Local works(%1)").arg(count)); }

void TabBarWidget::cancelBtn() { m_cancelBtn->click(); }

void TabBarWidget::setWorkWidgetCurrent() { m_worksBtn->click(); }

void TabBarWidget::showCloudDraftTap() { m_cloudDraftBtn->click(); }

bool TabBarWidget::showsBatchPage() const { return m_stack->currentWidget() == m_batchPage; }

bool TabBarWidget::holderVisible() const { return !m_holder->isHidden(); }

void TabBarWidget::setBatchWidget()
{
    m_stack->setCurrentWidget(m_normalPage);
    if (currentTab == 2)
        m_cloudBatch = 0;
    else if (currentTab == 0)
        m_draftsBatch = 0;
}

void TabBarWidget::setCloudDraftBtnVisible(bool visible) { m_cloudViewBtn->setVisible(visible); }

void TabBarWidget::restyleTabs()
{
    const auto rule = [](const char* name, int width, bool selected) {
        return QStringLiteral("#%1 {background: transparent;min-width: %2px;max-width: %2px;min-height: 17px;"
                              "max-height: 17px;font-size: 15px;color: %3;letter-spacing: 0;font-weight: 700;}")
            .arg(QLatin1String(name))
            .arg(width)
            .arg(selected ? QStringLiteral("#9FA1B2") : QStringLiteral("#5C5E70"));
    };
    m_draftBtn->setStyleSheet(rule("draftBtn", 98, currentTab == 0));
    m_worksBtn->setStyleSheet(rule("worksBtn", 117, currentTab == 1));
    m_cloudDraftBtn->setStyleSheet(rule("cloudDraftBtn", 98, currentTab == 2));
}
