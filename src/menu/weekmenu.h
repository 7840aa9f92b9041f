#pragma once

#include "db/dataset.h"
#include "db/resultset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace app {
class Session;
}

namespace menu {

inline const QString kMenuCaption = QStringLiteral("Talírka - jídelní lístek");
inline const QString kAllergenFormatText =
    QStringLiteral("Alergeny zapište jako čísla ze seznamu alergenů oddělená čárkou (např. 1,3,7)!");
constexpr int kCaptionLength = 50;    // typ of jidelnicek
constexpr int kClosingTextLength = 180;

// The weekly editor's fixed lunch slots, or the full-day editor's eight named ones.
enum class EditorKind { Weekly, FullDay };

// A typed allergen cell as the stored allergen string: numbers of the allergen table, any order,
// blanks and empty items allowed ("7,1, 3 ," → "1,3,7"). No value when an item is no such number.
std::optional<QString> allergenCell(const QString& typed, const QList<int>& known);

// The week of a menu editor and everything it does to jidelnicek, without widgets: the seven day
// queries, the slots they show, the rows of empty days, meals from norms and from earlier menus,
// clearing and editing slots, the week arrows and the week list, weekend mode. One model serves
// both editors; the kind decides the slots, the canteen scope and the offer.
class WeekMenu {
public:
    WeekMenu(app::Session& s, EditorKind kind);

    EditorKind kind() const { return kind_; }
    bool fullDay() const { return kind_ == EditorKind::FullDay; }

    // The date the week arrows compare against; tests set their own.
    std::function<QDate()> clock = [] { return QDate::currentDate(); };

    // Weekly slot filter: "včetně přesnídávky", "včetně uvedeného", "přidat druhé hlavní jídlo",
    // "přidat třetí hlavní jídlo", "přidat nápoj".
    bool snack = false, ownSnack = false, second = false, third = false, drink = false;
    QString snackName = "svačina";
    // Full-day slots 1-8: whether new days get the slot, and its caption.
    std::array<bool, 8> slotOn{};
    std::array<QString, 8> slotCaption;
    QString closingText;   // "Text na konec"

    // Stored options of the editor's section in the workstation settings file.
    QString section() const { return fullDay() ? "Tjidelnicek2" : "Tjidelnicek"; }
    void loadOptions();
    void saveOptions();

    // Opening: today taken, the week built from it.
    void open();
    // Builds the displayed week from a date: its Monday is the first Monday on or after it.
    void VyberTyden(const QDate& from);
    QString slotFilter() const;
    // A slot check box changed: the day queries show the new slots; no row is made or removed.
    void filterChanged();

    QDate today() const { return today_; }
    QDate monday() const { return monday_; }
    QDate weekDay(int day) const { return monday_.addDays(day); }   // 0 = Monday … 6 = Sunday
    db::Dataset& day(int d) { return *days_[d]; }
    db::Dataset& normList() { return norms_; }

    // Day blocks 0-4 of the window: Monday to Friday, or Saturday and Sunday in weekend mode.
    // Weekend mode hides blocks 2-4: they stand for no day, and a selection there moves to
    // Saturday.
    static constexpr int kBlocks = 5;
    bool weekend() const { return weekend_; }
    void setWeekend(bool on);
    bool blockShown(int block) const { return block >= 0 && block < (weekend_ ? 2 : kBlocks); }
    // The day (0-6) a block shows; -1 for a hidden block.
    int blockDay(int block) const { return blockShown(block) ? (weekend_ ? 5 + block : block) : -1; }
    QString blockCaption(int block) const;   // "" for a hidden block
    int selectedBlock = 0;

    // Arrows and the week list.
    bool previousArrow = true, nextArrow = true;
    void previousWeek();
    void nextWeek();
    QStringList weekList();               // "od pondělí {date}", ten entries
    void chooseWeek(const QString& entry);

    // The current norm of the list into the current row of the selected block's day.
    bool insertNorm();
    // Clears the current row of a block's day.
    void clearSlot(int block);
    // The meals of earlier menus for the current row of a block's day, and taking one.
    db::ResultSet savedMeals(int block);
    void takeSavedMeal(int block, const QString& jidlo, const QString& alergeny);
    // A day grid's edit of jidlo or alergeny; false when refused (the user was told).
    bool storeCell(int day, int row, const QString& column, const QString& value);
    // The snack-name field left: `remembered` is its text when it got the focus.
    void renameSnack(const QString& remembered, const QString& text);

    // Full-day slot n (1-8) checked or unchecked; false when the user kept the slot.
    bool slotChecked(int n, bool on);

    // All seven day queries read again, each keeping its row.
    void refreshDays();

private:
    struct Slot {
        int poradi;
        QString caption;
    };
    QList<Slot> newDaySlots() const;
    void fillDay(int d);
    QString dayStatement(const QDate& date) const;
    QString slotCondition() const;
    QString weekStatement() const;
    // Reads the week in one statement into the seven days; with fillEmpty a day without rows gets
    // its slots first.
    void openWeek(bool fillEmpty);
    QString canteenInsert() const;
    QList<int> knownAllergens();
    void stepWeek(int days);
    void tellFormat();
    // The day query of a shown block, none for a hidden one.
    db::Dataset* blockDataset(int block);

    app::Session& s_;
    EditorKind kind_;
    std::array<std::unique_ptr<db::Dataset>, 7> days_;
    db::Dataset norms_;
    QDate today_, reference_, monday_;
    bool weekend_ = false;
};

} // namespace menu
