#include "BAspectRatioWidget.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOption>

namespace {

constexpr int kRowWidth = 176;
constexpr int kRowHeight = 32;

void ShapeRow(QWidget* row)
{
    row->setObjectName(QStringLiteral("KvWidget"));
    row->setFixedSize(kRowWidth, kRowHeight);
}

}  // namespace

// ---------------------------------------------------------------- rows

AspectRatioRow::AspectRatioRow(QWidget* parent)
    : QWidget(parent), m_left(new QLabel(this)), m_text(new QLabel(this)), m_right(new QLabel(this))
{}

AspectRatioRow::AspectRatioRow(const QString& leftIcon, const QString& text, const QString& rightIcon, QWidget* parent)
    : AspectRatioRow(parent)
{
    m_left->setGeometry(8, 8, 16, 16);
    m_text->setGeometry(32, 9, 77, 14);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_right->setGeometry(148, 4, 24, 24);
    LoadLeft(leftIcon);
    m_left->hide();
    m_text->setText(text);
    LoadRight(rightIcon);
}

void AspectRatioRow::LoadLeft(const QString& path)
{
    if (!path.isEmpty()) {
        m_left->setPixmap(QPixmap(path));
    }
}

void AspectRatioRow::LoadRight(const QString& path)
{
    if (!path.isEmpty()) {
        m_right->setPixmap(QPixmap(path));
    }
}

// The style sheet's background and hover colours on a plain widget.
void AspectRatioRow::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void BAspectRatioWidget::SetText(const QString& text) { m_text->setText(text); }
void BAspectRatioWidget::SetSelected(const bool& selected) { m_left->setVisible(selected); }
void KvAspectRatioWidget::setText(const QString& text) { m_text->setText(text); }
void KvAspectRatioWidget::setSelected(const bool& selected) { m_left->setVisible(selected); }

// ---------------------------------------------------------------- wrappers

BWidgetAction::BWidgetAction(QObject* parent) : QWidgetAction(parent), m_row(new BAspectRatioWidget())
{
    ShapeRow(m_row);
    setDefaultWidget(m_row);
}

BWidgetAction::BWidgetAction(const QString& leftIcon, const QString& text, const QString& rightIcon, QObject* parent)
    : QWidgetAction(parent), m_row(new BAspectRatioWidget(leftIcon, text, rightIcon))
{
    ShapeRow(m_row);
    setDefaultWidget(m_row);
}

void BWidgetAction::SetSelected(bool selected) { m_row->SetSelected(selected); }
