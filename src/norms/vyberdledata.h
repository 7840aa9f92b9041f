// "Talírka" (the accumulations), TForm15: the window over norms::AccumulationList and
// norms::NormsToIssue.
#pragma once

#include "db/datasetmodel.h"
#include "norms/normstoissue.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace app {
class Session;
}
namespace ui {
class DataGrid;
}

namespace norms {

// "Normy do výdejky": the choice of one of the canteen's accumulations.
class TForm15 : public QDialog {
    Q_OBJECT
public:
    explicit TForm15(app::Session& s, QWidget* parent = nullptr);

    ui::DataGrid* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // "do výdejky"
    QPushButton* Button2 = nullptr; // "zpět"
    QPushButton* Button3 = nullptr; // "smazat"
    QLabel* Label2 = nullptr;       // the canteen

    AccumulationList& accumulations() { return list_; }
    QList<int> selectedRows() const;
    // The accepted accumulation (0 until "do výdejky" accepted one).
    int identv() const { return identv_; }

    void Button1Click();
    void Button3Click();

private:
    app::Session& s_;
    AccumulationList list_;
    db::DatasetModel model_;
    int identv_ = 0;
};

// The main menu's "Normy do výdejky": the choice, the generation under the working window, then
// the issue window on the generated lines. `configure` lets a test replace the file opener.
void kumuldonorem(app::Session& s, QWidget* parent, const std::function<void(NormsToIssue&)>& configure = {});

} // namespace norms
