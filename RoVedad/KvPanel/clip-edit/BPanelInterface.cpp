#include "BPanelInterface.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

#include "BFrameGrid.h"
#include "BPanelResources.h"
#include "ClipEditMiddle.h"
#include "SensorsDataManager.h"

namespace panelutil {

qint64 Grid(qint64 ms) { return BFrameGrid::SnapMs(static_cast<double>(ms)); }

void SetStyleSheetFile(QWidget* widget, const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        widget->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
}

void AddEvent(const std::string& id, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    SensorsDataManager::GetInstance()->AddEvent(id, pairs, false);
}

}  // namespace panelutil

BPanelInterface::BPanelInterface(QWidget* parent, ClipEditMiddle* middle) : QFrame(parent), m_clipEditMiddle(middle)
{
    kivo::InitPanelResources();
}

BPanelInterface::~BPanelInterface() = default;

void BPanelInterface::setTimeStamp(qint64 timeStamp)
{
    if (!m_clip) {
        return;
    }
    m_inPoint = panelutil::Grid(m_clip->GetInPoint());
    m_outPoint = panelutil::Grid(m_clip->GetOutPoint());
    if (timeStamp >= m_inPoint && timeStamp <= m_outPoint) {
        m_timeStamp = timeStamp;
        m_timeStampInClip = true;
    } else {
        m_timeStampInClip = false;
        m_timeStamp = timeStamp < m_inPoint ? m_inPoint : m_outPoint;
    }
}

void BPanelInterface::setClip(QPointer<BClip> clip) { m_clip = clip; }

void BPanelInterface::setClips(QList<QPointer<BClip>> clips) { m_clips = clips; }

void BPanelInterface::update(QList<QPointer<BClip>> clips) { setClips(clips); }

void BPanelInterface::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    if (!clip) {
        return;
    }
    m_clip = clip;
    m_clipType = clip->GetClipType();
    setTimeStamp(timeStamp);
}

void BPanelInterface::update(qint64 timeStamp) { setTimeStamp(timeStamp); }

void BPanelInterface::clear()
{
    m_clip = nullptr;
    m_timeStamp = 0;
    m_clips.clear();
}

void BPanelInterface::showEvent(QShowEvent* event)
{
    if (m_clipEditMiddle) {
        m_clipEditMiddle->OnNotify();
    }
    QFrame::showEvent(event);
}

void BPanelInterface::slotAshClick()
{
    QDialog dialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setAttribute(Qt::WA_TranslucentBackground);
    dialog.setFixedSize(380, 204);
    dialog.setWindowTitle(tr("KIVO"));
    panelutil::SetStyleSheetFile(&dialog, QStringLiteral(":/res/styles/start_page/message_box.qss"));
    auto* inner = new QWidget(&dialog);
    inner->setObjectName(QStringLiteral("SuerMessageBox"));
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignCenter);
    layout->addSpacing(15);
    auto* title = new QLabel(tr("Don't support multiple adjustment with keyframe now~"), inner);
    title->setStyleSheet(QStringLiteral("font-size:15px;"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addSpacing(15);
    auto* text = new QLabel(tr("The selected material contains keyframe for this property"), inner);
    text->setStyleSheet(QStringLiteral("font-size:12px;"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addSpacing(20);
    auto* row = new QWidget(inner);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addSpacing(50);
    auto* button = new QPushButton(tr("I know"), row);
    button->setObjectName(QStringLiteral("Cancel"));
    button->setStyleSheet(QStringLiteral("background-color:#ff6490"));
    connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    rowLayout->addWidget(button);
    rowLayout->addSpacing(20);
    rowLayout->addSpacing(50);
    layout->addWidget(row);
    layout->addSpacing(10);
    auto* outer = new QVBoxLayout(&dialog);
    outer->addWidget(inner);
    dialog.exec();
}
