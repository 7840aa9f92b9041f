// "Talírka - jídelní lístek", menu::MenuWindow: both editors over menu::WeekMenu, menu::MenuPrint
// and menu::WebMenu.
#pragma once

#include "db/datasetmodel.h"
#include "menu/menuprint.h"
#include "menu/webmenu.h"
#include "menu/weekmenu.h"

#include <QDialog>
#include <QVector>
#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace app {
class Session;
}
namespace ui {
class DataGrid;
}

namespace menu {

// A day grid's rows: typed meals and allergens go through the week's checks before they are stored.
class DayModel : public db::DatasetModel {
    Q_OBJECT
public:
    DayModel(WeekMenu& m, int day, QObject* parent = nullptr);
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    WeekMenu& m_;
    int day_;
};

// The printed menu opened as the editors open it: in the desktop's viewer; without one the
// preview of the built-in print, or where the file lies.
void openOnDesktop(MenuPrint& print, app::Session& s, QWidget* parent);

// The window both menu editors share: the norm list, five day blocks, the week arrows and list,
// weekend mode, print and closing. The week's data work is WeekMenu's; the two editors differ in
// their slot controls.
class MenuWindow : public QDialog {
    Q_OBJECT
public:
    MenuWindow(app::Session& s, EditorKind kind, QWidget* parent);
    ~MenuWindow() override;

    WeekMenu& week() { return menu_; }
    MenuPrint& printer() { return print_; }
    // The web menu server's connection; the full-day editor uses the weekly editor's.
    const std::shared_ptr<WebMenu>& webMenu() const { return web_; }
    void setWebMenu(std::shared_ptr<WebMenu> w) { web_ = std::move(w); }

    // Each opening: the stored options restored, the week built from today, shown modally.
    int openEditor();

    ui::DataGrid* suiDBGrid1;                  // norms
    std::array<QLabel*, 5> dayLabels{};        // Label1-Label5
    std::array<ui::DataGrid*, 5> dayGrids{};   // suiDBGrid2-suiDBGrid6
    std::array<QFrame*, 5> dayFrames{};        // the blocks' frames; green for the selected day
    QVector<QCheckBox*> slotBoxes;             // suiCheckBox1-5 (weekly) or 1-8 (full day)
    QPlainTextEdit* suiMemo1;                  // "Text na konec"
    QToolButton* suiArrowButton1;
    QToolButton* suiArrowButton2;
    QToolButton* suiButton3;
    QComboBox* suiComboBox1;
    QPushButton* suiButton4;   // "so + ne"
    QPushButton* suiButton2;   // "tisk"
    QPushButton* Button1;      // "uložit"
    QPushButton* suiButton1;   // "zpět"

    // Commands as the controls run them.
    void insertCurrentNorm();
    void searchNorm();
    void clearSlot(int block);
    void offerSavedMeals(int block);
    void selectBlock(int block);
    void toggleWeekend();
    void showWeekList();
    void weekChosen(int index);
    void printMenu();
    void save();
    void showWeek();

protected:
    virtual void buildSlotControls(QWidget* box) = 0;
    virtual void optionsToControls() = 0;
    virtual void controlsToOptions() = 0;

    QWidget* slotArea_ = nullptr;   // the subclass puts its slot controls here
    app::Session& s_;
    WeekMenu menu_;
    MenuPrint print_;
    std::shared_ptr<WebMenu> web_;
    bool opening_ = false;

private:
    void build();
    std::array<std::unique_ptr<DayModel>, 7> dayModels_;
    db::DatasetModel normModel_;
};

} // namespace menu
