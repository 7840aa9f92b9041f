// "Typ jídla", TForm13: the window over norms::MealTypes.
#include "norms/typjidla.h"

#include "app/session.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace norms {

TForm13::TForm13(app::Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("TForm13");
    setWindowTitle("Typ jídla");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    // Each stored meal type becomes one line of the memo, and each line is read back as one type
    // on save.
    Memo1->setPlainText(MealTypes::load(s_.env).join('\n'));
    Button1 = ui::button(this, "Button1", "Uložit", ui::ButtonKind::Plain);
    Button2 = ui::button(this, "Button2", "Zpět", ui::ButtonKind::Plain);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(360, 420);
    // "Uložit" goes through `uloz` so that a refused save leaves the dialog open, while "Zpět"
    // rejects without writing the file.
    connect(Button1, &QPushButton::clicked, this, [this] { uloz(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    ui::WindowState::restore(this, s_.settings);
}

// Length is checked before anything is written: every line longer than `MealTypes::maxLength` is
// listed to the user and nothing is saved. A non-empty string from `MealTypes::save` is a write
// error, reported with the file path. Only after a successful write are the window state saved and
// the dialog accepted.
bool TForm13::uloz() {
    const QStringList lines = Memo1->toPlainText().split('\n');
    if (const QStringList longer = MealTypes::tooLong(lines); !longer.isEmpty()) {
        s_.prompter().tell("Talírka",
                           QString("Typ jídla smí mít nejvýše %1 znaků. Zkraťte, prosím:\n").arg(MealTypes::maxLength) +
                               longer.join('\n'),
                           ui::Icon::Warning);
        return false;
    }
    const QString error = MealTypes::save(s_.env, lines);
    if (!error.isEmpty()) {
        s_.prompter().tell("Talírka", "Seznam typů jídel nelze uložit do souboru " + MealTypes::path(s_.env) + ":\n" + error,
                           ui::Icon::Stop);
        return false;
    }
    ui::WindowState::save(this, s_.settings);
    accept();
    return true;
}

} // namespace norms
