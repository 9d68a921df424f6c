// Stand-ins for panels of the main editing window until their modules
// exist: the monitor and the timeline. Each is a named, labelled frame that
// answers the calls the window makes and reports each command it receives
// (commandReceived), so the window's routing can be seen.
//
// The timeline stand-in also stands in for the timeline's draft document:
// it keeps the snapshot the draft manager reads when a draft opens,
// unchanged, and writes it back (with the keys the window adds) when the
// draft is saved. It never writes a snapshot it did not read first, so an
// empty timeline never replaces a draft. Undo steps named through
// BEngineManager::saveOperator are kept in memory only.
#pragma once

#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

struct AssetItemInfo;
struct BAssetInfo;
class BDraftManager;

class KvPanelPlaceholder : public QFrame {
    Q_OBJECT
public:
    KvPanelPlaceholder(const QString& objectName, const QString& title, QWidget* parent);

    // Records one command ("undo", "import" ...).
    void command(const QString& name);
    const QStringList& commands() const { return m_commands; }

signals:
    void commandReceived(const QString& name);

private:
    QStringList m_commands;
};

class KvPlayerPlaceholder : public KvPanelPlaceholder {
    Q_OBJECT
public:
    explicit KvPlayerPlaceholder(QWidget* parent);

    void OnPlayFrame() { command(QStringLiteral("playFrame")); }
    void OnShowFullScreen() { command(QStringLiteral("fullScreen")); }
    void OnShowNormalScreen() { command(QStringLiteral("normalScreen")); }
    void OnMoveSelectedClipsPosition(int key) { command(QStringLiteral("move:%1").arg(key)); }
    void OnSetCurrentTimeForPreviewTrimIn() { command(QStringLiteral("trimIn")); }
    void OnSetCurrentTimeForPreviewTrimOut() { command(QStringLiteral("trimOut")); }
    void OnShorcutToCloseMattingStraw() {}
    // The render view's rectangle in global coordinates: the whole stand-in.
    QRect GetGlobalRenderViewRect() const;
};

class KvTimelinePlaceholder : public KvPanelPlaceholder {
    Q_OBJECT
public:
    // Follows the draft manager's reads, operation names and save requests.
    KvTimelinePlaceholder(BDraftManager* drafts, QWidget* parent);

    // Writes the kept snapshot with the window's keys through the draft
    // manager. 0 when written; -1 when nothing was read to write back (or
    // the draft manager refused). makeCover asks for "cover.jpg" too.
    int saveDraft(bool makeCover);
    // Nothing is selected on a stand-in: every edit operation is unsupported.
    bool IsOperationSupported(const QString&) const { return false; }
    // Names of the recorded undo steps, oldest first.
    const QStringList& undoSteps() const { return m_undo; }
    bool hasSnapshot() const { return m_loaded; }
    // A new draft: there is nothing on disk to keep, so an empty snapshot
    // may be written.
    void startNewDraft();

    void on_btn_undo_clicked();
    void on_btn_redo_clicked();
    void on_btn_del_clicked() { command(QStringLiteral("delete")); }
    void Copy() { command(QStringLiteral("copy")); }
    void Cut() { command(QStringLiteral("cut")); }
    void Paste() { command(QStringLiteral("paste")); }
    void OnSelectAll() { command(QStringLiteral("selectAll")); }
    void SetMode(int mode) { command(QStringLiteral("mode:%1").arg(mode)); }
    void on_btn_splite_clicked() { command(QStringLiteral("split")); }
    void on_btn_mark_clicked() { command(QStringLiteral("mark")); }
    void on_bigSlider_clicked() { command(QStringLiteral("zoomIn")); }
    void on_smallSlider_clicked() { command(QStringLiteral("zoomOut")); }
    void on_btn_expandAll_clicked() { command(QStringLiteral("fit")); }
    void PreviousFrame() { command(QStringLiteral("previousFrame")); }
    void NextFrame() { command(QStringLiteral("nextFrame")); }

signals:
    void sigSaveDraft(QJsonObject& snapshot);
    void sigReadDraft(QJsonObject& snapshot);
    void sigAutoSaveDraft(int result);
    void sigAddItem(const AssetItemInfo* item);
    void sigAddItem(const BAssetInfo& asset);
    void sigTrackStarted(QString text);
    void sigTrackFinished(int trackCount, int clipCount);
    void sigDisableWholeViewExceptTimeline(bool disable, QPointer<QWidget>& cover);

private:
    void loadSnapshot(const QJsonObject& snapshot);

    QPointer<BDraftManager> m_drafts;
    QJsonObject m_snapshot;
    bool m_loaded = false;
    QStringList m_undo;
    QStringList m_redo;
};
