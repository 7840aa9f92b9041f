// "Pohyb zboží" (issue), Tfvydejka, and "Talírka - součet množství", Tsoucet: the windows over
// stock::IssueDocument.
#pragma once

#include "stock/documentwindow.h"
#include "stock/issuedocument.h"

#include <QColor>
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace stock {

// "Talírka - součet množství": the sum of the selected lines' quantities.
class Tsoucet : public QDialog {
    Q_OBJECT
public:
    Tsoucet(double sum, QWidget* parent);
    QLabel* Label1 = nullptr; // "Celkem: …"
};

// "Pohyb zboží" / "Výdejka": the goods issue. The data work is IssueDocument's; this window shows
// the header and the buffer grid and forwards the commands.
class Tfvydejka : public DocumentWindow {
    Q_OBJECT
public:
    // The background of a generated line the store could not cover.
    static inline const QColor kShortageColour{255, 210, 120};
    explicit Tfvydejka(app::Session& s, QWidget* parent = nullptr);
    ~Tfvydejka() override;

    IssueDocument& document() { return doc_; }
    // An issue generated from norms: the buffer holds its lines; set before the window shows.
    void setGenerated(int identv, const QString& popis);

    // Header: the fields of DocumentWindow (the supplier's disabled), "Provozovna:" for Edit5.
    QLabel* aktNazev;     // the active canteen
    QPlainTextEdit* Memo1; // "Popis"
    // Grid titles and "q".
    QPushButton* Button7;    // "Číslo zboží"
    QPushButton* Panel5;     // "Číslo karty"
    QPushButton* Panel6;     // "Popis zboží"
    QPushButton* suiButton2; // "q"
    // Commands.
    QPushButton* suitempButton2;  // "nový doklad"
    QPushButton* suitempButton5;  // "oprava"
    QPushButton* suitempButton3;  // "uložit"
    QPushButton* suitempButton8;  // "tisk"
    QPushButton* suitempButton6;  // "konec"
    QPushButton* suitempButton4;  // "nový řádek"
    QPushButton* suitempButton9;  // "smazat řádek"
    QPushButton* suiButton1;      // "přepočítat"
    QPushButton* suitempButton10; // "klonovat řádek"
    QMenu* PopupMenu1;            // the grid's context menu

    // Handlers, named after their controls.
    void suitempButton2Click(); // "nový doklad"
    void suitempButton3Click(); // "uložit"
    void suitempButton5Click(); // "oprava"
    void suitempButton6Click(); // "konec"
    void suitempButton8Click(); // "tisk"
    void Button7Click();        // browser mode 0
    void Panel5Click();         // mode 1
    void Panel6Click();         // mode 2, cards with a balance only
    void suiButton2Click();     // "q"
    void N1Click();             // "Nový řádek"
    void Smazatdku1Click();     // "Smazat řádek"
    void suiButton1Click();     // "přepočítat"
    void Sumavybranchdk1Click(); // "Součet vybraných řádků"
    void Klonovatdku1Click();   // "Klonovat řádek"
    void Klonovatsk(IssueDocument::SplitMode mode);
    void PopupMenu1Popup();     // enables the split commands for the current line

    // The grid's selected rows (several-row commands).
    QList<int> selectedRows() const;

protected:
    void FormShow() override;
    void newLineCommand() override { N1Click(); }
    void colExit(int row, const QString& column) override;
    void saveWindowSettings() override;
    void currentRowChanged() override;

private:
    void build();
    void buildColumns();
    void showHeader();
    void pickCard(int mode);

    IssueDocument doc_;
    std::unique_ptr<ui::WorkingWindow> notice_; // "Ukládání a kontrola ..."
    QAction* splitByValue_ = nullptr;
    QAction* splitByQuantity_ = nullptr;
};

} // namespace stock
