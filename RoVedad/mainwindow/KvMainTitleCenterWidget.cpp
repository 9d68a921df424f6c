#include "KvMainTitleCenterWidget.h"

#include "CKvLineEdit.h"
#include "ExportResources.h"
#include "SensorsDataManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>

namespace {

const char* const kStyleSheet =
    "#titleWidget {min-width: 252px;max-width: 252px;min-height: 36px;max-height: 36px;}"
    "#titleLabel {min-height: 16px;max-height: 16px;font-size: 12px;color: #FFFFFF;background:transparent;"
    "border-radius: 2px;font-weight: 400;text-align:center;}"
    "#titleLineEdit {min-width: 180px;max-width: 180px;min-height: 16px;max-height: 16px;font-size: 12px;"
    "color: #FFFFFF;background: transparent;border-radius: 2px;font-weight: 400;text-align:center;"
    "selection-background-color: rgb(106, 133, 240);}"
    "#tvLeftLabel {min-width: 24px;max-width: 24px;min-height: 24px;max-height: 24px;"
    "border-image:url(:/res/svg/monitor/label_tv_left.svg);}"
    "#tvRightLabel {min-width: 24px;max-width: 24px;min-height: 24px;max-height: 24px;"
    "border-image:url(:/res/svg/monitor/label_tv_right.svg);}"
    "#editBtnLabel {min-width: 16px;max-width: 16px;min-height: 16px;max-height: 16px;background: transparent;"
    "border-image:url(:/res/images/export/rename_btn.svg);}";

constexpr int kElideWidth = 180;
constexpr int kRestoreMs = 200;

}  // namespace

KvMainTitleCenterWidget::KvMainTitleCenterWidget(QString name, QWidget* parent)
    : QWidget(parent), projectName(std::move(name))
{
    kivo::InitExportDialogResources();  // the rename pencil
    setStyleSheet(QLatin1String(kStyleSheet));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tvLeftLabel = new QLabel(this);
    m_tvLeftLabel->setObjectName(QStringLiteral("tvLeftLabel"));
    m_tvRightLabel = new QLabel(this);
    m_tvRightLabel->setObjectName(QStringLiteral("tvRightLabel"));

    m_showPage = new QWidget(this);
    auto* showLayout = new QHBoxLayout(m_showPage);
    showLayout->setSpacing(6);
    showLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLabel = new QLabel(projectName, m_showPage);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->installEventFilter(this);
    m_editBtn = new QPushButton(m_showPage);
    m_editBtn->setObjectName(QStringLiteral("editBtnLabel"));
    showLayout->addStretch();
    showLayout->addWidget(m_titleLabel);
    showLayout->addWidget(m_editBtn);
    showLayout->addStretch();

    m_editPage = new QWidget(this);
    auto* editLayout = new QHBoxLayout(m_editPage);
    editLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLineEdit = new CKvLineEdit(m_editPage);
    m_titleLineEdit->setObjectName(QStringLiteral("titleLineEdit"));
    m_titleLineEdit->installEventFilter(this);
    m_titleLineEdit->setMaxLength(80);
    m_titleLineEdit->setText(projectName);
    m_titleLineEdit->setAlignment(Qt::AlignCenter);
    m_titleLineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    editLayout->addStretch();
    editLayout->addWidget(m_titleLineEdit);
    editLayout->addStretch();

    m_pages = new QStackedLayout();
    m_pages->addWidget(m_showPage);
    m_pages->addWidget(m_editPage);
    m_pages->setCurrentWidget(m_showPage);

    layout->addWidget(m_tvLeftLabel);
    layout->addStretch();
    layout->addLayout(m_pages);
    layout->addStretch();
    layout->addWidget(m_tvRightLabel);

    setObjectName(QStringLiteral("titleWidget"));
    m_restoreTimer = new QTimer(this);
    connect(m_restoreTimer, &QTimer::timeout, this, &KvMainTitleCenterWidget::OnRotationShowTimerOut);
    connect(m_editBtn, &QPushButton::clicked, this, &KvMainTitleCenterWidget::OnEditProjectNameBtnClicked);
    connect(m_titleLineEdit, &QLineEdit::editingFinished, this,
            &KvMainTitleCenterWidget::OnProjectNameLineEditFinished);
    connect(m_titleLineEdit, &QLineEdit::textChanged, this, [this](const QString& text) { projectName = text; });
}

KvMainTitleCenterWidget::~KvMainTitleCenterWidget() { m_restoreTimer->stop(); }

bool KvMainTitleCenterWidget::isEditing() const { return m_pages->currentWidget() == m_editPage; }

void KvMainTitleCenterWidget::SetProjectName(const QString& name, bool updateEditor)
{
    m_restoreTimer->stop();
    if (updateEditor)
        m_titleLineEdit->setText(name);
    projectName = name;
    ChangeShowOrEditStatus(true, name);
}

void KvMainTitleCenterWidget::ChangeShowOrEditStatus(bool show, const QString& text)
{
    if (show) {
        m_pages->setCurrentWidget(m_showPage);
        m_titleLabel->setText(m_titleLineEdit->fontMetrics().elidedText(text, Qt::ElideRight, kElideWidth));
        return;
    }
    m_pages->setCurrentWidget(m_editPage);
    m_titleLineEdit->setText(text);
    m_titleLineEdit->setFocus(Qt::OtherFocusReason);
    m_titleLineEdit->selectAll();
}

void KvMainTitleCenterWidget::OnEditProjectNameBtnClicked() { ChangeShowOrEditStatus(false, projectName); }

void KvMainTitleCenterWidget::OnProjectNameLineEditFinished()
{
    projectName = m_titleLineEdit->text();
    ChangeShowOrEditStatus(true, projectName);
    emit signalProjectNameChanged();
    if (m_editFocused) {
        SensorsDataManager::GetInstance()->AddEvent("editor.editor.project.rename.click", false);
        m_editFocused = false;
    }
}

bool KvMainTitleCenterWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched != m_titleLineEdit) {
            projectName = m_titleLineEdit->text();
            ChangeShowOrEditStatus(true, projectName);
        }
        if (watched == m_titleLabel && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ChangeShowOrEditStatus(false, projectName);
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && watched == m_titleLineEdit)
        m_editFocused = true;
    return QWidget::eventFilter(watched, event);
}

void KvMainTitleCenterWidget::OnChangeTitleText(const QString& text, bool autoRestore)
{
    m_restoreTimer->stop();
    if (!text.isEmpty()) {
        if (autoRestore)
            m_restoreTimer->start(kRestoreMs);
        ChangeShowOrEditStatus(true, text);
        m_editBtn->hide();
        return;
    }
    ChangeShowOrEditStatus(true, projectName);
    m_editBtn->show();
}

void KvMainTitleCenterWidget::OnRotationShowTimerOut()
{
    m_restoreTimer->stop();
    ChangeShowOrEditStatus(true, projectName);
    m_editBtn->show();
}
