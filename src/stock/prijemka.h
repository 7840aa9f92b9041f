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

    // Header: the fields of DocumentWindow, "Středisko:" for Edit5; its title buttons and
    // commands; and the price mode.
    QCheckBox* vpc; // "cena z celkem"

    // The date the main window gives a new receipt (today).
    void setDate(const QDate& d);

    // Handlers, named after their controls.
    void FormShow() override;
    void suitempButton1Click(); // "?"
    void suitempButton7Click(); // "Číslo zboží": browser mode 0
    void suitempPanel5Click();  // "Číslo karty": mode 1
    void suitempPanel6Click();  // "Popis zboží": mode 2
    void Nodka1Click();         // "Nový řádek"
    void Smazatdku1Click() override; // "Smazat řádek"

protected:
    void newLineCommand() override { Nodka1Click(); }
    void colExit(int row, const QString& column) override;
    void saveWindowSettings() override;
    QWidget* firstField() const override;
    void buildColumns() override;
    void pickCardCommand(int mode) override { pickCard(mode); }

private:
    void build();
    void showHeader();
    void pickCard(int mode);

    ReceiptDocument doc_;
};

} // namespace stock
