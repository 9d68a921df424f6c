#include "BTimelineWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "BTimeLineRuler.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "CKvReminderWidget.h"
#include "KivoLog.h"

namespace {

QPushButton* ToolButton(const QString& name, const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setFixedSize(28, 28);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

BTimelineWidget::BTimelineWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BTimelineWidget"));
    // Written as false from the start, so a snapshot reads back as it was
    // written (a flag read back is always a boolean).
    for (const char* key : {"audio_record", "screen_record", "rotate"}) {
        m_usageFlags.insert(QLatin1String(key), false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("timelineToolbar"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 4, 8, 4);
    m_btnUndo = ToolButton(QStringLiteral("btn_undo"),
                           QStringLiteral(":/timelineWidget/res/timelinewidget/image/undo.svg"), toolbar);
    m_btnUndo->setToolTip(tr("Undo"));
    m_btnRedo = ToolButton(QStringLiteral("btn_redo"),
                           QStringLiteral(":/timelineWidget/res/timelinewidget/image/redo.svg"), toolbar);
    m_btnRedo->setToolTip(tr("Redo"));
    m_btnUndo->setEnabled(false);
    m_btnRedo->setEnabled(false);
    m_btnMagnet = ToolButton(QStringLiteral("btn_magnet_switch"),
                             QStringLiteral(":/timelineWidget/res/timelinewidget/image/magnet.svg"), toolbar);
    m_btnMagnet->setToolTip(tr("Main track magnet"));
    m_btnMagnet->setCheckable(true);
    m_btnMagnet->setChecked(true);
    m_btnMute = ToolButton(QStringLiteral("btnMute"),
                           QStringLiteral(":/timelineWidget/res/timelinewidget/image/mute.svg"), toolbar);
    m_btnMute->setToolTip(tr("Mute main track"));
    m_btnMute->setCheckable(true);
    bar->addWidget(m_btnUndo);
    bar->addWidget(m_btnRedo);
    bar->addStretch(1);
    bar->addWidget(m_btnMagnet);
    bar->addWidget(m_btnMute);
    layout->addWidget(toolbar);

    m_ruler = new BTimeLineRuler(this);
    m_ruler->setFixedHeight(24);
    layout->addWidget(m_ruler);

    // The state must answer before the list builds its rows.
    m_config = new BTimelineWidgetConfig(this);
    m_config->registerTimeLienWidget(this);
    m_trackList = new BTrackListWidget(this);
    layout->addWidget(m_trackList, 1);
    connect(m_trackList, &BTrackListWidget::sigGetConfigPointer, this,
            &BTimelineWidget::slot_getTimeWidgetConfigPointer, Qt::DirectConnection);

    connect(m_btnUndo, &QPushButton::clicked, this, &BTimelineWidget::on_btn_undo_clicked);
    connect(m_btnRedo, &QPushButton::clicked, this, &BTimelineWidget::on_btn_redo_clicked);
    connect(m_btnMagnet, &QPushButton::toggled, m_config, [this](bool on) { m_config->setMagnet(on); });
    connect(m_btnMute, &QPushButton::toggled, m_config, [this](bool on) {
        m_config->setMainTrackMute(on);
        m_trackList->MuteMainTrack(on);
    });
}

BTimelineWidget::~BTimelineWidget()
{
    // The document reads the list while it goes; it goes first.
    delete m_jsonHelper;
    m_jsonHelper = nullptr;
    delete m_trackList;
    m_trackList = nullptr;
    m_config->registerTimeLienWidget(nullptr);
    delete m_config;
    m_config = nullptr;
}

void BTimelineWidget::Init()
{
    m_trackList->Init2();
    if (!m_jsonHelper) {
        m_jsonHelper = new BTimelineWidgetJsonHelper(this);
    }
}

QAbstractButton* BTimelineWidget::magnetSwitch() const { return m_btnMagnet; }

void BTimelineWidget::slot_getTimeWidgetConfigPointer(BTimelineWidgetConfig** v)
{
    if (v) {
        *v = m_config;
    }
}

int BTimelineWidget::saveDraft(bool makeCover) { return m_jsonHelper ? m_jsonHelper->saveDraft(makeCover) : -1; }

void BTimelineWidget::storylineOrTtvStart()
{
    if (m_jsonHelper) {
        m_jsonHelper->reinitialize();
    }
    on_btn_expandAll_clicked();
}

void BTimelineWidget::undo()
{
    if (m_jsonHelper) {
        m_jsonHelper->undo();
    }
}

void BTimelineWidget::redo()
{
    if (m_jsonHelper) {
        m_jsonHelper->redo();
    }
}

void BTimelineWidget::on_btn_undo_clicked()
{
    if (m_config->trimingClipWidget() != 0) {
        return;
    }
    undo();
}

void BTimelineWidget::on_btn_redo_clicked()
{
    if (m_config->trimingClipWidget() != 0) {
        return;
    }
    redo();
}

void BTimelineWidget::ShowNotice(const QString& text)
{
    m_lastNotice = text;
    KLOG_INFO("timeline notice: {}", text.toStdString());
    CKvReminderWidget::Show(text, this);
}
