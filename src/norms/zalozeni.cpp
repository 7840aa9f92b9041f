// "Založení", TForm7: the window over norms::NormEditor.
#include "norms/zalozeni.h"

#include "core/cp1250.h"

#include "app/session.h"
#include "cards/skarta.h"
#include "norms/typjidla.h"
#include "norms/normgrid.h"
#include "ui/datagrid.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace norms {

// The widgets are built before the editor opens. The types are loaded next, and the grid and state
// labels are shown only once the editor's buffer exists.
TForm7::TForm7(app::Session& s, QWidget* parent) : ui::GuardedDialog(parent), s_(s), ed_(s), model_(s.dm.pracnorm) {
    setObjectName("TForm7");
    setWindowTitle("Založení");
    build();
    ed_.open();
    loadTypes();
    showBuffer();
    showState();
    ui::WindowState::restore(this, s_.settings);
}

void TForm7::build() {
    resize(760, 560);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // A type is stored as long as its column holds; a longer one could never be found again.
    ComboBox1->lineEdit()->setMaxLength(MealTypes::maxLength);
    RxSpeedButton1 = new QToolButton(this);
    RxSpeedButton1->setObjectName("RxSpeedButton1");
    RxSpeedButton1->setText("T");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->lineEdit()->setMaxLength(254);
    Label3 = new QLabel("Číslo: ", this);
    Label3->setObjectName("Label3");
    // The label is sized for "Číslo: " plus ten digits and a small margin, so a longer norm number
    // does not shift the header.
    Label3->setMinimumWidth(Label3->fontMetrics().horizontalAdvance("Číslo: 0000000000") + 8);
    auto* header = new QGridLayout;
    header->addWidget(new QLabel("Typ jídla:", this), 0, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(ComboBox1, 1);
    typeRow->addWidget(RxSpeedButton1);
    header->addLayout(typeRow, 0, 1);
    header->addWidget(Label3, 0, 2);
    header->addWidget(new QLabel("Popis jídla:", this), 1, 0);
    header->addWidget(ComboBox2, 1, 1, 1, 2);
    header->setColumnStretch(1, 1);

    Button4 = ui::button(this, "Button4", "Číslo zboží", ui::ButtonKind::Plain);
    Button6 = ui::button(this, "Button6", "Popis zboží", ui::ButtonKind::Plain);
    auto* titles = new QHBoxLayout;
    titles->addWidget(Button4);
    titles->addWidget(Button6);
    titles->addStretch();

    DBGrid1 = normLineGrid(this, s_, model_,
                           {{"JKPOV", "Číslo zboží", {}, false, 0, {}},
                            {"TEXT", "Popis zboží", {}, false, 0, {}},
                            {"MNOZSTVI", "Množství", "### ##0.0000", true, 0, {}, true},
                            {"MJ", "MJ", {}, false, 0, {}}},
                           "TEXT", "Chyba při vyplnění položky množství!");
    // A click on any cell but the quantity picks the line's article by its name.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // The column key is compared without regard to case. A click in the quantity cell is left
        // to the grid's editing.
        if (DBGrid1->columnKey(i.column()).compare("MNOZSTVI", Qt::CaseInsensitive) != 0) pickArticle(12);
    });

    Button2 = ui::button(this, "Button2", "Uložit/Opravit");
    Button1 = ui::button(this, "Button1", "Zpět");
    suiButton1 = ui::button(this, "suiButton1", "nová řádka");
    suiButton2 = ui::button(this, "suiButton2", "smazat řádek");
    suiButton3 = ui::button(this, "suiButton3", "nová norma");
    suiButton4 = ui::button(this, "suiButton4", "jako vzor");
    suiButton5 = ui::button(this, "suiButton5", "jako vzor změn");
    // Neither title button should fire when Enter is pressed inside the combo boxes or the grid.
    Button4->setAutoDefault(false);
    Button6->setAutoDefault(false);
    auto* lines = new QHBoxLayout;
    for (auto* b : {suiButton1, suiButton2, suiButton3, suiButton4, suiButton5}) lines->addWidget(b);
    lines->addStretch();
    auto* commands = new QHBoxLayout;
    commands->addWidget(Button2);
    commands->addStretch();
    commands->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(titles);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(lines);
    layout->addLayout(commands);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto* novaRadka = PopupMenu1->addAction("Nová řádka");
    novaRadka->setObjectName("Novdka1");
    auto* smazatRadku = PopupMenu1->addAction("Smazat řádku");
    smazatRadku->setObjectName("Smazatdku1");
    separator_ = PopupMenu1->addSeparator();
    Vlozitvzor1 = PopupMenu1->addAction("Vložit vzor!");
    Vlozitvzor1->setObjectName("Vlozitvzor1");
    Vlozitvzorzmen1 = PopupMenu1->addAction("Vložit vzor změn!");
    Vlozitvzorzmen1->setObjectName("Vlozitvzorzmen1");
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Template item visibility is recomputed on every opening, because the templates can be
        // stored or removed between popups.
        PopupMenu1Popup();
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    connect(novaRadka, &QAction::triggered, this, [this] {
        // The menu passes false and refreshes only the grid, while the buttons pass true and
        // refresh the number and template buttons as well.
        ed_.newLine(false);
        showBuffer();
    });
    connect(smazatRadku, &QAction::triggered, this, [this] {
        ed_.deleteLine(false);
        showBuffer();
    });
    connect(Vlozitvzor1, &QAction::triggered, this, [this] {
        ed_.insertTemplate();
        separator_->setVisible(false);
        Vlozitvzor1->setVisible(false);
        showBuffer();
    });
    connect(Vlozitvzorzmen1, &QAction::triggered, this, [this] {
        ed_.applyChangeTemplate();
        separator_->setVisible(false);
        Vlozitvzorzmen1->setVisible(false);
        showBuffer();
    });

    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm7::typeChosen);
    connect(ComboBox2, &QComboBox::currentTextChanged, this, &TForm7::descriptionChanged);
    connect(RxSpeedButton1, &QToolButton::clicked, this, [this] {
        // The types list is reloaded whatever the dialog's result; `loadTypes` keeps the text
        // already typed.
        TForm13 types(s_, this);
        types.exec();
        loadTypes();
    });
    connect(Button4, &QPushButton::clicked, this, [this] { pickArticle(11); });
    connect(Button6, &QPushButton::clicked, this, [this] { pickArticle(12); });
    connect(suiButton1, &QPushButton::clicked, this, [this] {
        ed_.newLine(true);
        showBuffer();
        showState();
    });
    connect(suiButton2, &QPushButton::clicked, this, [this] {
        ed_.deleteLine(true);
        showBuffer();
        showState();
    });
    connect(suiButton3, &QPushButton::clicked, this, [this] {
        ed_.newNorm();
        {
            // Clearing the description is done with signals blocked, so that `descriptionChanged`
            // does not try to choose a norm by the empty text.
            const QSignalBlocker b(ComboBox2);
            ComboBox2->setEditText(QString());
        }
        showBuffer();
        showState();
    });
    connect(suiButton4, &QPushButton::clicked, this, [this] { ed_.storeTemplate(); });
    connect(suiButton5, &QPushButton::clicked, this, [this] { ed_.storeChangeTemplate(); });
    connect(Button2, &QPushButton::clicked, this, &TForm7::save);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

bool TForm7::save() {
    // The editor takes the texts as they stand in the combo boxes, including ones typed but not
    // picked from the lists.
    ed_.typjid = ComboBox1->currentText();
    ed_.popis = ComboBox2->currentText();
    if (!ed_.save()) return false;
    // After a successful save the description list is refilled for the type, so it includes the
    // norm just saved. The edit text is then cleared, with signals blocked so that no norm is
    // chosen.
    const QSignalBlocker b(ComboBox2);
    ComboBox2->clear();
    ComboBox2->addItems(ed_.descriptions(ed_.typjid));
    ComboBox2->setEditText(QString());
    showBuffer();
    showState();
    return true;
}

// The type is copied into the editor before `unsaved` is asked. "ano" closes only if the save
// succeeds, "ne" closes without saving, and "storno" or a closed question keeps the window open.
bool TForm7::mayClose() {
    ed_.typjid = ComboBox1->currentText();
    if (!ed_.unsaved()) return true;
    const QString a = s_.prompter().choose("Talírka", "Norma není uložena. Uložit?", ui::Icon::Question,
                                           {"ano", "ne", "storno"});
    if (a == "ano") return save();
    return a == "ne";
}

void TForm7::loadTypes() {
    const QString current = ComboBox1->currentText();
    // Signals are blocked so that clearing and refilling the list does not report a type change;
    // the typed text is then put back.
    const QSignalBlocker b(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(MealTypes::load(s_.env));
    ComboBox1->setEditText(current);
}

// Changing the type refills the description choices but keeps the typed description. Because
// signals are blocked, changing the type on its own does not load a norm.
void TForm7::typeChosen(const QString& type) {
    ed_.typjid = type;
    const QSignalBlocker b(ComboBox2);
    const QString text = ComboBox2->currentText();
    ComboBox2->clear();
    ComboBox2->addItems(ed_.descriptions(type));
    ComboBox2->setEditText(text);
}

void TForm7::descriptionChanged(const QString& text) {
    // The type is synchronised first, because the description is looked up under the current type.
    ed_.typjid = ComboBox1->currentText();
    // The combo box tells its text before the input guard takes a character the database cannot
    // hold out of it; the guard tells the user, and such a text names no norm.
    if (!core::unstorableCp1250(text).isEmpty()) return;
    ed_.chooseDescription(text);
    showBuffer();
    showState();
}

void TForm7::showBuffer() {
    model_.reload();
}

void TForm7::showState() {
    // The number and both template buttons follow the editor's state, so this runs after every
    // command that can change the norm.
    Label3->setText("Číslo: " + ed_.cnormy);
    suiButton4->setEnabled(ed_.templateButtons);
    suiButton5->setEnabled(ed_.changeTemplateButton);
}

void TForm7::PopupMenu1Popup() {
    const bool plain = ed_.templateExists();
    // The separator shows only with the plain template; when only the change template exists, its
    // item follows the new-line and delete items without a separator.
    separator_->setVisible(plain);
    Vlozitvzor1->setVisible(plain);
    Vlozitvzorzmen1->setVisible(ed_.changeTemplateExists());
}

void TForm7::pickArticle(int mode) {
    // Only the article-number browser (mode 11) needs the type and description filled in first;
    // the description browser (mode 12) opens without that check.
    if (mode == 11) {
        if (ComboBox1->currentText().trimmed().isEmpty()) {
            s_.prompter().tell("Talírka", "Není vyplněn typ jídla!", ui::Icon::Warning);
            return;
        }
        if (ComboBox2->currentText().trimmed().isEmpty()) {
            s_.prompter().tell("Talírka", "Není vyplněn popis jídla!", ui::Icon::Warning);
            return;
        }
    }
    auto& b = ed_.buffer();
    cards::Tfskarta browser(s_, this);
    browser.Tag = mode;
    browser.normLine = this;
    // When the buffer has a current line with an article, the browser is asked to search for that
    // article.
    if (b.isOpen() && b.recNo() >= 0 && !b.text("JKPOV").isEmpty()) {
        browser.najdi = true;
        browser.najdi_jkpov = b.text("JKPOV");
    }
    browser.setEnlarged(true);
    // In mode 11 the first speed button is hidden, in mode 12 Button6 is hidden, and Button5 is
    // hidden in both modes.
    browser.SpeedButton1->setVisible(mode != 11);
    browser.Button5->setVisible(false);
    browser.Button6->setVisible(mode != 12);
    const bool taken = browser.exec() == QDialog::Accepted;
    // The grid is reloaded whatever the browser's result, because a take-over writes into the
    // buffer through this window as `normLine`.
    showBuffer();
    // The reload forgot the cell the take-over put the cursor in.
    if (taken) focusQuantity();
}

// This reads the combo box text directly, so the browser sees whatever type is currently shown.
QString TForm7::mealType() const {
    return ComboBox1->currentText();
}

QString TForm7::mealDescription() const {
    return ComboBox2->currentText();
}

void TForm7::focusQuantity() {
    showBuffer();
    // The cursor goes to the buffer's current record in the quantity column; nothing happens when
    // there is no current record or no such column.
    const int row = ed_.buffer().recNo();
    const int col = model_.columnOf("MNOZSTVI");
    if (row < 0 || col < 0) return;
    DBGrid1->setFocus();
    DBGrid1->setCurrentIndex(model_.index(row, col));
}

} // namespace norms
