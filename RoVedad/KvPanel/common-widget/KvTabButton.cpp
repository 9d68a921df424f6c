#include "KvTabButton.h"

#include "ProxyStyle.h"

#include <QFrame>
#include <QVBoxLayout>

KvTabButton::KvTabButton(QWidget* parent) : KvTabButton(QString(), parent) {}

KvTabButton::KvTabButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setStyleSheet(QStringLiteral(
        "QPushButton{margin:0px;padding:0px;border:none;font-size:12px;color:#9FA1B2;background:transparent;}"
        "QPushButton::checked{color:#FF6490;}"
        "#underline{min-width:16px;max-width:16px;min-height:1px;max-height:1px;background:#FF6490;"
        "border-radius:1px;}"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setStyle(new ProxyStyle());
    auto* layout = new QVBoxLayout(this);
    m_underline = new QFrame(this);
    m_underline->setObjectName(QStringLiteral("underline"));
    m_underline->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_underline->hide();
    layout->addStretch(1);
    layout->addWidget(m_underline, 0, Qt::AlignCenter);
    connect(this, &QPushButton::toggled, m_underline, &QWidget::setVisible);
}

void KvTabButton::setUnderLineStyleSheet(const QString& styleSheet) { m_underline->setStyleSheet(styleSheet); }

void KvTabButton::setHiddenUnderLine(bool hidden) { m_underline->setVisible(!hidden); }
