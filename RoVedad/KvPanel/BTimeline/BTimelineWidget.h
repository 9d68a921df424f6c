// The timeline view: toolbar, ruler and track list, with the shared state
// (BTimelineWidgetConfig) and the draft document (BTimelineWidgetJsonHelper).
//
// This is the frame the other timeline parts hang on: the toolbar holds
// only Undo, Redo, the magnet switch and the main-track mute; scrolling,
// zoom, needles and the overlay come with the full view.
//
// Owns the shared state and the draft document (deleted first, before any
// child widget), answers sigGetConfigPointer synchronously, and keeps the
// usage flags ("audio_record", "screen_record", "rotate") the snapshot
// carries. GUI thread only.
#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class BTimeLineRuler;
class BTimelineWidgetConfig;
class BTimelineWidgetJsonHelper;
class BTrackListWidget;
class QAbstractButton;
class QPushButton;

class BTimelineWidget : public QWidget {
    Q_OBJECT
public:
    explicit BTimelineWidget(QWidget* parent = nullptr);
    ~BTimelineWidget() override;

    // Makes the shared state and the draft document; call once the engine
    // manager has its current timeline.
    void Init();

    BTimelineWidgetConfig* Config() const { return m_config; }
    BTimelineWidgetJsonHelper* JsonHelper() const { return m_jsonHelper; }
    BTimeLineRuler* ruler() const { return m_ruler; }
    BTrackListWidget* trackList() const { return m_trackList; }
    QAbstractButton* magnetSwitch() const;
    QPushButton* undoButton() const { return m_btnUndo; }
    QPushButton* redoButton() const { return m_btnRedo; }
    QPushButton* muteButton() const { return m_btnMute; }
    // The usage flags of the open draft.
    QJsonObject& usageFlags() { return m_usageFlags; }
    // The last message the view showed the user (tests read it).
    QString lastNotice() const { return m_lastNotice; }

    int saveDraft(bool makeCover);
    void UpdateScrollView() {}
    void storylineOrTtvStart();

public slots:
    void slot_getTimeWidgetConfigPointer(BTimelineWidgetConfig** v);
    void undo();
    void redo();
    void on_btn_undo_clicked();
    void on_btn_redo_clicked();
    void on_btn_expandAll_clicked() {}
    // Shows a message for the user over the timeline.
    void ShowNotice(const QString& text);

signals:
    void sigSaveDraft(QJsonObject& object);
    void sigReadDraft(QJsonObject& object);
    void sigAutoSaveDraft(int result);

private:
    BTimelineWidgetConfig* m_config = nullptr;
    BTimelineWidgetJsonHelper* m_jsonHelper = nullptr;
    BTimeLineRuler* m_ruler = nullptr;
    BTrackListWidget* m_trackList = nullptr;
    QPushButton* m_btnUndo = nullptr;
    QPushButton* m_btnRedo = nullptr;
    QPushButton* m_btnMagnet = nullptr;
    QPushButton* m_btnMute = nullptr;
    QJsonObject m_usageFlags;
    QString m_lastNotice;
};
