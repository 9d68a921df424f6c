#include "BPromptWidget.h"

#include "HotZoneWhiteList.h"
#include "KvLocalSettings.h"
#include "KvUtils.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kStore[] = "prompt_widget_register";

// The signed-in user's id; empty until the account profile is part of the
// editor (everyone then shares the "-<version>" group).
QString signedInUserId() { return QString(); }

}  // namespace

QString BPromptWidget::Group() { return signedInUserId() + QLatin1Char('-') + utils::GetProjectVersion(); }

QString BPromptWidget::ReadIniFile(const QString& group, const QString& key)
{
    KvLocalSettings store(QString::fromLatin1(kStore));
    return store.value(QStringLiteral("%1/%2").arg(group, key)).toString();
}

void BPromptWidget::WriteIniFile(const QString& key, const QString& value)
{
    KvLocalSettings store(QString::fromLatin1(kStore));
    store.beginGroup(Group());
    store.setValue(key, value);
    store.endGroup();
}

bool BPromptWidget::IsFirstOpen(const QString& id)
{
    {
        KvLocalSettings store(QString::fromLatin1(kStore));
        if (!store.IsConfigExit())
            return true;
    }
    return ReadIniFile(Group(), id) != QLatin1String("false");
}

BPromptWidget::BPromptWidget(QWidget* anchor, const QString& id, const QString& title, const QString& description,
                             QWidget* parent)
    : QWidget(parent), m_title(title), m_description(description)
{
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(192, 96);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* card = new QFrame(this);
    card->setFixedSize(192, 96);
    card->setStyleSheet(QStringLiteral("background: #2C2D3E; border-radius: 4px;"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 17);
    auto* titleLabel = new QLabel(card);
    titleLabel->setFixedSize(160, 17);
    titleLabel->setWordWrap(true);
    titleLabel->setText(title);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 12px;color: rgba(255,255,255,0.80);"));
    auto* descriptionLabel = new QLabel(card);
    descriptionLabel->setFixedSize(160, 42);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setText(description);
    descriptionLabel->setStyleSheet(QStringLiteral("font-size: 10px;color: rgba(255,255,255,0.60);font-weight: 400;"));
    layout->addWidget(titleLabel);
    layout->addWidget(descriptionLabel);

    if (anchor) {
        const QPoint g = anchor->mapToGlobal(QPoint(0, 0));
        move(g.x() - anchor->width(), g.y() - height() - 12);
    }
    WriteIniFile(id, QStringLiteral("false"));
    show();

    m_watcher =
        new HotZoneWhiteList(anchor ? anchor->window() : nullptr,
                             HotZoneWhiteList::MousePress | HotZoneWhiteList::KeyPress | HotZoneWhiteList::Wheel, this);
    connect(m_watcher, &HotZoneWhiteList::EventBeyondWhiteList, this,
            [this](HotZoneWhiteList::Event kind, QEvent*, bool* handled) {
                if (kind == HotZoneWhiteList::Wheel)
                    *handled = true;
                else
                    deleteLater();
            });
}

void BPromptWidget::RegisterWidget(QWidget* widget) { m_watcher->Register(widget); }
