// "Norma", Tform20: the window over norms::NormAccumulation and the cost per portion.
#include "norms/norma.h"

#include "app/session.h"
#include "norms/cenaporce.h"
#include "norms/normvydf.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "ui/datagrid.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace norms {

// model_ is built over acc_'s list, so acc_ must already exist; the class declares s_, acc_ and
// model_ in that order.
Tform20::Tform20(app::Session& s, QWidget* parent) : ui::GuardedDialog(parent), s_(s), acc_(s), model_(acc_.list()) {
    setObjectName("Tform20");
    setWindowTitle("Norma");
    build();
    Label2->setText(s_.aktNazev);
    // The list is read before showList, which makes its last row (rowCount − 1) the current one.
    acc_.reloadList();
    showList(acc_.list().rowCount() - 1);
    // A saved column layout is loaded only when its file exists; done writes it on every close.
    if (QFileInfo::exists(layoutPath())) DBGrid1->loadLayout(layoutPath());
    ui::WindowState::restore(this, s_.settings);
}

Tform20::~Tform20() = default;

// Builds the cost table for accumulation identv, over idents when any are given, and hands the
// finished document to the preview.
void showCostPerPortion(app::Session& s, int identv, QWidget* parent, const QList<int>& idents) {
    reporting::preview(Tcenaporce::run(costPerPortion(s, identv, idents), identv, s.aktNazev), s.prompter(),
                       parent);
}

QString Tform20::layoutPath() const { return s_.env.path(core::FileKind::Data, "dbgrid_form20.ini"); }

void Tform20::build() {
    resize(720, 520);
    Label1 = new QLabel("Přepočtené normy v zásobníku", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    QFont f = Label2->font();
    f.setBold(true);
    Label2->setFont(f);

    model_.setColumns({{"datum", "Datum", {}, false, 0, {}},
                       {"typjid", "Typ jídla", {}, false, 0, {}},
                       {"popis", "Popis jídla", {}, false, 200, {}},
                       {"pocet", "Počet", {}, false, 0, {}},
                       {"skupina", "Skup.", {}, false, 0, {}}});
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setDatasetModel(&model_);
    // Extended selection lets several recalculations be picked at once; selectedRows reads them
    // back for every command.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setStretchColumn("popis");

    Button1 = ui::button(this, "Button1", "Vybrat");
    vyber = new QToolButton(this);
    vyber->setObjectName("vyber");
    vyber->setArrowType(Qt::UpArrow);
    vyber->setToolTip("výběr");
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* all = PopupMenu1->addAction("všechny řádky");
    all->setObjectName("vsechnyradky1");
    QAction* byDate = PopupMenu1->addAction("všechny podle data");
    byDate->setObjectName("vsechnypodledata1");
    Button2 = ui::button(this, "Button2", "Zrušit výběr");
    Button3 = ui::button(this, "Button3", "Tisk kumul.surovin");
    Button4 = ui::button(this, "Button4", "Opis přepoč.norem");
    Button5 = ui::button(this, "Button5", "Smazat normu");
    Button6 = ui::button(this, "Button6", "Zpět");

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(Label2);
    auto* commands = new QHBoxLayout;
    commands->addWidget(Button1);
    commands->addWidget(vyber);
    commands->addWidget(Button2);
    commands->addStretch();
    commands->addWidget(Button3);
    commands->addWidget(Button4);
    commands->addWidget(Button5);
    commands->addStretch();
    commands->addWidget(Button6);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(commands);

    // The menu opens above the button it belongs to.
    auto popup = [this](QWidget* under) {
        const QSize size = PopupMenu1->sizeHint();
        // The popup's top-left corner is moved up by the menu's own height, so its bottom edge
        // meets the button's top: a 120-pixel menu at a button whose top is at y opens at y − 120.
        PopupMenu1->popup(under->mapToGlobal(QPoint(0, -size.height())));
    };
    connect(Button1, &QPushButton::clicked, this, [this, popup] { popup(Button1); });
    connect(vyber, &QToolButton::clicked, this, [this, popup] { popup(vyber); });
    connect(all, &QAction::triggered, this, &Tform20::selectAll);
    connect(byDate, &QAction::triggered, this, &Tform20::selectAllOfDate);
    connect(Button2, &QPushButton::clicked, this, &Tform20::clearSelection);
    connect(Button3, &QPushButton::clicked, this, &Tform20::accumulate);
    connect(Button4, &QPushButton::clicked, this, &Tform20::printRecalculations);
    connect(Button5, &QPushButton::clicked, this, &Tform20::deleteRecalculations);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
}

void Tform20::showList(int row) {
    // The model is reloaded first, and an empty list leaves nothing to position. Otherwise row is
    // clamped to 0..rowCount − 1: asking for row 7 of a list cut to 5 rows after a deletion lands
    // on row 4.
    model_.reload();
    auto& list = acc_.list();
    if (list.isEmpty()) return;
    list.setRecNo(std::clamp(row, 0, list.rowCount() - 1));
    DBGrid1->syncToDataset();
    // Any old selection is dropped, so the next command starts with nothing selected.
    DBGrid1->clearSelection();
}

QList<int> Tform20::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows()) rows << i.row();
    // Sorted ascending, because the selection model's order need not be the list order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Tform20::selectAll() {
    DBGrid1->selectAll();
}

void Tform20::selectAllOfDate() {
    // The rows sharing the current row's date are added to whatever is already selected. The
    // current index then moves to the last of them without changing the selection.
    const auto rows = acc_.rowsOfDate(acc_.list().recNo());
    if (rows.isEmpty()) return;
    auto* sel = DBGrid1->selectionModel();
    for (int r : rows)
        sel->select(model_.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->setCurrentIndex(model_.index(rows.last(), 0), QItemSelectionModel::NoUpdate);
}

void Tform20::clearSelection() {
    DBGrid1->clearSelection();
}

void Tform20::accumulate() {
    // A false from accumulate or a cancelled revision returns with the list as it was. A confirm
    // that returns 0 skips both prints but still reloads the list at the remembered row.
    if (!acc_.accumulate(selectedRows())) return;
    Tnormvyd revision(s_, acc_, this);
    if (revision.exec() != QDialog::Accepted) return;
    if (const int identv = acc_.confirm()) {
        reporting::preview(acc_.confirmedPrint(), s_.prompter(), this);
        // After the accumulation's own print: what a portion costs each diner group.
        showCostPerPortion(s_, identv, this, acc_.selectedIdents());
    }
    showList(acc_.rememberedRow());
}

void Tform20::printRecalculations() {
    // When printRecalculations gives no document, nothing is previewed.
    if (auto doc = acc_.printRecalculations(selectedRows())) reporting::preview(doc, s_.prompter(), this);
}

void Tform20::deleteRecalculations() {
    // The current row is taken before deleting, so the list comes back near it; showList clamps it
    // when the list got shorter.
    const int current = acc_.list().recNo();
    if (acc_.deleteRecalculations(selectedRows(), current)) showList(current);
}

void Tform20::done(int r) {
    // Accept and reject both end here, so the grid layout and the window state are saved on every
    // close, followed by the session's settings.
    DBGrid1->saveLayout(layoutPath());
    ui::WindowState::save(this, s_.settings);
    s_.saveSettings();
    ui::GuardedDialog::done(r);
}

} // namespace norms
