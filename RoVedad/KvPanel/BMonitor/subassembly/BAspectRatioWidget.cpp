#include "BAspectRatioWidget.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOption>

namespace {

constexpr int kRowWidth = 176;
constexpr int kRowHeight = 32;

struct RowLabels {
    QLabel* left;
    QLabel* text;
    QLabel* right;
};

RowLabels MakeLabels(QWidget* row) { return {new QLabel(row), new QLabel(row), new QLabel(row)}; }

// The labels placed, the pictures loaded and the check mark hidden.
RowLabels MakeLabels(QWidget* row, const QString& leftIcon, const QString& text, const QString& rightIcon)
{
    RowLabels labels = MakeLabels(row);
    labels.left->setGeometry(8, 8, 16, 16);
    labels.text->setGeometry(32, 9, 77, 14);
    labels.text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labels.right->setGeometry(148, 4, 24, 24);
    if (!leftIcon.isEmpty()) {
        labels.left->setPixmap(QPixmap(leftIcon));
    }
    labels.left->hide();
    labels.text->setText(text);
    if (!rightIcon.isEmpty()) {
        labels.right->setPixmap(QPixmap(rightIcon));
    }
    return labels;
}

void SetPicture(QLabel* label, const QString& path)
{
    if (!path.isEmpty()) {
        label->setPixmap(QPixmap(path));
    }
}

// The style sheet's background and hover colours on a plain widget.
void PaintStyledBackground(QWidget* widget)
{
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

void ShapeRow(QWidget* row)
{
    row->setObjectName(QStringLiteral("KvWidget"));
    row->setFixedSize(kRowWidth, kRowHeight);
}

}  // namespace

// ---------------------------------------------------------------- BAspectRatioWidget

BAspectRatioWidget::BAspectRatioWidget(QWidget* parent) : QWidget(parent)
{
    const RowLabels labels = MakeLabels(this);
    m_left = labels.left;
    m_text = labels.text;
    m_right = labels.right;
}

BAspectRatioWidget::BAspectRatioWidget(const QString& leftIcon, const QString& text, const QString& rightIcon,
                                       QWidget* parent)
    : QWidget(parent)
{
    const RowLabels labels = MakeLabels(this, leftIcon, text, rightIcon);
    m_left = labels.left;
    m_text = labels.text;
    m_right = labels.right;
}

void BAspectRatioWidget::SetLeftIcon(const QString& path) { SetPicture(m_left, path); }
void BAspectRatioWidget::SetRightIcon(const QString& path) { SetPicture(m_right, path); }
void BAspectRatioWidget::SetText(const QString& text) { m_text->setText(text); }
void BAspectRatioWidget::SetSelected(const bool& selected) { m_left->setVisible(selected); }
void BAspectRatioWidget::paintEvent(QPaintEvent*) { PaintStyledBackground(this); }

// ---------------------------------------------------------------- KvAspectRatioWidget

KvAspectRatioWidget::KvAspectRatioWidget(QWidget* parent) : QWidget(parent)
{
    const RowLabels labels = MakeLabels(this);
    m_left = labels.left;
    m_text = labels.text;
    m_right = labels.right;
}

KvAspectRatioWidget::KvAspectRatioWidget(const QString& leftIcon, const QString& text, const QString& rightIcon,
                                         QWidget* parent)
    : QWidget(parent)
{
    const RowLabels labels = MakeLabels(this, leftIcon, text, rightIcon);
    m_left = labels.left;
    m_text = labels.text;
    m_right = labels.right;
}

void KvAspectRatioWidget::setLeftIcon(const QString& path) { SetPicture(m_left, path); }
void KvAspectRatioWidget::setRightIcon(const QString& path) { SetPicture(m_right, path); }
void KvAspectRatioWidget::setText(const QString& text) { m_text->setText(text); }
void KvAspectRatioWidget::setSelected(const bool& selected) { m_left->setVisible(selected); }
void KvAspectRatioWidget::paintEvent(QPaintEvent*) { PaintStyledBackground(this); }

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

KvWidgetAction::KvWidgetAction(QWidget* parent) : CKvMenuItem(parent), m_row(new KvAspectRatioWidget(this))
{
    ShapeRow(m_row);
}

KvWidgetAction::KvWidgetAction(const QString& leftIcon, const QString& text, const QString& rightIcon, QWidget* parent)
    : CKvMenuItem(parent), m_row(new KvAspectRatioWidget(leftIcon, text, rightIcon, this))
{
    ShapeRow(m_row);
}

void KvWidgetAction::setSelected(bool selected) { m_row->setSelected(selected); }

void KvWidgetAction::setWidgetSize(int width, int height)
{
    m_row->setFixedSize(width, height);
    setFixedSize(width, height);
}
