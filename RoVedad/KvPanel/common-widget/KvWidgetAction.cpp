#include "KvWidgetAction.h"

#include "KvWidgetResources.h"

#include <QHBoxLayout>
#include <QLabel>

KvWidgetAction::KvWidgetAction(const QString& checkMark, const QString& text, const QString& icon, QWidget* parent)
    : CKvMenuItem(parent)
{
    kivo::InitWidgetResources();
    setObjectName(QStringLiteral("KvWidgetAction"));
    setFixedSize(176, 32);
    setStyleSheet(QStringLiteral("QPushButton#KvWidgetAction{background:transparent;border:none;border-radius:4px;}"
                                 "QPushButton#KvWidgetAction:hover{background:#3A3B4E;}"
                                 "QLabel{color:#FFFFFF;font-size:12px;background:transparent;}"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    m_check = new QLabel(this);
    m_check->setFixedSize(16, 16);
    m_check->setPixmap(QIcon(checkMark).pixmap(16, 16));
    m_check->setVisible(false);
    // The hidden check mark keeps its place, so texts line up.
    QSizePolicy keep = m_check->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_check->setSizePolicy(keep);
    m_text = new QLabel(text, this);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    if (!icon.isEmpty())
        m_icon->setPixmap(QIcon(icon).pixmap(16, 16));
    layout->addWidget(m_check);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_icon);
}

void KvWidgetAction::setSelected(const bool& selected) { m_check->setVisible(selected); }

bool KvWidgetAction::isSelected() const { return m_check->isVisibleTo(this); }
