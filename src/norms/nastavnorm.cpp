// "Talírka" (the groups), Tfnastavnorm: the window over norms::GroupSettings.
#include "norms/nastavnorm.h"

#include "app/session.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace norms {

Tfnastavnorm::Tfnastavnorm(app::Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Tfnastavnorm");
    setWindowTitle("Talírka");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("označení", this), 0, 1);
    grid->addWidget(new QLabel("skup.obědar", this), 0, 2);
    // Ten rows, one per diner group. Grid row 0 holds the column captions, so group i sits on grid
    // row i + 1, with its number label in column 0.
    for (int i = 0; i < 10; ++i) {
        grid->addWidget(new QLabel(QString("%1:").arg(i + 1), this), i + 1, 0);
        names[i] = new QLineEdit(this);
        names[i]->setObjectName(QString("suiEdit%1").arg(i + 1));
        names[i]->setMaxLength(GroupSettings::nameLength);
        names[i]->setMinimumWidth(180);
        codes[i] = new QLineEdit(this);
        // The names the older settings files know.
        codes[i]->setObjectName(QString(i < 5 ? "Edit%1" : "edit%1").arg(i + 1));
        codes[i]->setMaxLength(GroupSettings::codeLength);
        codes[i]->setMaximumWidth(60);
        grid->addWidget(names[i], i + 1, 1);
        grid->addWidget(codes[i], i + 1, 2);
        // Checked as soon as the field is left, so a bad number is cleared before Uložit; uloz
        // still checks the whole set through GroupSettings::check.
        connect(codes[i], &QLineEdit::editingFinished, this, [this, i] { codeExit(i); });
    }
    ulozit = ui::button(this, "Button1", "Uložit");
    zpet = ui::button(this, "Button2", "zpět");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ulozit);
    buttons->addWidget(zpet);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(ulozit, &QPushButton::clicked, this, [this] { uloz(); });
    connect(zpet, &QPushButton::clicked, this, &QDialog::reject);

    // The fields are filled only after all of them exist, by position: stored row i goes to group
    // i + 1.
    const GroupRows stored = GroupSettings::load(s_.conn(), s_.aktOznac);
    for (int i = 0; i < 10; ++i) {
        names[i]->setText(stored[i].oznaceni);
        codes[i]->setText(stored[i].skupina);
    }
    ui::WindowState::restore(this, s_.settings);
}

GroupRows Tfnastavnorm::rows() const {
    GroupRows r;
    for (int i = 0; i < 10; ++i) r[i] = {names[i]->text(), codes[i]->text()};
    return r;
}

void Tfnastavnorm::codeExit(int index) {
    // A valid code leaves the field as typed. Otherwise the text is cleared first and the warning
    // comes after.
    if (GroupSettings::validCode(codes[index]->text())) return;
    codes[index]->clear();
    s_.prompter().tell("Talírka", GroupSettings::badCodeMessage, ui::Icon::Warning);
}

bool Tfnastavnorm::uloz() {
    const GroupRows r = rows();
    // When check returns a message, nothing is stored and the dialog stays open with the user's
    // entries.
    if (const auto problem = GroupSettings::check(r)) {
        s_.prompter().tell("Talírka", *problem, ui::Icon::Warning);
        return false;
    }
    // The window state is saved only after a successful store; zpět rejects without saving it.
    GroupSettings::store(s_.conn(), s_.aktOznac, r);
    ui::WindowState::save(this, s_.settings);
    accept();
    return true;
}

} // namespace norms
