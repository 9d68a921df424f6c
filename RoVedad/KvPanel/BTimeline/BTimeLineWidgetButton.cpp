#include "BTimeLineWidgetButton.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSvgWidget>
#include <QVBoxLayout>

#include "KvShortCutManager.h"

namespace {

const char* const kOptionButtonStyleSheet =
    "#button{min-width:112px;min-height:24px;background:transparent;border-radius:4px;"
    "font-size:12px;color:#FFFFFF;}"
    "#button:hover{background:#4A4B61;}"
    "#iconWidget{min-width:24px;max-width:24px;min-height:24px;max-height:24px;}"
    "#cutShort_label{color:rgba(255,255,255,0.40);}";

const char* const kMenuStyleSheet = "#timelineModeMenu{background:#2C2D3E;border:1px solid #4A4B61;border-radius:4px;}";

}  // namespace

BTimeLineWidgetButton::BTimeLineWidgetButton(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

bool BTimeLineWidgetButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave: update(); break;
    default: break;
    }
    return QPushButton::event(event);
}

BTimeLineWidgetCombobox::BTimeLineWidgetCombobox(QWidget* parent) : QPushButton(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(4);
    mModeIcon = new QSvgWidget(ModeIcon(0), this);
    mModeIcon->setFixedSize(20, 20);
    layout->addWidget(mModeIcon, 0, Qt::AlignCenter);
    auto* arrow = new QSvgWidget(QStringLiteral(":/timelineWidget/res/timelinewidget/image/comboboxIcon.svg"), this);
    arrow->setObjectName(QStringLiteral("arrowIcon"));
    arrow->setFixedSize(arrow->sizeHint().isValid() ? arrow->sizeHint() : QSize(12, 12));
    layout->addWidget(arrow, 0, Qt::AlignCenter);
    connect(this, &QPushButton::clicked, this, &BTimeLineWidgetCombobox::showMenu);
}

QString BTimeLineWidgetCombobox::ModeIcon(int mode)
{
    return mode == 1 ? QStringLiteral(":/timelineWidget/res/timelinewidget/image/spliticon.svg")
                     : QStringLiteral(":/timelineWidget/res/timelinewidget/image/comboboxIcon2.svg");
}

void BTimeLineWidgetCombobox::setMode(int mode)
{
    if (mode != 0 && mode != 1) {
        return;
    }
    emit signalModeChange(mode);
    mModeIcon->load(ModeIcon(mode));
}

bool BTimeLineWidgetCombobox::event(QEvent* event) { return QPushButton::event(event); }

void BTimeLineWidgetCombobox::Choose(int mode)
{
    emit signalModeChange(mode);
    mModeIcon->load(ModeIcon(mode));
    if (m_menu) {
        m_menu->close();
    }
}

void BTimeLineWidgetCombobox::showMenu()
{
    if (m_menu) {
        m_menu->close();
    }
    // A popup of its own; it deletes itself when it closes.
    auto* menu = new QFrame(window(), Qt::Popup | Qt::FramelessWindowHint);
    menu->setObjectName(QStringLiteral("timelineModeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QLatin1String(kMenuStyleSheet));
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    struct Entry {
        int mode;
        QString name;
        KvShortCutManager::EditedShortcut shortcut;
    };
    const Entry entries[] = {{0, tr("select"), KvShortCutManager::SelectTool},
                             {1, tr("split"), KvShortCutManager::SplitTool}};
    const KvShortCutManager::ShortcutMap& map = KvShortCutManager::Instance()->shortcut_map();
    for (const Entry& entry : entries) {
        auto* button = new QPushButton(menu);
        button->setObjectName(QStringLiteral("button"));
        button->setProperty("mode", entry.mode);
        button->setStyleSheet(QLatin1String(kOptionButtonStyleSheet));
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(0, 0, 0, 0);
        row->addSpacing(4);
        auto* icon = new QSvgWidget(ModeIcon(entry.mode), button);
        icon->setObjectName(QStringLiteral("iconWidget"));
        icon->setFixedSize(24, 24);
        row->addWidget(icon);
        auto* label = new QLabel(entry.name, button);
        label->setObjectName(QStringLiteral("buttonLabel"));
        row->addWidget(label, 1);
        const auto it = map.find(entry.shortcut);
        const QString keys = it == map.end() ? QString()
                                             : KvShortCutManager::ShortcutsToDisplayString(
                                                   it->second, QStringLiteral("/"), QStringLiteral("+"));
        auto* shortcut = new QLabel(keys, button);
        shortcut->setObjectName(QStringLiteral("cutShort_label"));
        row->addWidget(shortcut);
        row->addSpacing(8);
        const int mode = entry.mode;
        connect(button, &QPushButton::clicked, this, [this, mode] { Choose(mode); });
        column->addWidget(button);
    }
    m_menu = menu;
    menu->move(mapToGlobal(QPoint(0, height())));
    menu->show();
}
