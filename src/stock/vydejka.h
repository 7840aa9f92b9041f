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
    Tsoucet(core::Quantity sum, QWidget* parent);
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
    // Beside DocumentWindow's title buttons and commands: "q" and "klonovat řádek".
    QPushButton* suiButton2;      // "q"
    QPushButton* suitempButton10; // "klonovat řádek"
    QMenu* PopupMenu1;            // the grid's context menu

    // Handlers, named after their controls.
    void Button7Click();        // browser mode 0
    void Panel5Click();         // mode 1
    void Panel6Click();         // mode 2, cards with a balance only
    void suiButton2Click();     // "q"
    void N1Click();             // "Nový řádek"
    void Smazatdku1Click() override; // "Smazat řádek"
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
    QWidget* firstField() const override;
    void buildColumns() override;
    void pickCardCommand(int mode) override { pickCard(mode); }
    void afterReopen() override;

private:
    void build();
    void showHeader();
    void pickCard(int mode);

    IssueDocument doc_;
    std::unique_ptr<ui::WorkingWindow> notice_; // "Ukládání a kontrola ..."
    QAction* splitByValue_ = nullptr;
    QAction* splitByQuantity_ = nullptr;
};

} // namespace stock
