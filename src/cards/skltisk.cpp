/*
 * Builds the detailed stock-card print. readCardHeading reads the card row from sklkarta and its
 * article from cenik. cardReport lays out a title band with that heading, one detail band per line
 * and a page footer. buildCardDetailed feeds it every vse row whose CISLPOLOZ is the card number.
 * The title band's callback refers to the heading and the allergen text by reference, so the
 * report is run before cardReport returns.
 */
#include "cards/skltisk.h"

#include "app/session.h"
#include "core/allergenstring.h"
#include "core/numformat.h"
#include "db/sqltext.h"
#include "reporting/document.h"

using reporting::Band;
using reporting::BandContext;

namespace cards {

// found stays false for an empty number or a missing card, and every other field keeps its
// default. With an article present, allergens holds eight values: alergen, then alergen2 to
// alergen8.
CardHeading readCardHeading(app::Session& s, const QString& cislokarty) {
    CardHeading h;
    const auto card = s.conn().query("select * from sklkarta where cislokarty = " + sql::q(cislokarty));
    if (cislokarty.isEmpty() || card.isEmpty()) return h;
    h.found = true;
    h.cislokarty = card.text(0, "cislokarty");
    h.jkpov = card.text(0, "jkpov");
    h.druh = card.text(0, "druh");
    h.mcena = card.decimal<core::Price>(0, "mcena");
    h.mnoz = card.decimal<core::Quantity>(0, "mnoz");
    const auto article = s.conn().query("select * from cenik where jkpov = " + sql::q(h.jkpov));
    if (article.isEmpty()) {
        // A card whose article left the price list still prints, under the card's own name.
        h.nazev = card.text(0, "nazev");
        h.mj = card.text(0, "jedn");
        // Eight zeros make cardAllergenList return nothing for such a card.
        h.allergens = QVector<int>(8, 0);
        return h;
    }
    h.nazev = article.text(0, "nazev");
    h.mj = article.text(0, "mj");
    h.allergens << int(article.integer(0, "alergen"));
    for (int k = 2; k <= 8; ++k) h.allergens << int(article.integer(0, QString("alergen%1").arg(k)));
    return h;
}

// Only the first min(columns, size) values are passed on. For example, {1,4,0,9,0,0,0,0} with
// columns 8 passes all eight, and with columns 3 passes {1,4,0}.
QString cardAllergenList(const QVector<int>& a, int columns) {
    if (a.isEmpty() || a[0] == 0) return {};
    return core::articleAllergenList(QList<int>(a.begin(), a.begin() + std::min<int>(columns, a.size())));
}

namespace {

// Positions are x, y, width and height in the band's units across a 185-wide page; rows sit at 0,
// 10, 16 and 22. cardReport puts the line captions at 29 and a rule at 35, inside the 36-high
// title band. The empty texts are filled in by the band's beforePrint.
void addCardTitle(Band& b) {
    b.text("nadpis", 0, 0, 185, 8, "").bold().size(13);
    b.text("lJkpov", 0, 10, 18, 5, "JKPOV");
    b.text("jkpov", 18, 10, 22, 5, "").bold();
    b.text("lNazev", 42, 10, 14, 5, "Název");
    b.text("nazev", 56, 10, 92, 5, "").bold();
    b.text("lMj", 150, 10, 8, 5, "MJ");
    b.text("mj", 158, 10, 25, 5, "");
    b.text("lKarta", 0, 16, 22, 5, "Číslo karty");
    b.text("cislokarty", 22, 16, 24, 5, "").bold();
    b.text("lDruh", 48, 16, 10, 5, "Druh");
    b.text("druh", 58, 16, 14, 5, "");
    b.text("lCena", 74, 16, 16, 5, "Jed.cena");
    b.text("mcena", 90, 16, 22, 5, "").right();
    b.text("lZustatek", 116, 16, 17, 5, "Zůstatek");
    b.text("mnoz", 133, 16, 25, 5, "").bold().right();
    b.text("lAlergeny", 0, 22, 18, 5, "Alergeny");
    b.text("alergeny", 18, 22, 165, 5, "");
}

} // namespace

std::shared_ptr<reporting::Document> cardReport(const QString& name, const QString& title, const CardHeading& h,
                                                int allergenColumns, const QVector<CardColumn>& columns,
                                                const reporting::DataSource& lines) {
    reporting::Report r(name);
    r.fileTitle = "skladova-karta-" + h.cislokarty;
    r.printIfEmpty = true;
    Band& t = r.title(36);
    addCardTitle(t);
    Band& d = r.detail(5);
    // Each caption and its field share x and width, so the captions stand over their values; the
    // right flag aligns both.
    for (const CardColumn& col : columns) {
        auto& caption = t.text("h" + col.field, col.x, 29, col.w, 5, col.caption).bold();
        auto& field = d.field(col.field, col.x, 0, col.w, 5, col.field, col.format);
        if (col.right) {
            caption.right();
            field.right();
        }
    }
    t.hline("hRule", 0, 35, 185);
    const QString allergens = cardAllergenList(h.allergens, allergenColumns);
    t.beforePrint = [&](BandContext& c) {
        c.setText("nadpis", title);
        c.setText("jkpov", h.jkpov);
        c.setText("nazev", h.nazev);
        c.setText("mj", h.mj);
        c.setText("cislokarty", h.cislokarty);
        c.setText("druh", h.druh);
        c.setText("mcena", h.mcena.format("### ###.000"));
        c.setText("mnoz", h.mnoz.format("### ###.000"));
        c.setText("alergeny", allergens);
        return true;
    };
    d.alternate = true;
    // A row with TYP "V" prints its quantity and value with a leading minus: a MNOZSTVI shown as
    // "12.500" prints as "-12.500".
    d.beforePrint = [](BandContext& c) {
        if (c.string("TYP") == "V") {
            c.setText("MNOZSTVI", "-" + c.text("MNOZSTVI"));
            c.setText("CELKEM", "-" + c.text("CELKEM"));
        }
        return true;
    };
    r.summary(3).hline("konec", 0, 1, 185);
    r.pageFooter(6).pageNumber("strana", 100, 1, 85, 4).size(7).right();
    return r.run(lines);
}

// Movements are looked up by the number stored on the card row, not by the argument. Eight
// allergen columns are used, and the six line columns span x 0 to 182.
std::shared_ptr<reporting::Document> buildCardDetailed(app::Session& s, const QString& cislokarty, const QDate& day) {
    const CardHeading h = readCardHeading(s, cislokarty);
    if (!h.found) return {};
    const reporting::ResultSetSource lines(
        s.conn().query("select * from vse where CISLPOLOZ = " + sql::q(h.cislokarty)));
    return cardReport("Tskladtisk", "Skladová karta ke dni: " + reporting::dateText(day), h, 8,
                      {{"Doklad", "CISLO", 0, 25, {}},
                       {"Typ", "TYP", 27, 10, {}},
                       {"Doklad dodav.", "CISLDOKL", 39, 30, {}},
                       {"Datum", "DATUM", 71, 25, {}},
                       {"Množství", "MNOZSTVI", 100, 38, "### ###.000", true},
                       {"Celkem", "CELKEM", 142, 40, "### ###.000", true}},
                      lines);
}

} // namespace cards
