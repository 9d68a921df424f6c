// The timeline's draft document: the whole editing timeline as one JSON
// object (the snapshot) and back, opening a draft's snapshot file, saving
// through the draft manager on demand and every 15 s, the value uid of the
// timeline, and the snapshot undo history.
//
// The snapshot's top level is defined here; the track list writes "tracks",
// the clip widgets the clip objects, the ruler "ruler", and the main window
// adds its keys through BTimelineWidget::sigSaveDraft (docs/draft-format.md).
//
// Undo works on whole snapshots: every named edit (BEngineManager::
// saveOperator) records the snapshot as a step; undo and redo move along the
// steps and rebuild the timeline from the step they reach, on the next turn
// of the event loop. Steps are kept as compact JSON text, all of them.
//
// One per timeline widget, made by its Init, without a Qt parent; the widget
// deletes it before its children. GUI thread only.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class BTimelineWidget;

struct OperatorInfo {
    QString time;         // "MM.dd  hh:mm:ss.zzz"
    QString operation;    // the edit's name
    QByteArray snapshot;  // compact JSON text
    QByteArray key;       // MD5 of the snapshot with "modifyTime" blanked
};

class BTimelineWidgetJsonHelper : public QObject {
    Q_OBJECT
public:
    explicit BTimelineWidgetJsonHelper(QObject* timelineWidget);
    ~BTimelineWidgetJsonHelper() override;

    QJsonObject toJson();
    // 0 when every track and clip came back; errors says what did not.
    int fromJson(QJsonObject& snapshot, QJsonObject& errors);
    // 1 when the file holds no JSON document, else fromJson's result.
    int readDraft(QString fileNamePath, const QString& flowId);
    int saveDraft(bool makeCover);

    void undo();
    void redo();
    void updateUndoRedoState();
    void reinitialize();

    // ---- history, for the view and tests
    const QList<OperatorInfo>& History() const { return m_history; }
    int CurrentStep() const { return m_current; }
    bool UndoScheduled() const { return undoShecduled; }
    bool RedoScheduled() const { return redoShecduled; }
    // True after a draft opened incompletely, until the first edit.
    bool AutoSaveHeld() const { return m_autoSaveHeld; }
    QTimer* AutoSaveTimer() { return &m_saveTimer; }

    // The snapshot with "modifyTime" blanked, as compact text (what two
    // steps are compared by).
    static QByteArray BlankedText(QJsonObject snapshot);

public slots:
    void slot_saveDraftTimer_timeout();
    QString slot_bengineManager_sigTimelineInfo();
    void slot_btimeline_sigGetTimelineValueUid(QString& value);
    void slot_draftManager_saveOperator(QString key);

signals:
    // A draft finished opening (after its files were probed); result as
    // readDraft's.
    void sigDraftOpened(int result);

private:
    // The draft manager's snapshot: its media files are probed on a worker,
    // then the snapshot file is read and rebuilt.
    void OnReadDraft(const QString& path, const QString& flowId, const QJsonObject& snapshot);
    void Record(const QString& name);
    // An undo (isUndo) or redo request: moves the step and schedules one
    // restoration of its kind.
    void Request(bool isUndo);
    void Restore(bool isUndo);
    void SendOpenEvent(const char* step, const QString& message, const char* code, const QString& flowId);

    QPointer<BTimelineWidget> m_widget;
    QTimer m_saveTimer;
    QList<OperatorInfo> m_history;
    int m_current = -1;
    bool undoShecduled = false;
    bool redoShecduled = false;
    bool m_autoSaveHeld = false;
    int m_openGeneration = 0;
};
