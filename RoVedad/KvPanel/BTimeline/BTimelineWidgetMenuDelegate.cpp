#include "BTimelineWidgetMenuDelegate.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLayout>
#include <QMouseEvent>

#include "BClip.h"
#include "BClipboard.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "CKvMenu.h"
#include "KvShortCutManager.h"
#include "SensorsDataManager.h"
#include "clipwidget/BClipWidget.h"
#include "trackrules/BTrackRulesDelegate.h"

namespace {

QPointer<BTimeline> Current()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

// The display text of a clip menu entry; it is also the row's key.
QString T(const char* source) { return BTimelineWidgetMenuDelegate::tr(source); }

QString ShortcutHint(KvShortCutManager::EditedShortcut id)
{
    KvShortCutManager* shortcuts = KvShortCutManager::Instance();
    if (!shortcuts) {
        return {};
    }
    const auto it = shortcuts->shortcut_map().find(id);
    if (it == shortcuts->shortcut_map().end()) {
        return {};
    }
    return KvShortCutManager::ShortcutsToDisplayString(it->second, QStringLiteral("/"), QStringLiteral("+"));
}

}  // namespace

BTimelineWidgetMenuDelegate::BTimelineWidgetMenuDelegate(BTrackListWidget* owner) : QObject(owner), m_owner(owner)
{
    kivo::InitTimelineResources();  // the submenu arrow
}

bool BTimelineWidgetMenuDelegate::MouseEventShowMenu(BClipWidget* hit, QMouseEvent* event)
{
    BTimelineWidgetConfig* config = m_owner ? m_owner->Config() : nullptr;
    if (!Current() || !config || event->button() == Qt::LeftButton || config->movingClipWidget() || config->undoing() ||
        config->redoing() || !m_owner->rect().contains(event->pos())) {
        return false;
    }
    if (!hit) {
        if (showTrackMenu(event)) {
            return true;
        }
        config->setAllClipWidgetSelect(false);
        return false;
    }
    if (hit->GetIsMoving()) {
        return false;
    }
    if (!hit->GetSelected()) {
        config->setClipWidgetListSelected({QPointer<BClipWidget>(hit)});
    }
    if (ShowClipMarkMenu(hit)) {
        return true;
    }
    config->setMenuShowing(true);
    InitClipMenu(hit);
    if (m_clipMenu) {
        m_clipMenu->Popup(event->globalPos());
    }
    config->setMenuShowing(false);
    return true;
}

QStringList BTimelineWidgetMenuDelegate::ClipMenuKeys(BClipWidget* clicked) const
{
    QStringList keys{T("Cut"), T("Copy"), T("Delete")};
    const QList<QPointer<BClipWidget>> selected =
        m_owner ? m_owner->GetSelectClipWidgets() : QList<QPointer<BClipWidget>>();
    if (selected.size() >= 2) {
        bool allPlaceholders = true;
        for (const QPointer<BClipWidget>& w : selected) {
            allPlaceholders = allPlaceholders && (!w || w->Type() == qma::ClipBlack);
        }
        return allPlaceholders ? QStringList{T("Delete")} : keys;
    }
    BClip* clip = clicked ? clicked->GetClip() : nullptr;
    if (!clip) {
        return keys;
    }
    const auto list = [](std::initializer_list<const char*> sources) {
        QStringList out;
        for (const char* s : sources) {
            out << T(s);
        }
        return out;
    };
    switch (clip->GetClipType()) {
    case qma::ClipVideo:
        if (clip->GetAudioChannels() != 0) {
            return list({"Cut", "Copy", "Delete", "Replace", "Mute", "UnMute", "AVSplite", "ResumeAV", "Denoise",
                         "AddMark", "DeleteAllMark", "Freeze", "Upend", "UnUpend", "Mirror"});
        }
        return list(
            {"Cut", "Copy", "Delete", "Replace", "AddMark", "DeleteAllMark", "Freeze", "Upend", "UnUpend", "Mirror"});
    case qma::ClipAudio:
        return list({"Cut", "Copy", "Delete", "Mute", "UnMute", "Denoise", "AddMark", "DeleteAllMark"});
    case qma::ClipPicture: return list({"Cut", "Copy", "Delete", "Replace", "AddMark", "DeleteAllMark", "Mirror"});
    case qma::ClipSticker: return list({"Cut", "Copy", "Delete", "Mirror"});
    case qma::ClipThreeSeries:
    case qma::ClipTransition:
    case qma::ClipBlack: return {T("Delete")};
    default: return keys;
    }
}

void BTimelineWidgetMenuDelegate::InitClipMenu(BClipWidget* clicked)
{
    if (!clicked || !m_owner || (m_keyFrameMenu && m_keyFrameMenu->isVisible())) {
        return;
    }
    BTimelineWidgetConfig* config = m_owner->Config();
    if (config) {
        config->setMenuShowing(true);
    }
    m_clipMenu = new CKvMenu(m_owner->window());
    const QStringList keys = ClipMenuKeys(clicked);
    for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys[i];
        if (key == T("Denoise")) {
            auto* row = new CKvMenuTextIconItem(key, QStringLiteral(":/res/svg/browser/icon_menu_more.svg"));
            // The arrow says the row opens a submenu, so it shows whether or not the row is checked.
            row->iconLabel()->setFixedSize(8, 8);
            row->iconLabel()->show();
            row->setData(key);
            row->setFixedSize(192, 24);
            m_clipMenu->AddItem(row);
            m_denoiseMenu = new CKvMenu(m_owner->window(), true);
            const char* levels[] = {"none", "low", "middle", "high"};
            for (int level = 0; level < 4; ++level) {
                auto* item =
                    new CKvMenuIconTextItem(T(levels[level]), QStringLiteral(":/res/svg/monitor/btn_select.svg"));
                item->setData(QString::number(level));
                item->setFixedSize(52, 24);
                connect(item, &QPushButton::clicked, this, &BTimelineWidgetMenuDelegate::slot_clip_denoise_triggered);
                m_denoiseMenu->AddItem(item);
            }
            m_clipMenu->SetSubMenu(row, m_denoiseMenu);
            m_denoiseMenu->hide();
        } else {
            QString hint;
            if (key == T("Cut")) {
                hint = ShortcutHint(KvShortCutManager::Cut);
            } else if (key == T("Copy")) {
                hint = ShortcutHint(KvShortCutManager::Copy);
            } else if (key == T("Delete")) {
                hint = ShortcutHint(KvShortCutManager::Delete);
            }
            auto* row = new CKvMenuTextHintItem(key, hint);
            row->setData(key);
            row->setFixedSize(192, 24);
            connect(row, &QPushButton::clicked, this, &BTimelineWidgetMenuDelegate::slot_clip_menuAction_triggered);
            m_clipMenu->AddItem(row);
        }
        if (i + 1 < keys.size() && (keys[i + 1] == T("Mute") || keys[i + 1] == T("AddMark"))) {
            m_clipMenu->AddSeparator();
        }
    }
    EnableActions(keys, clicked);
    if (config) {
        config->setMenuShowing(false);
    }
}

void BTimelineWidgetMenuDelegate::EnableActions(const QStringList& keys, BClipWidget* clicked)
{
    if (!m_clipMenu || !clicked) {
        return;
    }
    BClip* clip = clicked->GetClip();
    BTimelineWidgetConfig* config = m_owner ? m_owner->Config() : nullptr;
    const bool detached = clip && clip->IsAudioDetached();
    const bool muted = clip && clip->IsAudioMuted();
    const bool trackMuted = clip && clip->IsTrackMuted();
    const int mainRow = m_owner && m_owner->MiddleTrackWidget() ? m_owner->MiddleTrackWidget()->Index() : -1;
    const bool mainMute = detached || (clip && clip->GetTrackIndex() == mainRow && config && config->mainTrackMute());
    const bool gif = clip && clip->GetFileNamePath().toLower().contains(QStringLiteral(".gif"));
    for (CKvMenuItem* row : m_clipMenu->GetItems()) {
        const QString key = row->data();
        if (!keys.contains(key)) {
            row->hide();
            continue;
        }
        bool visible = true;
        bool enabled = true;
        if (key == T("Mute")) {
            visible = !muted && !trackMuted && !detached;
        } else if (key == T("UnMute")) {
            visible = muted || trackMuted || mainMute;
            enabled = !mainMute;
        } else if (key == T("AVSplite")) {
            visible = !detached;
        } else if (key == T("ResumeAV")) {
            visible = detached;
        } else if (key == T("DeleteAllMark")) {
            visible = enabled = !clicked->GetMarkSet().isEmpty();
        } else if (key == T("Denoise")) {
            enabled = !(detached || muted || trackMuted || gif);
        } else if (key == T("Upend")) {
            visible = !(clip && clip->IsUpended());
        } else if (key == T("UnUpend")) {
            visible = clip && clip->IsUpended();
        }
        row->setVisible(visible);
        if (auto* hinted = qobject_cast<CKvMenuTextHintItem*>(row)) {
            hinted->setEnabled(enabled);
        } else if (auto* iconRow = qobject_cast<CKvMenuTextIconItem*>(row)) {
            iconRow->setEnabled(enabled);
        } else {
            row->setEnabled(enabled);
        }
        if (key == T("Denoise") && enabled && m_denoiseMenu) {
            const QList<CKvMenuItem*> levels = m_denoiseMenu->GetItems();
            const int level = clicked->GetDenosieLevel();
            if (level >= 0 && level < levels.size()) {
                if (auto* tick = qobject_cast<CKvMenuIconTextItem*>(levels[level])) {
                    tick->setChecked(true);
                }
            }
        }
    }
    m_clipMenu->Update();
}

void BTimelineWidgetMenuDelegate::slot_clip_menuAction_triggered()
{
    if (m_clipMenu) {
        m_clipMenu->close();
    }
    auto* row = qobject_cast<CKvMenuItem*>(sender());
    if (row) {
        TriggerClipAction(row->data());
    }
}

void BTimelineWidgetMenuDelegate::TriggerClipAction(const QString& key)
{
    if (!m_owner) {
        return;
    }
    if (!m_owner->IsOperationSupported(key)) {
        m_owner->ProcessUnsupportOp(QString());
        return;
    }
    const QPointer<BTimeline> timeline = Current();
    if (timeline) {
        timeline->Stop(false);
    }
    const QList<QPointer<BClipWidget>> selected = m_owner->GetSelectClipWidgets();
    const QPointer<BClipWidget> first = selected.isEmpty() ? QPointer<BClipWidget>() : selected.first();
    const int kind = first && first->GetClip() ? first->GetClip()->GetClipType() : 0;
    const auto record = [](const char* name) {
        if (BEngineManager::Inst()) {
            BEngineManager::Inst()->saveOperator(QLatin1String(name));
        }
    };
    const auto refuse = [this] { m_owner->ShowReminder(T("not permitted about this type")); };

    if (key.contains(T("Delete")) && key != T("DeleteAllMark")) {
        m_owner->DeleteSelectedClipWidget();
    } else if (key.contains(T("Cut"))) {
        m_owner->CutClipWidget(nullptr);
    } else if (key.contains(T("Copy"))) {
        m_owner->CopyClipWidget();
    } else if (key.contains(T("Replace"))) {
        m_owner->OpenReplaceFileDialog();
    } else if (key == T("Mute") || key == T("UnMute")) {
        emit m_owner->sigMuteAudio(key == T("Mute"));
        if (first) {
            first->UpdateGeo();
        }
        record("slot_clip_menuAction_triggered");
    } else if (key == T("AVSplite")) {
        if (kind != qma::ClipVideo) {
            refuse();
            return;
        }
        m_owner->SplitAudioFromClipWidget(first);
        emit m_owner->sigClipAudioDetached(true);
        record("av_splite");
        GeneralSensorEvent(QStringLiteral("22:分离音频"));
    } else if (key == T("ResumeAV")) {
        if (kind != qma::ClipVideo) {
            refuse();
            return;
        }
        m_owner->ResumeAudioInClipWidget(first);
        emit m_owner->sigClipAudioDetached(false);
        record("resume_av");
    } else if (key == T("AddMark")) {
        emit m_owner->sigAddMark();
    } else if (key == T("DeleteAllMark")) {
        if (first) {
            first->ClearMarkPoint();
        }
        emit m_owner->sigMarkRemoved();
    } else if (key == T("Freeze")) {
        const long long now = timeline ? static_cast<long long>(timeline->GetCurPos()) : 0;
        if (m_owner->GetFitSplitClip(now)) {
            emit m_owner->sigClipFreeze();
        } else {
            m_owner->ShowReminder(T("Can not freeze at this time!"));
        }
    } else if (key == T("Upend") || key == T("UnUpend")) {
        if (timeline) {
            timeline->Stop(false);
        }
        if (kind != qma::ClipVideo) {
            refuse();
            return;
        }
        emit m_owner->sigUpendVideo(!first->GetClip()->IsUpended());
    } else if (key == T("Mirror")) {
        if (timeline) {
            timeline->Stop(false);
        }
        if (kind != qma::ClipVideo && kind != qma::ClipPicture && kind != qma::ClipSticker) {
            refuse();
            return;
        }
        emit m_owner->sigFlipVideo(true);
    }
}

void BTimelineWidgetMenuDelegate::slot_clip_denoise_triggered()
{
    if (m_clipMenu) {
        m_clipMenu->close();
    }
    auto* row = qobject_cast<CKvMenuItem*>(sender());
    if (!row || !m_owner) {
        return;
    }
    const int level = row->data().toInt();
    const QList<QPointer<BClipWidget>> selected = m_owner->GetSelectClipWidgets();
    if (selected.isEmpty() || !selected.first()) {
        return;
    }
    selected.first()->SetDenoiseLevel(level);
    emit m_owner->sigClipDenoise(level);
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("slot_clip_denoise_triggered"));
    }
}

void BTimelineWidgetMenuDelegate::GeneralSensorEvent(const QString& button)
{
    BEngineManager* engine = BEngineManager::Inst();
    const std::string draft =
        engine && engine->getDraftManager() ? engine->getDraftManager()->uid().toStdString() : std::string();
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.all.click",
                                                {{"draft_id", draft}, {"Button_name", button.toStdString()}}, false);
}

// ------------------------------------------------------------ track menu

namespace {

constexpr const char* kPastingProperty = "tracklistwidget is pasting clipwidget by mousePos";

void Record(const char* name)
{
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QLatin1String(name));
    }
}

}  // namespace

bool BTimelineWidgetMenuDelegate::showTrackMenu(QMouseEvent* event)
{
    const QPointer<BTimeline> timeline = Current();
    if (!timeline || !m_owner || !event || event->button() == Qt::LeftButton) {
        return false;
    }
    const QPointer<BClipboard> clipboard = timeline->Clipboard();
    if (!clipboard || clipboard->Count() == 0) {
        return false;
    }
    OpenNew(m_trackMenu, [this] {
        InitTrackMenu();
        return m_trackMenu.data();
    });
    return true;
}

void BTimelineWidgetMenuDelegate::InitTrackMenu()
{
    if (m_trackMenu) {
        m_trackMenu->Close();
    }
    m_trackMenu = new CKvMenu(m_owner->window());
    m_trackMenu->setWindowFlags(m_trackMenu->windowFlags() | Qt::FramelessWindowHint);
    m_trackMenu->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new CKvMenuTextHintItem(T("Paste"), QString());
    row->setData(T("Paste"));
    row->setFixedSize(54, 32);
    connect(row, &QPushButton::clicked, this, &BTimelineWidgetMenuDelegate::slot_track_menuAction_triggered);
    m_trackMenu->AddItem(row);
    m_trackMenu->Update();
}

void BTimelineWidgetMenuDelegate::slot_track_menuAction_triggered()
{
    if (m_trackMenu) {
        m_trackMenu->Close();
    }
    if (!m_owner) {
        return;
    }
    m_owner->setProperty(kPastingProperty, true);
    bool placed = false;
    auto* row = qobject_cast<CKvMenuItem*>(sender());
    if (row && row->data() == T("Paste") && m_owner->RulesDelegate()) {
        const int before = m_owner->GetAllClipWidgetList().size();
        m_owner->RulesDelegate()->pasteTo(QPointF(m_owner->mapFromGlobal(QCursor::pos())));
        m_owner->UpdateView();
        placed = m_owner->GetAllClipWidgetList().size() != before;
    }
    m_owner->setProperty(kPastingProperty, false);
    if (const QPointer<BTimeline> timeline = Current()) {
        emit timeline->sigTimelineDurationChanged(-1);
    }
    // A paste that placed nothing leaves no undo step.
    if (placed) {
        Record("slot_track_menuAction_triggered");
    }
}

// ------------------------------------------------- mark and key-frame menus

void BTimelineWidgetMenuDelegate::OpenNew(QPointer<CKvMenu>& slot, const std::function<CKvMenu*()>& build)
{
    BTimelineWidgetConfig* config = m_owner->Config();
    if (config) {
        config->setMenuShowing(true);
    }
    if (slot) {
        slot->Close();
    }
    slot = build();
    if (slot) {
        slot->Popup(QCursor::pos());
    }
    if (config) {
        config->setMenuShowing(false);
    }
}

CKvMenu* BTimelineWidgetMenuDelegate::NewTwoRowMenu(const QString& first, const QString& second,
                                                    const QString& measureA, const QString& measureB,
                                                    std::function<void(int)> chosen)
{
    auto* menu = new CKvMenu(m_owner->window());
    QList<CKvMenuTextHintItem*> rows;
    for (const QString& text : {first, second}) {
        auto* row = new CKvMenuTextHintItem(text, QString());
        row->setData(QString::number(rows.size() + 1));
        if (row->layout()) {
            row->layout()->setContentsMargins(12, 0, 24, 0);
        }
        rows.append(row);
    }
    // The text with more characters is measured; the second on a tie.
    const QString& measured = measureA.size() > measureB.size() ? measureA : measureB;
    const int width = 36 + rows.first()->textLabel()->fontMetrics().horizontalAdvance(measured);
    const QPointer<CKvMenu> guard(menu);
    for (CKvMenuTextHintItem* row : rows) {
        row->setFixedSize(width, 24);
        const int choice = row->data().toInt();
        connect(row, &QPushButton::clicked, this, [guard, chosen, choice] {
            chosen(choice);
            if (guard) {
                guard->Close();
            }
        });
        menu->AddItem(row);
    }
    menu->Update();
    return menu;
}

bool BTimelineWidgetMenuDelegate::ShowClipMarkMenu(BClipWidget* widget)
{
    if (!Current() || !m_owner || !widget || !widget->GetClip()) {
        return false;
    }
    const long long mark = widget->mouseUnderMarkPoint();
    if (mark < 0) {
        return false;
    }
    // Always a new menu: one left open from an earlier click would still be
    // bound to that click's clip and mark.
    const QPointer<BClipWidget> target(widget);
    const QPointer<BTrackListWidget> owner = m_owner;
    OpenNew(m_clipMarkMenu, [&] {
        return NewTwoRowMenu(T("DeleteMark"), T("DeleteAllMark"), T("DeleteMark"), T("DeleteAllMark"),
                             [target, owner, mark](int choice) {
                                 if (!target || !target->GetClip()) {
                                     return;
                                 }
                                 if (choice == 1) {
                                     target->DeleteMarkPoint(mark);
                                 } else {
                                     target->ClearMarkPoint();
                                 }
                                 if (owner) {
                                     emit owner->sigMarkRemoved();
                                 }
                             });
    });
    return true;
}

void BTimelineWidgetMenuDelegate::showRulerMarkMenu(const QPoint& pos, long long key)
{
    (void)pos;
    if (!Current() || !m_owner) {
        return;
    }
    const QPointer<BTimelineWidgetMenuDelegate> self(this);
    OpenNew(m_rulerMarkMenu, [&] {
        return NewTwoRowMenu(
            T("Delete"), T("DeleteAllMark"), T("DeleteMark"), T("DeleteAllMark"), [self, key](int choice) {
                if (!self) {
                    return;
                }
                if (self->m_owner && self->m_owner->Config()) {
                    self->m_owner->Config()->setMenuShowing(false);
                }
                emit self->signalRulerMarkClicked(static_cast<signed char>(choice), choice == 1 ? key : -1);
            });
    });
}

bool BTimelineWidgetMenuDelegate::showKeyFrameMenu(BClipWidget* widget, long long time)
{
    if (!m_owner) {
        return true;
    }
    const QPointer<BClipWidget> target(widget);
    OpenNew(m_keyFrameMenu, [&] {
        return NewTwoRowMenu(T("Delete"), T("Delete All"), T("Delete"), T("Delete All"), [target, time](int choice) {
            BClip* clip = target ? target->GetClip() : nullptr;
            if (!clip) {
                return;
            }
            if (choice == 1) {
                // Key-frame times count from the clip's start on the timeline.
                clip->DeleteKeyframeByTimestamp(time - clip->GetInPoint());
                emit target->sigKeyFrameDeleteActionTriggered(clip, time);
                Record("keyFrameDeleteAction");
            } else {
                clip->DeleteAllKeyframe();
                emit target->sigKeyFrameDeleteAllActionTriggered(clip);
                Record("keyFrameDeleteAllAction");
            }
        });
    });
    return true;
}
