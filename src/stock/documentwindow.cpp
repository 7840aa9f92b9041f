// Both "Pohyb zboží" windows, stock::DocumentWindow: the grid and commands over a
// stock::DocumentBuffer.
#include "stock/documentwindow.h"

#include "app/session.h"
#include "cards/skarta.h"
#include "core/numformat.h"
#include "stock/documentbuffer.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "stock/oprava.h"
#include "stock/qtisk2.h"
#include "stock/gridkeys.h"
#include "ui/commandkeys.h"
#include "ui/datagrid.h"
#include "ui/editorclosing.h"
#include "ui/pracuji.h"
#include "ui/rowstoreerror.h"
#include "ui/widgets.h"
#include "ui/windowstate.h"

#include <QAction>
#include <array>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace stock {

// The grid is made here rather than in buildDocument because the destructor, addCommand and
// makeGrid all reach suitempDBGrid1 unchecked. The model is bound to the session's table3, the
// same dataset the navigator moves and showBuffer reads recNo() from.
DocumentWindow::DocumentWindow(app::Session& s, QWidget* parent)
    : QDialog(parent), s_(s), model_(s.dm.table3) {
    suitempDBGrid1 = new ui::DataGrid(this);
    suitempDBGrid1->setObjectName("suitempDBGrid1");
    // Ctrl+U saves also from a header field, which would take it as "erase the line".
    ui::WindowCommandKeys::install(this);
}

// Builds the print from the session, not from a buffer argument, and shows it in the preview with
// the session's prompter for any questions.
void printDocument(app::Session& s, QWidget* parent) {
    reporting::preview(buildDocumentPrint(s), s.prompter(), parent);
}

// Routes the buffer's callbacks into this window: print, a reset that redraws the grid, a refused
// cell that the grid jumps to, and the lock wait. The click handlers and header bindings
// dereference docBase_ without a check, so this must run before the window takes input. The
// lambdas capture this, so the buffer must not call them once the window is gone.
void DocumentWindow::attach(DocumentBuffer& doc) {
    docBase_ = &doc;
    doc.print = [this] { printDocument(s_, this); };
    doc.bufferReset = [this] { showBuffer(); };
    doc.offendingCell = [this](int row, const QString& column) { showCell(row, column); };
    // A second true replaces the working window: make_unique's result destroys the previous one on
    // assignment. False removes it, and false with none shown does nothing.
    doc.waitingForLock = [this](bool on) {
        if (on)
            waiting_ = std::make_unique<ui::WorkingWindow>("Čekám, až jiná stanice dokončí ukládání dokladu...", this);
        else
            waiting_.reset();
    };
}

DocumentWindow::~DocumentWindow() {
    // The document is going: an open cell is dropped, not committed into it when the window's
    // hiding takes the cell's focus.
    if (auto* keys = dynamic_cast<GridKeyRules*>(gridDelegate)) {
        // Cleared first because, by the time this base destructor runs, the derived part is gone.
        // A committed callback would reach columnExited and then the pure virtual colExit.
        keys->committed = nullptr;
        if (QWidget* editor = suitempDBGrid1->indexWidget(suitempDBGrid1->currentIndex()))
            keys->finishEditing(editor, false, QAbstractItemDelegate::RevertModelCache);
    }
    // The grid is a child, so it is destroyed after this body. Cutting the selection model's links
    // to this keeps late current-index changes from running columnExited or currentRowChanged on a
    // half-destroyed window.
    if (suitempDBGrid1->selectionModel()) QObject::disconnect(suitempDBGrid1->selectionModel(), nullptr, this, nullptr);
}

// The order matters. extraField and besideKind are created before the header that places them.
// buildColumns must precede makeGrid, as makeGrid's contract requires. The command buttons exist
// before they are connected.
void DocumentWindow::buildDocument(const Look& look) {
    resize(look.size);
    auto* title = new QLabel("Pohyb zboží", this);
    title->setObjectName("Label10");
    auto* kind = new QLabel(look.kind, this);
    kind->setObjectName("Label11");
    QWidget* besideKind = look.besideKind ? look.besideKind() : nullptr;
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    kind->setFont(big);

    QWidget* extra = look.extraField ? look.extraField() : nullptr;
    auto* header = makeHeader(look.establishment, look.extraLabel, extra);

    Button7 = ui::button(this, "Button7", "Číslo zboží");
    Panel5 = ui::button(this, "Panel5", "Číslo karty");
    Panel6 = ui::button(this, "Panel6", "Popis zboží");
    auto* titles = new QHBoxLayout;
    for (auto* b : {Button7, Panel5, Panel6}) titles->addWidget(b);
    if (look.titleExtras) look.titleExtras(titles);

    buildColumns();
    makeGrid(look.rowErrorText);
    auto* nav = makeNavigator();
    suitempButton4 = ui::button(this, "suitempButton4", "nový řádek");
    suitempButton9 = ui::button(this, "suitempButton9", "smazat řádek");
    suiButton1 = ui::button(this, "suiButton1", "přepočítat");
    nav->addSpacing(12);
    for (auto* b : {suitempButton4, suitempButton9, suiButton1}) nav->addWidget(b);
    if (look.lineExtras) look.lineExtras(nav);
    nav->addStretch();
    // The running total of the document, under the grid's value column.
    addTotal(nav);

    QPushButton** commandButtons[] = {&suitempButton2, &suitempButton5, &suitempButton3, &suitempButton8, &suitempButton6};
    const char* commandNames[] = {"suitempButton2", "suitempButton5", "suitempButton3", "suitempButton8", "suitempButton6"};
    // QStringList::value returns an empty string past the end, so a Look with fewer than five
    // command captions gives blank buttons rather than an out-of-range access.
    for (int i = 0; i < 5; ++i) *commandButtons[i] = ui::button(this, commandNames[i], look.commands.value(i));
    auto* commands = new QHBoxLayout;
    for (auto* b : {suitempButton2, suitempButton5, suitempButton3, suitempButton8}) commands->addWidget(b);
    // The stretch pushes "Konec" (suitempButton6) to the far right, away from the other four
    // commands.
    commands->addStretch();
    commands->addWidget(suitempButton6);

    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(kind);
    if (besideKind) {
        top->addSpacing(24);
        top->addWidget(besideKind);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(header);
    layout->addLayout(titles);
    layout->addWidget(suitempDBGrid1, 1);
    layout->addLayout(nav);
    layout->addLayout(commands);

    focusAfterSave_ = look.focusAfterSave;
    // Mode 0, 1 and 2 go to Button7, Panel5 and Panel6 in that order, matching the modes
    // pickCardCommand passes to the card browser.
    for (int mode = 0; mode < 3; ++mode)
        connect(std::array{Button7, Panel5, Panel6}[mode], &QPushButton::clicked, this,
                [this, mode] { pickCardCommand(mode); });
    connect(suitempButton2, &QPushButton::clicked, this, &DocumentWindow::suitempButton2Click);
    connect(suitempButton5, &QPushButton::clicked, this, &DocumentWindow::suitempButton5Click);
    connect(suitempButton3, &QPushButton::clicked, this, &DocumentWindow::suitempButton3Click);
    connect(suitempButton8, &QPushButton::clicked, this, &DocumentWindow::suitempButton8Click);
    connect(suitempButton6, &QPushButton::clicked, this, &DocumentWindow::suitempButton6Click);
    connect(suitempButton4, &QPushButton::clicked, this, [this] { newLineCommand(); });
    connect(suitempButton9, &QPushButton::clicked, this, [this] { Smazatdku1Click(); });
    connect(suiButton1, &QPushButton::clicked, this, &DocumentWindow::suiButton1Click);

    // The context menu; its shortcuts work in the whole window.
    addCommand("Novdoklad1", "Nový doklad", look.newDocumentKey, [this] { suitempButton2Click(); });
    addCommand("Opravadokladu1", "Oprava dokladu", QKeySequence("Ctrl+O"), [this] { suitempButton5Click(); });
    addCommand("Uloitdoklad1", "Uložit doklad", QKeySequence("Ctrl+U"), [this] { suitempButton3Click(); });
    addCommand("Tisk1", "Tisk", QKeySequence("Ctrl+T"), [this] { suitempButton8Click(); });
    addCommand(look.newLineName, "Nový řádek", look.newLineKey, [this] { newLineCommand(); });
    // An empty key sequence makes this a menu-only command, because addCommand sets no shortcut
    // for it.
    addCommand("Smazatdku1", "Smazat řádek", {}, [this] { Smazatdku1Click(); });
}

void DocumentWindow::suitempButton2Click() {
    // Every command first commits the open cell, so a value still in the editor reaches the buffer
    // before the buffer acts on it.
    commitGridEdit();
    if (docBase_->novyDoklad()) firstField()->setFocus();
}

void DocumentWindow::suitempButton3Click() {
    commitGridEdit();
    // Focus returns to the first field only when save() reports success and the Look asked for it.
    // A failed save leaves focus where the user was.
    if (docBase_->save() && focusAfterSave_) firstField()->setFocus();
}

void DocumentWindow::suitempButton5Click() {
    commitGridEdit();
    // The buffer decides when to show the pick list and passes it the statement. afterReopen runs
    // whatever oprava returned, so derived windows must cope with no document having been
    // reopened.
    docBase_->oprava([this](const QString& statement) { return TForm3::pick(s_, statement, this); });
    afterReopen();
}

void DocumentWindow::suitempButton6Click() {
    commitGridEdit();
    // accept() goes through done(), which saves the window settings. A false from konec() keeps
    // the window open.
    if (docBase_->konec()) accept();
}

void DocumentWindow::suitempButton8Click() {
    commitGridEdit();
    // The total is recalculated before printing so the print shows current line values. print is a
    // std::function and may be empty before attach.
    docBase_->recalculate();
    if (docBase_->print) docBase_->print();
}

void DocumentWindow::suiButton1Click() {
    commitGridEdit();
    docBase_->recalculate();
}

// AnyKeyPressed lets typing on a cell start editing it directly. guardGridEditing shows
// rowErrorText when the server refuses a line.
void DocumentWindow::makeGrid(const QString& rowErrorText) {
    suitempDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
    suitempDBGrid1->setDatasetModel(&model_);
    suitempDBGrid1->setStretchColumn("TEXT");
    ui::guardGridEditing(*suitempDBGrid1, model_, s_.prompter(), rowErrorText);
    // follows can run before attach, since makeGrid runs inside buildDocument. With no document it
    // returns an empty list.
    model_.follows = [this](int row, const QString& field, double value) {
        return docBase_ ? docBase_->followingValues(row, field, value) : QVector<QPair<QString, double>>{};
    };
    auto* keys = new GridKeyRules(suitempDBGrid1, [this] { newLineCommand(); });
    // The line's value follows a typed value at once, not only when the cursor leaves.
    keys->committed = [this](const QModelIndex& cell) {
        columnExited(cell.row(), suitempDBGrid1->columnKey(cell.column()));
    };
    gridDelegate = keys;
    // Skipped for programmatic moves (syncing_), for the first placement with no previous cell,
    // and for a move onto the same cell. Otherwise the cell being left gets its column-exit
    // handling.
    connect(suitempDBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (syncing_ || !previous.isValid() || current == previous) return;
                // The cell's editor may be closing right now: its refusal is told after, once.
                ui::EditorClosing messagesWait;
                columnExited(previous.row(), suitempDBGrid1->columnKey(previous.column()));
            });
    // After the grid has moved the buffer's cursor (connected before this).
    connect(suitempDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentRowChanged(); });
    // The QActions that addCommand attaches to the grid become its right-click menu.
    suitempDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void DocumentWindow::addTotal(QHBoxLayout* row) {
    auto* caption = new QLabel("Celkem za doklad Kč:", this);
    caption->setObjectName("LabelCelkem");
    celkemDokladu = new QLabel(this);
    celkemDokladu->setObjectName("celkemDokladu");
    celkemDokladu->setMinimumWidth(90);
    celkemDokladu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = celkemDokladu->font();
    bold.setBold(true);
    celkemDokladu->setFont(bold);
    row->addWidget(caption);
    row->addWidget(celkemDokladu);
}

void DocumentWindow::showTotal() {
    // The label exists only after addTotal ran, and a window without a document shows an empty
    // total.
    if (!celkemDokladu) return;
    celkemDokladu->setText(docBase_ ? docBase_->total().toString() : QString());
}

void DocumentWindow::showCell(int row, const QString& column) {
    const int col = gridColumn(column);
    // An unknown column (gridColumn returns -1) or a row outside the model leaves the grid
    // untouched.
    if (row < 0 || row >= model_.rowCount() || col < 0) return;
    const QModelIndex idx = model_.index(row, col);
    // syncing_ keeps the currentChanged handler from running a column exit for the cell being
    // left. The currentRowChanged connection does not check it, so the row hook still runs.
    syncing_ = true;
    suitempDBGrid1->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    syncing_ = false;
    suitempDBGrid1->scrollTo(idx);
    suitempDBGrid1->setFocus();
}

QGridLayout* DocumentWindow::makeHeader(const QString& establishmentLabel, const QString& extraLabel,
                                        QWidget* extraField) {
    using ui::lineEdit;
    // The field widths come from DocumentHeader's length constants. The document number gets 8 and
    // is read-only, so its text never goes back into the header.
    Edit2 = lineEdit(this, "Edit2", 8);
    Edit2->setReadOnly(true);
    Edit4 = lineEdit(this, "Edit4", DocumentHeader::DODAVATEL_len);
    MaskEdit2 = lineEdit(this, "MaskEdit2", DocumentHeader::ICO_len);
    Edit3 = lineEdit(this, "Edit3", DocumentHeader::ORGJD_len);
    Edit1 = lineEdit(this, "Edit1", DocumentHeader::CISLDOKL_len);
    Edit5 = lineEdit(this, "Edit5", DocumentHeader::PROVOZOVNA_len);
    Edit6 = lineEdit(this, "Edit6", DocumentHeader::PREVZAL_len);
    Edit7 = lineEdit(this, "Edit7", DocumentHeader::ROZUCTOVAL_len);
    DateEdit1 = new QDateEdit(QDate::currentDate(), this);
    DateEdit1->setObjectName("DateEdit1");
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat("dd.MM.yyyy");
    Button1 = ui::button(this, "Button1", "?");
    Button1->setMaximumWidth(32);

    auto* supplier = new QHBoxLayout;
    supplier->addWidget(Edit4);
    supplier->addWidget(Button1);
    auto* header = new QGridLayout;
    const struct {
        QString label;
        QWidget* field;
        QLayout* fields;
        int row, column;
    } fields[] = {{"Číslo:", Edit2, nullptr, 0, 0},        {"Datum:", DateEdit1, nullptr, 0, 2},
                  {"Dodavatel:", nullptr, supplier, 1, 0}, {"IČO:", MaskEdit2, nullptr, 1, 2},
                  {"Sídlo:", Edit3, nullptr, 2, 0},        {"Čis. dokl. dod. :", Edit1, nullptr, 2, 2},
                  {establishmentLabel, Edit5, nullptr, 3, 0}, {"Převzal:", Edit6, nullptr, 3, 2},
                  {extraLabel, extraField, nullptr, 4, 0}, {"Rozúčtoval:", Edit7, nullptr, 4, 2}};
    // Each row holds two label-and-field pairs, at columns 0–1 and 2–3. An entry with neither a
    // widget nor a layout is skipped, label included; for example, row 4's extra entry disappears
    // when the Look gives no extraField.
    for (const auto& f : fields) {
        if (!f.field && !f.fields) continue;
        header->addWidget(new QLabel(f.label, this), f.row, f.column);
        if (f.field)
            header->addWidget(f.field, f.row, f.column + 1);
        else
            header->addLayout(f.fields, f.row, f.column + 1);
    }

    // Uses a pointer to a QString member of DocumentHeader. textEdited fires only on user typing,
    // not on setText, so showHeaderFields filling the fields does not write back through here.
    auto bind = [this](QLineEdit* e, QString DocumentHeader::*field) {
        connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { docBase_->header().*field = t; });
    };
    bind(Edit4, &DocumentHeader::DODAVATEL);
    bind(MaskEdit2, &DocumentHeader::ICO);
    bind(Edit3, &DocumentHeader::ORGJD);
    bind(Edit1, &DocumentHeader::CISLDOKL);
    bind(Edit5, &DocumentHeader::PROVOZOVNA);
    bind(Edit6, &DocumentHeader::PREVZAL);
    bind(Edit7, &DocumentHeader::ROZUCTOVAL);
    // dateChanged also fires on setDate from code; showHeaderFields blocks it for that reason.
    // editingFinished then gives the buffer its own exit handling.
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this](const QDate& d) { docBase_->header().DATUM = d; });
    connect(DateEdit1, &QDateEdit::editingFinished, this, &DocumentWindow::DateEdit1Exit);
    // "?" stands beside the supplier: Tab goes there next, then on to the IČO.
    setTabOrder(Edit4, Button1);
    setTabOrder(Button1, MaskEdit2);
    return header;
}

void DocumentWindow::showHeaderFields() {
    auto& h = docBase_->header();
    Edit2->setText(h.CISLO);
    Edit4->setText(h.DODAVATEL);
    MaskEdit2->setText(h.ICO);
    Edit3->setText(h.ORGJD);
    Edit1->setText(h.CISLDOKL);
    Edit5->setText(h.PROVOZOVNA);
    Edit6->setText(h.PREVZAL);
    Edit7->setText(h.ROZUCTOVAL);
    {
        // Without the blocker, showing a stored date would run the dateChanged handler during the
        // refresh.
        const QSignalBlocker b(DateEdit1);
        DateEdit1->setDate(h.DATUM);
    }
    // What the fields accepted is what the document keeps.
    h.DODAVATEL = Edit4->text();
    h.ICO = MaskEdit2->text();
    h.ORGJD = Edit3->text();
    h.CISLDOKL = Edit1->text();
    h.PROVOZOVNA = Edit5->text();
    h.PREVZAL = Edit6->text();
    h.ROZUCTOVAL = Edit7->text();
}

void DocumentWindow::DateEdit1Exit() {
    // DATUM is copied again before the buffer's handler, so the buffer always sees the date that
    // is in the field when editing ends.
    docBase_->header().DATUM = DateEdit1->date();
    docBase_->DateEdit1Exit();
}

QHBoxLayout* DocumentWindow::makeNavigator() {
    auto* nav = new QHBoxLayout;
    const struct {
        const char* name;
        const char* glyph;
        const char* tip;
    } buttons[] = {{"First", "|<", "první"}, {"Prior", "<", "předchozí"}, {"Next", ">", "další"}, {"Last", ">|", "poslední"}};
    for (const auto& nb : buttons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString("DBNavigator1%1").arg(nb.name));
        b->setText(nb.glyph);
        b->setToolTip(nb.tip);
        nav->addWidget(b);
        const QString which = nb.name;
        // The button's name picks the move. Any name other than First, Prior and Next falls
        // through to last(). The grid is then re-synced from the dataset because the move bypasses
        // it.
        connect(b, &QToolButton::clicked, this, [this, which] {
            commitGridEdit();
            auto& t = s_.dm.table3;
            if (which == "First")
                t.first();
            else if (which == "Prior")
                t.prior();
            else if (which == "Next")
                t.next();
            else
                t.last();
            suitempDBGrid1->syncToDataset();
        });
    }
    return nav;
}

// With WindowShortcut, the key works anywhere in this window. Adding the action to the dialog is
// what activates the shortcut; adding it to the grid puts it in the context menu.
QAction* DocumentWindow::addCommand(const QString& name, const QString& caption, const QKeySequence& key,
                                    std::function<void()> run) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    addAction(a);
    suitempDBGrid1->addAction(a);
    return a;
}

int DocumentWindow::gridColumn(const QString& field) const {
    return model_.columnOf(field);
}

void DocumentWindow::showBuffer() {
    showTotal();
    const int rows = model_.rowCount();
    const QModelIndex cur = suitempDBGrid1->currentIndex();
    // The current column is kept. Without a current cell the quantity column is used, or column 0
    // if the grid has none (max turns -1 into 0).
    const int column = cur.isValid() ? cur.column() : std::max(gridColumn("MNOZSTVI"), 0);
    // The previous syncing_ is restored rather than cleared, so a call made inside another syncing
    // section does not end it early.
    const bool was = syncing_;
    syncing_ = true;
    // shownRows_ starts at -1, so the first call always reloads, even with 0 rows. Example: 5 rows
    // shown and still 5 gives dataChanged over rows 0–4, keeping the view's current cell; 6 rows
    // gives a full reload and shownRows_ becomes 6.
    if (rows == shownRows_) {
        if (rows > 0) emit model_.dataChanged(model_.index(0, 0), model_.index(rows - 1, model_.columnCount() - 1));
    } else {
        model_.reload();
        shownRows_ = rows;
    }
    const int row = s_.dm.table3.recNo();
    // During a column exit (inPlace_), the cursor stays where the user moved instead of jumping to
    // the buffer's record.
    if (!inPlace_ && row >= 0 && row < rows)
        suitempDBGrid1->selectionModel()->setCurrentIndex(
            model_.index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = was;
    // Runs once per redraw, including when the row did not change, so derived windows can refresh
    // row-dependent controls.
    currentRowChanged();
}

void DocumentWindow::commitGridEdit() {
    suitempDBGrid1->finishEditing();
}

// Targets the buffer's current record. With no record (recNo below 0) or an unknown field, nothing
// happens. The move is wrapped in syncing_ so no column exit runs before the editor opens.
void DocumentWindow::editCell(const QString& field) {
    const int row = s_.dm.table3.recNo();
    const int col = gridColumn(field);
    if (row < 0 || col < 0) return;
    const QModelIndex idx = model_.index(row, col);
    suitempDBGrid1->setFocus();
    syncing_ = true;
    suitempDBGrid1->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    syncing_ = false;
    suitempDBGrid1->edit(idx);
}

bool DocumentWindow::pickCard(int mode, const std::function<void(cards::Tfskarta&)>& setUp) {
    commitGridEdit();
    // mayPick lets the buffer refuse before any browser opens. In that case it returns false, as
    // if no card was taken.
    if (!docBase_->mayPick()) return false;
    const auto pos = docBase_->browserPosition();
    cards::Tfskarta browser(s_, this);
    browser.Tag = mode;
    browser.najdi = pos.najdi;
    browser.najdi_jkpov = pos.najdi_jkpov;
    browser.najdi_kartu = pos.najdi_kartu;
    // The browser is limited to the header's establishment. setUp runs after all defaults are set,
    // so the window can override any of them.
    browser.stredisko = docBase_->header().PROVOZOVNA;
    if (setUp) setUp(browser);
    browser.exec();
    // The grid is redrawn whatever the browser did, since it may have changed the buffer. Tag
    // carries the mode in and the result out: -1 after exec gives true.
    showBuffer();
    return browser.Tag == -1;
}

void DocumentWindow::columnExited(int row, const QString& column) {
    // While set, a showBuffer triggered from colExit does not move the grid's cursor back to the
    // buffer's record.
    inPlace_ = true;
    colExit(row, column);
    inPlace_ = false;
}

void DocumentWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow runs only on the first show; showing the window again after hiding it skips it.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// Every way out (accept, reject, close) passes here. The open cell is committed, then the derived
// window's settings, the geometry and the session settings are saved.
void DocumentWindow::done(int r) {
    commitGridEdit();
    saveWindowSettings();
    ui::WindowState::save(this, s_.settings);
    s_.saveSettings();
    QDialog::done(r);
}

void DocumentWindow::keyPressEvent(QKeyEvent* e) {
    // Only a bare Esc is swallowed, because QDialog would reject the dialog on it. Esc with a
    // modifier still goes to QDialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void DocumentWindow::closeEvent(QCloseEvent* e) {
    commitGridEdit();
    // The next opening recreates the buffer: a typed document would be lost without a word.
    if (docBase_ && docBase_->guard() == DocumentBuffer::GuardResult::Stop) {
        e->ignore();
        return;
    }
    e->accept();
    // Called explicitly because the event is accepted here instead of going through QDialog's own
    // handling, and done() is where the settings are saved.
    done(QDialog::Rejected);
}

} // namespace stock
