// "Založení", TForm7: the window over norms::NormEditor.
#pragma once

#include "cards/browsersettings.h"
#include "db/datasetmodel.h"
#include "norms/normeditor.h"

#include "ui/guardeddialog.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace app {
class Session;
}
namespace ui {
class DataGrid;
}

namespace norms {

// "Založení": the norms of meals. The data work is NormEditor's; this window shows the type,
// the description and the norm buffer and forwards the commands.
class TForm7 : public ui::GuardedDialog, public cards::NormLineContext {
    Q_OBJECT
public:
    explicit TForm7(app::Session& s, QWidget* parent = nullptr);

    NormEditor& editor() { return ed_; }
    db::DatasetModel& gridModel() { return model_; }

    QComboBox* ComboBox1;          // "Typ jídla:"
    QToolButton* RxSpeedButton1;   // "T": the meal types
    QComboBox* ComboBox2;          // "Popis jídla:"
    QLabel* Label3;                // "Číslo: …"
    QPushButton* Button4;          // "Číslo zboží": browser mode 11
    QPushButton* Button6;          // "Popis zboží": browser mode 12
    ui::DataGrid* DBGrid1;
    QPushButton* Button2;          // "Uložit/Opravit"
    QPushButton* Button1;          // "Zpět"
    QPushButton* suiButton1;       // "nová řádka"
    QPushButton* suiButton2;       // "smazat řádek"
    QPushButton* suiButton3;       // "nová norma"
    QPushButton* suiButton4;       // "jako vzor"
    QPushButton* suiButton5;       // "jako vzor změn"
    QMenu* PopupMenu1;
    QAction* Vlozitvzor1 = nullptr;      // "Vložit vzor!"
    QAction* Vlozitvzorzmen1 = nullptr;  // "Vložit vzor změn!"
    QAction* separator_ = nullptr;

    void loadTypes();
    void typeChosen(const QString& type);
    void descriptionChanged(const QString& text);
    void pickArticle(int mode);
    void PopupMenu1Popup();
    void showState();

    // What the browser needs for a take-over into the norm.
    QString mealType() const override;
    QString mealDescription() const override;
    void focusQuantity() override;

    // "Uložit/Opravit"; false when refused.
    bool save();

protected:
    bool mayClose() override;

private:
    void build();
    void showBuffer();

    app::Session& s_;
    NormEditor ed_;
    db::DatasetModel model_;
    bool loading_ = false;
};

} // namespace norms
