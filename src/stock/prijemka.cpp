// "Pohyb zboží" (receipt), TForm1: the window over stock::ReceiptDocument.
#include "stock/prijemka.h"

#include "app/session.h"
#include "core/numformat.h"
#include "stock/adresar.h"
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

TForm1::TForm1(app::Session& s, QWidget* parent) : DocumentWindow(s, parent), doc_(s) {
    attach(doc_);
    setObjectName("TForm1");
    setWindowTitle("Pohyb zboží");
    build();
    doc_.headerChanged = [this] { showHeader(); };
    doc_.loadSettings();
    {
        const QSignalBlocker b(vpc);
        vpc->setChecked(doc_.vpc);
    }
    ui::WindowState::restore(this, s_.settings);
}

TForm1::~TForm1() = default;

void TForm1::build() {
    Look look;
    look.size = {900, 620};
    look.kind = "Příjemka";
    look.establishment = "Středisko:";
    look.commands = {"Nový doklad", "Oprava", "Uložit doklad", "Tisk", "Konec"};
    look.rowErrorText = ui::kRowErrorItem;
    look.newLineName = "Nodka1";
    look.newDocumentKey = QKeySequence("Ctrl+N");
    look.titleExtras = [this](QHBoxLayout* titles) {
        vpc = new QCheckBox("cena z celkem", this);
        vpc->setObjectName("vpc");
        titles->addStretch();
        titles->addWidget(vpc);
    };
    buildDocument(look);
    connect(vpc, &QCheckBox::toggled, this, [this](bool on) { doc_.vpc = on; });
    connect(Button1, &QPushButton::clicked, this, &TForm1::suitempButton1Click);
}

void TForm1::buildColumns() {
    model_.setColumns({{"JKPOV", "Číslo zboží", {}, false, 0, {}},
                       {"CISLPOLOZ", "Číslo karty", {}, false, 0, {}},
                       {"TEXT", "Popis zboží", {}, false, 0, {}},
                       {"MNOZSTVI", "Množství", "## ##0.0000", true, 0, {}},
                       {"NAKUPCENA", "Nákupní cena Kč", "# ##0.00", false, 0, {}},
                       {"CELKEM", "Celkem Kč", "# ##0.00", doc_.CELKEMeditable, 0, {}}});
    shownRows_ = model_.rowCount();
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
    Edit4->setFocus();
}

void TForm1::suitempButton1Click() {
    TForm2 book(s_, this);
    if (book.exec() != QDialog::Accepted || !book.taken()) return;
    doc_.takeSupplier(*book.taken());
    showHeader();
}

void TForm1::pickCard(int mode) {
    // "Číslo zboží" on an empty buffer picks into a first line.
    if (mode == 0) {
        if (!doc_.mayPick()) return;
        doc_.beforeArticlePick();
    }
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

QWidget* TForm1::firstField() const {
    return Edit4;
}

void TForm1::Nodka1Click() {
    commitGridEdit();
    const QModelIndex cur = suitempDBGrid1->currentIndex();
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

void TForm1::colExit(int row, const QString& column) {
    doc_.colExit(row, column);
}

void TForm1::saveWindowSettings() {
    doc_.saveSettings();
}

} // namespace stock
