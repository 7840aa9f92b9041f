#include "menu/allergencheck.h"

#include "app/session.h"
#include "cards/allergens.h"
#include "db/sqltext.h"
#include "menu/menuprint.h"

namespace menu {

QList<AllergenCheck::Day> AllergenCheck::differences(const WeekMenu& m, const QList<QDate>& days) {
    db::Connection& c = s_.conn();
    const QString canteen = m.fullDay() ? QString() : " and oznac = " + sql::q(s_.aktOznac);
    PrintedWeek shown;
    shown.kind = m.kind();
    shown.snack = m.snack;
    shown.ownSnack = m.ownSnack;
    QList<Day> out;
    for (const QDate& d : days) {
        const QString issued = "(select JKPOV as jkpov from vse where TYP = \"V\" and DATUM >= " + sql::datetime(d) +
                               " and DATUM < " + sql::datetime(d.addDays(1)) + canteen + ") as vydane";
        if (c.query("select jkpov from " + issued + " limit 1").isEmpty()) continue;
        const QList<int> given = cards::allergenNumbers(cards::documentAllergens(c, issued));
        const db::ResultSet rows =
            c.query("select poradi, jidlo, alergeny from jidelnicek where datum = " + sql::date(d) + " and jidlo <> \"\"" + canteen);
        QList<int> inMenu;
        for (int r = 0; r < rows.rowCount(); ++r)
            if (Tjid_tisk::printed(shown, rows, r)) inMenu += cards::allergenNumbers(rows.text(r, "alergeny"));
        inMenu = cards::allergenNumbers(cards::allergenString(inMenu));
        Day day{d, {}, {}};
        for (int n : given)
            if (!inMenu.contains(n)) day.missing << n;
        for (int n : inMenu)
            if (!given.contains(n)) day.extra << n;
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
