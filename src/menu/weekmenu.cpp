/*
 * Holds the menu editors' week: seven day datasets over the jidelnicek table, the norm list, the
 * slot options and the week arrows. open() or VyberTyden picks a Monday and openWeek() reads the
 * whole week once, giving each day its rows and creating missing days through fillDay(). The slot
 * and cell commands write to the database and then refresh only the affected days. loadOptions()
 * and saveOptions() share one settings section; the full-day editor keeps eight slot flags and
 * captions there, and the weekly editor keeps five flags and the snack name.
 */
#include "menu/weekmenu.h"

#include "app/session.h"
#include "cards/allergens.h"
#include "db/counterrow.h"
#include "db/sqltext.h"
#include "reporting/report.h"

#include <QRegularExpression>

namespace menu {

namespace {

// Indexed by the day offset from Monday, 0 to 6, as blockCaption uses it.
const char* const kWeekdays[] = {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"};

// Two workstations opening one empty week must not both fill it.
// The counter row the menu's days are made under.
const QString kDayCounter = QStringLiteral("jidelnicek");

// Moves forward, never back: a Wednesday gives the following Monday five days later, and a Monday
// is returned unchanged.
QDate mondayFrom(QDate d) {
    while (d.dayOfWeek() != 1) d = d.addDays(1);
    return d;
}

// Typed text trimmed and cut to kCaptionLength; the fallback is used only when nothing is left.
QString caption(const QString& typed, const QString& fallback) {
    const QString t = typed.trimmed().left(kCaptionLength);
    return t.isEmpty() ? fallback : t;
}

} // namespace

// Checks and normalises an allergen cell such as "1, 3,,7": empty items are skipped, and each
// other item must be one to nine digits, nonzero and among the known numbers. Any other item, such
// as "12a", "0" or a number missing from the alergeny table, gives nullopt instead of a partial
// list.
std::optional<QString> allergenCell(const QString& typed, const QList<int>& known) {
    static const QRegularExpression digits("^[0-9]{1,9}$");
    QList<int> numbers;
    for (const QString& raw : typed.split(',')) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        if (!digits.match(item).hasMatch()) return std::nullopt;
        const int n = item.toInt();
        if (n == 0 || !known.contains(n)) return std::nullopt;
        numbers << n;
    }
    return cards::allergenString(numbers);
}

WeekMenu::WeekMenu(app::Session& s, EditorKind kind)
    // The norm list: each meal once, read in its order along typjidpopis (the first line's id).
    : s_(s), kind_(kind),
      norms_(s.conn(), "select min(id) as id, typjid, popis from norma group by typjid, popis order by typjid, popis") {
    // One dataset per weekday, Monday to Sunday; openWeek() gives each its statement.
    for (auto& d : days_) {
        d = std::make_unique<db::Dataset>(s.conn());
        d->setTable("jidelnicek");
    }
    // Default captions, kept when the settings hold none.
    for (auto& c : slotCaption) c = "jídlo";
}

void WeekMenu::loadOptions() {
    const core::IniFile& ini = s_.settings;
    const QString sec = section();
    auto checked = [&](const QString& box, bool def) {
        return ini.readProperty(sec, box, "Checked", def ? "True" : "False").compare("True", Qt::CaseInsensitive) == 0;
    };
    // The current field values serve as defaults, so a missing key keeps the value from the
    // previous load or from construction.
    if (fullDay()) {
        for (int i = 0; i < 8; ++i) {
            const QString box = QString("suiCheckBox%1").arg(i + 1);
            slotOn[i] = checked(box, slotOn[i]);
            slotCaption[i] = caption(ini.readProperty(sec, box, "Caption"), slotCaption[i]);
        }
    } else {
        snack = checked("suiCheckBox1", snack);
        ownSnack = checked("suiCheckBox2", ownSnack);
        second = checked("suiCheckBox3", second);
        third = checked("suiCheckBox4", third);
        drink = checked("suiCheckBox5", drink);
        snackName = caption(ini.readProperty(sec, "suiEdit1", "Text"), "svačina");
    }
    // Stored as separate lines and joined here; saveOptions splits it the same way.
    closingText = ini.readStringList(sec, "suiMemo1_Lines").join('\n').left(kClosingTextLength);
}

void WeekMenu::saveOptions() {
    core::IniFile& ini = s_.settings;
    const QString sec = section();
    auto put = [&](const QString& box, bool on) { ini.writeProperty(sec, box, "Checked", on ? "True" : "False"); };
    if (fullDay()) {
        for (int i = 0; i < 8; ++i) {
            const QString box = QString("suiCheckBox%1").arg(i + 1);
            put(box, slotOn[i]);
            ini.writeProperty(sec, box, "Caption", slotCaption[i]);
        }
    } else {
        put("suiCheckBox1", snack);
        put("suiCheckBox2", ownSnack);
        put("suiCheckBox3", second);
        put("suiCheckBox4", third);
        put("suiCheckBox5", drink);
        ini.writeProperty(sec, "suiEdit1", "Text", snackName);
    }
    // Writes the same keys loadOptions reads; nothing is persisted until saveSettings runs.
    ini.writeStringList(sec, "suiMemo1_Lines", closingText.left(kClosingTextLength).split('\n'));
    s_.saveSettings();
}

// Each opening restarts from the clock, so the reference week and both arrows return to today's
// week.
void WeekMenu::open() {
    today_ = clock();
    reference_ = today_;
    previousArrow = nextArrow = true;
    VyberTyden(today_);
}

QString WeekMenu::slotCondition() const {
    // Rows 2 and 3 are always shown and the option flags add the others. With snack and drink on,
    // the result is "and (poradi = 2 or poradi = 3 or poradi = 1 or poradi = 6)". The leading
    // "and" means it must follow a where clause.
    QString f = "and (poradi = 2 or poradi = 3";
    if (snack) f += " or poradi = 1";
    if (ownSnack) f += " or poradi = 7";
    if (second) f += " or poradi = 4";
    if (third) f += " or poradi = 5";
    if (drink) f += " or poradi = 6";
    return f + ")";
}

QString WeekMenu::slotFilter() const { return slotCondition() + " order by poradi"; }

QString WeekMenu::dayStatement(const QDate& date) const {
    // The full-day editor sees every row of the date, with no canteen or slot filter.
    if (fullDay()) return "select * from jidelnicek \nwhere datum = " + sql::date(date) + "\n order by poradi";
    return "select * from jidelnicek \nwhere datum = " + sql::date(date) + " and oznac = " + sql::q(s_.aktOznac) + "\n" +
           slotFilter();
}

QString WeekMenu::weekStatement() const {
    const QString days = "datum between " + sql::date(monday_) + " and " + sql::date(monday_.addDays(6));
    if (fullDay()) return "select * from jidelnicek \nwhere " + days + "\n order by datum, poradi";
    return "select * from jidelnicek \nwhere " + days + " and oznac = " + sql::q(s_.aktOznac) + "\n" + slotCondition() +
           " order by datum, poradi";
}

void WeekMenu::openWeek(bool fillEmpty) {
    // The whole week in one reading, each day's rows handed to its grid.
    const db::ResultSet week = s_.conn().query(weekStatement());
    // Result rows grouped by day offset; rows dated outside Monday to Sunday are dropped.
    std::array<QVector<int>, 7> rows;
    const int datum = week.indexOf("datum");
    for (int r = 0; r < week.rowCount(); ++r) {
        const qint64 d = monday_.daysTo(week.at(r, datum).toDate());
        if (d >= 0 && d < 7) rows[size_t(d)].push_back(r);
    }
    for (int d = 0; d < 7; ++d) {
        db::Dataset& ds = *days_[d];
        ds.close();
        // The statement is set even for preloaded rows, so later refresh() calls reread the same
        // day.
        ds.setStatement(dayStatement(weekDay(d)));
        // Only when fillEmpty is set does an empty day get created and then read through its own
        // statement. After filterChanged, an empty day stays empty.
        if (rows[size_t(d)].isEmpty() && fillEmpty) {
            fillDay(d);
            ds.open();
            continue;
        }
        ds.open(week.rows(rows[size_t(d)]));
    }
}

QList<WeekMenu::Slot> WeekMenu::newDaySlots() const {
    QList<Slot> out;
    if (fullDay()) {
        for (int i = 0; i < 8; ++i)
            if (slotOn[i]) out.append({i + 1, caption(slotCaption[i], "jídlo")});
        return out;
    }
    // The weekly editor creates all seven slots whatever the flags say; the flags only filter what
    // is shown.
    out = {{1, "přesnídávka"}, {2, "polévka"}, {3, "hlavní jídlo"}, {4, "hlavní jídlo"},
           {5, "hlavní jídlo"}, {6, "nápoj"}, {7, caption(snackName, "svačina")}};
    return out;
}

QString WeekMenu::canteenInsert() const {
    return fullDay() ? QString() : "oznac = " + sql::q(s_.aktOznac) + ",\n";
}

void WeekMenu::fillDay(int d) {
    db::Connection& c = s_.conn();
    const QDate date = weekDay(d);
    // Looked at again after the menu's counter row is written: another workstation may have
    // filled the day meanwhile (on a cluster its commit refuses this one, which then looks again).
    db::retryOnConflict(c, [&] {
        // The counter row is held before the check, so a second workstation waits here and then
        // finds the rows. If rows are found, the transaction is left uncommitted and nothing is
        // written.
        db::Transaction t(c);
        db::CounterRow::hold(c, kDayCounter, {}, 30);
        if (!c.query(dayStatement(date)).isEmpty()) return;
        for (const Slot& slot : newDaySlots())
            c.exec("insert into jidelnicek set\nporadi = " + sql::num(slot.poradi) + ",\ntyp = " + sql::q(slot.caption) +
                   ",\njidlo = \"\",\nalergeny = \"\",\n" + canteenInsert() + "datum = " + sql::date(date));
        t.commit();
    });
}

void WeekMenu::VyberTyden(const QDate& from) {
    monday_ = mondayFrom(from);
    openWeek(true);
    // The norm list is reopened with each week change so that newly added norms appear.
    norms_.close();
    norms_.open();
}

void WeekMenu::filterChanged() { openWeek(false); }

void WeekMenu::refreshDays() {
    for (auto& d : days_) d->refresh();
}

void WeekMenu::setWeekend(bool on) {
    weekend_ = on;
    // Hiding the weekend while a weekend block is selected moves the selection back to the first
    // block.
    if (!blockShown(selectedBlock)) selectedBlock = 0;
}

QString WeekMenu::blockCaption(int block) const {
    const int d = blockDay(block);
    if (d < 0) return {};
    // For example "pondělí " followed by the date text of that day; a block without a day gives an
    // empty caption.
    return QString::fromUtf8(kWeekdays[d]) + ' ' + reporting::dateText(weekDay(d));
}

db::Dataset* WeekMenu::blockDataset(int block) {
    const int d = blockDay(block);
    return d < 0 ? nullptr : days_[d].get();
}

void WeekMenu::previousWeek() { stepWeek(-7); }
void WeekMenu::nextWeek() { stepWeek(7); }

void WeekMenu::stepWeek(int days) {
    weekend_ = false;
    reference_ = reference_.addDays(days);
    VyberTyden(reference_);
    // One week either side of today's: the arrow that would go further hides.
    previousArrow = reference_ >= today_;
    nextArrow = reference_ <= today_;
}

QStringList WeekMenu::weekList() {
    weekend_ = false;
    const QDate m = mondayFrom(today_);
    QStringList out;
    // Ten entries starting at the Monday that open() shows, one week apart.
    for (int i = 0; i < 10; ++i) out << "od pondělí " + reporting::dateText(m.addDays(7 * i));
    return out;
}

void WeekMenu::chooseWeek(const QString& entry) {
    // The date is taken from the third word and parsed as d.M.yyyy; an entry that does not parse
    // changes nothing.
    const QDate chosen = QDate::fromString(entry.split(' ', Qt::SkipEmptyParts).value(2), "d.M.yyyy");
    if (!chosen.isValid()) return;
    VyberTyden(chosen);
    const QDate m = mondayFrom(today_);
    // From the third list entry on, both arrows hide. The first entry shows both, and the second
    // leaves them as they were.
    if (chosen > m.addDays(13)) previousArrow = nextArrow = false;
    else if (chosen == m) previousArrow = nextArrow = true;
}

// Read on each call, so a number added to the alergeny table is accepted at once.
QList<int> WeekMenu::knownAllergens() {
    QList<int> out;
    const auto rs = s_.conn().query("select alergen from alergeny where alergen <> 0");
    for (int r = 0; r < rs.rowCount(); ++r) out << int(rs.integer(r, "alergen"));
    return out;
}

void WeekMenu::tellFormat() {
    s_.prompter().tell(kMenuCaption, kAllergenFormatText, ui::Icon::Warning);
}

bool WeekMenu::insertNorm() {
    // Needs a current norm row and a current slot row in the selected day; otherwise nothing is
    // written and false is returned.
    if (norms_.recNo() < 0) return false;
    db::Dataset* shown = blockDataset(selectedBlock);
    if (!shown) return false;
    db::Dataset& target = *shown;
    if (target.recNo() < 0) return false;
    const long long id = target.value("id").toLongLong();
    const QString typjid = norms_.text("typjid");
    const QString popis = norms_.text("popis");
    db::Connection& c = s_.conn();
    // The allergens of the norm's articles in one reading, before the transaction starts.
    const db::ResultSet articles =
        c.query("select cenik.alergen, cenik.alergen2, cenik.alergen3, cenik.alergen4, cenik.alergen5, cenik.alergen6, "
                "cenik.alergen7, cenik.alergen8\nfrom norma join cenik on cenik.jkpov = norma.jkpov\nwhere norma.typjid = " +
                sql::q(typjid) + " and norma.popis = " + sql::q(popis));
    const QList<int> known = knownAllergens();
    {
        // The slot is read for update: two cooks filling it at once keep both meals.
        db::Transaction t(c);
        const auto rs = c.query("select alergeny from jidelnicek where id = " + sql::num(id) + " for update");
        // The slot row was deleted since the grid read it.
        if (rs.isEmpty()) return false;
        const auto existing = allergenCell(rs.text(0, "alergeny"), known);
        if (!existing) {
            // Commits to release the row lock before the message box waits for the user.
            t.commit();
            tellFormat();
            return false;
        }
        // The slot's own allergens followed by every allergen column of each article of the norm;
        // allergenString builds the cell from the combined list.
        QList<int> numbers = cards::allergenNumbers(*existing);
        for (int r = 0; r < articles.rowCount(); ++r)
            for (int k = 0; k < articles.columnCount(); ++k) numbers << int(articles.at(r, k).toLongLong());
        const QString merged = cards::allergenString(numbers);
        // Appends the norm's description after a comma: "polévka" with norm "knedlík" becomes
        // "polévka, knedlík". An empty meal takes the description alone.
        c.exec("update jidelnicek set alergeny = " + sql::q(merged) + ", \n" +
               "jidlo = concat(ifnull(jidlo, \"\"), if(length(jidlo) > 0, \", \", \"\"), " + sql::q(popis) +
               ") where id = \n" + sql::num(id));
        t.commit();
    }
    // Only this slot's day changed.
    target.refresh();
    return true;
}

void WeekMenu::clearSlot(int block) {
    db::Dataset* shown = blockDataset(block);
    if (!shown) return;
    db::Dataset& ds = *shown;
    // Does nothing without a current row, without an id, or when the meal is already empty.
    if (ds.recNo() < 0 || ds.value("id").isNull() || ds.text("jidlo").isEmpty()) return;
    s_.conn().exec("update jidelnicek set jidlo = \"\", alergeny = \"\" where id = " + sql::num(ds.value("id").toLongLong()));
    ds.refresh();
}

db::ResultSet WeekMenu::savedMeals(int block) {
    db::Dataset* shown = blockDataset(block);
    if (!shown || shown->recNo() < 0) return {};
    db::Dataset& ds = *shown;
    const int poradi = int(ds.value("poradi").toLongLong());
    // Full day: distinct meals ever stored in the same slot number, across all canteens.
    if (fullDay())
        return s_.conn().query("select jidlo, alergeny from jidelnicek\nwhere jidlo <> \"\" and \nporadi = " +
                               sql::num(poradi) + "\ngroup by jidlo order by jidlo");
    // Weekly: snack, soup, drink and own snack offer their own slot's history. The three
    // main-course slots share one list, limited to this canteen.
    const bool own = poradi == 1 || poradi == 2 || poradi == 6 || poradi == 7;
    const QString slot = own ? "poradi = " + sql::num(poradi) : QString("(poradi = 3 or poradi = 4 or poradi = 5)");
    return s_.conn().query("select jidlo, alergeny from jidelnicek\nwhere jidlo <> \"\" and \n" + slot +
                           "\nand oznac = " + sql::q(s_.aktOznac) + " group by jidlo order by jidlo");
}

void WeekMenu::takeSavedMeal(int block, const QString& jidlo, const QString& alergeny) {
    db::Dataset* shown = blockDataset(block);
    if (!shown || shown->recNo() < 0) return;
    db::Dataset& ds = *shown;
    // Overwrites both cells of the current row with the chosen pair.
    s_.conn().exec("update jidelnicek set jidlo = " + sql::q(jidlo) + ", alergeny = " + sql::q(alergeny) +
                   "\nwhere id = " + sql::num(ds.value("id").toLongLong()));
    ds.refresh();
}

bool WeekMenu::storeCell(int d, int row, const QString& column, const QString& value) {
    if (d < 0 || d >= int(days_.size())) return false;
    db::Dataset& ds = *days_[d];
    // Column names match without regard to case. Allergens are checked against the current table
    // before storing, and a rejected value shows the format message and stores nothing.
    if (column.compare("alergeny", Qt::CaseInsensitive) == 0) {
        const auto cell = allergenCell(value, knownAllergens());
        if (!cell) {
            tellFormat();
            return false;
        }
        ds.store(row, "alergeny", *cell);
        return true;
    }
    if (column.compare("jidlo", Qt::CaseInsensitive) == 0) {
        ds.store(row, "jidlo", value);
        return true;
    }
    // Any other column is refused, so the grid keeps its old value.
    return false;
}

void WeekMenu::renameSnack(const QString& remembered, const QString& text) {
    const QString t = text.trimmed().left(kCaptionLength);
    // An empty or unchanged name leaves the settings and the database alone.
    if (t.isEmpty() || t == remembered.trimmed()) return;
    snackName = t;
    // Renames the snack rows of this canteen from today on; past days keep their old caption.
    s_.conn().exec("update jidelnicek set typ = " + sql::q(t) + " where poradi = 7 and datum >= " + sql::date(today_) +
                   " and oznac = " + sql::q(s_.aktOznac) + " ");
    // Reopens the week without creating days, so the grids show the new caption.
    filterChanged();
}

bool WeekMenu::slotChecked(int n, bool on) {
    // Only slots 1 to 8 are accepted; any other number changes nothing and returns false.
    if (n < 1 || n > 8) return false;
    db::Connection& c = s_.conn();
    QString& cap = slotCaption[n - 1];
    if (on) {
        // Cancelling the prompt keeps the previous caption but still switches the slot on.
        if (const auto typed = s_.prompter().input("Popis jídla", "Vložte popis vybraného jídla", cap, "storno"))
            cap = caption(*typed, cap);
        slotOn[n - 1] = true;
        // Every day of the week that lacks the slot gets it, whatever Monday holds.
        db::retryOnConflict(c, [&] {
            db::Transaction t(c);
            db::CounterRow::hold(c, kDayCounter, {}, 30);
            for (int d = 0; d < 7; ++d) {
                const QString date = sql::date(weekDay(d));
                if (!c.query("select id from jidelnicek where poradi = " + sql::num(n) + " and datum = " + date)
                         .isEmpty())
                    continue;
                c.exec("insert into jidelnicek set\nporadi = " + sql::num(n) + ",\ntyp = " + sql::q(cap) +
                       ",\njidlo = \"\",\nalergeny = \"\",\ndatum = " + date);
            }
            t.commit();
        });
    } else {
        // Switching off affects only the shown week's seven days.
        const QString week = "datum >= " + sql::date(monday_) + " and datum <= " + sql::date(monday_.addDays(6));
        const bool meals = !c.query("select id from jidelnicek where poradi = " + sql::num(n) + " and " + week +
                                    " and jidlo <> \"\" limit 1")
                                .isEmpty();
        // The user is asked only when some day of the week holds a meal in that slot; any answer
        // except "ano" leaves the slot on and returns false.
        if (meals && s_.prompter().choose(kMenuCaption, QString("Smazat jídla řádku %1. v zobrazeném týdnu?").arg(n),
                                          ui::Icon::Question, {"ano", "ne"}) != "ano")
            return false;
        slotOn[n - 1] = false;
        for (int d = 0; d < 7; ++d)
            c.exec("delete from jidelnicek where\nporadi = " + sql::num(n) + " and \ndatum = " + sql::date(weekDay(d)));
    }
    // Each day dataset is reread so the grids show the added or removed rows.
    refreshDays();
    return true;
}

} // namespace menu
