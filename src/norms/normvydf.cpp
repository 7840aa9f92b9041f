// "Kumulace norem", Tnormvyd: the revision of a norms::NormAccumulation.
#include "norms/normvydf.h"

#include "app/session.h"
#include "norms/accumulation.h"
#include "norms/normgrid.h"
#include "ui/datagrid.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norms {

Tnormvyd::Tnormvyd(app::Session& s, NormAccumulation& acc, QWidget* parent)
    : QDialog(parent), s_(s), model_(acc.revision()) {
    setObjectName("Tnormvyd");
    setWindowTitle("Kumulace norem");
    resize(680, 480);
    Label1 = new QLabel("Kumulované zboží z norem", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(s_.aktNazev, this);
    Label2->setObjectName("Label2");
    QFont f = Label2->font();
    f.setBold(true);
    Label2->setFont(f);

    // Only ucelkem, headed "revize", is marked editable; mnozstvi stays read-only beside it, and
    // "text" takes the width left over.
    DBGrid1 = normLineGrid(this, s_, model_,
                           {{"jkpov", "Číslo zboží", {}, false, 0, {}},
                            {"text", "Popis zboží", {}, false, 0, {}},
                            {"mj", "MJ", {}, false, 0, {}},
                            {"mnozstvi", "Množství", "### ##0.0000", false, 0, {}},
                            {"ucelkem", "revize", "### ##0.0000", true, 0, {}, true}},
                           "text", "Chyba ve vyplněném množství! ");

    Button1 = ui::button(this, "Button1", "Zpět");
    Button2 = ui::button(this, "Button2", "potvrdit");
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(Label2);
    auto* commands = new QHBoxLayout;
    commands->addWidget(Button2);
    commands->addStretch();
    commands->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(commands);
    // The buttons only close the dialog with reject or accept; the dialog writes nothing itself.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    // The rows are loaded and the grid synced first, so fullWidth() is measured on the filled
    // grid.
    model_.reload();
    DBGrid1->syncToDataset();
    // "revize", the column to type into, is the last one: every column in view without scrolling.
    const auto m = layout->contentsMargins();
    // The window only widens: to the grid's full width plus the layout's side margins, or keeps
    // its current width if that is more.
    resize(std::max(width(), DBGrid1->fullWidth() + m.left() + m.right()), height());
}

} // namespace norms
