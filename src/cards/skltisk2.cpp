/*
 * Builds the per-day stock card print: it reads the card's heading, sums the card's rows of vse by
 * date and movement type, and hands four columns and three allergen columns to cardReport.
 */
#include "cards/skltisk2.h"

#include "app/session.h"
#include "cards/skltisk.h"
#include "db/sqltext.h"
#include "reporting/document.h"

namespace cards {

std::shared_ptr<reporting::Document> buildCardByDays(app::Session& s, const QString& cislokarty, const QDate& day) {
    const CardHeading h = readCardHeading(s, cislokarty);
    // An unknown card number gives an empty pointer, so the caller has to check it before
    // printing.
    if (!h.found) return {};
    // Grouping by datum and typ gives one line per day and movement type, ordered by day and then
    // type, with quantity and total summed.
    const reporting::ResultSetSource lines(
        s.conn().query("select datum, typ, sum(mnozstvi) as mnozstvi, sum(celkem) as celkem, cislpoloz from vse\n"
                       "where cislpoloz = " + sql::q(h.cislokarty) +
                       " group by datum, typ, cislpoloz order by datum, typ"));
    // This print names only the first three allergen columns.
    return cardReport("Tskladtisk2", "Skladová karta po dnech k datu: " + reporting::dateText(day), h, 3,
                      {{"Typ", "TYP", 0, 15, {}},
                       {"Datum", "DATUM", 17, 30, "dd.mm.yyyy"},
                       {"Množství", "MNOZSTVI", 60, 50, "### ###.000", true},
                       {"Celkem", "CELKEM", 120, 60, "### ###.000", true}},
                      lines);
}

} // namespace cards
