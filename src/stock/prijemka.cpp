/*
 * Builds the receipt window (TForm1) on DocumentWindow around its document object doc_. Widgets
 * are created and laid out in build, and each button or context command goes to a handler. Most
 * handlers first commit the open grid edit, so the typed cell is in the buffer, then delegate to
 * doc_. doc_ calls back through headerChanged and print set in the constructor. The grid columns
 * are rebuilt after a card is picked, because the editability of CELKEM comes from doc_.
 */
#include "stock/prijemka.h"

#include "app/session.h"
#include "core/numformat.h"
#include "stock/adresar.h"
#include "stock/formwidgets.h"
#include "stock/gridkeys.h"
#include "stock/oprava.h"
#include "stock/qtisk2.h"
#include "ui/datagrid.h"
#include "ui/pracuji.h"
#include "ui/rowstoreerror.h"
#include "ui/windowstate.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace stock {

using form::button;

TForm1::TForm1(app::Session& s, QWidget* parent) : DocumentWindow(s, parent), doc_(s) {
    // The document is attached before the widgets are built and the callbacks are set.
    attach(doc_);
    setObjectName("TForm1");
    setWindowTitle("Pohyb zboží");
    build();
    doc_.headerChanged = [this] { showHeader(); };
    doc_.print = [this] { printDocument(s_, this); };
    doc_.loadSettings();
    {
        // Signals are blocked so setting the stored value does not run the toggled handler.
        const QSignalBlocker b(vpc);
        vpc->setChecked(doc_.vpc);
    }
    ui::WindowState::restore(this, s_.settings);
}

TForm1::~TForm1() = default;

void TForm1::build() {
    resize(900, 620);
    auto* title = new QLabel("Pohyb zboží", this);
    title->setObjectName("Label10");
    auto* kind = new QLabel("Příjemka", this);
    kind->setObjectName("Label11");
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    kind->setFont(big);

    auto* header = makeHeader("Středisko:");

    Button7 = button(this, "Button7", "Číslo zboží");
    Panel5 = button(this, "Panel5", "Číslo karty");
    Panel6 = button(this, "Panel6", "Popis zboží");
    vpc = new QCheckBox("cena z celkem", this);
    vpc->setObjectName("vpc");
    auto* titles = new QHBoxLayout;
    titles->addWidget(Button7);
    titles->addWidget(Panel5);
    titles->addWidget(Panel6);
    titles->addStretch();
    titles->addWidget(vpc);

    buildColumns();
    makeGrid(ui::kRowErrorItem);
    auto* nav = makeNavigator();
    suitempButton4 = button(this, "suitempButton4", "nový řádek");
    suitempButton9 = button(this, "suitempButton9", "smazat řádek");
    suiButton1 = button(this, "suiButton1", "přepočítat");
    nav->addSpacing(12);
    nav->addWidget(suitempButton4);
    nav->addWidget(suitempButton9);
    nav->addWidget(suiButton1);
    nav->addStretch();
    // The running total of the document, under the grid's value column.
    addTotal(nav);

    suitempButton2 = button(this, "suitempButton2", "Nový doklad");
    suitempButton5 = button(this, "suitempButton5", "Oprava");
    suitempButton3 = button(this, "suitempButton3", "Uložit doklad");
    suitempButton8 = button(this, "suitempButton8", "Tisk");
    suitempButton6 = button(this, "suitempButton6", "Konec");
    auto* commands = new QHBoxLayout;
    for (auto* b : {suitempButton2, suitempButton5, suitempButton3, suitempButton8})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(suitempButton6);

    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(kind);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(header);
    layout->addLayout(titles);
    layout->addWidget(suitempDBGrid1, 1);
    layout->addLayout(nav);
    layout->addLayout(commands);

    // The checkbox state is written straight into doc_.vpc.
    connect(vpc, &QCheckBox::toggled, this, [this](bool on) { doc_.vpc = on; });

    connect(Button1, &QPushButton::clicked, this, &TForm1::suitempButton1Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::suitempButton7Click);
    connect(Panel5, &QPushButton::clicked, this, &TForm1::suitempPanel5Click);
    connect(Panel6, &QPushButton::clicked, this, &TForm1::suitempPanel6Click);
    connect(suitempButton2, &QPushButton::clicked, this, &TForm1::suitempButton2Click);
    connect(suitempButton5, &QPushButton::clicked, this, &TForm1::suitempButton5Click);
    connect(suitempButton3, &QPushButton::clicked, this, &TForm1::suitempButton3Click);
    connect(suitempButton8, &QPushButton::clicked, this, &TForm1::suitempButton8Click);
    connect(suitempButton6, &QPushButton::clicked, this, &TForm1::suitempButton6Click);
    connect(suitempButton4, &QPushButton::clicked, this, &TForm1::Nodka1Click);
    connect(suitempButton9, &QPushButton::clicked, this, &TForm1::Smazatdku1Click);
    connect(suiButton1, &QPushButton::clicked, this, &TForm1::suiButton1Click);

    // The grid's context menu; its shortcuts work in the whole window.
    addCommand("Novdoklad1", "Nový doklad", QKeySequence("Ctrl+N"), [this] { suitempButton2Click(); });
    addCommand("Opravadokladu1", "Oprava dokladu", QKeySequence("Ctrl+O"), [this] { suitempButton5Click(); });
    addCommand("Uloitdoklad1", "Uložit doklad", QKeySequence("Ctrl+U"), [this] { suitempButton3Click(); });
    addCommand("Tisk1", "Tisk", QKeySequence("Ctrl+T"), [this] { suitempButton8Click(); });
    addCommand("Nodka1", "Nový řádek", {}, [this] { Nodka1Click(); });
    addCommand("Smazatdku1", "Smazat řádek", {}, [this] { Smazatdku1Click(); });
}

void TForm1::buildColumns() {
    // CELKEM is editable only while doc_.CELKEMeditable is set, so this list is rebuilt whenever
    // that can change.
    model_.setColumns({{"JKPOV", "Číslo zboží", {}, false, 0, {}},
                       {"CISLPOLOZ", "Číslo karty", {}, false, 0, {}},
                       {"TEXT", "Popis zboží", {}, false, 0, {}},
                       {"MNOZSTVI", "Množství", "## ##0.0000", true, 0, {}},
                       {"NAKUPCENA", "Nákupní cena Kč", "# ##0.00", false, 0, {}},
                       {"CELKEM", "Celkem Kč", "# ##0.00", doc_.CELKEMeditable, 0, {}}});
    shownRows_ = model_.rowCount();
    // syncing_ is set only while the grid follows the dataset.
    if (suitempDBGrid1->model()) {
        syncing_ = true;
        suitempDBGrid1->syncToDataset();
        syncing_ = false;
    }
}

void TForm1::setDate(const QDate& d) {
    doc_.header().DATUM = d;
    showHeader();
}

void TForm1::showHeader() {
    showHeaderFields();
}

void TForm1::FormShow() {
    doc_.FormShow();
    // Focus starts in Edit4 after the document is prepared.
    Edit4->setFocus();
}

void TForm1::suitempButton1Click() {
    TForm2 book(s_, this);
    // Only an accepted dialog that actually took an entry changes the supplier.
    if (book.exec() != QDialog::Accepted || !book.taken()) return;
    doc_.takeSupplier(*book.taken());
    showHeader();
}

void TForm1::suitempButton2Click() {
    commitGridEdit();
    // Focus returns to Edit4 only when the new document was started.
    if (doc_.novyDoklad()) Edit4->setFocus();
}

void TForm1::suitempButton3Click() {
    commitGridEdit();
    doc_.save();
}

void TForm1::suitempButton5Click() {
    commitGridEdit();
    // doc_ receives the pick as a function, so the TForm3 list opens only when doc_ asks for it.
    doc_.oprava([this](const QString& statement) { return TForm3::pick(s_, statement, this); });
}

void TForm1::suitempButton6Click() {
    commitGridEdit();
    if (doc_.konec()) accept();
}

void TForm1::pickCard(int mode) {
    // "Číslo zboží" on an empty buffer picks into a first line.
    if (mode == 0) {
        if (!doc_.mayPick()) return;
        doc_.beforeArticlePick();
    }
    // After a successful pick the line is taken over, the columns are rebuilt, and the quantity
    // cell opens for typing.
    if (!DocumentWindow::pickCard(mode)) return;
    doc_.afterTakeOver();
    buildColumns();
    editCell("MNOZSTVI");
}

void TForm1::suitempButton7Click() {
    pickCard(0);
}
void TForm1::suitempPanel5Click() {
    pickCard(1);
}
void TForm1::suitempPanel6Click() {
    pickCard(2);
}

void TForm1::suitempButton8Click() {
    commitGridEdit();
    // Recalculated first, so the printout shows current line values.
    doc_.recalculate();
    if (doc_.print) doc_.print();
}

void TForm1::Nodka1Click() {
    commitGridEdit();
    const QModelIndex cur = suitempDBGrid1->currentIndex();
    // The current column's key is passed, or an empty key without a current cell. When a line was
    // added, its quantity cell opens for editing.
    if (doc_.newLine(cur.isValid() ? suitempDBGrid1->columnKey(cur.column()) : QString())) {
        editCell("MNOZSTVI");
        return;
    }
    // The blank last line is the new line: the cursor goes there, so that "smazat řádek" deletes
    // the line the user sees highlighted.
    showCell(s_.dm.table3.recNo(), "MNOZSTVI");
}

void TForm1::Smazatdku1Click() {
    commitGridEdit();
    doc_.deleteLine();
}

void TForm1::suiButton1Click() {
    commitGridEdit();
    doc_.recalculate();
}

void TForm1::suitempDBGrid1ColExit(int row, const QString& column) {
    columnExited(row, column);
}

void TForm1::colExit(int row, const QString& column) {
    // Column checks go to the document, which validates groups or recomputes the line value.
    doc_.colExit(row, column);
}

void TForm1::saveWindowSettings() {
    // The window's settings save is the document's: PROVOZOVNA and vpc.
    doc_.saveSettings();
}

} // namespace stock
