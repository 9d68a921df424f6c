#include "DraftItem.h"

#include "CKvLineEdit.h"
#include "CKvMenu.h"
#include "DraftWidgetUtils.h"
#include "KvDevTools.h"
#include "SensorsDataManager.h"
#include "ToolTips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using kivo::startpage::kPreviewHeight;
using kivo::startpage::kPreviewWidth;

// --- DraftItemImage ---------------------------------------------------------

DraftItemImage::DraftItemImage(QWidget* parent) : QLabel(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 5);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);

    m_menuButton = new QPushButton(this);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    grid->addWidget(m_menuButton, 0, 1, Qt::AlignRight);
    m_menuButton->hide();
    connect(m_menuButton, &QPushButton::clicked, this, &DraftItemImage::on_menu_button_slots);

    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    grid->addWidget(m_timeLabel, 2, 1);

    m_ttvLabel = new QLabel(this);
    m_ttvLabel->setObjectName(QStringLiteral("ttv_label_"));
    m_ttvLabel->hide();

    m_selectBtn = new QRadioButton(this);
    m_selectBtn->setObjectName(QStringLiteral("selectBtn"));
    m_selectBtn->setAutoExclusive(false);
    m_selectBtn->hide();
    grid->addWidget(m_selectBtn, 0, 1, Qt::AlignRight);

    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/draft_item_image.qss"));

    connect(m_selectBtn, &QRadioButton::clicked, this, [this](bool checked) { m_delete = checked; });
    connect(GlobalSignal::Instance(), &GlobalSignal::sigIsShowSelected, this, [this](bool show) {
        m_batch = show;
        if (show) {
            m_menuButton->hide();
            m_selectBtn->show();
        } else {
            m_selectBtn->hide();
            m_selectBtn->setChecked(false);
            m_delete = false;
        }
    });
}

void DraftItemImage::SetDuration(long long microseconds)
{
    const QString text = kivo::startpage::DurationText(microseconds);
    QFont font;
    font.setPixelSize(10);
    m_timeLabel->setFixedWidth(QFontMetrics(font).boundingRect(text).width() + 10);
    m_timeLabel->setText(text);
    update();
}

void DraftItemImage::setTtvLogoShow(bool show) { m_ttvLabel->setVisible(show); }

void DraftItemImage::SetBatchShow(bool batch)
{
    m_batch = batch;
    if (batch) {
        m_menuButton->hide();
        m_selectBtn->show();
    } else {
        m_selectBtn->hide();
    }
}

void DraftItemImage::SetBatchSelected(bool selected)
{
    m_selectBtn->setChecked(selected);
    m_delete = selected;
}

void DraftItemImage::setSelectBtn(bool checked, bool leave)
{
    if (leave) {
        m_batch = false;
        m_selectBtn->hide();
    }
    m_selectBtn->setChecked(checked);
    m_delete = checked;
}

void DraftItemImage::setPreview(const QPixmap& pixmap, const QSize& shown)
{
    m_pixmap = pixmap;
    m_shown = shown;
    update();
}

void DraftItemImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    if (!m_pixmap.isNull())
        painter.drawPixmap(QRect((kPreviewWidth - m_shown.width()) / 2, (kPreviewHeight - m_shown.height()) / 2,
                                 m_shown.width(), m_shown.height()),
                           m_pixmap);
}

void DraftItemImage::enterEvent(QEvent* event)
{
    QLabel::enterEvent(event);
    if (!m_batch)
        m_menuButton->show();
}

void DraftItemImage::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    m_menuButton->hide();
}

void DraftItemImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        m_menuButton->click();
    else if (event->button() == Qt::LeftButton && m_selectBtn->isVisible())
        m_selectBtn->click();
    QLabel::mouseReleaseEvent(event);
}

void DraftItemImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit doubleClicked();
    SensorsDataManager::GetInstance()->AddEvent("editor.homepage.draft.click", false);
}

void DraftItemImage::on_menu_button_slots()
{
    m_menuButton->hide();
    m_menu = new CKvMenu(window(), false);
    for (const QString& text : {tr("Continue editing"), tr("Rename"), tr("Copy draft"), tr("Delete")}) {
        auto* item = new CKvMenuTextHintItem(text, QString(), m_menu);
        item->setFixedSize(70, 24);
        if (item->layout())
            item->layout()->setContentsMargins(12, 0, 0, 0);
        item->setData(text);
        m_menu->AddItem(item);
        connect(item, &QPushButton::clicked, this, &DraftItemImage::on_btn_triggered);
    }
    m_menu->move(mapTo(window(), m_menuButton->pos() + QPoint(-20, 10)));
    m_menu->show();
}

void DraftItemImage::on_btn_triggered()
{
    auto* item = qobject_cast<CKvMenuItem*>(sender());
    if (!item)
        return;
    const QString data = item->data();
    if (m_menu)
        m_menu->Close();
    auto* sensors = SensorsDataManager::GetInstance();
    if (data == tr("Continue editing")) {
        emit sigEdit();
        sensors->AddEvent("editor.homepage.draft.continue.click", false);
    } else if (data == tr("Rename")) {
        emit sigRename();
        sensors->AddEvent("editor.homepage.draft.rename.click", false);
    } else if (data == tr("Copy draft")) {
        emit sigCopy();
        sensors->AddEvent("editor.homepage.draft.copy-draft.click", false);
    } else if (data == tr("Delete")) {
        emit sigDelete();
        sensors->AddEvent("editor.homepage.draft.delete.click", false);
    }
}

// --- DraftItem --------------------------------------------------------------

DraftItem::DraftItem(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("draftItem"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_preview = new DraftItemImage(this);
    m_preview->setObjectName(QStringLiteral("previewDraftImageLabel"));
    layout->addWidget(m_preview);
    layout->addSpacing(7);

    m_nameStack = new QStackedWidget(this);
    m_nameLabel = new QLabel(m_nameStack);
    m_nameLabel->installEventFilter(this);
    m_nameLabel->setStyleSheet(
        QStringLiteral("QLabel{min-width: 120px;max-width: 120px;min-height: 15px;max-height: 15px;font-size: 12px;"
                       "color: #D2D3DC;qproperty-alignment: AlignLeft AlignVCenter;}"));
    m_nameEdit = new CKvLineEdit(m_nameStack);
    m_nameEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_nameEdit->setObjectName(QStringLiteral("nameLineEdit"));
    m_nameEdit->setMaxLength(80);
    m_nameStack->addWidget(m_nameLabel);
    m_nameStack->addWidget(m_nameEdit);
    layout->addWidget(m_nameStack);
    m_nameTip = new ToolTips(m_nameLabel);

    layout->addSpacing(1);
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(QStringLiteral("lastUsedDateTimeLabel"));
    layout->addWidget(m_dateLabel);
    layout->addStretch(1);

    SetStyleSheetFile(this, QStringLiteral(":/res/styles/start_page/draft_item.qss"));

    connect(m_preview, &DraftItemImage::doubleClicked, this, [this] { emit sigOpen(m_id); });
    connect(m_preview, &DraftItemImage::sigEdit, this, [this] { emit sigOpen(m_id); });
    connect(m_preview, &DraftItemImage::sigRename, this, &DraftItem::OnRename);
    connect(m_preview, &DraftItemImage::sigCopy, this, [this] { emit sigCopy(m_id); });
    connect(m_preview, &DraftItemImage::sigDelete, this, [this] { emit sigDelete(m_id); });
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &DraftItem::OnRenameCompleted);
    connect(GlobalSignal::Instance(), &GlobalSignal::sigBatchSelectAll, this,
            [this](bool select) { m_preview->setSelectBtn(select, false); });
}

void DraftItem::elideName()
{
    m_nameLabel->setText(QFontMetrics(font()).elidedText(m_name, Qt::ElideMiddle, m_nameLabel->width()));
}

void DraftItem::set_name(const QString& name)
{
    m_name = name;
    elideName();
    m_nameTip->SetText(name);
}

void DraftItem::set_last_used_date_time(const QDateTime& time)
{
    m_lastUsed = time;
    m_dateLabel->setText(tr("Update at") + time.toString(QStringLiteral("yyyy/MM/dd")));
}

void DraftItem::setDuration(long long microseconds) { m_preview->SetDuration(microseconds); }

void DraftItem::setTtvLogoShow(bool show) { m_preview->setTtvLogoShow(show); }

void DraftItem::SetPreviewImage(const QImage& image)
{
    QSize shown;
    const QPixmap pixmap = kivo::startpage::FitCover(image, devicePixelRatioF(), &shown);
    m_preview->setPreview(pixmap, shown);
}

void DraftItem::SetBatchShow(bool batch) { m_preview->SetBatchShow(batch); }

void DraftItem::SetBatchSelected(bool selected) { m_preview->SetBatchSelected(selected); }

bool DraftItem::isDelete() const { return m_preview->getIsDelete(); }

void DraftItem::resetSelected() { m_preview->setSelectBtn(false, true); }

bool DraftItem::isEditingName() const { return m_nameStack->currentWidget() == m_nameEdit; }

void DraftItem::OnRename()
{
    m_nameEdit->setText(m_name);
    m_nameStack->setCurrentWidget(m_nameEdit);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
    m_nameEdit->selectAll();
}

void DraftItem::OnRenameCompleted()
{
    const QString text = m_nameEdit->text();
    if (text != m_name) {
        set_name(text);
        emit sigRename(m_id, text);
    }
    m_nameStack->setCurrentWidget(m_nameLabel);
}

void DraftItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideName();
}

bool DraftItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameLabel && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        OnRename();
    return QWidget::eventFilter(watched, event);
}
