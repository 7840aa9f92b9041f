#include "menu/allergencheck.h"

#include "app/session.h"
#include "cards/allergens.h"
#include "db/sqltext.h"
#include "menu/menuprint.h"

#include <QHash>
#include <algorithm>

namespace menu {

QList<AllergenCheck::Day> AllergenCheck::differences(const WeekMenu& m, const QList<QDate>& days) {
    if (days.isEmpty()) return {};
    db::Connection& c = s_.conn();
    const QString canteen = m.fullDay() ? QString() : " and oznac = " + sql::q(s_.aktOznac);
    const auto [first, last] = std::minmax_element(days.begin(), days.end());
    // The issued articles of all the days in one reading of the movements' covering index
    // (typdatumzbozi), each day's combinations of allergen columns once: a day issues thousands of
    // lines but few combinations. The price list is joined in a hash built from one pass over it,
    // not looked up line by line. An article missing from it comes as a row of nulls: its day is
    // still judged.
    const QString line = m.fullDay() ? QString() : " and vse.oznac = " + sql::q(s_.aktOznac);
    const db::ResultSet issued = c.query(
        "set statement join_cache_level = 4 for\n"
        "select distinct date(vse.DATUM) as den, cenik.alergen, cenik.alergen2, cenik.alergen3, cenik.alergen4, "
        "cenik.alergen5, cenik.alergen6, cenik.alergen7, cenik.alergen8\n"
        "from vse left join cenik on cenik.jkpov = vse.JKPOV\nwhere vse.TYP = \"V\" and vse.DATUM >= " +
        sql::datetime(*first) + " and vse.DATUM < " + sql::datetime(last->addDays(1)) + line);
    QHash<QDate, QList<int>> given;
    for (int r = 0; r < issued.rowCount(); ++r) {
        QList<int>& n = given[issued.value(r, "den").toDate()];
        for (int k = 1; k < issued.columnCount(); ++k) n << int(issued.at(r, k).toLongLong());
    }
    const db::ResultSet rows = c.query("select datum, poradi, jidlo, alergeny from jidelnicek where datum >= " + sql::date(*first) +
                                       " and datum <= " + sql::date(*last) + " and jidlo <> \"\"" + canteen);
    PrintedWeek shown;
    shown.kind = m.kind();
    shown.snack = m.snack;
    shown.ownSnack = m.ownSnack;
    QHash<QDate, QList<int>> printed;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (Tjid_tisk::printed(shown, rows, r))
            printed[rows.value(r, "datum").toDate()] += cards::allergenNumbers(rows.text(r, "alergeny"));
    QList<Day> out;
    for (const QDate& d : days) {
        if (!given.contains(d)) continue;
        // Both sides as allergen strings: distinct, non-zero, ascending.
        const QList<int> issuedSet = cards::allergenNumbers(cards::allergenString(given.value(d)));
        const QList<int> inMenu = cards::allergenNumbers(cards::allergenString(printed.value(d)));
        Day day{d, {}, {}};
        for (int n : issuedSet)
            if (!inMenu.contains(n)) day.missing << n;
        for (int n : inMenu)
            if (!issuedSet.contains(n)) day.extra << n;
        if (!day.missing.isEmpty() || !day.extra.isEmpty()) out << day;
    }
    return out;
}

QString AllergenCheck::message(const QList<Day>& days) {
    QStringList lines{"Alergeny v lístku nesouhlasí s vydanými surovinami:"};
    for (const Day& d : days) {
        QStringList parts;
        if (!d.missing.isEmpty()) parts << "chybí v lístku " + cards::allergenString(d.missing);
        if (!d.extra.isEmpty()) parts << "v lístku navíc " + cards::allergenString(d.extra);
        lines << d.date.toString("d.M.yyyy") + ": " + parts.join("; ");
    }
    lines << "Pokračovat?";
    return lines.join('\n');
}

bool AllergenCheck::confirm(const WeekMenu& m, const QList<QDate>& days) {
    const QList<Day> diff = differences(m, days);
    if (diff.isEmpty()) return true;
    return s_.prompter().choose("Kontrola alergenů", message(diff), ui::Icon::Warning, {"pokračovat", "zpět"}) == "pokračovat";
}

} // namespace menu
