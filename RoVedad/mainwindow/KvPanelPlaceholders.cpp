#include "KvPanelPlaceholders.h"

#include "BDraftManager.h"

#include <KivoLog.h>

#include <QLabel>
#include <QVBoxLayout>

KvPanelPlaceholder::KvPanelPlaceholder(const QString& objectName, const QString& title, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    // The panels take the focus when clicked, as the real ones do.
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(QStringLiteral("QFrame#%1{background:#1F1F2A;border:1px solid #2C2D3E;border-radius:4px;}"
                                 "QLabel{color:#6E6F80;font-size:12px;}")
                      .arg(objectName));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void KvPanelPlaceholder::command(const QString& name)
{
    m_commands << name;
    emit commandReceived(name);
}

KvPlayerPlaceholder::KvPlayerPlaceholder(QWidget* parent)
    : KvPanelPlaceholder(QStringLiteral("PlayerPanel"), tr("Player"), parent)
{}

QRect KvPlayerPlaceholder::GetGlobalRenderViewRect() const { return QRect(mapToGlobal(QPoint(0, 0)), size()); }

KvTimelinePlaceholder::KvTimelinePlaceholder(BDraftManager* drafts, QWidget* parent)
    : KvPanelPlaceholder(QStringLiteral("timelineWidget"), tr("Timeline"), parent), m_drafts(drafts)
{
    if (!drafts)
        return;
    connect(drafts, &BDraftManager::sigReadDraft, this,
            [this](const QString&, const QString&, const QJsonObject& snapshot) { loadSnapshot(snapshot); });
    connect(drafts, &BDraftManager::sigSaveOperator, this, [this](const QString& name) {
        m_undo << name;
        m_redo.clear();
    });
    connect(drafts, &BDraftManager::sigMakeTimeLineWidgetSaveDraftFile, this, [this](bool cover) { saveDraft(cover); });
}

void KvTimelinePlaceholder::loadSnapshot(const QJsonObject& snapshot)
{
    m_snapshot = snapshot;
    m_loaded = true;
    emit sigReadDraft(m_snapshot);
    // The tracks are "laid out" at once (the draft manager reads a draft
    // after the opening has returned).
    const QJsonArray tracks = m_snapshot.value(QStringLiteral("tracks")).toArray();
    int clips = 0;
    for (const QJsonValue& track : tracks)
        clips += track.toObject().value(QStringLiteral("clips")).toArray().size();
    emit sigTrackStarted(QStringLiteral("track"));
    emit sigTrackFinished(tracks.size(), clips);
}

void KvTimelinePlaceholder::startNewDraft()
{
    m_snapshot = QJsonObject();
    m_loaded = true;
}

int KvTimelinePlaceholder::saveDraft(bool makeCover)
{
    command(QStringLiteral("saveDraft"));
    if (!m_drafts || !m_loaded) {
        KLOG_WARN("draft not saved: no snapshot was read to write back");
        return -1;
    }
    QJsonObject snapshot = m_snapshot;
    emit sigSaveDraft(snapshot);
    return m_drafts->saveDraft(snapshot, makeCover);
}

void KvTimelinePlaceholder::on_btn_undo_clicked()
{
    command(QStringLiteral("undo"));
    if (!m_undo.isEmpty())
        m_redo << m_undo.takeLast();
}

void KvTimelinePlaceholder::on_btn_redo_clicked()
{
    command(QStringLiteral("redo"));
    if (!m_redo.isEmpty())
        m_undo << m_redo.takeLast();
}
