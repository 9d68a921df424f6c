#include "CKvMenu.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const char kMenuStyleSheet[] = "#KvMenu{background:#2C2D3E;border:1px solid #4A4B61;border-radius:8px;}"
                               "#KvDropDownMenu{background:#37384B;border:0px;border-radius:4px;}"
                               "KvStoryPanelMaterialSortItem{color:#D4D4D4;font-size:12px;padding:8px 20px 8px 10px;"
                               "background:0px solid transparent;border-radius:4px;}"
                               "#KvMenuItem{background-color:transparent;padding-left:4px;padding-right:4px;}"
                               "#KvMenuItem:hover{background-color:#4A4B61;}"
                               "#KvMenuSeparator{height:1px;background:#4A4B61;}";

// "border:none" keeps the platform's push-button frame out of the rows.
const char kRowStyleSheet[] =
    "#KvMenuItem{font-size:12px;background-color:#2C2D3E;border:none;}"
    "#KvMenuItem:hover{font-size:12px;background-color:#4A4B61;border-radius:4px;}"
    "#KvMenuIconTextItem{font-size:12px;color:#D2D3DC;background-color:transparent;border:none;}"
    "#KvMenuIconTextItem:hover{font-size:12px;color:#D2D3DC;background-color:#4A4B61;border-radius:4px;}";

const char kEnabledText[] = "color: #D2D3DC; font-size: 12px; background-color: transparent;";
const char kDisabledText[] = "color: rgba(255, 255, 255, 0.3); font-size: 12px; background-color: transparent;";
const char kDisabledHint[] =
    "color: rgba(255, 255, 255, 0.3); opacity: 0.3; font-size: 12px; background-color: transparent;";

QFont rowFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

QLabel* makeTextLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(rowFont());
    return label;
}

QLabel* makeIconLabel(const QString& icon, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("image:url(%1);").arg(icon));
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->setFixedSize(12, 12);
    label->hide();
    return label;
}

}  // namespace

// ------------------------------------------------------------------ rows

CKvMenuItem::CKvMenuItem(QWidget* parent) : QPushButton(parent) {}

CKvMenuTextIconItem::CKvMenuTextIconItem(const QString& text, const QString& icon, QWidget* parent)
    : CKvMenuItem(parent)
{
    setStyleSheet(QLatin1String(kRowStyleSheet));
    setObjectName(QStringLiteral("KvMenuItem"));
    setFixedSize(88, 24);
    m_text = makeTextLabel(text, this);
    m_icon = makeIconLabel(icon, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_text);
    layout->addWidget(m_icon);
}

void CKvMenuTextIconItem::setChecked(const bool& checked)
{
    m_checked = checked;
    m_icon->setVisible(checked);
    m_text->setStyleSheet(QStringLiteral("QLabel{ color : %1; }").arg(checked ? "#FF6490" : "#FFFFFF"));
}

void CKvMenuTextIconItem::setEnabled(bool enabled)
{
    m_text->setStyleSheet(QLatin1String(enabled ? kEnabledText : kDisabledText));
    QWidget::setEnabled(enabled);
}

CKvMenuIconTextItem::CKvMenuIconTextItem(const QString& text, const QString& icon, QWidget* parent)
    : CKvMenuItem(parent)
{
    setStyleSheet(QLatin1String(kRowStyleSheet));
    setObjectName(QStringLiteral("KvMenuIconTextItem"));
    setFixedSize(192, 32);
    m_text = makeTextLabel(text, this);
    m_icon = makeIconLabel(icon, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
}

void CKvMenuIconTextItem::setChecked(const bool& checked)
{
    m_checked = checked;
    m_icon->setVisible(checked);
}

CKvMenuTextHintItem::CKvMenuTextHintItem(const QString& text, const QString& hint, QWidget* parent)
    : CKvMenuItem(parent)
{
    setStyleSheet(QLatin1String(kRowStyleSheet));
    setObjectName(QStringLiteral("KvMenuIconTextItem"));
    setFixedSize(192, 32);
    m_text = makeTextLabel(text, this);
    m_hint = makeTextLabel(hint, this);
    if (hint.isEmpty())
        m_hint->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(m_text);
    layout->addStretch();
    layout->addWidget(m_hint);
}

void CKvMenuTextHintItem::setEnabled(bool enabled)
{
    m_text->setStyleSheet(QLatin1String(enabled ? kEnabledText : kDisabledText));
    m_hint->setStyleSheet(QLatin1String(enabled ? kEnabledText : kDisabledHint));
    QWidget::setEnabled(enabled);
}

// ------------------------------------------------------------------ menu

CKvMenu::CKvMenu(QWidget* parent, bool isSubMenu) : QFrame(parent, Qt::WindowFlags()), m_isSubMenu(isSubMenu)
{
    raise();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setStyleSheet(QLatin1String(kMenuStyleSheet));
    setObjectName(QStringLiteral("KvMenu"));
    m_container = new QFrame();
    m_container->setContentsMargins(0, 0, 0, 0);
    m_container->setObjectName(QStringLiteral("KvMenu"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_container);
    auto* inner = new QVBoxLayout(m_container);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(4);
}

CKvMenu::~CKvMenu()
{
    setAppFilter(false);
    for (CKvMenu* sub : qAsConst(m_subMenus))
        if (sub)
            sub->deleteLater();
}

void CKvMenu::setAppFilter(bool on)
{
    if (on == m_appFilter || !qApp)
        return;
    m_appFilter = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void CKvMenu::AddItem(CKvMenuItem* item)
{
    if (!item)
        return;
    m_container->layout()->addWidget(item);
    item->installEventFilter(m_parentMenu ? static_cast<QObject*>(m_parentMenu) : this);
    m_items << item;
    Update();
}

QPushButton* CKvMenu::AddButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("KvMenuItem"));
    m_container->layout()->addWidget(button);
    Update();
    return button;
}

void CKvMenu::AddSeparator()
{
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("KvMenuSeparator"));
    m_container->layout()->addWidget(line);
    Update();
}

void CKvMenu::Update() { resize(m_container->sizeHint()); }

CKvMenu* CKvMenu::rootMenu()
{
    CKvMenu* menu = this;
    while (menu->m_parentMenu)
        menu = menu->m_parentMenu;
    return menu;
}

void CKvMenu::SetSubMenu(QWidget* item, CKvMenu* subMenu)
{
    if (!item || !subMenu || !m_container->isAncestorOf(item))
        return;
    m_subMenus.insert(item, subMenu);
    subMenu->setAttribute(Qt::WA_DeleteOnClose, false);
    subMenu->SetParentMenu(this);
    subMenu->installEventFilter(rootMenu());
}

QWidget* CKvMenu::GetItemBySubMenu(CKvMenu* subMenu) const
{
    for (auto it = m_subMenus.cbegin(); it != m_subMenus.cend(); ++it)
        if (it.value() == subMenu)
            return it.key();
    return nullptr;
}

void CKvMenu::Popup(const QPoint& globalPos)
{
    // Positions are in the parent's coordinates (the top-level window for
    // the callers), where the menu is moved.
    const QPoint p = parentWidget() ? parentWidget()->mapFromGlobal(globalPos) : globalPos;
    const int W = window()->width();
    const int H = window()->height();
    const int w = width();
    const int h = height();
    const int x = p.x() + w <= W ? p.x() : W - w;
    int y = p.y();
    if (y + h > H)
        y = y >= h ? y - h : 10;
    move(x, y);
    show();
}

void CKvMenu::setSender(QWidget* sender)
{
    m_sender = sender;
    if (sender)
        sender->installEventFilter(this);
}

void CKvMenu::ResetItemsFocusProxy()
{
    for (CKvMenuItem* item : qAsConst(m_items))
        item->setFocusProxy(nullptr);
}

void CKvMenu::Close()
{
    emit Closed();
    close();
    setAppFilter(false);
}

bool CKvMenu::containPosition(const QPoint& globalPos) const
{
    const QRect local = visibleRegion().boundingRect();
    if (!local.isEmpty()) {
        const QRect global(mapToGlobal(local.topLeft()), mapToGlobal(local.bottomRight()));
        if (global.contains(globalPos))
            return true;
    }
    for (CKvMenu* sub : m_subMenus)
        if (sub && sub->containPosition(globalPos))
            return true;
    return false;
}

bool CKvMenu::containItem(QWidget* widget) const
{
    for (CKvMenuItem* item : m_items)
        if (item == widget)
            return true;
    return false;
}

bool CKvMenu::needShow(QObject* watched, QEvent* event)
{
    bool keep = false;
    for (auto it = m_subMenus.cbegin(); it != m_subMenus.cend(); ++it) {
        if (!it.key()->isEnabled()) {
            keep = false;
            continue;
        }
        if (it.value() && it.value()->needShow(watched, event))
            keep = true;
    }
    const bool hoverEnter = event->type() == QEvent::HoverEnter;
    QWidget* ownRow = m_parentMenu ? m_parentMenu->GetItemBySubMenu(this) : nullptr;
    const bool stays = (keep && isVisible()) || (watched == this && hoverEnter) || !m_parentMenu ||
                       (ownRow && watched == ownRow && hoverEnter);
    if (!stays) {
        hide();
        return false;
    }
    if (!isVisible() && ownRow) {
        placeBesideRow(ownRow);
        raise();
        show();
    }
    return true;
}

void CKvMenu::placeBesideRow(QWidget* row)
{
    const QRect win = window()->geometry();
    const QPoint r = row->mapToGlobal(QPoint(0, 0));
    const int w = width();
    const int h = height();
    int x = r.x() + row->width() + 5;
    if ((x - win.left()) + w > win.width())
        x = r.x() - w - 18;
    int y = r.y();
    if ((y - win.top()) + h > win.height())
        y = r.y() - win.top() >= h ? r.y() - h : 10;
    move(pos() + mapFromGlobal(QPoint(x, y)));
}

bool CKvMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (m_parentMenu)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: return true;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!containPosition(mouse->globalPos()) &&
            (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)) {
            Close();
            return mouse->button() == Qt::LeftButton;
        }
        break;
    }
    case QEvent::Shortcut: return true;
    case QEvent::Resize:
        if (watched == parent()) {
            Close();
            return false;
        }
        break;
    case QEvent::HoverEnter:
        if (watched->isWidgetType() && containItem(static_cast<QWidget*>(watched)))
            needShow(watched, event);
        break;
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

void CKvMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        Close();
    QFrame::keyPressEvent(event);
}

void CKvMenu::showEvent(QShowEvent* event)
{
    if (!m_isSubMenu)
        setAppFilter(true);
    QFrame::showEvent(event);
}

void CKvMenu::hideEvent(QHideEvent* event)
{
    setAppFilter(false);
    QFrame::hideEvent(event);
}
