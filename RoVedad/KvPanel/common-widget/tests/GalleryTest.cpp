// One picture per widget that the behaviour tests do not already render,
// for review under build/test-artifacts/widgets.
#include "BProgressSlider.h"
#include "BSplitter.h"
#include "BTextEdit.h"
#include "CKvColorToolButton.h"
#include "CKvLineEdit.h"
#include "CKvListItem.h"
#include "CKvReminderWidget.h"
#include "CKvSmallWidgets.h"
#include "CKvSpinBox.h"
#include "CKvTreeWidget.h"
#include "EliedTexLabel.h"
#include "PushButton.h"
#include "ScrollArea.h"
#include "WidgetTestSupport.h"

#include <QLabel>
#include <QVBoxLayout>

TEST(Gallery, EveryRemainingWidgetRendersAPicture)
{
    wtest::Host host(600, 400);
    auto shoot = [&](QWidget* w, QRect geometry, const char* name) {
        w->setParent(&host.window);
        w->setGeometry(geometry);
        w->show();
        wtest::Screenshot(w, name);
    };

    auto* edit = new CKvLineEdit();
    edit->setText("Draft title");
    shoot(edit, {10, 10, 200, 28}, "line_edit");

    auto* combo = new KvComboBox();
    combo->addItems({"1080P", "720P"});
    shoot(combo, {10, 50, 120, 28}, "combo_box");

    auto* spin = new CKvDoubleSpinBox();
    spin->setValue(1.25);
    shoot(spin, {10, 90, 65, 20}, "double_spin_box");

    auto* progress = new BProgressSlider();
    progress->setRange(0, 1000);
    progress->setValue(400);
    shoot(progress, {10, 120, 240, 20}, "progress_slider");

    auto* splitter = new BSplitter(Qt::Horizontal);
    splitter->addWidget(new QLabel("Media"));
    splitter->addWidget(new QLabel("Monitor"));
    shoot(splitter, {260, 10, 300, 60}, "splitter");

    auto* text = new BTextEdit();
    text->setPlainText("Caption text\nsecond line");
    shoot(text, {260, 80, 200, 60}, "text_edit");

    auto* area = new ScrollArea();
    auto* content = new QLabel(QString("Row\n").repeated(40));
    area->setWidget(content);
    shoot(area, {260, 150, 200, 100}, "scroll_area");

    auto* elided = new EliedTexLabel();
    elided->setTextElideMode(Qt::ElideMiddle);
    elided->setText("A rather long material name that does not fit.mp4");
    shoot(elided, {10, 150, 160, 20}, "elided_label");

    auto* push = new PushButton();
    push->setText("Apply to all");
    shoot(push, {10, 180, 120, 28}, "push_button");

    auto* tree = new CKvTreeWidget();
    auto* item = new CKvListItem();
    item->setText(0, "clip.mp4");
    tree->addTopLevelItem(item);
    shoot(tree, {10, 220, 200, 100}, "tree_widget");

    shoot(new SelectRectWidget(), {220, 260, 100, 40}, "select_rect");
    shoot(new CKvBasePanel(), {330, 260, 100, 60}, "base_panel");

    auto* colour = new CKvColorToolButton();
    colour->setColor(QColor("#6052C5"));
    shoot(colour, {450, 260, 40, 24}, "colour_button");

    QPointer<CKvReminderBox> box = new CKvReminderBox("Cover saved", &host.window);
    box->SetShowTime(2000);
    box->Show();
    wtest::Screenshot(box, "reminder_box");
    box->OnTimeupDestroy();
}
