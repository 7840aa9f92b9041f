/*
 * Builds "Konečné stavy k datu", the stock balances at the end of a chosen day, from signed sums
 * over the movements. finalBalances runs finalBalanceStatement as a long statement that the user
 * may stop. It then hands the rows to startTkonec for print modes 0 and 1, or to startTkonecCelkem
 * for the quantity-only modes 2 and 3. For the card reports it reads the grand total from the
 * first row before building the report, because every row carries the same total.
 */
#include "reports/konecne.h"

#include "app/session.h"
#include "core/czechtext.h"
#include "db/sqltext.h"
#include "reporting/document.h"
#include "reports/reportsupport.h"

#include <optional>

using reporting::Band;
using reporting::BandContext;

namespace reports {

namespace {

// Issues (typ "V") count negative and every other movement counts positive, in quantity and value
// alike.
const QString kSigned = "sum(if(typ<>\"V\", mnozstvi, -mnozstvi)) as mnozstvi, sum(if(typ<>\"V\", celkem, -celkem)) as celkem";

// Movements up to the end of the day: dates are kept at midnight, and a bare comparison of datum
// lets the server use an index.
QString untilLine(const QDate& day) { return "datum < " + sql::datetime(day.addDays(1)); }

// Modes 0 and 1 list articles with their cards, ordered by name or by number. Modes 2 and 3 print
// only quantities.
bool isCardReport(int by) { return by == 0 || by == 1; }

QString todayText(const QDate& d) { return d.toString("dd.MM.yyyy"); }

void addHeading(Band& h, const QString& title, const QDate& today) {
    h.text("lZeDne", 0, 0, 15, 5, "Ze dne:");
    h.text("zeDne", 15, 0, 30, 5, todayText(today));
    h.text("nadpis", 0, 6, 185, 8, title).bold().size(13);
    h.hline("rule", 0, 15, 185);
}

} // namespace

QString finalBalanceStatement(const Choices& d, const QString& movements) {
    const QStringList mask = maskLines(d.mask);
    const QString until = untilLine(d.at);
    const int by = d.printBy;
    // The sums come from the movements' index alone; the row's other columns are those of the
    // key's first movement, read by its id afterwards.
    auto sums = [&](const QString& key, const QString& aggregates, const QStringList& more) {
        // Each sum row keeps the lowest movement id of its key as prvni. Joining vse on that id
        // supplies text, mj and jkpov from that first movement, so these columns need no
        // aggregate.
        return statement(QStringList{"from (select " + key + ", min(id) as prvni, " + aggregates, "from " + movements + " where"}
                         << mask << until << more << "group by " + key + ") k join vse v on v.id = k.prvni");
    };
    if (isCardReport(by)) {
        // One statement, no work table: each card with its article's sums beside it; the article's
        // first card comes out twice, once as the article row (card "0", the article's sums) and
        // once as itself. A card's value is its balance at its price; the grand total is the
        // articles' net values.
        const QString card = "if(clanek, '0', cislpoloz)";
        // The windows are computed before the join and the outer where. So the article sums and
        // celkem_vse also count cards with a zero balance that do not print. A card's printed
        // value is its balance times its highest purchase price, rounded to two places.
        return statement(
            {"select text, jkpov, " + card + " as cislpoloz, mj, nakupcena, if(clanek, amnozstvi, mnozstvi) as mnozstvi,",
             "if(clanek, acelkem, round(mnozstvi * nakupcena, 2)) as celkem, celkem_vse",
             "from (select c.*, sum(mnozstvi) over w as amnozstvi, sum(celkem) over w as acelkem,",
             "row_number() over (w order by cislpoloz) as poradi, sum(celkem) over () as celkem_vse",
             "from (select v.text, v.jkpov, k.cislpoloz, v.mj, k.nakupcena, k.mnozstvi, k.celkem",
             sums("cislpoloz", "max(nakupcena) as nakupcena, " + kSigned, {}),
             ") c window w as (partition by jkpov)) a",
             "join (select 0 as clanek union all select 1) r on clanek = 0 or poradi = 1",
             "where if(clanek, amnozstvi, mnozstvi) <> 0",
             // Two articles of one name keep their cards under their own row.
             by == 0 ? "order by text collate " + QString(core::kCzechCollation) + ", jkpov, " + card
                     : "order by jkpov, " + card});
    }
    // Mode 2 gives one row per card, ordered by article and card. It keeps any non-zero balance,
    // negatives included, and the inner condition also leaves out movements of zero quantity.
    if (by == 2)
        return statement({"select v.jkpov, v.text, k.mnozstvi, v.mj", sums("cislpoloz", kSigned, {"and mnozstvi <> 0"}),
                          "where k.mnozstvi <> 0 order by v.jkpov, k.cislpoloz"});
    // Mode 3 gives one row per article, keeps only positive balances and orders them by name.
    return statement({"select k.jkpov, v.text, k.mnozstvi, v.mj", sums("jkpov", kSigned, {"and mnozstvi <> 0"}),
                      "where k.mnozstvi > 0 order by v.text collate " + QString(core::kCzechCollation) + ", k.jkpov"});
}

std::shared_ptr<reporting::Document> startTkonec(const FinalBalanceOptions& o, std::shared_ptr<const reporting::DataSource> rows) {
    reporting::Report r("Tkonec");
    r.fileTitle = "konecne-stavy";
    Band& h = r.pageHeader(23);
    addHeading(h, o.title, o.today);
    h.text("hJkpov", 0, 17, 18, 5, "JKPOV").bold();
    h.text("hKarta", 19, 17, 20, 5, "Č.karty").bold();
    h.text("hPopis", 40, 17, 60, 5, "Popis").bold();
    h.text("hZustatek", 100, 17, 22, 5, "Zůstatek").bold().right();
    h.text("hMj", 124, 17, 10, 5, "Mj").bold();
    h.text("hKc", 134, 17, 25, 5, "Kč").bold().right();
    h.text("hJedn", 160, 17, 25, 5, "Kč za jedn.").bold().right();

    // With jensumar set, the group bands and details all stay hidden. Only the headings, the grand
    // total and the page numbers remain.
    const bool all = !o.jensumar;
    reporting::Group& article = r.group("jkpov", "jkpov");
    Band& ah = article.setHeader(6);
    ah.field("JKPOV", 0, 0.5, 18, 5, "jkpov").bold();
    ah.field("TEXT", 40, 0.5, 60, 5, "text").bold();
    ah.text("MNOZSTVI", 100, 0.5, 22, 5, "").bold().right();
    ah.field("MJ", 124, 0.5, 10, 5, "mj").bold();
    ah.beforePrint = [all](BandContext& c) {
        // The header shows only when the row it sees is the article row "0" with a non-zero
        // article balance. When that row is a card, the header stays hidden.
        if (!all || c.string("cislpoloz") != "0" || c.number("mnozstvi") == 0) return false;
        c.setText("MNOZSTVI", pointNumber(c.number("mnozstvi"), "## ##0.00"));
        return true;
    };
    // The empty footer adds a gap after each article, but only when details print.
    article.setFooter(3).beforePrint = [all](BandContext&) { return all; };

    Band& d = r.detail(5);
    d.field("JKPOV", 0, 0, 18, 5, "jkpov");
    d.field("CISLPOLOZ", 19, 0, 20, 5, "cislpoloz");
    d.field("TEXT", 40, 0, 60, 5, "text");
    d.text("MNOZSTVI", 100, 0, 22, 5, "").right();
    d.field("MJ", 124, 0, 10, 5, "mj");
    d.text("CELKEM", 134, 0, 25, 5, "").right();
    d.text("nakupcena", 160, 0, 25, 5, "").right();
    d.alternate = true;
    d.beforePrint = [all](BandContext& c) {
        // Article rows carry the article's sums and have already printed as the group header, so
        // the detail skips them.
        if (!all || c.string("cislpoloz") == "0") return false;
        c.setText("MNOZSTVI", pointNumber(c.number("mnozstvi"), "## ##0.00"));
        c.setText("CELKEM", pointNumber(c.number("celkem"), "## ##0.00"));
        c.setText("nakupcena", pointNumber(c.number("nakupcena"), "## ##0.00"));
        return true;
    };

    Band& sum = r.summary(8);
    sum.hline("rule", 0, 1, 185);
    sum.text("lCelkem", 40, 2, 40, 5, "Celkem:").bold();
    // The total comes from the options, read once from celkem_vse, and is not summed from the
    // printed rows.
    sum.text("celkem", 120, 2, 39, 5, pointNumber(o.total, "### ##0.00")).bold().right();
    addPageNumber(r.pageFooter(6));
    return r.start(std::move(rows));
}

std::shared_ptr<reporting::Document> startTkonecCelkem(const QDate& today, std::shared_ptr<const reporting::DataSource> rows) {
    reporting::Report r("tkonec_celkem");
    r.fileTitle = "konecne-stavy-celkem";
    // An empty result still prints the heading, whereas Tkonec prints nothing without rows.
    r.printIfEmpty = true;
    Band& h = r.pageHeader(23);
    addHeading(h, "Konečné stavy k datu celkem", today);
    h.text("hJkpov", 0, 17, 18, 5, "JKPOV").bold();
    h.text("hPopis", 20, 17, 100, 5, "Popis").bold();
    h.text("hZustatek", 122, 17, 30, 5, "Zůstatek").bold().right();
    h.text("hMj", 155, 17, 20, 5, "Mj").bold();
    Band& d = r.detail(5);
    d.field("JKPOV", 0, 0, 18, 5, "jkpov");
    d.field("TEXT", 20, 0, 100, 5, "text");
    d.field("MNOZSTVI", 122, 0, 30, 5, "mnozstvi", "## ##0.000").right();
    d.field("MJ", 155, 0, 20, 5, "mj");
    d.alternate = true;
    addPageNumber(r.pageFooter(6));
    return r.start(std::move(rows));
}

std::shared_ptr<reporting::Document> finalBalances(app::Session& s, const Choices& d, const QDate& today,
                                                   std::function<bool()> notice) {
    db::Connection& c = s.conn();
    LongStatements history(c, std::move(notice));
    std::optional<db::ResultSet> rs;
    try {
        rs = history.query(finalBalanceStatement(d, movementsForCardSums(c)));
    } catch (const db::Error& e) {
        // Other errors, and any interruption the user did not ask for, go on to the caller.
        if (e.number() != db::Connection::kInterrupted || !history.cancelled()) throw;
        // Stopped by the user: nothing to show.
        return {};
    }
    if (!isCardReport(d.printBy)) return startTkonecCelkem(today, std::make_shared<reporting::ResultSetSource>(std::move(*rs)));
    // Without rows nothing prints, the total neither.
    const auto total = rs->isEmpty() ? core::Money() : rs->decimal<core::Money>(0, "celkem_vse");
    const QString at = reporting::dateText(d.at);
    // invent changes only the title; the rows stay the same.
    FinalBalanceOptions o{(d.invent ? "Inventurní soupis ke dni: " : "Konečné stavy ke dni: ") + at, today, d.jensumar, total};
    return startTkonec(o, std::make_shared<reporting::ResultSetSource>(std::move(*rs)));
}

} // namespace reports
