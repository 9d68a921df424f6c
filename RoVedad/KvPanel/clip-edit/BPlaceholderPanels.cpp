#include "BPlaceholderPanels.h"

#include <QLabel>
#include <QVBoxLayout>

BPlaceholderPanel::BPlaceholderPanel(QWidget* parent, ClipEditMiddle* middle) : BPanelInterface(parent, middle)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("not available yet"), this);
    label->setObjectName(QStringLiteral("placeholderLabel"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
