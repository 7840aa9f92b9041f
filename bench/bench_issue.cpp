// Saving a goods issue of 200 lines in groups, with allergens: a new one and a reopened one, over a
// movement table that already holds some years of documents. The print is not timed.
#include "benchsupport.h"

#include "db/sqltext.h"
#include "stock/issuedocument.h"

#include <QDate>

namespace {

constexpr int kLines = 200;
constexpr int kHistory = 100000; // movement rows stored before

void buildData(bench::TestDatabase& db) {
    auto& c = db.admin();
    bench::bulkInsert(c, "cenik", {"jkpov", "nazev", "mj", "alergen", "alergen2"}, kLines, [](int i) {
        return QStringList{sql::q(QString::number(100001 + i)), sql::q(QString("Zboží %1").arg(i)), sql::q("kg"),
                           QString::number(i % 15), QString::number((i * 7) % 15)};
    });
    bench::bulkInsert(c, "sklkarta", {"cislokarty", "jkpov", "nazev", "jedn", "stredisko", "mcena", "mnoz"},
                      kLines, [](int i) {
                          const QString a = QString::number(100001 + i);
                          return QStringList{sql::q(a + "01"), sql::q(a),   sql::q(QString("Zboží %1").arg(i)),
                                             sql::q("kg"),     sql::q("1"), sql::num(10 + i % 37 * 0.25),
                                             sql::num(5000)};
                      });
    // Older receipts and issues: 40 lines a document over five years.
    bench::buildHistory(c, kHistory, kLines);
}

// Four named groups of the canteen (dnorm is made by the start).
void nameGroups(db::Connection& c) {
    for (int n = 1; n <= 4; ++n)
        c.exec(QString("update dnorm set oznaceni = \"Skupina %1\", skupina = \"%2\" where poradi = %1 and oznac = \"\"")
                   .arg(n)
                   .arg(10 + n));
}

// The lines as the take-overs, typed quantities and groups leave them in the buffer.
void fillBuffer(app::Session& s) {
    auto& c = s.conn();
    c.exec("delete from " + s.dm.pracTabulka);
    bench::bulkInsert(c, s.dm.pracTabulka,
                      {"jkpov", "cislpoloz", "text", "mj", "nakupcena", "mnozstvi", "skupina"}, kLines, [](int i) {
                          const QString a = QString::number(100001 + i);
                          return QStringList{sql::q(a),
                                             sql::q(a + "01"),
                                             sql::q(QString("Zboží %1").arg(i)),
                                             sql::q("kg"),
                                             sql::num(10 + i % 37 * 0.25),
                                             sql::num(1 + i % 5),
                                             QString::number(1 + i % 4)};
                      });
    s.dm.table3.refresh();
}

} // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv, [](int runs) {
        bench::TestDatabase db;
        buildData(db);
        testing_support::StartedSession st(db, "BENCH");
        nameGroups(db.admin());
        stock::IssueDocument doc(st.s());
        doc.FormShow();
        if (doc.groups.count() != 4) throw std::runtime_error("the groups were not read");
        bench::note(QString("issue of %1 lines in 4 groups with allergens, %2 movement rows stored before")
                        .arg(kLines)
                        .arg(kHistory));
        bench::Floor floor(st.s().conn().params());
        auto fillNew = [&] {
            doc.header().PROVOZOVNA = "1";
            doc.header().POPIS = "Oběd";
            fillBuffer(st.s());
        };
        bench::compareDocumentSaves(floor, st.s(), doc, db.admin(), "issue", kLines, fillNew, 1.5, runs);
    });
}
