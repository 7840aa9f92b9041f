// "Pohyb zboží" (receipt), TForm1: the window over stock::ReceiptDocument.
#pragma once

#include "stock/documentwindow.h"
#include "stock/receiptdocument.h"

#include <QDialog>
#include <QModelIndex>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {
class Session;
}
namespace ui {
class DataGrid;
class WorkingWindow;
}

namespace stock {

// "Pohyb zboží" / "Příjemka": the goods receipt. The data work is ReceiptDocument's; this window
// shows the header and the buffer grid and forwards the commands.
class TForm1 : public DocumentWindow {
    Q_OBJECT
public:
    explicit TForm1(app::Session& s, QWidget* parent = nullptr);
    ~TForm1() override;

    ReceiptDocument& document() { return doc_; }

    // Header: the fields of DocumentWindow, "Středisko:" for Edit5.
    // Grid title buttons (the grid is suitempDBGrid1).
    QPushButton* Button7; // "Číslo zboží"
    QPushButton* Panel5;  // "Číslo karty"
    QPushButton* Panel6;  // "Popis zboží"
    QCheckBox* vpc;       // "cena z celkem"
    // Commands.
    QPushButton* suitempButton2; // "Nový doklad"
    QPushButton* suitempButton5; // "Oprava"
    QPushButton* suitempButton3; // "Uložit doklad"
    QPushButton* suitempButton8; // "Tisk"
    QPushButton* suitempButton6; // "Konec"
    QPushButton* suitempButton4; // "nový řádek"
    QPushButton* suitempButton9; // "smazat řádek"
    QPushButton* suiButton1;     // "přepočítat"

    // The date the main window gives a new receipt (today).
    void setDate(const QDate& d);

    // Handlers, named after their controls.
    void FormShow() override;
    void suitempButton1Click(); // "?"
    void suitempButton2Click(); // "Nový doklad"
    void suitempButton3Click(); // "Uložit doklad"
    void suitempButton5Click(); // "Oprava"
    void suitempButton6Click(); // "Konec"
    void suitempButton7Click(); // "Číslo zboží": browser mode 0
    void suitempPanel5Click();  // "Číslo karty": mode 1
    void suitempPanel6Click();  // "Popis zboží": mode 2
    void suitempButton8Click(); // "Tisk"
    void Nodka1Click();         // "Nový řádek"
    void Smazatdku1Click();     // "Smazat řádek"
    void suiButton1Click();     // "přepočítat"
    void suitempDBGrid1ColExit(int row, const QString& column);

protected:
    void newLineCommand() override { Nodka1Click(); }
    void colExit(int row, const QString& column) override;
    void saveWindowSettings() override;

private:
    void build();
    void buildColumns();
    void showHeader();
    void pickCard(int mode);

    ReceiptDocument doc_;
};

} // namespace stock
