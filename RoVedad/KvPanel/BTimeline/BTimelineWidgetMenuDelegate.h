// The context menus of the track list. The clip menu offers, per clip kind,
// the edit commands of the clicked clip or of the selection and turns the
// chosen row into calls on the track list and its signals. Each opening
// builds a fresh menu (a CKvMenu deletes itself when it closes), so its rows
// always reflect the clip at the moment of the click; menus are held by
// QPointer. A child of the track list. GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include "CKvMenu.h"

class BClipWidget;
class BTrackListWidget;
class QMouseEvent;

class BTimelineWidgetMenuDelegate : public QObject {
    Q_OBJECT
public:
    explicit BTimelineWidgetMenuDelegate(BTrackListWidget* owner);

    // The menu for a release over hit (may be null): not for the left
    // button, nor during a move, undo or redo. True when a menu was shown.
    bool MouseEventShowMenu(BClipWidget* hit, QMouseEvent* event);
    // Builds (does not show) the clip menu of the clicked clip widget.
    void InitClipMenu(BClipWidget* clicked);
    // The keys (display texts) of the clip menu for a clicked clip and the
    // current selection, in row order.
    QStringList ClipMenuKeys(BClipWidget* clicked) const;
    void EnableActions(const QStringList& keys, BClipWidget* clicked);
    CKvMenu* ClipMenu() const { return m_clipMenu; }
    CKvMenu* DenoiseMenu() const { return m_denoiseMenu; }
    // Runs the clip menu's entry of that key on the selection.
    void TriggerClipAction(const QString& key);
    void GeneralSensorEvent(const QString& button);

    // The menu of the key frame at time (ms) of a clip widget.
    void showKeyFrameMenu(BClipWidget* widget, long long time)
    {
        (void)widget;
        (void)time;
    }
    // The menu of the ruler mark at key (ms), at pos in ruler coordinates.
    void showRulerMarkMenu(const QPoint& pos, long long key)
    {
        (void)pos;
        (void)key;
    }

signals:
    // action 1: delete the mark at key; 2: delete all marks.
    void signalRulerMarkClicked(signed char action, long long key);

private slots:
    void slot_clip_menuAction_triggered();
    void slot_clip_denoise_triggered();

private:
    QPointer<BTrackListWidget> m_owner;
    QPointer<CKvMenu> m_keyFrameMenu;
    QPointer<CKvMenu> m_clipMenu;
    QPointer<CKvMenu> m_denoiseMenu;
};
