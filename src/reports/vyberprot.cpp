// "Výběr pro tisk", Tvybptisk: the dialog that fills a reports::Choices.
#include "reports/vyberprot.h"

#include "app/session.h"
#include "core/czechtext.h"
#include "db/sqltext.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

// ---- the dialog -------------------------------------------------------------------------------

namespace {

// The article list is narrow beside the mask fields and widens while it is dropped down.
class ArticleList : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Widens to 200 before the list opens so the names can be read.
    void showPopup() override {
        setFixedWidth(200);
        QComboBox::showPopup();
    }
    // Back to the narrow 20 once the list closes.
    void hidePopup() override {
        QComboBox::hidePopup();
        setFixedWidth(20);
    }
};

QCheckBox* option(QWidget* parent, const QString& name, const QString& caption, bool checked, bool enabled) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    c->setEnabled(enabled);
    return c;
}

} // namespace

Tvybptisk::Tvybptisk(app::Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Tvybptisk");
    setWindowTitle("Výběr pro tisk");

    typy = new QGroupBox(" Filtr dokladů ", this);
    typy->setObjectName("typy");
    auto* tl = new QVBoxLayout(typy);
    // The checkbox order must match the letters P, V, Z in tickedTypes.
    const QStringList typeCaptions{"příjemky", "výdejky", "založení"};
    for (int i = 0; i < typeCaptions.size(); ++i) {
        auto* c = new QCheckBox(typeCaptions[i], typy);
        c->setObjectName(QString("typy%1").arg(i));
        // Only příjemky and výdejky start ticked; FormShow later decides on založení.
        c->setChecked(i < 2);
        tl->addWidget(c);
        typyItems << c;
    }

    suiRadioGroup1 = new QGroupBox(" Tisk podle ", this);
    suiRadioGroup1->setObjectName("suiRadioGroup1");
    auto* rl = new QVBoxLayout(suiRadioGroup1);
    // A button's index is the printBy value. 0 and 3 sort by name, 1 and 2 by JKPOV in
    // receivedIssuedQuery.
    const QStringList byCaptions{"název, karta", "jkpov, karta", "jkpov - jen množství", "názvu - jen množství"};
    for (int i = 0; i < byCaptions.size(); ++i) {
        auto* r = new QRadioButton(byCaptions[i], suiRadioGroup1);
        r->setObjectName(QString("suiRadioGroup1_%1").arg(i));
        r->setChecked(i == 0);
        rl->addWidget(r);
        printByItems << r;
    }

    jkpovGroup = new QGroupBox(" Filtr JKPOV ", this);
    jkpovGroup->setObjectName("GroupBox1");
    auto* jl = new QHBoxLayout(jkpovGroup);
    jl->addWidget(new QLabel("Filtr", jkpovGroup));
    // Six one-character mask fields, each starting as "*".
    for (int i = 0; i < 6; ++i) {
        auto* e = new QLineEdit("*", jkpovGroup);
        e->setObjectName(QString("od%1").arg(i + 1));
        e->setMaxLength(1);
        e->setFixedWidth(22);
        e->setAlignment(Qt::AlignCenter);
        // textEdited fires only on the user's typing, not on setText, so the rewrite in od1Change
        // does not call itself again.
        connect(e, &QLineEdit::textEdited, this, [this, i] { od1Change(i); });
        jl->addWidget(e);
        od << e;
    }
    sezjkpov1 = new ArticleList(jkpovGroup);
    sezjkpov1->setObjectName("sezjkpov1");
    sezjkpov1->setFixedWidth(20);
    // The filter narrows the list again when it loses focus.
    sezjkpov1->installEventFilter(this);
    // activated fires only on the user's choice, not on setCurrentIndex(-1) in setArticles.
    connect(sezjkpov1, &QComboBox::activated, this, &Tvybptisk::sezjkpov1Select);
    jl->addWidget(sezjkpov1);
    jl->addStretch();

    auto dateEdit = [this](const QString& name) {
        auto* d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat("d.M.yyyy");
        return d;
    };
    DateEdit1 = dateEdit("DateEdit1");
    DateEdit2 = dateEdit("DateEdit2");
    DateEdit3 = dateEdit("DateEdit3");
    suiButton3 = ui::button(this, "suiButton3", "«", ui::ButtonKind::Plain);
    suiButton3->setToolTip("od prvního pohybu");
    suiButton3->setFixedWidth(26);
    suiButton4 = ui::button(this, "suiButton4", "•", ui::ButtonKind::Plain);
    suiButton4->setToolTip("dnes");
    suiButton4->setFixedWidth(26);
    connect(suiButton3, &QPushButton::clicked, this, &Tvybptisk::suiButton3Click);
    connect(suiButton4, &QPushButton::clicked, this, &Tvybptisk::suiButton4Click);

    icoGroup = new QGroupBox(" IČO ", this);
    icoGroup->setObjectName("GroupBox2");
    auto* il = new QHBoxLayout(icoGroup);
    il->addWidget(new QLabel("Jen IČO", icoGroup));
    JICO = new QComboBox(icoGroup);
    JICO->setObjectName("JICO");
    JICO->setEditable(true);
    JICO->setMinimumWidth(220);
    // Enabled only by prepare for the by-document report and the document list.
    JICO->setEnabled(false);
    il->addWidget(JICO, 1);

    // Each option starts with its own ticked and enabled state; prepare enables those a report
    // uses.
    kumulace = option(this, "kumulace", "kumulace podle IČO", false, false);
    jennenul = option(this, "jennenul", "   tisk jen nenulových položek", true, false);
    jensumar = option(this, "jensumar", "   tisk jen konečné součty", false, true);
    sdokl = option(this, "sdokl", "   součty podle IČO", true, false);
    invent = option(this, "invent", "   inventurní tisk", false, false);

    suiButton1 = ui::button(this, "suiButton1", "tisknout", ui::ButtonKind::Default);
    suiButton2 = ui::button(this, "suiButton2", "zpět", ui::ButtonKind::Plain);
    connect(suiButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(suiButton2, &QPushButton::clicked, this, &QDialog::reject);

    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel("Od data", this), 0, 0);
    dates->addWidget(DateEdit1, 0, 1);
    dates->addWidget(suiButton3, 0, 2);
    dates->addWidget(new QLabel("Do data", this), 1, 0);
    dates->addWidget(DateEdit2, 1, 1);
    dates->addWidget(suiButton4, 1, 2);
    dates->addWidget(new QLabel("K datu", this), 2, 0);
    dates->addWidget(DateEdit3, 2, 1);

    auto* options = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{kumulace, jennenul, jensumar, sdokl, invent}) options->addWidget(w);

    auto* top = new QHBoxLayout;
    top->addWidget(typy);
    top->addWidget(suiRadioGroup1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(dates);
    middle->addLayout(options);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(jkpovGroup);
    lay->addLayout(middle);
    lay->addWidget(icoGroup);
    lay->addLayout(buttons);
}

// Must run once, before the dialog is shown: it deletes a checkbox and sets the dates.
void Tvybptisk::prepare(PrintKind kind) {
    const QDate today = QDate::currentDate();
    auto periodToday = [&] {
        DateEdit1->setDate(today);
        DateEdit2->setDate(today);
    };
    auto period = [&](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{DateEdit1, DateEdit2, suiButton3, suiButton4}) w->setEnabled(on);
    };
    switch (kind) {
    case PrintKind::ReceivedIssuedByItem:
        DateEdit3->setEnabled(false);
        jennenul->setEnabled(false);
        jensumar->setEnabled(false);
        periodToday();
        break;
    case PrintKind::ReceivedIssuedByDocument:
        kumulace->setEnabled(true);
        JICO->setEnabled(true);
        DateEdit3->setEnabled(false);
        jennenul->setEnabled(false);
        jensumar->setEnabled(false);
        suiRadioGroup1->setEnabled(false);
        // The by-document report offers only příjemky and výdejky. The size check keeps a second
        // call from deleting výdejky as well.
        if (typyItems.size() > 2) delete typyItems.takeLast();
        Tag = 100;
        periodToday();
        break;
    case PrintKind::FinalBalances:
        invent->setEnabled(true);
        // The final balances use only "K datu", so the period controls and the type filter are
        // disabled.
        period(false);
        typy->setEnabled(false);
        DateEdit3->setDate(today);
        break;
    case PrintKind::Turnovers:
        DateEdit3->setEnabled(false);
        typy->setEnabled(false);
        periodToday();
        break;
    case PrintKind::DocumentList:
        sdokl->setEnabled(true);
        kumulace->setEnabled(true);
        JICO->setEnabled(true);
        // The mask is disabled because documentListQuery does not use it.
        jkpovGroup->setEnabled(false);
        DateEdit3->setEnabled(false);
        jennenul->setEnabled(false);
        jensumar->setEnabled(false);
        suiRadioGroup1->setEnabled(false);
        periodToday();
        break;
    }
}

// names and numbers are parallel lists; sezjkpov1Select reads a number by its name's index.
void Tvybptisk::setArticles(const QStringList& names, const QStringList& numbers) {
    sezjkpov1->clear();
    sezjkpov1->addItems(names);
    // No article starts selected, so no selection fills the mask fields until the user picks one.
    sezjkpov1->setCurrentIndex(-1);
    articleNumbers_ = numbers;
}

void Tvybptisk::setSuppliers(const QStringList& names, const QStringList& icos) {
    JICO->clear();
    JICO->addItems(names);
    JICO->setCurrentIndex(-1);
    // Clears the editable text as well, so no supplier condition comes from leftover text.
    JICO->setEditText(QString());
    supplierNames_ = names;
    supplierIcos_ = icos;
}

void Tvybptisk::loadArticles() {
    const NamedList l = articleList(s_.conn());
    setArticles(l.names, l.keys);
}

void Tvybptisk::loadSuppliers() {
    const NamedList l = supplierList(s_.conn());
    setSuppliers(l.names, l.keys);
}

QDate Tvybptisk::fromDate() const { return DateEdit1->date(); }
QDate Tvybptisk::toDate() const { return DateEdit2->date(); }
QDate Tvybptisk::atDate() const { return DateEdit3->date(); }

QStringList Tvybptisk::maskFields() const {
    QStringList out;
    for (const QLineEdit* e : od) out << e->text();
    return out;
}

QStringList Tvybptisk::tickedTypes() const {
    // Letters go by checkbox position; after prepare deletes založení, only P and V remain.
    static const QStringList letters{"P", "V", "Z"};
    QStringList out;
    for (int i = 0; i < typyItems.size(); ++i)
        if (typyItems[i]->isChecked()) out << letters[i];
    return out;
}

Choices Tvybptisk::choices() const {
    Choices c;
    c.from = fromDate();
    c.to = toDate();
    c.at = atDate();
    c.mask = maskCondition();
    c.types = types();
    c.supplier = supplier();
    c.printBy = printBy();
    c.kumulace = kumulaceChecked();
    c.jennenul = jennenulChecked();
    c.jensumar = jensumarChecked();
    c.sdokl = sdoklChecked();
    c.invent = inventChecked();
    return c;
}

QString Tvybptisk::supplier() const {
    // Both the typed text and the list index are passed, since the combo box is editable.
    return supplierCondition(JICO->currentText(), JICO->currentIndex(), supplierNames_, supplierIcos_);
}

// The first checked button wins; none checked gives 0.
int Tvybptisk::printBy() const {
    for (int i = 0; i < printByItems.size(); ++i)
        if (printByItems[i]->isChecked()) return i;
    return 0;
}

bool Tvybptisk::kumulaceChecked() const { return kumulace->isChecked(); }
bool Tvybptisk::jennenulChecked() const { return jennenul->isChecked(); }
bool Tvybptisk::jensumarChecked() const { return jensumar->isChecked(); }
bool Tvybptisk::sdoklChecked() const { return sdokl->isChecked(); }
bool Tvybptisk::inventChecked() const { return invent->isChecked(); }

void Tvybptisk::od1Change(int field) {
    // value() gives null for an index outside the fields, which is then ignored.
    QLineEdit* e = od.value(field);
    if (!e) return;
    const QString v = maskFieldValue(e->text());
    // The field is written back only when maskFieldValue changed its text.
    if (v != e->text()) e->setText(v);
}

void Tvybptisk::sezjkpov1Select(int index) {
    const QString number = articleNumbers_.value(index);
    // Each character of the article number goes into one field. For example, "12345" fills five
    // fields and empties the sixth, and characters past the sixth are dropped. An index outside
    // the list gives an empty number and clears every field.
    for (int k = 0; k < od.size(); ++k) od[k]->setText(k < number.size() ? QString(number[k]) : QString());
    narrowArticleList();
}

void Tvybptisk::narrowArticleList() { sezjkpov1->setFixedWidth(20); }

void Tvybptisk::suiButton3Click() {
    // Without movements the period starts today.
    const QDate d = firstMovementDay(s_.conn());
    // firstMovementDay is read from the server at each click.
    DateEdit1->setDate(d.isValid() ? d : QDate::currentDate());
}

void Tvybptisk::suiButton4Click() { DateEdit2->setDate(QDate::currentDate()); }

void Tvybptisk::FormShow() {
    // Založení is ticked only when Tag is 0; the by-document dialog has no third box to touch.
    if (typyItems.size() > 2) typyItems[2]->setChecked(Tag == 0);
}

void Tvybptisk::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Shown again after being minimised: the opening runs on the first show only.
    if (std::exchange(shown_, true)) return;
    FormShow();
}

bool Tvybptisk::eventFilter(QObject* o, QEvent* e) {
    // Losing focus narrows the list; the event still goes on to the base filter.
    if (o == sezjkpov1 && e->type() == QEvent::FocusOut) narrowArticleList();
    return QDialog::eventFilter(o, e);
}

} // namespace reports
