// The context menus of the track list. The clip menu offers, per clip kind,
// the edit commands of the clicked clip or of the selection and turns the
// chosen row into calls on the track list and its signals. Each opening
// builds a fresh menu (a CKvMenu deletes itself when it closes), so its rows
// always reflect the clip at the moment of the click; menus are held by
// QPointer. The track, mark and key-frame menus are built new at each
// opening too, so a row never acts on the clip or mark of an earlier click.
// A child of the track list. GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>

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

    // The track menu for a release on empty track space: one "Paste" row,
    // offered only when the clipboard holds clips. True when it opened.
    bool showTrackMenu(QMouseEvent* event);
    void InitTrackMenu();
    // The menu of the mark point under the pointer on widget: delete that
    // mark or all marks of the clip. False (nothing opens) when the pointer
    // is on no mark.
    bool ShowClipMarkMenu(BClipWidget* widget);
    // The menu of the ruler mark at key (ms); pos (ruler coordinates) is
    // not used for placement: the menu opens at the cursor.
    void showRulerMarkMenu(const QPoint& pos, long long key);
    // The menu of the key frame at time (ms on the timeline) of a selected
    // clip widget. Always true.
    bool showKeyFrameMenu(BClipWidget* widget, long long time);
    CKvMenu* TrackMenu() const { return m_trackMenu; }
    CKvMenu* ClipMarkMenu() const { return m_clipMarkMenu; }
    CKvMenu* RulerMarkMenu() const { return m_rulerMarkMenu; }
    CKvMenu* KeyFrameMenu() const { return m_keyFrameMenu; }

signals:
    // action 1: delete the mark at key; 2: delete all marks.
    void signalRulerMarkClicked(signed char action, long long key);

private slots:
    void slot_clip_menuAction_triggered();
    void slot_clip_denoise_triggered();
    void slot_track_menuAction_triggered();

private:
    // Closes the menu held in slot, builds a new one with build, stores it
    // in slot and pops it up at the cursor, with the shared state's
    // menu-showing flag raised meanwhile.
    void OpenNew(QPointer<CKvMenu>& slot, const std::function<CKvMenu*()>& build);
    // A new two-row menu of the owner's window, rows (first, "1") and
    // (second, "2") of one width: 36 plus the width of the longer of the
    // two measure texts. chosen gets 1 or 2; the menu closes after it.
    CKvMenu* NewTwoRowMenu(const QString& first, const QString& second, const QString& measureA,
                           const QString& measureB, std::function<void(int)> chosen);

    QPointer<BTrackListWidget> m_owner;
    QPointer<CKvMenu> m_trackMenu;
    QPointer<CKvMenu> m_clipMarkMenu;
    QPointer<CKvMenu> m_rulerMarkMenu;
    QPointer<CKvMenu> m_keyFrameMenu;
    QPointer<CKvMenu> m_clipMenu;
    QPointer<CKvMenu> m_denoiseMenu;
};
