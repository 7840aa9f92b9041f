// "Talírka - jídelní lístek" (full day), Tjidelnicek2: the window over menu::WeekMenu.
#include "menu/jidelak2.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace menu {

// As in the weekly window: the derived constructor calls its own override once the base has built
// slotArea_.
Tjidelnicek2::Tjidelnicek2(app::Session& s, QWidget* parent) : MenuWindow(s, EditorKind::FullDay, parent) {
    setObjectName("Tjidelnicek2");
    buildSlotControls(slotArea_);
}

void Tjidelnicek2::buildSlotControls(QWidget* box) {
    auto* l = new QGridLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    // There are eight rows, each a number label and a box. The lambda hands slotToggled the
    // 1-based slot number, so box 0 is slot 1.
    for (int i = 0; i < 8; ++i) {
        auto* number = new QLabel(QString("%1.").arg(i + 1), box);
        auto* c = new QCheckBox("jídlo", box);
        c->setObjectName(QString("suiCheckBox%1").arg(i + 1));
        slotBoxes << c;
        l->addWidget(number, i, 0);
        l->addWidget(c, i, 1);
        connect(c, &QCheckBox::toggled, this, [this, i](bool on) { slotToggled(i + 1, on); });
    }
}

// When slotChecked refuses the change, the box is set back under a signal blocker, so the reset
// does not call this method again. The caption is refreshed from slotCaption either way.
void Tjidelnicek2::slotToggled(int n, bool on) {
    // Restoring the stored states at opening makes and deletes no rows.
    if (opening_) return;
    if (!menu_.slotChecked(n, on)) {
        const QSignalBlocker block(slotBoxes[n - 1]);
        slotBoxes[n - 1]->setChecked(!on);
    }
    slotBoxes[n - 1]->setText(menu_.slotCaption[n - 1]);
    showWeek();
}

void Tjidelnicek2::optionsToControls() {
    for (int i = 0; i < 8; ++i) {
        slotBoxes[i]->setChecked(menu_.slotOn[i]);
        slotBoxes[i]->setText(menu_.slotCaption[i]);
    }
}

// Only the on-states go back to the menu; the captions are always taken from menu_.slotCaption.
void Tjidelnicek2::controlsToOptions() {
    for (int i = 0; i < 8; ++i) menu_.slotOn[i] = slotBoxes[i]->isChecked();
}

} // namespace menu
