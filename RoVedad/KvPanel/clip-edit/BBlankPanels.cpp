#include "BBlankPanels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "ToolTips.h"

namespace {

QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(60);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel* Centred(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

BBlankPanel::BBlankPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("widget_container"));
    setStyleSheet(QStringLiteral("QLabel{color:#5C5E70}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 24, 15, 24);
    layout->setSpacing(16);
    auto* row1 = new QHBoxLayout;
    row1->setContentsMargins(0, 0, 0, 0);
    row1->setSpacing(15);
    row1->addWidget(Caption(tr("Draft name"), this));
    m_name = new QLabel(this);
    m_name->setAlignment(Qt::AlignLeft);
    row1->addWidget(m_name);
    auto* row2 = new QHBoxLayout;
    row2->setContentsMargins(0, 0, 0, 0);
    row2->setSpacing(15);
    row2->addWidget(Caption(tr("Draft location"), this));
    m_location = new QLabel(this);
    m_location->setAlignment(Qt::AlignLeft);
    row2->addWidget(m_location);
    row2->addStretch();
    m_locationTip = new ToolTips(m_location);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addSpacerItem(new QSpacerItem(50, 50, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

void BBlankPanel::onDraftPathChange()
{
    const QString folder = BDraftManager::draftFolderPath();
    m_location->setText(folder);
    m_locationTip->SetText(folder);
    BEngineManager* engine = BEngineManager::Inst();
    if (engine && engine->getDraftManager()) {
        m_name->setText(engine->getDraftManager()->draftName());
    }
}

void BBlankPanel::showEvent(QShowEvent* event)
{
    onDraftPathChange();
    BPanelInterface::showEvent(event);
}

BWarningPanel::BWarningPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("widget_container_blank2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->addSpacerItem(new QSpacerItem(50, 50, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("label_multi1"));
    picture->setFixedSize(180, 100);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("border-image: url(:/res/svg/panel/multiselect-panel.svg);"));
    row->addWidget(picture);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(Centred("label_multi2", tr("Multiple classes materials selected"), this));
    layout->addWidget(
        Centred("label_multi3", tr("The current status does not support any editing and adjustment!"), this));
    layout->addSpacerItem(new QSpacerItem(100, 100, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

BSrcMissWarningPanel::BSrcMissWarningPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("widget_container_blank2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 24, 15, 24);
    layout->addSpacerItem(new QSpacerItem(50, 50, QSizePolicy::Minimum, QSizePolicy::Minimum));
    layout->addWidget(Centred("label_multi2", tr("The Source asset is missing"), this));
    layout->addWidget(Centred("label_multi3", tr("Currently not support editing this asset"), this));
    layout->addSpacerItem(new QSpacerItem(100, 100, QSizePolicy::Expanding, QSizePolicy::Expanding));
}
