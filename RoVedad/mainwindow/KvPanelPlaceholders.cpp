#include "KvPanelPlaceholders.h"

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

