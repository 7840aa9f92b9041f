// Final balances, turnovers and the period's movements print the same lines whether the
// movements' indexes are there or not (a database the data maintenance has not reached yet), over
// the store of reportfixture.h.
#include "reportfixture.h"

#include "reports/konecne.h"
#include "reports/pocatek.h"
#include "reports/prijatezaobd.h"

using namespace testing_support;
using namespace reports_test;

namespace {

class ReportIndexes : public StoreTest {
protected:
    QStringList lines(reports::PrintKind kind, const Choices& c) {
        auto doc = shown([&] {
            if (kind == reports::PrintKind::FinalBalances)
                reports::printFinalBalances(session(), choices(c), QDate(2026, 12, 1), nullptr);
            else if (kind == reports::PrintKind::Turnovers) reports::printTurnovers(session(), choices(c), nullptr);
            else if (kind == reports::PrintKind::ReceivedIssuedByItem) reports::printReceivedIssued(session(), choices(c), nullptr);
            else reports::printReceivedIssuedByDocument(session(), choices(c), nullptr);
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
            cases.push_back({reports::PrintKind::ReceivedIssuedByItem, period("2024-01-01", "2024-03-31", "PVZ", mask, by)});
        }
    }
    // The document print read along its order's index: by date, by supplier, and one supplier's.
    for (const bool kumulace : {false, true}) {
        for (const char* supplier : {"", "Beta a.s."}) {
            Choices c = period("2024-01-01", "2024-04-30");
            c.kumulace = kumulace;
            c.supplier = supplier;
            cases.push_back({reports::PrintKind::ReceivedIssuedByDocument, c});
        }
    }
    std::vector<QStringList> indexed;
    for (const Case& c : cases) indexed.push_back(lines(c.kind, c.choices));
    EXPECT_TRUE(indexed[0].filter("12000101").value(0).contains("Mouka hladká")) << indexed[0].join('\n').toStdString();
    EXPECT_TRUE(indexed[0].filter("summary|").value(0).endsWith("268.99")) << indexed[0].join('\n').toStdString();

    for (const Case& c : cases)
        if (c.kind == reports::PrintKind::ReceivedIssuedByDocument)
            EXPECT_GT(indexed[&c - &cases[0]].filter("cisloHeader").size(), 0) << "the documents are printed";

    for (const char* index : {"stavkarty", "typdatumzbozi", "datumcislo", "dodavateldatum"})
        db->exec(QString("drop index %1 on vse").arg(index));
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

// A year of documents: page 1 of the document print is shown from the first rows, the rest read
// while the preview lays it out. A statement the program sends meanwhile on the same connection
// first takes the rest of the rows, and a preview closed after page 1 leaves nothing in the way
// of the next report: the lines are those of a report read to its end.
TEST_F(ReportIndexes, TheDocumentPrintShowsItsFirstPageFromTheFirstRows) {
    db->exec("insert into vse (CISLO, TYP, ICO, DODAVATEL, DATUM, CISLPOLOZ, JKPOV, TEXT, MNOZSTVI, NAKUPCENA, CELKEM, MJ) "
             "select concat('2023', lpad(seq div 40, 4, '0')), 'P', '111', 'Alfa s.r.o.', "
             "'2023-01-01' + interval (seq div 40) day, '12000101', '120001', 'Mouka hladká', 1, 10, 10, 'kg' "
             "from seq_0_to_11999");
    Choices c = period("2023-01-01", "2024-12-31");
    for (const bool kumulace : {false, true}) {
        SCOPED_TRACE(kumulace);
        c.kumulace = kumulace;
        auto print = [&] { return shown([&] { reports::printReceivedIssuedByDocument(session(), choices(c), nullptr); }); };
        const auto whole = print();
        ASSERT_TRUE(whole);
        const QStringList lines = whole->lines();
        EXPECT_GT(lines.filter("cisloHeader").size(), 300);

        const auto shownFirst = print();
        ASSERT_TRUE(shownFirst);
        EXPECT_FALSE(shownFirst->isComplete()) << "page 1 shown before the rows are all read";
        EXPECT_EQ(scalarOn(session().conn(), "select count(*) from vse"), "12023");
        EXPECT_EQ(shownFirst->lines(), lines);

        print();   // shown and closed at once: its rows are not read
        EXPECT_EQ(print()->lines(), lines);
    }
}
