// The colour chooser of the caption panels: a tool button showing the
// current colour as a rounded swatch beside a drop-down arrow. Pressing it
// opens a palette of 65 colours and a "More..." button that opens the colour
// dialog. A picked colour is shown, marked in the palette with a pink border
// and reported by signalColorChange; setColor never emits. setMultiColor
// shows "--" for clips whose colours differ.
#pragma once

#include "CKvStandardMenu.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QToolButton>
#include <mutex>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QWidgetAction;

class CKvColorToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit CKvColorToolButton(QWidget* parent = nullptr);
    ~CKvColorToolButton() override;

    // Builds the palette the first time; every call re-applies the current
    // colour to the swatch and the marking.
    void initColorBtn();
    void setColor(const QColor& color);
    QColor getColor() const { return m_color; }
    void setMultiColor();
    // Marks the button's palette entry and takes its colour; a null or
    // foreign button unmarks every entry and keeps the colour.
    void setButtonSelect(QAbstractButton* button);

    // The 65 palette colours in grid order (#RRGGBB).
    static const QStringList& PaletteColors();
    QLabel* swatch() const { return m_swatch; }
    KvBaseMenu* popupMenu() const { return m_menu; }
    QWidget* paletteContainer() const { return m_container; }

signals:
    void signalColorChange(QColor color);

public slots:
    void on_clicked();
    void on_colorSelected(const QColor& color);
    void on_btnClicked(QAbstractButton* button);

private:
    void showSwatch(const QColor& color);

    QWidgetAction* m_action = nullptr;
    QPointer<KvBaseMenu> m_menu;
    QLabel* m_swatch = nullptr;
    QColor m_color{0xFF, 0xFF, 0xFF};
    QToolButton* m_more = nullptr;
    QMap<QToolButton*, QString> m_palette;
    QGridLayout* m_grid = nullptr;
    QButtonGroup* m_group = nullptr;
    QWidget* m_container = nullptr;
    bool m_built = false;
    std::once_flag m_customColorsReset;
};
