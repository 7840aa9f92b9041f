// "Talírka - jídelní lístek" (weekly), Tjidelnicek: the window over menu::WeekMenu.
#include "menu/jidelak.h"

#include "app/session.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace menu {

// The base constructor has already run build(), so slotArea_ exists here. The override is called
// from this body because a virtual call inside the base constructor would not reach this class.
Tjidelnicek::Tjidelnicek(app::Session& s, QWidget* parent) : MenuWindow(s, EditorKind::Weekly, parent) {
    setObjectName("Tjidelnicek");
    buildSlotControls(slotArea_);
}

void Tjidelnicek::buildSlotControls(QWidget* box) {
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    // The five boxes map by index to snack, ownSnack, second, third and drink. optionsToControls
    // and controlsToOptions use the same order, so all three places must change together.
    const char* captions[] = {"včetně přesnídávky", "včetně uvedeného", "přidat druhé hlavní jídlo",
                              "přidat třetí hlavní jídlo", "přidat nápoj"};
    for (int i = 0; i < 5; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(captions[i]), box);
        c->setObjectName(QString("suiCheckBox%1").arg(i + 1));
        slotBoxes << c;
        l->addWidget(c);
        // While openEditor restores the stored states, opening_ is set and the handler does
        // nothing. Otherwise every toggle copies all five boxes back into the menu, refilters, and
        // enables the name edit only while the second box (ownSnack) is on.
        connect(c, &QCheckBox::toggled, this, [this] {
            if (opening_) return;
            controlsToOptions();
            menu_.filterChanged();
            suiEdit1->setEnabled(menu_.ownSnack);
            showWeek();
        });
        // The name edit sits right under the second box. Its focus events go through eventFilter,
        // which does the renaming.
        if (i == 1) {
            suiEdit1 = new QLineEdit(box);
            suiEdit1->setObjectName("suiEdit1");
            suiEdit1->setMaxLength(kCaptionLength);
            suiEdit1->installEventFilter(this);
            l->addWidget(suiEdit1);
        }
    }
    canteenLabel = new QLabel(box);
    canteenLabel->setObjectName("Label6");
    QFont f = canteenLabel->font();
    f.setPointSize(16);
    f.setBold(true);
    canteenLabel->setFont(f);
    l->addWidget(canteenLabel);
}

void Tjidelnicek::optionsToControls() {
    const bool on[] = {menu_.snack, menu_.ownSnack, menu_.second, menu_.third, menu_.drink};
    for (int i = 0; i < 5; ++i) slotBoxes[i]->setChecked(on[i]);
    suiEdit1->setText(menu_.snackName);
    suiEdit1->setEnabled(menu_.ownSnack);
    canteenLabel->setText(s_.aktNazev);
}

void Tjidelnicek::controlsToOptions() {
    menu_.snack = slotBoxes[0]->isChecked();
    menu_.ownSnack = slotBoxes[1]->isChecked();
    menu_.second = slotBoxes[2]->isChecked();
    menu_.third = slotBoxes[3]->isChecked();
    menu_.drink = slotBoxes[4]->isChecked();
    // A name of blanks keeps the one the slot has.
    if (!suiEdit1->text().trimmed().isEmpty()) menu_.snackName = suiEdit1->text().trimmed();
}

// On focus in, the trimmed text is remembered as the old name. On focus out, old and new names go
// to renameSnack, and menu_.snackName, as renameSnack left it, becomes the next old name. The
// event is always passed on to the base filter, so it is never swallowed here.
bool Tjidelnicek::eventFilter(QObject* watched, QEvent* event) {
    if (watched == suiEdit1) {
        if (event->type() == QEvent::FocusIn) snackOnFocus_ = suiEdit1->text().trimmed();
        if (event->type() == QEvent::FocusOut) {
            menu_.renameSnack(snackOnFocus_, suiEdit1->text());
            snackOnFocus_ = menu_.snackName;
            showWeek();
        }
    }
    return MenuWindow::eventFilter(watched, event);
}

} // namespace menu
