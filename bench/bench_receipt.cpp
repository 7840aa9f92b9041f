// Saving a receipt of 200 lines: a new one and a reopened one, over a movement table that already
// holds some years of documents.
#include "benchsupport.h"

#include "db/sqltext.h"
#include "stock/receiptdocument.h"

#include <QDate>

namespace {

// One receipt line per article: the price list and the cards each get this many rows too.
constexpr int kLines = 200;
constexpr int kHistory = 100000; // movement rows stored before

void buildData(bench::TestDatabase& db) {
    auto& c = db.admin();
    // Articles 100001 to 100200, e.g. i = 0 gives "100001" and "Zboží 0".
    bench::bulkInsert(c, "cenik", {"jkpov", "nazev", "mj"}, kLines, [](int i) {
        return QStringList{sql::q(QString("%1").arg(100001 + i)), sql::q(QString("Zboží %1").arg(i)),
                           sql::q("kg")};
    });
    // One card per article, numbered article + "01" (e.g. 10000101), each starting at 50 units. `i
    // % 37 * 0.25` binds as `(i % 37) * 0.25`, so i = 5 costs 11.25.
    bench::bulkInsert(c, "sklkarta", {"cislokarty", "jkpov", "nazev", "jedn", "stredisko", "mcena", "mnoz"},
                      kLines, [](int i) {
                          const QString a = QString::number(100001 + i);
                          return QStringList{
                              sql::q(a + "01"), sql::q(a),   sql::q(QString("Zboží %1").arg(i)),
                              sql::q("kg"),     sql::q("1"), sql::num(10 + i % 37 * 0.25),
                              sql::num(50)};
                      });
    // Older receipts and issues: 40 lines a document over five years.
    bench::buildHistory(c, kHistory, kLines);
}

// The lines as the browser's take-over and the typed quantities leave them in the buffer.
void fillBuffer(app::Session& s) {
    auto& c = s.conn();
    // Emptied first, so each fill leaves exactly 200 lines and not the sum of all runs.
    c.exec("delete from " + s.dm.pracTabulka);
    // Each line names its article's card through `cislpoloz`. Quantities `1 + i % 5` run 1..5,
    // each forty times: 600 units per receipt.
    bench::bulkInsert(c, s.dm.pracTabulka, {"jkpov", "cislpoloz", "text", "mj", "nakupcena", "mnozstvi"},
                      kLines, [](int i) {
                          const QString a = QString::number(100001 + i);
                          return QStringList{sql::q(a),
                                             sql::q(a + "01"),
                                             sql::q(QString("Zboží %1").arg(i)),
                                             sql::q("kg"),
                                             sql::num(10 + i % 37 * 0.25),
                                             sql::num(1 + i % 5)};
                      });
    // The buffer was written by SQL directly, so the dataset is reread to show the rows.
    s.dm.table3.refresh();
}

} // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv, [](int runs) {
        bench::TestDatabase db;
        buildData(db);
        testing_support::StartedSession st(db, "BENCH");
        stock::ReceiptDocument doc(st.s());
        doc.FormShow();
        doc.header().DODAVATEL = "Pekárna Novák";
        doc.header().PROVOZOVNA = "1";
        bench::note(QString("receipt of %1 lines, %2 movement rows stored before").arg(kLines).arg(kHistory));
        bench::Floor floor(st.s().conn().params());
        // Run before each new save: the supplier is set again and the buffer refilled.
        auto fillNew = [&] {
            doc.header().DODAVATEL = "Pekárna Novák";
            fillBuffer(st.s());
        };
        bench::compareDocumentSaves(floor, st.s(), doc, db.admin(), "receipt", kLines, fillNew, 1.2, runs);
        // Card 10000101 is the first line's card; it started at 50.
        bench::note(QString("balance of the first card after all runs: %1")
                        .arg(db.scalar("select mnoz from sklkarta where cislokarty = \"10000101\"")));
    });
}
