#include "CKvColorToolButton.h"

#include "CKvCommonDialogs.h"
#include "KvWidgetResources.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidgetAction>

namespace {

const char kButtonStyle[] = "QToolButton{background: transparent;}"
                            "QWidget#colorContainer{background:#2C2D3E; border-radius: 4px;}"
                            "QWidget#popContainer{background:#1B1B1C; border-radius: 2px; border: 1px solid #56565A;}"
                            "QToolButton#btn_more{background: #3E3E3E; border-radius: 4px;}"
                            "QToolButton#btn_more:hover{background: #2D2D2D;}"
                            "CKvColorToolButton{background:#2C2D3E;border-radius: 4px;}";

QString markedStyle(const QString& color)
{
    return QStringLiteral("background: %1; border: 2px solid #ff6490; border-radius: 4px;").arg(color);
}

QString unmarkedStyle(const QString& color)
{
    return QStringLiteral("background: %1; border: 2px solid transparent; border-radius: 4px;").arg(color);
}

}  // namespace

const QStringList& CKvColorToolButton::PaletteColors()
{
    static const QStringList colors = {
        "#FFFFFF", "#CDCDCD", "#989898", "#989898", "#010101", "#F2CED2", "#EA9087", "#E46459", "#D33A47", "#882635",
        "#F5D9C4", "#EEB491", "#EB9258", "#E0733A", "#9C413C", "#FAF8C7", "#FCFDA0", "#F0D882", "#EFBA50", "#9F7543",
        "#EEC8DF", "#E29BBB", "#D66A94", "#BE3D78", "#832E4D", "#E7E3FB", "#C5C5FB", "#837FD4", "#6052C5", "#423A69",
        "#C0DAF1", "#9ABEF0", "#649DEE", "#4B85CE", "#394E7B", "#CCF4FE", "#90C2CD", "#6FBDC2", "#147E9E", "#465773",
        "#CDF5FC", "#92DEEB", "#6EC3D7", "#58A0B4", "#3A5D73", "#D9EFEA", "#AFD0C5", "#60AF99", "#4C8F7D", "#306048",
        "#E8E8CC", "#C5CB69", "#8E9B41", "#5A7838", "#46593C", "#D7D2CF", "#C67E74", "#9A535B", "#E6C09B", "#CC997A",
        "#E3D4A9", "#E4C573", "#C0AC6F", "#BFBE86", "#8E9778",
    };
    return colors;
}

CKvColorToolButton::CKvColorToolButton(QWidget* parent) : QToolButton(parent)
{
    kivo::InitWidgetResources();
    setObjectName(QStringLiteral("ColorButton"));
    setPopupMode(QToolButton::InstantPopup);

    m_swatch = new QLabel(this);
    auto* swatchBox = new QWidget(this);
    swatchBox->setObjectName(QStringLiteral("colorContainer"));
    auto* swatchLayout = new QHBoxLayout(swatchBox);
    swatchLayout->setContentsMargins(2, 2, 2, 2);
    swatchLayout->addWidget(m_swatch);

    auto* arrow = new QPushButton(this);
    arrow->setObjectName(QStringLiteral("labelArrow"));
    arrow->setIcon(QIcon(QStringLiteral(":/res/images/common/arrow_down.svg")));
    arrow->setIconSize(QSize(8, 8));
    arrow->setFixedWidth(8);
    connect(arrow, &QPushButton::pressed, this, &QToolButton::pressed);
    auto* arrowBox = new QWidget(this);
    arrowBox->setObjectName(QStringLiteral("colorContainer"));
    arrowBox->setFixedWidth(12);
    auto* arrowLayout = new QHBoxLayout(arrowBox);
    arrowLayout->setContentsMargins(2, 5, 2, 5);
    arrowLayout->addWidget(arrow);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(swatchBox);
    layout->addWidget(arrowBox);

    setStyleSheet(QLatin1String(kButtonStyle));
    m_swatch->setStyleSheet(QStringLiteral("background:#FFFFFF;border-radius: 4px;"));
    initColorBtn();
}

CKvColorToolButton::~CKvColorToolButton() = default;

void CKvColorToolButton::initColorBtn()
{
    if (!m_built) {
        m_action = new QWidgetAction(this);
        m_menu = new KvBaseMenu(this);
        m_grid = new QGridLayout();
        m_group = new QButtonGroup(this);
        m_container = new QWidget(this);
        m_container->setObjectName(QStringLiteral("popContainer"));
        const QStringList& colors = PaletteColors();
        for (int i = 0; i < colors.size(); ++i) {
            auto* entry = new QToolButton(m_container);
            entry->setObjectName(QStringLiteral("btn_color"));
            entry->setToolButtonStyle(Qt::ToolButtonIconOnly);
            entry->setFixedSize(20, 20);
            m_grid->addWidget(entry, i / 10, i % 10);
            m_group->addButton(entry);
            m_palette.insert(entry, colors[i]);
        }
        m_more = new QToolButton(m_container);
        m_more->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_more->setText(tr("More..."));
        m_more->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_more->setObjectName(QStringLiteral("btn_more"));
        m_grid->addWidget(m_more, 6, 5, 1, 5);
        m_container->setLayout(m_grid);
        m_action->setDefaultWidget(m_container);
        m_menu->addAction(m_action);
        setMenu(m_menu);
        setStyleSheet(QLatin1String(kButtonStyle));
        connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
                &CKvColorToolButton::on_btnClicked);
        connect(m_more, &QToolButton::clicked, this, &CKvColorToolButton::on_clicked);
        m_built = true;
    }
    setColor(m_color);
}

void CKvColorToolButton::showSwatch(const QColor& color)
{
    m_swatch->setText(QString());
    m_swatch->setStyleSheet(QStringLiteral("background-color:rgba(%1,%2,%3,%4);border-radius: 4px;")
                                .arg(color.red())
                                .arg(color.green())
                                .arg(color.blue())
                                .arg(color.alpha()));
}

void CKvColorToolButton::setButtonSelect(QAbstractButton* button)
{
    for (auto it = m_palette.cbegin(); it != m_palette.cend(); ++it) {
        if (it.key() == button) {
            it.key()->setStyleSheet(markedStyle(it.value()));
            m_color = QColor(it.value());
            showSwatch(m_color);
        } else {
            it.key()->setStyleSheet(unmarkedStyle(it.value()));
        }
    }
}

void CKvColorToolButton::setColor(const QColor& color)
{
    m_color = color;
    showSwatch(color);
    const QString name = color.name().toUpper();
    QToolButton* match = nullptr;
    for (auto it = m_palette.cbegin(); it != m_palette.cend(); ++it) {
        if (it.value() == name) {
            match = it.key();
            break;
        }
    }
    setButtonSelect(match);
}

void CKvColorToolButton::setMultiColor()
{
    m_swatch->setStyleSheet(QStringLiteral("background:#transparent;border-radius:2px;"));
    m_swatch->setText(QStringLiteral("     --"));
}

void CKvColorToolButton::on_btnClicked(QAbstractButton* button)
{
    setButtonSelect(button);
    emit signalColorChange(m_color);
}

void CKvColorToolButton::on_clicked()
{
    // The dialog's parent stands in for the launcher window of the widget
    // container: the button's own top-level window.
    QPointer<CKvColorDialog> dialog = new CKvColorDialog(window());
    connect(dialog, &CKvColorDialog::currentColorChanged, this, &CKvColorToolButton::on_colorSelected);
    std::call_once(m_customColorsReset, [] {
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::white);
    });
    // The dialog deletes itself when closed; nothing is touched after exec.
    dialog->exec();
}

void CKvColorToolButton::on_colorSelected(const QColor& color)
{
    m_color = color;
    showSwatch(color);
    const QString name = color.name().toUpper();
    for (auto it = m_palette.cbegin(); it != m_palette.cend(); ++it)
        it.key()->setStyleSheet(it.value() == name ? markedStyle(it.value()) : unmarkedStyle(it.value()));
    emit signalColorChange(m_color);
}
