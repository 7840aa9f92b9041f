/*
 * Checks how the next document number is chosen: it is the highest stored number of the same type
 * whose year matches by date or by the number's third and fourth digits, plus one. Receipts start
 * with "20" and issues with "21", followed by the two-digit year and a four-digit sequence. Each
 * case compares NOVECISLO with its expected number and also runs numberingStatement against a
 * plain maximum over the year, which must give the same result. Other tests pin the statement's
 * text and index, stepping past numbers that are already taken, and renumbering when the date
 * field is left.
 */
#include "stockfixture.h"

#include "stock/documentbuffer.h"

using namespace testing_support;
using namespace stock_test;

namespace {

// One row inserted into vse before the case runs; the date has its time added on insert.
struct StoredDoc {
    std::string cislo, typ, datum;
};

struct NumberingCase : NamedCase {
    std::vector<StoredDoc> stored;
    bool receipt;
    QDate date;
    const char* expected;
};

class Numbering : public ::testing::TestWithParam<NumberingCase> {};

// Holds receipts 20240001 to 20240041 dated 2024, plus 20230017 dated 2023, so each year has its
// own highest number.
std::vector<StoredDoc> receiptsUpTo41() {
    std::vector<StoredDoc> v;
    for (int n = 1; n <= 41; ++n)
        v.push_back({QString("2024%1").arg(n, 4, 10, QChar('0')).toStdString(), "P", "2024-02-01"});
    v.push_back({"20230017", "P", "2023-11-30"});
    return v;
}

} // namespace

TEST_P(Numbering, NextNumberOfTheTypeAndYear) {
    const auto& c = GetParam();
    TestDatabase db;
    for (const auto& d : c.stored)
        db.exec(QString("insert into vse (cislo, typ, datum, jkpov) values (%1, %2, %3, \"100001\")")
                    .arg(sql::q(QString::fromStdString(d.cislo)), sql::q(QString::fromStdString(d.typ)),
                         sql::q(QString::fromStdString(d.datum) + " 00:00:00")));
    const auto kind = c.receipt ? stock::DocumentKind::receipt() : stock::DocumentKind::issue();
    // After 41 receipts, 20240042 follows. With a date in 2023 only 20230017 counts, giving
    // 20230018. In "year_by_date", 20230017 dated 2024-01-05 matches 2024 by its date, so 2024
    // also continues with 20230018.
    EXPECT_EQ(stock::NOVECISLO(db.admin(), kind, c.date), c.expected);
    // The statement read along the index finds the number the plain maximum over the year finds.
    const QString maxOverYear = db.scalar(
        QString("select max(CISLO) from vse where TYP = \"%1\" and ((extract(year from datum) = %2) or "
                "(substring(cislo, 3, 2) = \"%3\"))")
            .arg(kind.letter)
            .arg(c.date.year())
            .arg(c.date.toString("yy")));
    EXPECT_EQ(db.scalar(stock::numberingStatement(kind, c.date)), maxOverYear);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Numbering,
    ::testing::Values(
        NumberingCase{"first_receipt_of_2024", {}, true, QDate(2024, 3, 1), "20240001"},
        NumberingCase{"first_issue_of_2024", {}, false, QDate(2024, 3, 1), "21240001"},
        NumberingCase{"after_41_receipts", receiptsUpTo41(), true, QDate(2024, 5, 2), "20240042"},
        NumberingCase{"date_moved_into_2023", receiptsUpTo41(), true, QDate(2023, 12, 31), "20230018"},
        NumberingCase{"issues_do_not_count_for_receipts",
                      {{"21240005", "V", "2024-01-10"}},
                      true,
                      QDate(2024, 1, 11),
                      "20240001"},
        // Numbered in 2023 and dated 2024 afterwards: it counts for 2023 by its digits...
        NumberingCase{
            "year_by_number_digits", {{"20230017", "P", "2024-01-05"}}, true, QDate(2023, 12, 1), "20230018"},
        // ... and for 2024 by its date.
        NumberingCase{
            "year_by_date", {{"20230017", "P", "2024-01-05"}}, true, QDate(2024, 2, 1), "20230018"}),
    CaseName());

// Pins the exact text. The explain plan must read along the typcislodatum index.
TEST(NumberingStatement, ReadsTheHighestNumberOfTheTypeAlongItsIndex) {
    EXPECT_EQ(stock::numberingStatement(stock::DocumentKind::receipt(), QDate(2024, 6, 1)),
              "select CISLO as posl from vse \nwhere TYP = \"P\" and ((extract(year from datum) = 2024) or "
              "(substring(cislo, 3, 2) = \"24\")) order by TYP desc, CISLO desc limit 1");
    TestDatabase db;
    const auto plan = db.admin().query("explain " + stock::numberingStatement(stock::DocumentKind::issue(),
                                                                              QDate(2024, 6, 1)));
    EXPECT_EQ(plan.text(0, "key"), "typcislodatum");
}

// A number is free when no stored document of the type holds it; taken ones are stepped past.
TEST(NumberingStatement, TheFirstFreeNumberStepsPastTakenOnes) {
    // 20240005 is free and is returned unchanged. From 20240006, 06 and 07 are receipts, and 08 is
    // held only by an issue, so 20240008 is free. From 09, the result is 10. For issues, 08 is
    // taken, so 09 follows.
    TestDatabase db;
    db.exec("insert into vse (cislo, typ, datum) values (\"20240006\", \"P\", \"2024-01-02\"), "
            "(\"20240006\", \"P\", \"2024-01-02\"), (\"20240007\", \"P\", \"2024-01-03\"), "
            "(\"20240009\", \"P\", \"2024-01-03\"), (\"20240008\", \"V\", \"2024-01-03\")");
    const auto receipt = stock::DocumentKind::receipt();
    EXPECT_EQ(stock::firstFreeNumber(db.admin(), receipt, "20240005"), "20240005");
    EXPECT_EQ(stock::firstFreeNumber(db.admin(), receipt, "20240006"), "20240008");
    EXPECT_EQ(stock::firstFreeNumber(db.admin(), receipt, "20240009"), "20240010");
    EXPECT_EQ(stock::firstFreeNumber(db.admin(), stock::DocumentKind::issue(), "20240008"), "20240009");
}

class Renumbering : public DbTest {};

// Leaving the date field gives a new document a number of the new year; a reopened one keeps its own.
TEST_F(Renumbering, LeavingTheDateRenumbersOnlyANewDocument) {
    // Forty-one 2024 receipts give 20240042. Moving the date to 2023 continues after 20230005 with
    // 20230006. A reopened document keeps 20230006 even when given a 2024 date.
    for (int n = 1; n <= 41; ++n)
        db->exec(QString("insert into vse (cislo, typ, datum) values (\"2024%1\", \"P\", \"2024-03-01\")")
                     .arg(n, 4, 10, QChar('0')));
    db->exec("insert into vse (cislo, typ, datum) values (\"20230005\", \"P\", \"2023-04-01\")");
    stock::ReceiptDocument doc(session());
    doc.header().DATUM = QDate(2024, 4, 1);
    doc.NOVECISLO();
    EXPECT_EQ(doc.header().CISLO, "20240042");

    doc.header().DATUM = QDate(2023, 9, 1);
    doc.DateEdit1Exit();
    EXPECT_EQ(doc.header().CISLO, "20230006");

    doc.setReopened(true);
    doc.header().DATUM = QDate(2024, 9, 1);
    doc.DateEdit1Exit();
    EXPECT_EQ(doc.header().CISLO, "20230006");
}
