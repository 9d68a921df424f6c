#include "BIconButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

void Ui_BIconButton::setupUi(QPushButton* button)
{
    if (button->objectName().isEmpty())
        button->setObjectName(QStringLiteral("BIconButton"));
    button->resize(330, 79);
    button->setStyleSheet(QStringLiteral("BIconButton {background-color:transparent; border-radius: 4px;}\n"
                                         "BIconButton:hover {background: #2C2D3E;}\n"
                                         "BIconButton::menu-indicator{width:0px;}\n"
                                         "BIconButton * {color: #ffffff};"));
    horizontalLayout = new QHBoxLayout(button);
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(11, 11, 11, 11);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    frame = new QFrame(button);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    // No platform frame around icon and text (the button draws the look).
    frame->setStyleSheet(QStringLiteral("QFrame#frame{border:none;background:transparent;}"));
    horizontalLayout_2 = new QHBoxLayout(frame);
    horizontalLayout_2->setSpacing(4);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    iconLabel = new QLabel(frame);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setAlignment(Qt::AlignCenter);
    textLabel = new QLabel(frame);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setScaledContents(true);
    textLabel->setAlignment(Qt::AlignCenter);
    horizontalLayout_2->addWidget(iconLabel);
    horizontalLayout_2->addWidget(textLabel);
    horizontalLayout->addWidget(frame);
    button->setWindowTitle(QPushButton::tr("BIconButton"));
    iconLabel->setText(QString());
    textLabel->setText(QString());
    QMetaObject::connectSlotsByName(button);
}

BIconButton::BIconButton(QWidget* parent) : QPushButton(parent)
{
    ui.setupUi(this);
    ui.horizontalLayout->setContentsMargins(0, 0, 0, 0);
}

int BIconButton::contentWidth() const { return ui.horizontalLayout->sizeHint().width(); }

void BIconButton::setText(const QString& text) { ui.textLabel->setText(text); }

QString BIconButton::text() const { return ui.textLabel->text(); }

void BIconButton::setIcon(const QString& path, const QSize& size)
{
    ui.iconLabel->setFixedSize(size);
    ui.iconLabel->setStyleSheet(QStringLiteral("image:url(%1);").arg(path));
}

void BIconButton::setLayoutDirection(Qt::LayoutDirection direction) { ui.frame->setLayoutDirection(direction); }

void BIconButton::SetDistance(int distance) { ui.horizontalLayout_2->setSpacing(distance); }

void BIconButton::SetHorizonPadding(int padding) { ui.horizontalLayout_2->setContentsMargins(padding, 0, padding, 0); }
