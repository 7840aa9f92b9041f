/*
 * Builds "Obraty za období": for each card or article, the opening balance before the period, the
 * period's receipts and issues, and the closing balance. turnovers first builds the statements.
 * Then, under one stoppable long statement, it runs the base rows and the two movement passes in
 * order, and readTurnovers merges each pass into one TurnoverFigures by key. startTobraty prints
 * one line per base row and looks up that row's figures by key. So the base decides which keys
 * print, while the summary totals come from every row of the passes.
 */
#include "reports/pocatek.h"

#include "app/session.h"
#include "core/czechtext.h"
#include "db/connection.h"
#include "db/sqltext.h"
#include "reporting/document.h"
#include "reports/reportsupport.h"

using reporting::Band;
using reporting::BandContext;

namespace reports {

namespace {

// Modes 0 and 1 key by card; modes 2 and 3 key by article.
bool perCard(int mode) { return mode == 0 || mode == 1; }

} // namespace

TurnoverStatements turnoverStatements(const Choices& d, const MovementTables& tables) {
    const int mode = d.printBy;
    const QString mask = d.mask;
    // The movements name a card cislpoloz and the card table names it cislokarty. The report
    // matches the two as text, so both must give a card's number in the same form.
    const QString key = perCard(mode) ? "cislpoloz" : "jkpov";
    TurnoverStatements t;
    // The cards straight from their table: a copy of it first only cost time.
    const QStringList where = mask.isEmpty() ? QStringList() : QStringList{"where", mask};
    if (perCard(mode)) {
        t.base = statement(QStringList{"select cislokarty, jkpov, nazev, jedn, mcena, sum(mnoz * mcena), sum(mcena) as mnozkc from sklkarta"}
                           << where
                           << "group by cislokarty, jkpov, nazev, jedn, mcena"
                           << (mode == 0 ? QString("order by nazev collate ") + core::kCzechCollation + ", cislokarty, mcena"
                                         : QString("order by jkpov, cislokarty, mcena")));
    } else {
        // One entry per article, named after its lowest card.
        t.base = statement({"select jkpov, nazev, jedn, sum(mnoz) from sklkarta",
                            "where cislokarty in (select min(cislokarty) from sklkarta" + QString(mask.isEmpty() ? "" : " where" + mask) +
                                " group by jkpov)",
                            "group by jkpov",
                            mode == 2 ? QString("order by jkpov") : QString("order by nazev collate ") + core::kCzechCollation + ", jkpov"});
    }

    // Every figure of the report, one row per key in each of two passes: the history before the
    // period (grouped by the key alone, its sums stream from the movements' index in key order)
    // and the period's days (only their rows, along the index of days). Receipts count with a
    // quantity; the opening total counts every movement before the period.
    const QString receipt = "typ <> \"V\" and mnozstvi <> 0", issue = "typ = \"V\"";
    // Sums the value when cond holds and zero otherwise; with "1" as the value it counts the
    // movements.
    auto sum = [](const QString& cond, const QString& what, const QString& as) {
        return "sum(if(" + cond + ", " + what + ", 0)) as " + as;
    };
    // Both passes share the key, the mask and the grouping. They differ only in table, figures and
    // day range.
    auto pass = [&](const QString& table, const QStringList& figures, const QString& days) {
        QStringList select{"select " + key + ",", figures.join(",\n"), "from " + table + " where"};
        select << maskLines(mask) << days << "group by " + key;
        return statement(select);
    };
    // A quantity of zero adds nothing: the receipts' quantities need no test of it.
    // Before the period only the balance shows: receipts less issues in one sum each, every
    // figure fewer is a sum fewer per movement of the whole history.
    t.movements << pass(tables.cardSums,
                        {"sum(if(" + issue + ", -mnozstvi, mnozstvi)) as pocmnoz",
                         "sum(if(" + issue + ", -celkem, if(mnozstvi <> 0, celkem, 0))) as pockc",
                         "sum(if(" + issue + ", -celkem, celkem)) as pocatek"},
                        "datum < " + sql::datetime(d.from));
    // Issues are summed as positive amounts here and subtracted in the report. The period runs
    // from the start of from to the end of to, both days included.
    t.movements << pass(tables.period,
                        {sum("typ <> \"V\"", "mnozstvi", "prijmy"), sum(receipt, "celkem", "prijmykc"),
                         sum(receipt, "1", "nprijmy"), sum(issue, "mnozstvi", "vydeje"), sum(issue, "celkem", "vydejekc"),
                         sum(issue, "1", "nvydeje")},
                        "datum >= " + sql::datetime(d.from) + " and datum < " + sql::datetime(d.to.addDays(1)));
    return t;
}

void readTurnovers(const db::ResultSet& rs, TurnoverFigures& f) {
    auto col = [&](const char* name) { return rs.indexOf(name); };
    // col gives a negative index for any column the pass does not have.
    const int cKey = 0, cPm = col("pocmnoz"), cPc = col("pockc"), cOpen = col("pocatek"), cIm = col("prijmy"),
              cIc = col("prijmykc"), cIn = col("nprijmy"), cOm = col("vydeje"), cOc = col("vydejekc"), cOn = col("nvydeje");
    // The first pass names nearly every key; growing the table again for the second one's few new
    // keys would copy it whole.
    if (f.byKey.isEmpty()) f.byKey.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r) {
        // operator[] adds a zero Turnover for a key not seen before, so both passes add into one
        // entry per key.
        Turnover& t = f.byKey[rs.textAt(r, cKey)];
        // A figure the pass does not give counts nothing.
        auto q = [&](int c) { return c < 0 ? core::Quantity() : rs.decimalAt<core::Quantity>(r, c); };
        auto v = [&](int c) { return c < 0 ? core::Money() : rs.decimalAt<core::Money>(r, c); };
        t.pocmnoz += q(cPm);
        t.pockc += v(cPc);
        t.prijmy += q(cIm);
        t.prijmykc += v(cIc);
        t.vydeje += q(cOm);
        t.vydejekc += v(cOc);
        // A key counts as moved once either pass reports at least one receipt or issue. Only the
        // period pass carries these counts.
        t.anyReceipt = t.anyReceipt || (cIn >= 0 && rs.numberAt(r, cIn) > 0);
        t.anyIssue = t.anyIssue || (cOn >= 0 && rs.numberAt(r, cOn) > 0);
        // The totals add every row, including keys that no base row prints and keys that jennenul
        // hides.
        f.totals.opening += v(cOpen);
        f.totals.receipts += v(cIc);
        f.totals.issues += v(cOc);
    }
}

std::shared_ptr<reporting::Document> startTobraty(const TurnoverOptions& o, std::shared_ptr<const TurnoverFigures> figures,
                                                  std::shared_ptr<const reporting::DataSource> base) {
    const bool cards = perCard(o.mode);
    reporting::Report r("Tobraty");
    r.fileTitle = "obraty";
    Band& h = r.pageHeader(23);
    h.text("nadpis", 0, 0, 185, 8, cards ? "Obraty na kartách za odbobí" : "Obraty zboží za období").bold().size(13);
    h.text("lOd", 0, 9, 16, 5, "Od data:");
    h.text("od", 16, 9, 25, 5, reporting::dateText(o.from)).bold();
    h.text("lDo", 45, 9, 16, 5, "Do data:");
    h.text("do", 61, 9, 25, 5, reporting::dateText(o.to)).bold();
    h.text("hKlic", 0, 16, 18, 5, cards ? "Č.karty" : "Zboží").bold();
    h.text("hText", 19, 16, 46, 5, "Text").bold();
    h.text("hPoc", 75, 16, 27, 5, "Poč.stav").bold().right();
    h.text("hPrijmy", 102, 16, 27, 5, "Příjmy").bold().right();
    h.text("hVydeje", 129, 16, 27, 5, "Výdeje").bold().right();
    h.text("hKon", 156, 16, 29, 5, "Kon.stav").bold().right();
    h.hline("rule", 0, 22, 185);

    Band& d = r.detail(10);
    d.field("klic", 0, 0, 18, 5, cards ? "cislokarty" : "jkpov");
    d.field("nazev", 19, 0, 46, 5, "nazev");
    d.field("jedn", 66, 0, 9, 5, "jedn");
    d.text("lKc", 0, 5, 10, 5, "Kč");
    d.text("mcena", 19, 5, 30, 5, "");
    const QStringList figureItems{"poc", "prijmy", "vydeje", "kon"};
    const double xs[] = {75, 102, 129, 156};
    for (int i = 0; i < 4; ++i) {
        d.text(figureItems[i], xs[i], 0, i == 3 ? 29 : 27, 5, "").right();
        d.text(figureItems[i] + "Kc", xs[i], 5, i == 3 ? 29 : 27, 5, "").right();
    }
    d.alternate = true;
    d.beforePrint = [o, figures, cards](BandContext& c) {
        // jensumar hides every line and leaves only the summary.
        if (o.jensumar) return false;
        const Turnover t = figures->byKey.value(c.string(cards ? "cislokarty" : "jkpov"));
        // jennenul hides a key with no receipt or issue in the period, even when it has an opening
        // balance.
        if (o.jennenul && !t.anyReceipt && !t.anyIssue) return false;
        auto qty = [](core::Quantity q) { return pointNumber(q, "### ###.000"); };
        auto money = [](core::Money v) { return pointNumber(v, "### ###.00"); };
        const core::Quantity closeQ = t.openingQuantity() + t.prijmy - t.vydeje;
        const core::Money closeV = t.openingValue() + t.prijmykc - t.vydejekc;
        c.setText("poc", qty(t.openingQuantity()));
        c.setText("pocKc", money(t.openingValue()));
        // Without any receipt, the column shows the fixed text ",000" or ",00" instead of a
        // formatted zero.
        c.setText("prijmy", t.anyReceipt ? qty(t.prijmy) : ",000");
        c.setText("prijmyKc", t.anyReceipt ? money(t.prijmykc) : ",00");
        c.setText("vydeje", t.anyIssue ? qty(t.vydeje) : ",000");
        c.setText("vydejeKc", t.anyIssue ? money(t.vydejekc) : ",00");
        c.setText("kon", qty(closeQ));
        // A closing value prints only with a closing quantity. For example, opening 2 pieces at
        // 100 Kč, receipts of 3 for 150 Kč and issues of 5 for 240 Kč close at 0 pieces and 10 Kč,
        // which prints as zero.
        c.setText("konKc", money(closeQ.isZero() ? core::Money() : closeV));
        c.setText("mcena", cards ? pointNumber(c.number("mcena"), "# ###.00") : QString());
        return true;
    };

    Band& sum = r.summary(9);
    sum.hline("rule", 0, 1, 185);
    const TurnoverTotals& tt = figures->totals;
    // The summary's closing total is opening plus receipts less issues, and it is not zeroed the
    // way a line's value is.
    const core::Money totals[] = {tt.opening, tt.receipts, tt.issues, tt.opening + tt.receipts - tt.issues};
    for (int i = 0; i < 4; ++i)
        sum.text("s" + figureItems[i], xs[i] - 4, 2.5, i == 3 ? 33 : 31, 5,
                 pointNumber(totals[i], "## ### ###.00") + " Kč")
            .bold()
            .right();
    addPageNumber(r.pageFooter(6));
    return r.start(std::move(base), figures);
}

std::shared_ptr<reporting::Document> turnovers(app::Session& s, const Choices& d, std::function<bool()> notice) {
    db::Connection& c = s.conn();
    // The statements are built before LongStatements starts, so only the queries run under the
    // working window.
    const TurnoverStatements st = turnoverStatements(d, movementTables(c));
    LongStatements history(c, std::move(notice));
    std::shared_ptr<reporting::ResultSetSource> base;
    auto figures = std::make_shared<TurnoverFigures>();
    try {
        base = std::make_shared<reporting::ResultSetSource>(history.query(st.base));
        // The passes run in order, history first, and that first pass's row count sizes the key
        // table in readTurnovers.
        for (const QString& pass : st.movements) readTurnovers(history.query(pass), *figures);
    } catch (const db::Error& e) {
        // Other errors, and any interruption the user did not ask for, go on to the caller.
        if (e.number() != db::Connection::kInterrupted || !history.cancelled()) throw;
        // Stopped by the user: nothing to show.
        return {};
    }
    const TurnoverOptions o{d.from, d.to, d.printBy, d.jennenul, d.jensumar};
    return startTobraty(o, std::move(figures), base);
}

} // namespace reports
