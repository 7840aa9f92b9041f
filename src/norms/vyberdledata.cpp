// "Talírka" (the accumulations), TForm15: the window over norms::AccumulationList and
// norms::NormsToIssue.
#include "norms/vyberdledata.h"

#include "app/session.h"
#include "stock/register.h"
#include "ui/datagrid.h"
#include "ui/fileopener.h"
#include "ui/pracuji.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace norms {

// `model_` is built over `list_.list`, which works only because `list_` is declared before
// `model_` and is therefore constructed first.
TForm15::TForm15(app::Session& s, QWidget* parent) : QDialog(parent), s_(s), list_(s), model_(list_.list) {
    setObjectName("TForm15");
    setWindowTitle("Talírka");
    auto* box = new QGroupBox("Normy do výdejky", this);
    box->setObjectName("GroupBox1");
    auto* label = new QLabel("Seznam uložených kumulací", box);
    label->setObjectName("Label1");
    Label2 = new QLabel(s_.aktNazev, box);
    Label2->setObjectName("Label2");

    model_.setColumns({{"identv", "Kumulace č.", {}, false, 0, {}}, {"datum", "Datum", {}, false, 0, {}}});
    DBGrid1 = new ui::DataGrid(box);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With extended selection several accumulations can be marked at once, and both "do výdejky"
    // and "smazat" act on the whole selection.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setDatasetModel(&model_);
    DBGrid1->setStretchColumn("datum");

    auto button = [this, box](const char* name, const char* caption) {
        return ui::button(box, name, caption, ui::ButtonKind::Plain);
    };
    Button1 = button("Button1", "do výdejky");
    Button2 = button("Button2", "zpět");
    Button3 = button("Button3", "smazat");
    // Enter chooses; the other two buttons are kept from becoming default so that Enter can never
    // delete or leave.
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(label);
    inner->addWidget(Label2);
    inner->addWidget(DBGrid1, 1);
    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(DBGrid1, &ui::DataGrid::rowDoubleClicked, this, [this](int) { Button1Click(); });

    // The list is opened before the model reloads so that the grid starts with the stored
    // accumulations and its cursor on the dataset's current record.
    list_.open();
    model_.reload();
    DBGrid1->syncToDataset();
    resize(320, 420);
    ui::WindowState::restore(this, s_.settings);
}

// Selected rows come back in the order they were picked, so they are sorted: selecting rows 5 then
// 2 yields {2, 5}.
QList<int> TForm15::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TForm15::Button1Click() {
    // An empty result means no accumulation was taken, and the dialog then stays open.
    const auto chosen = list_.choose(selectedRows());
    if (!chosen) return;
    identv_ = *chosen;
    ui::WindowState::save(this, s_.settings);
    accept();
}

void TForm15::Button3Click() {
    // When the deletion is refused or does nothing, the grid is left as it is; otherwise it is
    // reloaded and the cursor is synchronised again.
    if (!list_.smazat(selectedRows())) return;
    model_.reload();
    DBGrid1->syncToDataset();
}

// Only the chosen accumulation number leaves the selection dialog. The dialog is destroyed before
// generation starts, and a cancelled choice ends the command.
void kumuldonorem(app::Session& s, QWidget* parent, const std::function<void(NormsToIssue&)>& configure) {
    int identv = 0;
    {
        TForm15 f(s, parent);
        if (f.exec() != QDialog::Accepted) return;
        identv = f.identv();
    }
    NormsToIssue gen(s);
    // The question shows the list itself: a desktop without a viewer needs no other word.
    gen.openFile = [&s](const QString& path) { ui::openFile(path, s.prompter(), [] {}); };
    // `configure` runs after the default file opener is set, so that a caller can replace it.
    if (configure) configure(gen);
    QString popis;
    {
        // The working window lives only for the duration of the generation. It is gone before the
        // issue window opens, and a failed generation returns without opening that window.
        ui::WorkingWindow w(NormsToIssue::workingText, parent);
        gen.working = [&w](bool visible) {
            if (!w.window()) return;
            if (visible)
                w.setText(NormsToIssue::workingText);
            else
                w.window()->hide();
        };
        // Each progress message is shown beneath the fixed working text; the step counts are
        // ignored.
        gen.progress = [&w](int, int, const QString& text) {
            w.setText(NormsToIssue::workingText + "\n" + text);
        };
        if (!gen.generate(identv)) return;
        popis = gen.popis;
    }
    stock::openGeneratedIssue(s, parent, identv, popis);
}

} // namespace norms
