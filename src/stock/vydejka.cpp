// "Pohyb zboží" (issue), Tfvydejka, and "Talírka - součet množství", Tsoucet: the windows over
// stock::IssueDocument.
#include "stock/vydejka.h"

#include "app/session.h"
#include "cards/skarta.h"
#include "core/numformat.h"
#include "ui/widgets.h"
#include "stock/oprava.h"
#include "stock/qtisk2.h"
#include "ui/datagrid.h"
#include "ui/pracuji.h"
#include "ui/rowstoreerror.h"
#include "ui/windowstate.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace stock {

namespace {
// A group number as typed: whole numbers only; a cleared cell means no group (0).
class GroupValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Accepts an optional minus and one to three digits, which must cover the whole input. "12"
    // and "-5" are Acceptable; "1234" and "1a" are Invalid. An empty input and a lone "-" stay
    // Intermediate so the user can go on typing.
    State validate(QString& input, int&) const override {
        static const QRegularExpression whole("-?[0-9]{1,3}");
        if (input.isEmpty() || input == "-") return Intermediate;
        return whole.match(input).hasMatch() && whole.match(input).capturedLength() == input.size() ? Acceptable
                                                                                                    : Invalid;
    }
    void fixup(QString& input) const override {
        // Runs when the editor finishes with input that is not Acceptable. A cleared cell or a
        // lone minus becomes 0, the value of no group.
        if (input.isEmpty() || input == "-") input = "0";
    }
};
} // namespace

Tsoucet::Tsoucet(core::Quantity sum, QWidget* parent) : QDialog(parent) {
    setObjectName("Tsoucet");
    setWindowTitle("Talírka - součet množství");
    // The sum is formatted once, at construction, so the dialog shows a fixed value.
    Label1 = new QLabel("Celkem: " + sum.format("## ##0.0000"), this);
    Label1->setObjectName("Label1");
    auto* ok = ui::button(this, "Button1", "OK", ui::ButtonKind::Plain);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

Tfvydejka::Tfvydejka(app::Session& s, QWidget* parent) : DocumentWindow(s, parent), doc_(s) {
    attach(doc_);
    setObjectName("Tfvydejka");
    setWindowTitle("Pohyb zboží");
    build();
    // The document's hooks are set after build(), because showHeader writes into Memo1, which
    // build() creates.
    doc_.headerChanged = [this] { showHeader(); };
    // The working notice lives exactly while storing is on. It is created when the document
    // reports the start and destroyed by reset at the end.
    doc_.storing = [this](bool on) {
        if (on)
            notice_ = std::make_unique<ui::WorkingWindow>("Ukládání a kontrola ...", this);
        else
            notice_.reset();
    };
    doc_.loadSettings();
    ui::WindowState::restore(this, s_.settings);
}

Tfvydejka::~Tfvydejka() = default;

void Tfvydejka::setGenerated(int identv, const QString& popis) {
    doc_.Tag = identv;
    // Cut to the column length, the same limit the memo enforces while text is typed.
    doc_.header().POPIS = popis.left(DocumentHeader::POPIS_len);
}

void Tfvydejka::build() {
    Look look;
    look.size = {960, 640};
    look.kind = "Výdejka";
    look.establishment = "Provozovna:";
    look.commands = {"nový doklad", "oprava", "uložit", "tisk", "konec"};
    look.rowErrorText = ui::kRowErrorQuantity;
    look.newLineName = "N1";
    look.newLineKey = QKeySequence("Ctrl+N");
    look.focusAfterSave = true;
    look.besideKind = [this] {
        aktNazev = new QLabel(s_.aktNazev, this);
        aktNazev->setObjectName("aktNazev");
        return aktNazev;
    };
    look.extraLabel = "Popis";
    look.extraField = [this] {
        Memo1 = new QPlainTextEdit(this);
        Memo1->setObjectName("Memo1");
        Memo1->setTabChangesFocus(true);
        Memo1->setMaximumHeight(64);
        return Memo1;
    };
    look.titleExtras = [this](QHBoxLayout* titles) {
        suiButton2 = ui::button(this, "suiButton2", "q");
        suiButton2->setMaximumWidth(32);
        suiButton2->setEnabled(false);
        titles->addWidget(suiButton2);
        titles->addStretch();
    };
    look.lineExtras = [this](QHBoxLayout* nav) {
        suitempButton10 = ui::button(this, "suitempButton10", "klonovat řádek");
        nav->addWidget(suitempButton10);
    };
    buildDocument(look);
    // On an issue these header fields of the shared document window stay disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit4, MaskEdit2, Edit3, Edit1, Button1}) w->setEnabled(false);

    suitempDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Shortage lines of a generated issue, selected rows in red, the current cell white on green.
    gridDelegate->cellStyle = [this](QStyleOptionViewItem* o, const QModelIndex& index) {
        // Amber: apart from the green of the current cell and the red of the selection.
        if (s_.dm.table3.valueAt(index.row(), "ICO").toString() == "malo")
            o->backgroundBrush = Tfvydejka::kShortageColour;
        const bool current = index == suitempDBGrid1->currentIndex();
        // Both the Active and the Inactive group are set, so the colours stay when the grid loses
        // the focus.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            o->palette.setColor(group, QPalette::HighlightedText, current ? QColor(Qt::white) : QColor(Qt::red));
            if (current) o->palette.setColor(group, QPalette::Highlight, QColor(0, 128, 0));
        }
    };
    // "Skup." takes a whole number only: letters cannot be typed into it.
    gridDelegate->editorCreated = [this](QWidget* editor, const QModelIndex& index) {
        // Only the SKUPINA column gets the validator; every other column keeps the editor the
        // delegate made.
        if (suitempDBGrid1->columnKey(index.column()).compare("SKUPINA", Qt::CaseInsensitive) != 0) return;
        // The validator is parented to the editor, so it is deleted with it.
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setValidator(new GroupValidator(e));
    };
    connect(suitempDBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double-click on the goods text opens the card browser in mode 2, the same as
        // Panel6Click.
        if (suitempDBGrid1->columnKey(i.column()).compare("TEXT", Qt::CaseInsensitive) == 0) Panel6Click();
    });

    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        QString text = Memo1->toPlainText();
        if (text.size() > DocumentHeader::POPIS_len) {
            // The column holds 600 characters: more are refused where they are typed.
            text = text.left(DocumentHeader::POPIS_len);
            // Blocked so that the setPlainText below does not re-enter this handler.
            const QSignalBlocker b(Memo1);
            Memo1->setPlainText(text);
            // setPlainText leaves the cursor at the start, so it is moved back to the end, where
            // the user was typing.
            Memo1->moveCursor(QTextCursor::End);
        }
        // The header takes the memo's text on every change, cut or not, so the document always
        // holds what the memo shows.
        doc_.header().POPIS = text;
    });
    connect(suiButton2, &QPushButton::clicked, this, &Tfvydejka::suiButton2Click);
    connect(suitempButton10, &QPushButton::clicked, this, &Tfvydejka::Klonovatdku1Click);

    // The issue's own commands of the context menu.
    addCommand("Sumavybranchdk1", "Součet vybraných řádků", QKeySequence("Ctrl+S"),
               [this] { Sumavybranchdk1Click(); });
    addCommand("Klonovatdku1", "Klonovat řádek", {}, [this] { Klonovatdku1Click(); });
    // The two split actions are kept so that PopupMenu1Popup can enable or disable them each time
    // the menu opens.
    splitByValue_ = addCommand("Klonovatpodleskupin1", "Klonovat podle skupin - objem Kč", {},
                               [this] { Klonovatsk(IssueDocument::SplitMode::Value); });
    splitByQuantity_ = addCommand("Klonovatpodleskupinobjemmno1", "Klonovat podle skupin - objem množ.", {},
                                  [this] { Klonovatsk(IssueDocument::SplitMode::Quantity); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // actions() is read once, here, so a command added to the window after this line does not
    // appear in the menu.
    PopupMenu1->addActions(actions());
    suitempDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(suitempDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The split commands are enabled for the current line before the menu is shown.
        PopupMenu1Popup();
        PopupMenu1->popup(suitempDBGrid1->viewport()->mapToGlobal(at));
    });
}

void Tfvydejka::buildColumns() {
    model_.setColumns({{"JKPOV", "Číslo zboží", {}, false, 0, {}},
                       {"CISLPOLOZ", "Číslo karty", {}, false, 0, {}},
                       {"TEXT", "Popis zboží", {}, false, 0, {}},
                       {"MNOZSTVI", "Množství", "###0.0000", true, 0, {}},
                       {"NAKUPCENA", "Nákupní cena Kč", "## ##0.00", false, 0, {}},
                       {"CELKEM", "Celkem Kč", "## ##0.00", false, 0, {}},
                       {"SKUPINA", "Skup.", {}, true, 0, {}}});
    shownRows_ = model_.rowCount();
    // Synced only when the grid already has a model. A first call made before the grid has a model
    // only sets the columns.
    if (suitempDBGrid1->model()) {
        syncing_ = true;
        suitempDBGrid1->syncToDataset();
        syncing_ = false;
    }
}

void Tfvydejka::showHeader() {
    showHeaderFields();
    const auto& h = doc_.header();
    // Compared first and set under a blocker. This way showing the header neither re-enters the
    // textChanged handler nor resets the cursor when the text has not changed.
    if (Memo1->toPlainText() != h.POPIS) {
        const QSignalBlocker b(Memo1);
        Memo1->setPlainText(h.POPIS);
    }
}

void Tfvydejka::FormShow() {
    aktNazev->setText(s_.aktNazev);
    // The document is prepared before the columns are built and the buffer is shown; after that
    // the focus goes to Edit5.
    doc_.FormShow();
    buildColumns();
    showBuffer();
    Edit5->setFocus();
}

void Tfvydejka::saveWindowSettings() {
    doc_.saveSettings();
}

void Tfvydejka::currentRowChanged() {
    // The "q" button follows the document's state for each current row.
    suiButton2->setEnabled(doc_.qEnabled());
}

void Tfvydejka::colExit(int row, const QString& column) {
    doc_.colExit(row, column);
}

QList<int> Tfvydejka::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : suitempDBGrid1->selectionModel()->selectedRows()) rows << i.row();
    // Sorted ascending because the selection model reports rows in the order they were selected.
    // The document's several-row commands receive them from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Tfvydejka::pickCard(int mode) {
    const bool taken = DocumentWindow::pickCard(mode, [this, mode](cards::Tfskarta& browser) {
        // Only mode 2 restricts the browser to cards with a nonzero balance and passes the
        // document as cardPair. Modes 0 and 1 open the browser unchanged.
        if (mode != 2) return;
        browser.jen_nenulove = true;
        browser.cardPair = &doc_;
    });
    if (!taken) return;
    // The price always comes from the card: the quantity is what is typed next.
    doc_.colExit(s_.dm.table3.recNo(), "MNOZSTVI");
    editCell("MNOZSTVI");
}

QWidget* Tfvydejka::firstField() const {
    return Edit5;
}

void Tfvydejka::afterReopen() {
    buildColumns();
    showBuffer();
}

void Tfvydejka::Button7Click() {
    pickCard(0);
}
void Tfvydejka::Panel5Click() {
    pickCard(1);
}
void Tfvydejka::Panel6Click() {
    pickCard(2);
}

void Tfvydejka::suiButton2Click() {
    // Each command first commits a pending cell edit, so the document works on the value the user
    // typed, not the one stored before.
    commitGridEdit();
    // The quantity editor opens only on a true result.
    if (doc_.q()) editCell("MNOZSTVI");
}

void Tfvydejka::N1Click() {
    commitGridEdit();
    // On a true result the quantity editor opens on the current record at once.
    if (doc_.newLine()) {
        editCell("MNOZSTVI");
        return;
    }
    // The blank last line is the new line: the cursor goes there.
    showCell(s_.dm.table3.recNo(), "MNOZSTVI");
}

void Tfvydejka::Smazatdku1Click() {
    commitGridEdit();
    // Deletes every selected line, not only the current one, since the grid allows an extended
    // selection.
    doc_.deleteLines(selectedRows());
}

void Tfvydejka::Sumavybranchdk1Click() {
    commitGridEdit();
    // table3's current record is remembered before the sum and set back after the modal dialog
    // closes.
    const int row = s_.dm.table3.recNo();
    const auto sum = doc_.sumOfRows(selectedRows());
    // An empty result shows no dialog and leaves the record as it is.
    if (!sum) return;
    Tsoucet f(*sum, this);
    f.exec();
    s_.dm.table3.setRecNo(row);
}

void Tfvydejka::Klonovatdku1Click() {
    commitGridEdit();
    doc_.klonovatRadek();
}

void Tfvydejka::PopupMenu1Popup() {
    const bool on = doc_.canSplit();
    // Both split actions follow one condition, canSplit.
    splitByValue_->setEnabled(on);
    splitByQuantity_->setEnabled(on);
}

void Tfvydejka::Klonovatsk(IssueDocument::SplitMode mode) {
    commitGridEdit();
    doc_.klonovatSk(mode);
}


} // namespace stock
