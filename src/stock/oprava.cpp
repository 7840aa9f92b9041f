// "Oprava", TForm3: the pick list of stock::DocumentBuffer::oprava.
#include "stock/oprava.h"

#include "app/session.h"
#include "ui/datagrid.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace stock {

// list_ is declared before model_, so the dataset exists when the model is built on it.
TForm3::TForm3(app::Session& s, const QString& listStatement, QWidget* parent)
    : QDialog(parent), list_(s.conn(), listStatement), model_(list_) {
    setObjectName("TForm3");
    setWindowTitle("Oprava");
    resize(760, 480);

    grid_ = new ui::DataGrid(this);
    grid_->setObjectName("DBGrid1");
    vybrat_ = ui::button(this, "Button1", "Vybrat", ui::ButtonKind::Default);
    storno_ = ui::button(this, "Button2", "Storno", ui::ButtonKind::Plain);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(vybrat_);
    buttons->addWidget(storno_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);

    // The cursor starts on the last row of the statement's result.
    list_.open();
    list_.last();
    model_.setColumns({{"CISLO", "Číslo dokladu", {}, false, 0, {}},
                       {"datum", "Datum", {}, false, 0, {}},
                       {"TYP", "Typ", {}, false, 0, {}},
                       {"nazev", "Dodavatel, popis", {}, false, 0, {}},
                       {"CISLDOKL", "Doklad dodavatele", {}, false, 0, {}},
                       {"CELKEM", "Celkem Kč", "# ##0.00", false, 0, {}}});
    grid_->setDatasetModel(&model_);
    grid_->setStretchColumn("nazev");
    grid_->syncToDataset();

    connect(vybrat_, &QPushButton::clicked, this, &TForm3::take);
    connect(storno_, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click first makes that row current, so take reads its CISLO.
    connect(grid_, &ui::DataGrid::rowDoubleClicked, this, [this](int row) {
        list_.setRecNo(row);
        take();
    });
}

void TForm3::take() {
    // With no current row, nothing is chosen and the dialog is rejected.
    if (list_.recNo() < 0) {
        reject();
        return;
    }
    chosen_ = list_.text("CISLO");
    accept();
}

// Any close other than a take leaves chosen empty.
std::optional<QString> TForm3::pick(app::Session& s, const QString& listStatement, QWidget* parent) {
    TForm3 f(s, listStatement, parent);
    f.exec();
    return f.chosen();
}

} // namespace stock
