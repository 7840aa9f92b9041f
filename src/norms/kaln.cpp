// "Kalkulace normy", TForm14: the window over norms::NormCalculation.
#include "norms/kaln.h"

#include "app/session.h"
#include "norms/tisknom.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "norms/typjidla.h"
#include "norms/normgrid.h"
#include "ui/datagrid.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace norms {

namespace {
const char* const kSection = "Tform14";
const char* const kAutoKey = "Automaticky";
} // namespace

// Builds the widgets and their connections before anything is loaded, so the handlers already keep
// calc_ in step when the combos are filled.
TForm14::TForm14(app::Session& s, QWidget* parent, QDate today)
    : ui::GuardedDialog(parent), s_(s), calc_(s), model_(s.dm.pracn) {
    setObjectName("TForm14");
    setWindowTitle("Kalkulace normy");
    build();
    // The stored choice is applied to calc_ first. If setChecked changes the box, its toggled
    // handler writes the same value back.
    calc_.autoRecalc = s_.settings.readBool(kSection, kAutoKey, false);
    suiCheckBox1->setChecked(calc_.autoRecalc);

    // Opening.
    calc_.open(today);
    Label11->setText(s_.aktNazev);
    suiComboBox1->addItems(calc_.groupNames());
    // Selecting the first group runs the group combo's handler, which turns the index into
    // calc_.group.
    if (suiComboBox1->count() > 0) suiComboBox1->setCurrentIndex(0);
    ComboBox1->addItems(MealTypes::load(s_.env));
    ComboBox1->setCurrentIndex(-1);
    {
        // Blocked so setting the date does not run the dateChanged handler; takeFields reads the
        // date before every action anyway.
        const QSignalBlocker b(DateEdit1);
        DateEdit1->setDate(today);
    }
    suiComboBox2->addItems(calc_.meals.meals);
    suiComboBox2->setCurrentIndex(calc_.meal);
    // The count button is usable only when calc_ allows counting, and its tooltip gives the reason
    // when it is not.
    suiButton1->setEnabled(calc_.canCount());
    suiButton1->setToolTip(calc_.countBlockedReason());
    showBuffer();
    // Restored last, once the layout and contents exist.
    ui::WindowState::restore(this, s_.settings);
}

void TForm14::build() {
    resize(780, 560);
    Label11 = new QLabel(this);
    Label11->setObjectName("Label11");
    QFont f = Label11->font();
    f.setBold(true);
    Label11->setFont(f);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    MaskEdit1 = new QLineEdit("0", this);
    MaskEdit1->setObjectName("MaskEdit1");
    MaskEdit1->setMaxLength(3);
    // Up to three digits, or nothing; the text goes to calc_.portions as typed.
    MaskEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), MaskEdit1));
    MaskEdit1->setMaximumWidth(MaskEdit1->fontMetrics().horizontalAdvance("00000") + 16);
    DateEdit1 = new QDateEdit(this);
    DateEdit1->setObjectName("DateEdit1");
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat("dd.MM.yyyy");
    suiComboBox1 = new QComboBox(this);
    suiComboBox1->setObjectName("suiComboBox1");
    suiComboBox2 = new QComboBox(this);
    suiComboBox2->setObjectName("suiComboBox2");
    Button3 = ui::button(this, "Button3", "Přepočítat");
    suiCheckBox1 = new QCheckBox("  přepočítávat automaticky po změně jídla", this);
    suiCheckBox1->setObjectName("suiCheckBox1");
    suiButton1 = ui::button(this, "suiButton1", "Porce obědar");
    Button2 = ui::button(this, "Button2", "Tisk");
    Button1 = ui::button(this, "Button1", "Zpět");
    Button4 = ui::button(this, "Button4", "Uložit");

    auto* header = new QGridLayout;
    header->addWidget(Label11, 0, 0, 1, 4);
    header->addWidget(new QLabel("Typ jídla:", this), 1, 0);
    header->addWidget(ComboBox1, 1, 1);
    header->addWidget(new QLabel("Datum:", this), 1, 2);
    header->addWidget(DateEdit1, 1, 3);
    header->addWidget(new QLabel("Popis jídla:", this), 2, 0);
    header->addWidget(ComboBox2, 2, 1, 1, 3);
    header->addWidget(new QLabel("Počet jídel:", this), 3, 0);
    auto* count = new QHBoxLayout;
    count->addWidget(MaskEdit1);
    count->addWidget(Button3);
    count->addWidget(suiButton1);
    count->addStretch();
    header->addLayout(count, 3, 1);
    header->addWidget(new QLabel("Skupina:", this), 3, 2);
    header->addWidget(suiComboBox1, 3, 3);
    header->addWidget(suiCheckBox1, 4, 1);
    header->addWidget(new QLabel("Typ:", this), 4, 2);
    header->addWidget(suiComboBox2, 4, 3);
    header->setColumnStretch(1, 1);

    DBGrid1 = normLineGrid(this, s_, model_,
                           {{"JKPOV", "Číslo zboží", {}, false, 0, {}},
                            {"TEXT", "Popis zboží", {}, false, 0, {}},
                            {"MNOZSTVI", "Množství", "### ##0.0000", false, 0, {}},
                            {"MJ", "MJ", {}, false, 0, {}},
                            {"celkem", "Celkem", "### ##0.0000", true, 0, {}, true}},
                           "TEXT", "Chyba při vyplnění položky množství!");

    auto* commands = new QHBoxLayout;
    commands->addWidget(Button4);
    commands->addWidget(Button2);
    commands->addStretch();
    commands->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(commands);

    // A new meal type replaces the description list. Blocking ComboBox2 keeps clearing it from
    // reaching the description handler and loading a norm.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& type) {
        calc_.typjid = type;
        const QSignalBlocker b(ComboBox2);
        ComboBox2->clear();
        ComboBox2->addItems(calc_.descriptions(type));
        ComboBox2->setCurrentIndex(-1);
    });
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Only a description from the list loads a norm; a typed one is not chosen.
        const int i = ComboBox2->findText(text, Qt::MatchExactly);
        if (i >= 0) descriptionChosen(i);
        else calc_.popis.clear();
    });
    // Leaving the count field recalculates, just as the "Přepočítat" button does.
    connect(MaskEdit1, &QLineEdit::editingFinished, this, &TForm14::recalculate);
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this](const QDate& d) { calc_.datum = d; });
    connect(suiComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        const auto positions = calc_.groupPositions();
        // The index maps to the group's position; no selection or an index past the list gives
        // group 0.
        calc_.group = i >= 0 && i < positions.size() ? positions[i] : 0;
    });
    connect(suiComboBox2, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { calc_.meal = i; });
    connect(suiCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        calc_.autoRecalc = on;
        // The choice is saved at once, not when the window closes.
        s_.settings.writeBool(kSection, kAutoKey, on);
        s_.saveSettings();
    });
    connect(Button3, &QPushButton::clicked, this, &TForm14::recalculate);
    connect(suiButton1, &QPushButton::clicked, this, &TForm14::count);
    connect(Button2, &QPushButton::clicked, this, &TForm14::print);
    connect(Button4, &QPushButton::clicked, this, &TForm14::store);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the fields without their own handlers into calc_; group, meal and auto-recalculation are
// kept current by handlers. Each action calls this first.
void TForm14::takeFields() {
    calc_.typjid = ComboBox1->currentText();
    calc_.portions = MaskEdit1->text();
    calc_.datum = DateEdit1->date();
}

void TForm14::descriptionChosen(int index) {
    if (index < 0) return;
    takeFields();
    calc_.chooseDescription(ComboBox2->itemText(index));
    showBuffer();
}

void TForm14::showBuffer() {
    model_.reload();
}

void TForm14::recalculate() {
    takeFields();
    // Without a description, focus goes to the description field and nothing is recalculated.
    if (calc_.needsDescription()) {
        ComboBox2->setFocus();
        return;
    }
    calc_.recalculate();
    showBuffer();
}

void TForm14::count() {
    takeFields();
    // The field shows the counted portions only when counting succeeded.
    if (calc_.countPortions()) MaskEdit1->setText(calc_.portions);
    showBuffer();
}

void TForm14::print() {
    takeFields();
    // Printing needs a description chosen from the list.
    if (calc_.popis.isEmpty()) {
        ComboBox2->setFocus();
        return;
    }
    calc_.prepareReport();
    showBuffer();
    reporting::preview(calc_.report(), s_.prompter(), this);
}

int TForm14::store() {
    takeFields();
    const int ident = calc_.store();
    // Shown even when storing is refused, since storing may change calc_.portions.
    MaskEdit1->setText(calc_.portions);
    showBuffer();
    if (ident == 0 && calc_.descriptionMissing) ComboBox2->setFocus();
    // A row whose total is zero blocks storing; focus moves to that row's "celkem" cell.
    if (ident == 0 && calc_.zeroTotalRow >= 0) {
        DBGrid1->setFocus();
        DBGrid1->setCurrentIndex(model_.index(calc_.zeroTotalRow, model_.columnOf("celkem")));
    }
    if (ident > 0)
        s_.prompter().tell("Talírka", QString("Přepočet uložen pod číslem %1.").arg(ident), ui::Icon::Information);
    return ident;
}

bool TForm14::mayClose() {
    // Recalculated totals not stored yet: storing resets them to zero.
    if (!calc_.recalculatedUnstored()) return true;
    // "ano" closes only if storing succeeded, "ne" closes without storing, and "storno" or any
    // other answer keeps the window open.
    const QString a = s_.prompter().choose("Talírka", "Přepočet není uložen. Uložit?", ui::Icon::Question,
                                           {"ano", "ne", "storno"});
    if (a == "ano") return store() > 0;
    return a == "ne";
}

} // namespace norms
