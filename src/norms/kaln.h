// "Kalkulace normy", TForm14: the window over norms::NormCalculation.
#pragma once

#include "db/datasetmodel.h"
#include "norms/calculation.h"

#include <QDate>
#include "ui/guardeddialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class Session;
}
namespace ui {
class DataGrid;
}

namespace norms {

// "Kalkulace normy": one norm times a number of portions for a day and a diner group. The data
// work is NormCalculation's; the window keeps the fields and the buffer in view.
class TForm14 : public ui::GuardedDialog {
    Q_OBJECT
public:
    explicit TForm14(app::Session& s, QWidget* parent = nullptr, QDate today = QDate::currentDate());

    NormCalculation& calculation() { return calc_; }
    db::DatasetModel& gridModel() { return model_; }

    QLabel* Label11;
    QComboBox* ComboBox1;      // "Typ jídla:"
    QComboBox* ComboBox2;      // "Popis jídla:"
    QLineEdit* MaskEdit1;      // "Počet jídel:"
    QDateEdit* DateEdit1;      // "Datum:"
    QComboBox* suiComboBox1;   // "Skupina:"
    QComboBox* suiComboBox2;   // "Typ:"
    QPushButton* Button3;      // "Přepočítat"
    QCheckBox* suiCheckBox1;   // automatic recalculation
    QPushButton* suiButton1;   // "Porce obědar"
    QPushButton* Button2;      // "Tisk"
    QPushButton* Button1;      // "Zpět"
    QPushButton* Button4;      // "Uložit"
    ui::DataGrid* DBGrid1;

    void recalculate();
    void print();
    // "Uložit": the number it was stored under, 0 when refused.
    int store();
    void count();

protected:
    bool mayClose() override;

private:
    void build();
    void takeFields();
    void showBuffer();
    void descriptionChosen(int index);

    app::Session& s_;
    NormCalculation calc_;
    db::DatasetModel model_;
};

} // namespace norms
