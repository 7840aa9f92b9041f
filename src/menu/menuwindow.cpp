// "Talírka - jídelní lístek", menu::MenuWindow: both editors over menu::WeekMenu, menu::MenuPrint
// and menu::WebMenu.
#include "menu/menuwindow.h"

#include "app/session.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "ui/datagrid.h"
#include "ui/fileopener.h"
#include "ui/pracuji.h"
#include "ui/rowstoreerror.h"
#include "ui/searchdialog.h"
#include "ui/windowstate.h"
#include "ui/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace menu {

// Wraps the dataset of one day, 0 to 6, of the WeekMenu. typ is read-only, while jidlo and
// alergeny can be edited.
DayModel::DayModel(WeekMenu& m, int day, QObject* parent) : db::DatasetModel(m.day(day), parent), m_(m), day_(day) {
    setColumns({{"typ", "typ", {}, false, 110, {}}, {"jidlo", "jidlo", {}, true, 120, {}}, {"alergeny", "alergeny", {}, true, 70, {}}});
}

// Only EditRole is handled, and text equal to the stored value is accepted without a write.
// storeCell decides the rest: on refusal editRejected carries the index and value and false keeps
// the old text. On success the whole row, from column 0 to the last, is reported changed.
bool DayModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const QString field = columns()[index.column()].field;
    if (dataset().valueAt(index.row(), field).toString() == value.toString()) return true;
    if (!m_.storeCell(day_, index.row(), field, value.toString())) {
        emit editRejected(index, value);
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

// The callback keeps print and s by reference, so both must outlive it; MenuWindow owns print_ and
// holds s_. While print has a report being opened, ui::openFile gets a preview of that report as
// its in-program fallback.
void openOnDesktop(MenuPrint& print, app::Session& s, QWidget* parent) {
    print.openFile = [&print, &s, parent](const QString& path) {
        std::function<void()> inProgram;
        if (auto doc = print.opening()) inProgram = [&s, parent, doc] { reporting::preview(doc, s.prompter(), parent); };
        ui::openFile(path, s.prompter(), inProgram);
    };
}

// All seven DayModels exist before build(), and the desktop opener is installed before any print
// can run.
MenuWindow::MenuWindow(app::Session& s, EditorKind kind, QWidget* parent)
    : QDialog(parent), s_(s), menu_(s, kind), print_(s), web_(std::make_shared<WebMenu>(s)), normModel_(menu_.normList()) {
    setWindowTitle(kMenuCaption);
    for (int d = 0; d < 7; ++d) dayModels_[d] = std::make_unique<DayModel>(menu_, d, this);
    openOnDesktop(print_, s_, this);
    build();
}

MenuWindow::~MenuWindow() = default;

void MenuWindow::build() {
    resize(1100, 720);
    normModel_.setColumns({{"typjid", "skupina", {}, false, 90, {}}, {"popis", "popis", {}, false, 140, {}}});
    suiDBGrid1 = new ui::DataGrid(this);
    suiDBGrid1->setObjectName("suiDBGrid1");
    suiDBGrid1->setDatasetModel(&normModel_);
    suiDBGrid1->setStretchColumn("popis");
    suiDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    suiDBGrid1->setClickableTitles({"typjid", "popis"});
    connect(suiDBGrid1, &ui::DataGrid::rowDoubleClicked, this, [this](int) { insertCurrentNorm(); });
    connect(suiDBGrid1, &ui::DataGrid::titleClicked, this, [this](const QString&) { searchNorm(); });
    auto* normMenu = new QMenu(this);
    auto* insert = normMenu->addAction("vložit jídlo do dne");
    insert->setObjectName("vlozitjidlododne1");
    connect(insert, &QAction::triggered, this, &MenuWindow::insertCurrentNorm);
    suiDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(suiDBGrid1, &QWidget::customContextMenuRequested, this,
            [this, normMenu](const QPoint& at) { normMenu->popup(suiDBGrid1->viewport()->mapToGlobal(at)); });

    // The five day blocks sit in two columns, block b at row b/2 and column b%2, so block 4 lands
    // at row 2, column 0. The day each block shows is chosen later in showWeek.
    auto* days = new QGridLayout;
    for (int b = 0; b < 5; ++b) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QString("Panel%1").arg(b + 1));
        frame->setFrameShape(QFrame::Box);
        frame->setLineWidth(2);
        auto* label = new QLabel(frame);
        label->setObjectName(QString("Label%1").arg(b + 1));
        auto* grid = new ui::DataGrid(frame);
        grid->setObjectName(QString("suiDBGrid%1").arg(b + 2));
        grid->horizontalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        auto* l = new QVBoxLayout(frame);
        l->setContentsMargins(4, 4, 4, 4);
        l->addWidget(label);
        l->addWidget(grid);
        dayFrames[b] = frame;
        dayLabels[b] = label;
        dayGrids[b] = grid;
        days->addWidget(frame, b / 2, b % 2);

        // The day a grid shows becomes the selected day when the user clicks in it.
        connect(grid, &QAbstractItemView::pressed, this, [this, b](const QModelIndex&) { selectBlock(b); });
        auto* m = new QMenu(this);
        auto* clear = m->addAction("smazat vybraný řádek");
        clear->setObjectName(QString("smazatvybranyradek%1").arg(b + 1));
        // Only the first block's offer action has a different caption; both captions lead to
        // offerSavedMeals.
        auto* offer = m->addAction(b == 0 ? "seznam uložených jídel" : "nabídka uložených jídel");
        offer->setObjectName(QString("nabidkaulozenychjidel%1").arg(b + 1));
        connect(clear, &QAction::triggered, this, [this, b] { clearSlot(b); });
        connect(offer, &QAction::triggered, this, [this, b] { offerSavedMeals(b); });
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, m](const QPoint& at) { m->popup(grid->viewport()->mapToGlobal(at)); });
    }

    slotArea_ = new QWidget(this);
    slotArea_->setObjectName("slotArea");
    suiMemo1 = new QPlainTextEdit(this);
    suiMemo1->setObjectName("suiMemo1");
    suiMemo1->setMaximumHeight(60);
    // Longer text is cut to kClosingTextLength. The cut text re-emits textChanged, but it is
    // within the limit on that pass, so the handler stops there.
    connect(suiMemo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = suiMemo1->toPlainText();
        if (t.size() > kClosingTextLength) suiMemo1->setPlainText(t.left(kClosingTextLength));
    });

    suiArrowButton1 = new QToolButton(this);
    suiArrowButton1->setObjectName("suiArrowButton1");
    suiArrowButton1->setArrowType(Qt::LeftArrow);
    suiArrowButton2 = new QToolButton(this);
    suiArrowButton2->setObjectName("suiArrowButton2");
    suiArrowButton2->setArrowType(Qt::RightArrow);
    suiButton3 = new QToolButton(this);
    suiButton3->setObjectName("suiButton3");
    suiButton3->setArrowType(Qt::DownArrow);
    // The combo box stays hidden until showWeekList fills and opens it.
    suiComboBox1 = new QComboBox(this);
    suiComboBox1->setObjectName("suiComboBox1");
    suiComboBox1->hide();
    suiButton4 = ui::button(this, "suiButton4", "so + ne");
    suiButton2 = ui::button(this, "suiButton2", "tisk");
    Button1 = ui::button(this, "Button1", "uložit");
    suiButton1 = ui::button(this, "suiButton1", "zpět");
    connect(suiArrowButton1, &QToolButton::clicked, this, [this] {
        menu_.previousWeek();
        showWeek();
    });
    connect(suiArrowButton2, &QToolButton::clicked, this, [this] {
        menu_.nextWeek();
        showWeek();
    });
    connect(suiButton3, &QToolButton::clicked, this, &MenuWindow::showWeekList);
    connect(suiComboBox1, QOverload<int>::of(&QComboBox::activated), this, &MenuWindow::weekChosen);
    connect(suiButton4, &QPushButton::clicked, this, &MenuWindow::toggleWeekend);
    connect(suiButton2, &QPushButton::clicked, this, &MenuWindow::printMenu);
    connect(Button1, &QPushButton::clicked, this, &MenuWindow::save);
    connect(suiButton1, &QPushButton::clicked, this, &QDialog::reject);

    auto* nav = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{suiArrowButton1, suiArrowButton2, suiButton3, suiComboBox1, suiButton4})
        nav->addWidget(w);
    nav->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(suiDBGrid1, 1);
    left->addWidget(slotArea_);
    left->addWidget(new QLabel("Text na konec", this));
    left->addWidget(suiMemo1);
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(suiButton2);
    commands->addWidget(Button1);
    commands->addWidget(suiButton1);
    auto* right = new QVBoxLayout;
    right->addLayout(nav);
    right->addLayout(days, 1);
    right->addLayout(commands);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 2);
    top->addLayout(right, 5);
}

// opening_ is set while the stored options reach the controls, so the slot handlers change
// nothing. After exec, whatever the result, the controls and closing text go back into the menu
// and are saved with the window state. The exec result is returned.
int MenuWindow::openEditor() {
    opening_ = true;
    menu_.loadOptions();
    optionsToControls();
    suiMemo1->setPlainText(menu_.closingText);
    menu_.open();
    opening_ = false;
    showWeek();
    ui::WindowState::restore(this, s_.settings);
    const int result = exec();
    controlsToOptions();
    menu_.closingText = suiMemo1->toPlainText();
    menu_.saveOptions();
    ui::WindowState::save(this, s_.settings);
    return result;
}

// A block's model is swapped, and its edit guard and stretch column set, only when the block now
// shows another day. Every shown block is reloaded, and the selected one gets a green border
// matched by its object name. The arrows follow previousArrow and nextArrow.
void MenuWindow::showWeek() {
    for (int b = 0; b < WeekMenu::kBlocks; ++b) {
        const bool shown = menu_.blockShown(b);
        dayFrames[b]->setVisible(shown);
        dayLabels[b]->setText(menu_.blockCaption(b));
        // A hidden block keeps the day it showed last; it stands for none meanwhile.
        if (!shown) continue;
        DayModel* m = dayModels_[menu_.blockDay(b)].get();
        if (dayGrids[b]->datasetModel() != m) {
            dayGrids[b]->setDatasetModel(m);
            ui::guardGridEditing(*dayGrids[b], *m, s_.prompter(), ui::kRowErrorItem);
            dayGrids[b]->setStretchColumn("jidlo");
        }
        m->reload();
        dayGrids[b]->syncToDataset();
        dayFrames[b]->setStyleSheet(b == menu_.selectedBlock ? QString("QFrame#%1 { border: 2px solid green; }").arg(dayFrames[b]->objectName())
                                                              : QString());
    }
    normModel_.reload();
    suiArrowButton1->setVisible(menu_.previousArrow);
    suiArrowButton2->setVisible(menu_.nextArrow);
}

// Clicking the block already selected, or a hidden one, does nothing.
void MenuWindow::selectBlock(int block) {
    if (menu_.selectedBlock == block || !menu_.blockShown(block)) return;
    menu_.selectedBlock = block;
    showWeek();
}

void MenuWindow::insertCurrentNorm() {
    if (menu_.insertNorm()) showWeek();
}

// A found row moves the norm list's current record and is inserted, as a double-click would do.
void MenuWindow::searchNorm() {
    ui::SearchDialog dlg(menu_.normList(), {"popis"}, "popis", true, this);
    if (dlg.exec() != QDialog::Accepted || dlg.foundRow() < 0) return;
    menu_.normList().setRecNo(dlg.foundRow());
    suiDBGrid1->syncToDataset();
    insertCurrentNorm();
}

void MenuWindow::clearSlot(int block) {
    menu_.clearSlot(block);
    showWeek();
}

// The saved meals are copied row by row into a two-column model, so the dialog's found row indexes
// the same row of meals.
void MenuWindow::offerSavedMeals(int block) {
    const db::ResultSet meals = menu_.savedMeals(block);
    QStandardItemModel model(meals.rowCount(), 2);
    model.setHorizontalHeaderLabels({"jidlo", "alergeny"});
    for (int r = 0; r < meals.rowCount(); ++r) {
        model.setItem(r, 0, new QStandardItem(meals.text(r, "jidlo")));
        model.setItem(r, 1, new QStandardItem(meals.text(r, "alergeny")));
    }
    ui::SearchDialog dlg(&model, {{0, "jidlo"}}, 0, true, this);
    if (dlg.exec() != QDialog::Accepted || dlg.foundRow() < 0) return;
    const int r = dlg.foundRow();
    menu_.takeSavedMeal(block, meals.text(r, "jidlo"), meals.text(r, "alergeny"));
    showWeek();
}

void MenuWindow::toggleWeekend() {
    menu_.setWeekend(!menu_.weekend());
    showWeek();
}

void MenuWindow::showWeekList() {
    suiComboBox1->clear();
    suiComboBox1->addItems(menu_.weekList());
    suiComboBox1->show();
    showWeek();
    suiComboBox1->showPopup();
}

// An index of -1 chooses no week; the combo box is hidden either way.
void MenuWindow::weekChosen(int index) {
    if (index >= 0) menu_.chooseWeek(suiComboBox1->itemText(index));
    suiComboBox1->hide();
    showWeek();
}

// The memo text is stored first, so the print carries the current closing text. The picture is
// uploaded only after a successful print and only when the JPEG exists.
void MenuWindow::printMenu() {
    menu_.closingText = suiMemo1->toPlainText();
    if (!print_.print(menu_)) return;
    // The picture goes to the web menu whether the export switch is on or not.
    if (QFile::exists(print_.jpegPath())) web_->doblobu(print_.jpegPath(), s_.icoOrg, menu_.monday());
}

// The holder is a shared_ptr so the lambda can be copied. true creates the working window and
// false destroys it. When nainternet fails, the dialog stays open.
void MenuWindow::save() {
    // The working window while the export writes (the web menu may be a test's own).
    web_->working = [this, exporting = std::make_shared<std::unique_ptr<ui::WorkingWindow>>()](bool on) {
        if (on)
            *exporting = std::make_unique<ui::WorkingWindow>("Export pro internet...", this);
        else
            exporting->reset();
    };
    if (!web_->nainternet(menu_)) return;
    accept();
}

} // namespace menu
