// Final balances and turnovers print the same lines whether the movements' indexes are there or
// not (a database the data maintenance has not reached yet), over the store of reportfixture.h.
#include "reportfixture.h"

#include "reports/konecne.h"
#include "reports/pocatek.h"

using namespace testing_support;
using namespace reports_test;

namespace {

class ReportIndexes : public StoreTest {
protected:
    QStringList lines(reports::PrintKind kind, const Choices& c) {
        reports::Tvybptisk d(session());
        d.prepare(kind);
        apply(d, c);
        auto doc = shown([&] {
            if (kind == reports::PrintKind::FinalBalances) reports::printFinalBalances(session(), d, QDate(2026, 12, 1), nullptr);
            else reports::printTurnovers(session(), d, nullptr);
        });
        return doc ? doc->lines() : QStringList{"(nothing shown)"};
    }
};

} // namespace

TEST_F(ReportIndexes, LinesAreTheSameWithoutTheIndexes) {
    // Entered late for an early day under an older name: the card's row keeps the name of its
    // first movement entered, whichever order the index reads them in.
    db->exec("insert into vse (CISLO, TYP, DATUM, CISLPOLOZ, JKPOV, TEXT, MNOZSTVI, NAKUPCENA, CELKEM, MJ) values "
             "('20240007', 'P', '2024-01-02', '12000101', '120001', 'Mouka stará', 2, 10, 20, 'kg')");
    struct Case {
        reports::PrintKind kind;
        Choices choices;
    };
    std::vector<Case> cases;
    for (int by = 0; by < 4; ++by) {
        for (const char* mask : {"******", "12****"}) {
            Choices at;
            at.at = "2024-03-30";
            at.by = by;
            at.mask = mask;
            cases.push_back({reports::PrintKind::FinalBalances, at});
            cases.push_back({reports::PrintKind::Turnovers, period("2024-02-01", "2024-02-29", "PV", mask, by)});
        }
    }
    std::vector<QStringList> indexed;
    for (const Case& c : cases) indexed.push_back(lines(c.kind, c.choices));
    EXPECT_TRUE(indexed[0].filter("12000101").value(0).contains("Mouka hladká")) << indexed[0].join('\n').toStdString();
    EXPECT_TRUE(indexed[0].filter("summary|").value(0).endsWith("268.99")) << indexed[0].join('\n').toStdString();

    for (const char* index : {"stavkarty", "typdatum"}) db->exec(QString("drop index %1 on vse").arg(index));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines(cases[i].kind, cases[i].choices), indexed[i]);
    }
    db->exec("drop index cislpoloz on vse");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines(cases[i].kind, cases[i].choices), indexed[i]);
    }
}
