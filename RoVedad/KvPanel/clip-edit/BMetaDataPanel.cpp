#include "BMetaDataPanel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "BEngineManager.h"
#include "EliedTexLabel.h"
#include "KvUtils.h"

BMetaDataPanel::BMetaDataPanel(QWidget* parent) : BPanelInterface(parent)
{
    setObjectName(QStringLiteral("widget_container"));
    setStyleSheet(QStringLiteral("QLabel{color:#5C5E70}"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(15, 24, 15, 24);
    m_layout->setSpacing(16);
    m_layout->addSpacerItem(new QSpacerItem(50, 50, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

void BMetaDataPanel::update(const QPointer<BClip>& clip, qint64 timeStamp)
{
    BPanelInterface::update(clip, timeStamp);
    updateView();
}

void BMetaDataPanel::showEvent(QShowEvent* event)
{
    updateView();
    BPanelInterface::showEvent(event);
}

QStringList BMetaDataPanel::shownValues() const
{
    QStringList out;
    for (EliedTexLabel* label : m_values) {
        if (!label->isHidden()) {
            out << label->text();
        }
    }
    return out;
}

void BMetaDataPanel::updateView()
{
    for (int i = 0; i < m_names.size(); ++i) {
        m_names[i]->hide();
        m_values[i]->hide();
    }
    if (!m_clip) {
        return;
    }
    const QString name = m_clip->AssetInfo().displayName;
    const QString path =
        m_clip->AssetInfo().srcPath.isEmpty() ? m_clip->GetFileNamePath() : m_clip->AssetInfo().srcPath;
    const QString duration = utils::FormatMsToString(m_clip->GetVisibleDuration());
    const QString format = QFileInfo(path).suffix();
    const int kind = m_clip->GetClipType();
    if (kind == 1 || kind == 3) {
        int width = m_clip->property("info_width").toInt();
        int height = m_clip->property("info_height").toInt();
        qma::QmMediaInfo info;
        if (!m_clip->property("getInfo").toBool() && BEngineManager::Inst() &&
            BEngineManager::Inst()->GetMediaInfo(path, info) && info.nWidth > 0) {
            width = info.nWidth;
            height = info.nHeight;
            m_clip->setProperty("getInfo", true);
            m_clip->setProperty("info_height", height);
            m_clip->setProperty("info_width", width);
        }
        addLabel(0, tr("Material name:"), name);
        addLabel(1, tr("Track duration:"), duration);
        addLabel(2, tr("Material format:"), format);
        addLabel(3, tr("Material size:"), QStringLiteral("%1*%2").arg(width).arg(height));
    } else if (kind == 2) {
        addLabel(0, tr("Material name:"), name);
        addLabel(1, tr("Track duration:"), duration);
        addLabel(2, tr("Material format:"), format);
    }
}

void BMetaDataPanel::addLabel(int row, const QString& name, const QString& value)
{
    if (row < m_names.size()) {
        m_names[row]->setText(name);
        m_values[row]->setText(value);
    } else {
        auto* nameLabel = new EliedTexLabel(this);
        nameLabel->setFixedWidth(60);
        nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        nameLabel->setText(name);
        auto* valueLabel = new EliedTexLabel(this);
        valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        valueLabel->setTextElideMode(Qt::ElideRight);
        valueLabel->setText(value);
        auto* rowLayout = new QHBoxLayout;
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(15);
        rowLayout->addWidget(nameLabel);
        rowLayout->addWidget(valueLabel, 1);
        m_names.insert(row, nameLabel);
        m_values.insert(row, valueLabel);
        m_layout->insertLayout(row, rowLayout);
    }
    m_names[row]->show();
    m_values[row]->show();
}
