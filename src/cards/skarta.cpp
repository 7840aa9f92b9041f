// "Práce se skl.kartami", Tfskarta: the window over cards::CardBrowser and the card prints.
#include "cards/skarta.h"

#include "app/session.h"
#include "cards/skltisk.h"
#include "cards/skltisk2.h"
#include "cards/yalskarta.h"
#include "cards/zalzbozi.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "ui/datagrid.h"
#include "ui/searchdialog.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace cards {

// The three models show the browser's own datasets (sqlcenik, sqlkarta, tvse), so browser_ must be
// built before them, as its earlier declaration ensures. The grids exist only after build(), which
// is why the browser callbacks that touch them are set after it.
Tfskarta::Tfskarta(app::Session& s, QWidget* parent)
    : QDialog(parent), s_(s), browser_(s, *this), cenikModel_(browser_.sqlcenik), kartaModel_(browser_.sqlkarta),
      vseModel_(browser_.tvse) {
    build();
    // Runs after build(), so a saved geometry replaces the 1100×680 default that build() sets with
    // resize().
    ui::WindowState::restore(this, s_.settings);
    // A cursor move reads the lists again with the same columns: only their rows are repainted.
    browser_.cardsChanged = [this] {
        DBGrid1->rowsReplaced();
        DBGrid1->syncToDataset();
    };
    browser_.movementsChanged = [this] {
        DBGrid3->rowsReplaced();
        DBGrid3->syncToDataset();
    };
    browser_.priceListChanged = [this] {
        DBGrid2->rowsReplaced();
        DBGrid2->syncToDataset();
    };
    // The moved cursor and the new cards reach the screen while the server looks up what follows;
    // not while the window opens or reads its lists again (their grids are told afterwards).
    browser_.whileReading = [this] {
        // Sending UpdateRequest straight to the top-level window paints its pending updates at
        // once. Waiting would delay them, because the event loop is blocked while the browser's
        // query runs. Nothing is painted while the window is hidden or when neither the price list
        // nor the card grid is following a cursor move.
        if (!isVisible() || !(DBGrid2->followingMove() || DBGrid1->followingMove())) return;
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window(), &paintNow);
    };
}

// Every callback captures this and the grids; clearing them ensures nothing the browser does from
// here on reaches a window that is being torn down.
Tfskarta::~Tfskarta() {
    browser_.cardsChanged = nullptr;
    browser_.movementsChanged = nullptr;
    browser_.priceListChanged = nullptr;
    browser_.whileReading = nullptr;
}

void Tfskarta::build() {
    setObjectName("fskarta");
    setWindowTitle("Práce se skl.kartami");

    // Each column gives the dataset field, its caption and an optional display format; "# ##0.00"
    // and "# ##0.0000" show two and four decimals with grouped thousands.
    cenikModel_.setColumns({{"JKPOV", "JKPOV", {}, false, 0, {}},
                            {"NAZEV", "Název", {}, false, 0, {}},
                            {"MJ", "MJ", {}, false, 0, {}}});
    kartaModel_.setColumns({{"CISLOKARTY", "Číslo karty", {}, false, 0, {}},
                            {"STREDISKO", "Středisko", {}, false, 0, {}},
                            {"NAZEV", "Název", {}, false, 0, {}},
                            {"DRUH", "Druh", {}, false, 0, {}},
                            {"MCENA", "Mn. cena", "# ##0.00", false, 0, {}},
                            {"MNOZ", "Zůstatek", "# ##0.0000", false, 0, {}},
                            {"JEDN", "MJ", {}, false, 0, {}}});
    vseModel_.setColumns({{"CISLO", "Doklad", {}, false, 0, {}},
                          {"TYP", "Typ", {}, false, 0, {}},
                          {"CISLDOKL", "Doklad dod.", {}, false, 0, {}},
                          {"DATUM", "Datum", {}, false, 0, {}},
                          {"MNOZSTVI", "Množství", "# ##0.0000", false, 0, {}},
                          {"CELKEM", "Celkem", "# ##0.00", false, 0, {}}});

    // The object names given here are the ones whose layouts done() saves and FormShow() reads
    // back from slzb.ini, slka.ini and slvs.ini.
    auto makeGrid = [this](const char* name, db::DatasetModel& m) {
        auto* g = new ui::DataGrid(this);
        g->setObjectName(name);
        g->setDatasetModel(&m);
        return g;
    };
    DBGrid2 = makeGrid("DBGrid2", cenikModel_);
    DBGrid1 = makeGrid("DBGrid1", kartaModel_);
    DBGrid3 = makeGrid("DBGrid3", vseModel_);
    DBGrid2->setStretchColumn("NAZEV");
    DBGrid1->setStretchColumn("NAZEV");
    DBGrid3->setStretchColumn("CISLDOKL");
    // The price list starts at normalPriceListHeight (151); setEnlarged switches it to
    // tallPriceListHeight (586) and hides the cards and movements.
    DBGrid2->setFixedHeight(normalPriceListHeight);
    // A click on a JKPOV or NAZEV title opens the price-list search in that column (titleClicked →
    // hledatVCeniku). On the card grid, MCENA and MNOZ titles sort the cards through
    // browser_.sortCards.
    DBGrid2->setClickableTitles({"JKPOV", "NAZEV"});
    DBGrid1->setClickableTitles({"MCENA", "MNOZ"});
    DBGrid1->setBoldColumn("MNOZ");

    Button1 = ui::button(this, "Button1", "Zavřít");
    Button2 = ui::button(this, "Button2", "nové zboží");
    Button3 = ui::button(this, "Button3", "nová karta");
    Button4 = ui::button(this, "Button4", "převzít");
    Button5 = ui::button(this, "Button5", "tisk karty - podrobný");
    Button6 = ui::button(this, "Button6", "tisk karty - po dnech");
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setArrowType(Qt::DownArrow);
    SpeedButton1->setToolTip("zvětšit ceník");

    // The menu is offered only over the price list, at the clicked point mapped from the viewport
    // to screen coordinates.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto* oprava = PopupMenu1->addAction("oprava údajů vybrané položky");
    oprava->setObjectName("opravaudajuvybranepolozky1");
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(p)); });
    connect(oprava, &QAction::triggered, this, &Tfskarta::opravaUdaju);

    auto* titleRow = new QHBoxLayout;
    auto* zbozi = new QLabel("Zboží", this);
    zbozi->setObjectName("Label1");
    titleRow->addWidget(zbozi);
    titleRow->addStretch();
    titleRow->addWidget(SpeedButton1);

    lowerPart_ = new QWidget(this);
    lowerPart_->setObjectName("Panel2");
    auto* lower = new QVBoxLayout(lowerPart_);
    lower->setContentsMargins(0, 0, 0, 0);
    auto* karty = new QLabel("Karty", lowerPart_);
    karty->setObjectName("Label2");
    auto* pohyby = new QLabel("Pohyby", lowerPart_);
    pohyby->setObjectName("Label3");
    lower->addWidget(karty);
    lower->addWidget(DBGrid1, 3);
    lower->addWidget(pohyby);
    lower->addWidget(DBGrid3, 2);

    auto* left = new QVBoxLayout;
    left->addLayout(titleRow);
    left->addWidget(DBGrid2);
    left->addWidget(lowerPart_, 1);
    left->addStretch(0);

    auto* right = new QVBoxLayout;
    // "převzít" heads the command column; the stretch keeps "Zavřít" at the bottom.
    for (auto* b : {Button4, Button2, Button3, Button5, Button6}) right->addWidget(b);
    right->addStretch();
    right->addWidget(Button1);

    auto* lay = new QHBoxLayout(this);
    lay->addLayout(left, 1);
    lay->addLayout(right);
    resize(1100, 680);

    // Closing by "Zavřít" goes through done(), like accept(), so the layouts and the window state
    // are saved either way.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &Tfskarta::noveZbozi);
    connect(Button3, &QPushButton::clicked, this, &Tfskarta::novaKarta);
    connect(Button4, &QPushButton::clicked, this, &Tfskarta::prevzit);
    connect(Button5, &QPushButton::clicked, this, &Tfskarta::tiskPodrobny);
    connect(Button6, &QPushButton::clicked, this, &Tfskarta::tiskPoDnech);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { setEnlarged(!enlarged_); });
    connect(DBGrid1, &ui::DataGrid::rowDoubleClicked, this, [this](int) { prevzit(); });
    // On the price list, a double-click takes a row over only in mode 12. On the card grid it
    // always calls prevzit(), which itself refuses in mode 100.
    connect(DBGrid2, &ui::DataGrid::rowDoubleClicked, this, [this](int) {
        if (Tag == 12) prevzit();
    });
    // Enter takes a row over as a double-click does.
    connect(DBGrid1, &ui::DataGrid::rowEntered, this, [this](int) { prevzit(); });
    connect(DBGrid2, &ui::DataGrid::rowEntered, this, [this](int) {
        if (Tag == 12) prevzit();
    });
    connect(DBGrid2, &ui::DataGrid::titleClicked, this, [this](const QString& key) { hledatVCeniku(key); });
    // Printable keys typed in the price list are caught by eventFilter and start a search.
    DBGrid2->installEventFilter(this);
    connect(DBGrid1, &ui::DataGrid::titleClicked, this, [this](const QString& key) { browser_.sortCards(key); });
}

// Mode 100 is browse-only: the three commands that create or take over are hidden. In modes 11 and
// 12, "převzít" becomes the default button; any other value leaves it an ordinary button.
void Tfskarta::applyMode() {
    const bool browseOnly = Tag == 100;
    Button2->setVisible(!browseOnly);
    Button3->setVisible(!browseOnly);
    Button4->setVisible(!browseOnly);
    const bool norm = Tag == 11 || Tag == 12;
    Button4->setDefault(norm);
    Button4->setAutoDefault(norm);
}

void Tfskarta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Restoring the window from the task bar shows it again: the opening runs once.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// Runs once, on the first showing. applyMode reads Tag before the browser opens its lists. The
// models are then reloaded from those lists, and each grid's saved layout is read only the first
// time.
void Tfskarta::FormShow() {
    applyMode();
    browser_.FormShow();
    if (!layoutsLoaded_) {
        DBGrid2->loadLayout(layoutPath("slzb.ini"));
        DBGrid1->loadLayout(layoutPath("slka.ini"));
        DBGrid3->loadLayout(layoutPath("slvs.ini"));
        layoutsLoaded_ = true;
    }
    afterListsReopened();
    // Typing goes straight into the search of the price list.
    DBGrid2->setFocus();
}

// Used after the browser reopens its lists: each model reloads its rows, then its grid moves to
// the dataset's current record. This differs from the callbacks, which only repaint rows.
void Tfskarta::afterListsReopened() {
    cenikModel_.reload();
    DBGrid2->syncToDataset();
    kartaModel_.reload();
    DBGrid1->syncToDataset();
    vseModel_.reload();
    DBGrid3->syncToDataset();
}

// Layout files live in the environment's data folder.
QString Tfskarta::layoutPath(const QString& file) const { return s_.env.path(core::FileKind::Data, file); }

// Every way of closing (accept, reject, the title-bar close) passes here. Layouts and geometry are
// stored before QDialog::done hides the window.
void Tfskarta::done(int r) {
    DBGrid2->saveLayout(layoutPath("slzb.ini"));
    DBGrid1->saveLayout(layoutPath("slka.ini"));
    DBGrid3->saveLayout(layoutPath("slvs.ini"));
    ui::WindowState::save(this, s_.settings);
    s_.saveSettings();
    QDialog::done(r);
}

// activate() applies the new heights at once, so keepOnScreen measures the changed window rather
// than the old one.
void Tfskarta::setEnlarged(bool on) {
    enlarged_ = on;
    lowerPart_->setVisible(!on);
    DBGrid2->setFixedHeight(on ? tallPriceListHeight : normalPriceListHeight);
    SpeedButton1->setArrowType(on ? Qt::UpArrow : Qt::DownArrow);
    // The taller list must not push "Zavřít" below the screen.
    if (layout()) layout()->activate();
    ui::WindowState::keepOnScreen(this);
}

// Tag 0 opens TForm17 with no article id, unlike opravaUdaju's Tag 1. After acceptance, the
// browser reloads with the text left in f.Edit1 and the models follow.
void Tfskarta::noveZbozi() {
    TForm17 f(s_, this);
    f.Tag = 0;
    if (f.exec() != QDialog::Accepted) return;
    browser_.reload(f.Edit1->text());
    afterListsReopened();
}

// The new card's form gets the selected article's number, name and unit, plus the stredisko from
// the browser settings. The lists are reloaded even on cancel, then with an empty second argument.
void Tfskarta::novaKarta() {
    if (!browser_.hasArticle()) {
        s_.prompter().tell("Talírka", "V ceníku není vybráno žádné zboží.", ui::Icon::Warning);
        return;
    }
    const QString jkpov = browser_.currentJkpov();
    Tfzalkarta f(s_, this);
    f.jkpov = jkpov;
    f.nazev = browser_.sqlcenik.text("NAZEV");
    f.mj = browser_.sqlcenik.text("MJ");
    f.stredisko = stredisko;
    const bool ok = f.exec() == QDialog::Accepted;
    browser_.reload(jkpov, ok ? f.Edit1->text() : QString());
    afterListsReopened();
}

// Tag 1 makes TForm17 work on the selected price-list row, identified by its id.
void Tfskarta::opravaUdaju() {
    if (!browser_.hasArticle()) return;
    TForm17 f(s_, this);
    f.Tag = 1;
    f.cenikId = browser_.sqlcenik.value("id").toInt();
    f.exec();
}

// Mode 100 never takes over. The window closes with Accepted only when the browser reports the
// takeover succeeded.
void Tfskarta::prevzit() {
    if (Tag == 100) return;
    if (browser_.prevzit()) accept();
}

bool Tfskarta::cardChosen() {
    if (browser_.hasCard()) return true;
    s_.prompter().tell("Talírka", "Není vybraná žádná skladová karta!", ui::Icon::Warning);
    return false;
}

// The print is handed to the preview by move, so this window keeps no reference to it.
void Tfskarta::showCardPrint(std::shared_ptr<reporting::Document> doc) {
    // A card the browser listed may be gone by now.
    if (!doc) {
        s_.prompter().tell("Talírka", "Není vybraná žádná skladová karta!", ui::Icon::Warning);
        return;
    }
    reporting::preview(std::move(doc), s_.prompter(), this);
}

// Both prints are dated today, which appears in the print's title line.
void Tfskarta::tiskPodrobny() {
    if (cardChosen()) showCardPrint(buildCardDetailed(s_, browser_.currentCard(), QDate::currentDate()));
}

void Tfskarta::tiskPoDnech() {
    if (cardChosen()) showCardPrint(buildCardByDays(s_, browser_.currentCard(), QDate::currentDate()));
}

// Only a printable, non-blank character without Ctrl or Alt opens the search; returning true keeps
// the grid from also handling it. For example, "4" searches JKPOV and "m" searches NAZEV, while
// arrows, Enter and Ctrl shortcuts reach the grid unchanged.
bool Tfskarta::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid2 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (printable) {
            // A digit starts an article number, anything else a name.
            hledatVCeniku(text.at(0).isDigit() ? "JKPOV" : "NAZEV", text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog lists JKPOV as column 0 and Název as column 1; a NAZEV field (in any letter case)
// picks 1, anything else 0. Unlinking while the dialog is open stops the cards from following each
// row it visits. A found row becomes the current article; on cancel, the cards are linked again to
// the article that stayed current.
void Tfskarta::hledatVCeniku(const QString& field, const QString& typed) {
    // The search goes through the whole list.
    browser_.completePriceList();
    ui::SearchDialog d(&cenikModel_, {{cenikModel_.columnOf("JKPOV"), "JKPOV"}, {cenikModel_.columnOf("NAZEV"), "Název"}},
                       field.compare("NAZEV", Qt::CaseInsensitive) == 0 ? 1 : 0, true, this);
    if (!typed.isEmpty()) d.setSearchText(typed);
    browser_.setLinked(false);
    const bool taken = d.exec() == QDialog::Accepted && d.foundRow() >= 0;
    browser_.setLinked(true);
    if (taken) browser_.sqlcenik.setRecNo(d.foundRow());
    else browser_.linkCards();
    DBGrid2->syncToDataset();
}

} // namespace cards
