// Both "Pohyb zboží" windows, stock::DocumentWindow: the grid and commands over a
// stock::DocumentBuffer.
#pragma once

#include "db/datasetmodel.h"

#include <QDialog>
#include <QKeySequence>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QKeySequence;

namespace app {
class Session;
}
namespace cards {
class Tfskarta;
}
namespace ui {
class DataGrid;
class DataGridDelegate;
class WorkingWindow;
} // namespace ui

namespace stock {

class DocumentBuffer;

// The print of the document in the workstation buffer (buildDocumentPrint) in the preview; what
// "Tisk" and every save show.
void printDocument(app::Session& s, QWidget* parent);

// What the document windows share around their buffer grid: the grid with its keyboard rules and
// column-exit calls, the navigator, window-wide commands, the grid following the buffer, the
// opening on the first show, the working window while a save waits for another workstation, and
// closing: Esc never closes a document, the title bar asks what "Konec" asks.
class DocumentWindow : public QDialog {
    Q_OBJECT
public:
    DocumentWindow(app::Session& s, QWidget* parent);
    ~DocumentWindow() override;

    db::DatasetModel& gridModel() { return model_; }

    // The header both document windows have (the issue disables the supplier's fields).
    QLineEdit* Edit2 = nullptr;     // "Číslo:"
    QLineEdit* Edit4 = nullptr;     // "Dodavatel:"
    QLineEdit* MaskEdit2 = nullptr; // "IČO:"
    QLineEdit* Edit3 = nullptr;     // "Sídlo:"
    QLineEdit* Edit1 = nullptr;     // "Čis. dokl. dod. :"
    QLineEdit* Edit5 = nullptr;     // "Středisko:" / "Provozovna:"
    QDateEdit* DateEdit1 = nullptr; // "Datum:"
    QLineEdit* Edit6 = nullptr;     // "Převzal:"
    QLineEdit* Edit7 = nullptr;     // "Rozúčtoval:"
    QPushButton* Button1 = nullptr; // "?" address book
    void DateEdit1Exit();
    ui::DataGrid* suitempDBGrid1 = nullptr;
    ui::DataGridDelegate* gridDelegate = nullptr; // the grid's cells, with the keyboard rules
    QLabel* celkemDokladu = nullptr;              // the running total of the document
    // Grid titles and commands both documents have.
    QPushButton* Button7 = nullptr;        // "Číslo zboží": the browser in mode 0
    QPushButton* Panel5 = nullptr;         // "Číslo karty": mode 1
    QPushButton* Panel6 = nullptr;         // "Popis zboží": mode 2
    QPushButton* suitempButton2 = nullptr; // "Nový doklad"
    QPushButton* suitempButton5 = nullptr; // "Oprava"
    QPushButton* suitempButton3 = nullptr; // "Uložit doklad"
    QPushButton* suitempButton8 = nullptr; // "Tisk"
    QPushButton* suitempButton6 = nullptr; // "Konec"
    QPushButton* suitempButton4 = nullptr; // "nový řádek"
    QPushButton* suitempButton9 = nullptr; // "smazat řádek"
    QPushButton* suiButton1 = nullptr;     // "přepočítat"
    // The grid column of a field, -1 when missing.
    int gridColumn(const QString& field) const;

    // The commands both documents run alike, named after their controls.
    void suitempButton2Click(); // "Nový doklad": the first field takes the focus
    void suitempButton3Click(); // "Uložit doklad"
    void suitempButton5Click(); // "Oprava": the pick list, then the reopened document
    void suitempButton6Click(); // "Konec"
    void suitempButton8Click(); // "Tisk": recalculated, then printed
    void suiButton1Click();     // "přepočítat"
    virtual void Smazatdku1Click() = 0; // "Smazat řádek"

protected:
    // What tells the receipt and the issue window apart; the rest of their layout, their common
    // buttons and the context menu's document commands are built alike from it. The hooks add
    // the window's own controls where they stand, in the order they are made.
    struct Look {
        QSize size;
        QString kind;                                  // "Příjemka", "Výdejka"
        QString establishment;                         // the caption of Edit5
        QStringList commands;                          // suitempButton2, 5, 3, 8, 6
        QString rowErrorText;                          // the box when the server refuses a line
        QString newLineName;                           // the context menu's "Nový řádek"
        QKeySequence newDocumentKey, newLineKey;
        bool focusAfterSave = false;                   // the first field takes the focus again
        std::function<QWidget*()> besideKind;          // after the kind in the title row
        QString extraLabel;                            // a field under the header ...
        std::function<QWidget*()> extraField;          // ... made before the header
        std::function<void(QHBoxLayout*)> titleExtras; // after "Popis zboží" (and the stretch)
        std::function<void(QHBoxLayout*)> lineExtras;  // after "přepočítat"
    };
    void buildDocument(const Look& look);
    // The field a new document starts in.
    virtual QWidget* firstField() const = 0;
    // The grid's columns (again after the document or its price mode changed).
    virtual void buildColumns() = 0;
    // A title button: the browser in mode 0, 1 or 2.
    virtual void pickCardCommand(int mode) = 0;
    // After "Oprava" brought a stored document back.
    virtual void afterReopen() {}

    // The window's document, once the derived window has made it.
    void attach(DocumentBuffer& doc);
    // The header fields in their grid, typed values going into the document; the establishment
    // field is captioned establishmentLabel; an extra field (the "Popis") goes under it.
    QGridLayout* makeHeader(const QString& establishmentLabel, const QString& extraLabel = {},
                            QWidget* extraField = nullptr);
    // The document's header into the fields, and what the fields accepted back into it.
    void showHeaderFields();
    // The grid over the buffer with the document keyboard (Enter, Tab, Down on the last line runs
    // newLineCommand()); rowErrorText is the box shown when the server refuses a line. Call after
    // the columns are set.
    void makeGrid(const QString& rowErrorText);
    QHBoxLayout* makeNavigator();
    // "Celkem za doklad Kč:" and the running total, added to a row of the window.
    void addTotal(QHBoxLayout* row);
    QAction* addCommand(const QString& name, const QString& caption, const QKeySequence& key,
                        std::function<void()> run);

    // The grid shows the buffer again; after a command it follows the buffer's cursor.
    void showBuffer();
    // An open cell keeps what was typed when a command runs.
    void commitGridEdit();
    // The grid on the field's cell of the current line, its editor open.
    void editCell(const QString& field);
    // Moves the grid's cursor (and the buffer's) to a cell without leaving the cell before.
    void showCell(int row, const QString& column);
    void showTotal();
    // A card for the current line through the stock-card browser in the given mode, positioned on
    // the line's article and card; setUp adds what the window gives the browser. True when a card
    // was taken over into the line.
    bool pickCard(int mode, const std::function<void(cards::Tfskarta&)>& setUp = {});
    // Leaving a changed cell: in-place changes leave the grid where the user moved.
    void columnExited(int row, const QString& column);

    virtual void FormShow() = 0;
    virtual void newLineCommand() = 0;
    virtual void colExit(int row, const QString& column) = 0;
    virtual void saveWindowSettings() = 0;
    // The grid's current row moved (the issue enables "q").
    virtual void currentRowChanged() {}

    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    app::Session& s_;
    DocumentBuffer* docBase_ = nullptr;
    db::DatasetModel model_;
    std::unique_ptr<ui::WorkingWindow> waiting_;
    int shownRows_ = -1;
    bool shown_ = false;
    bool syncing_ = false;
    bool inPlace_ = false;
    bool focusAfterSave_ = false;
};

} // namespace stock
