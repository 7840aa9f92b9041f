// The goods issue: its lines, groups, allergens, saving, cloning by groups and generated issues.
#include "stockfixture.h"

#include "stock/issuedocument.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace testing_support;
using namespace stock_test;

namespace {

// Groups named in rows 1–3 of the canteen, with the meal-ordering codes 11, 12, 13.
void nameThreeGroups(TestDatabase& db, const QString& oznac = "") {
    // Row n gets names[n - 1] and the code 10 + n, so rows 1, 2 and 3 get 11, 12 and 13. The
    // default empty oznac selects the rows that the Issue fixture's session reads.
    const char* names[] = {"Děti 3-6", "Žáci 7-10", "Žáci 11-14"};
    for (int n = 1; n <= 3; ++n)
        db.exec(QString("update dnorm set oznaceni = %1, skupina = \"%2\" where poradi = %3 and oznac = %4")
                    .arg(sql::q(names[n - 1]))
                    .arg(10 + n)
                    .arg(n)
                    .arg(sql::q(oznac)));
}

// Builds the "21" prefix, the two-digit current year and a four-digit sequence; in 2024, n = 1
// gives "21240001".
QString issueNumber(int n) {
    return "21" + QDate::currentDate().toString("yy") + QString("%1").arg(n, 4, 10, QChar('0'));
}

// Starts each test with flour and sugar cards, three named groups and a shown issue at provozovna
// "1". The print hook keeps a record of which number was being printed.
class Issue : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addFlourAndSugar(*db); // flour 10000101 at 15.50 with 5, sugar 10000201 at 22.90 with 10
        nameThreeGroups(*db);
        doc = std::make_unique<stock::IssueDocument>(session());
        // Reads the highest number in the work buffer at print time, so a test can tell whether
        // printing ran before the document moved on to its next number.
        doc->print = [this] { printedNumbers << db->scalar("select max(cislo) from " + session().dm.pracTabulka); };
        doc->FormShow();
        doc->header().PROVOZOVNA = "1";
        // Clears messages raised while the window was shown, so each test's expected texts start
        // empty.
        prompter().clear();
    }
    // Joins the chosen columns of each stored row with '|' and the rows with ',' in id order. By
    // default it reads issue rows only, which gives one string to compare.
    QString stored(const QString& columns, const QString& where = "typ = \"V\"") {
        return db->scalar("select group_concat(concat_ws('|', " + columns + ") order by id) from vse where " + where);
    }
    std::unique_ptr<stock::IssueDocument> doc;
    QStringList printedNumbers;
};

} // namespace

// The card holds 3 and 5 are issued, so its balance becomes 3 - 5 = -2 and the warning appears.
// Sugar goes from 10 - 2 to 8. The totals are 5 × 15.50 = 77.50 and 2 × 22.90 = 45.80.
TEST_F(Issue, FiveFromACardOfThreeIsSavedAndWarnsOfTheMinus) {
    db->exec("update sklkarta set mnoz = 3 where cislokarty = \"10000101\"");
    issueLine(session(), *doc, "10000101", 5);
    issueLine(session(), *doc, "10000201", 2);
    // The quotes and the backslash must reach the stored description exactly as typed.
    doc->header().POPIS = "Oběd \"pondělí\" \\ 5.1.";
    ASSERT_TRUE(doc->save());

    EXPECT_EQ(stored("cislo, typ, cislpoloz, mnozstvi, nakupcena, celkem, popis, oznac, skupina, indexskup"),
              issueNumber(1) + "|V|10000101|5.0000|15.5000|77.50|Oběd \"pondělí\" \\ 5.1.||0|0," + issueNumber(1) +
                  "|V|10000201|2.0000|22.9000|45.80|Oběd \"pondělí\" \\ 5.1.||0|0");
    // The save goes through even though the card is now negative; the warning comes before the
    // success message.
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), -2);
    EXPECT_DOUBLE_EQ(balance(*db, "10000201"), 8);
    EXPECT_EQ(prompter().texts(),
              QStringList({"POZOR - karta do minusu: 10000101\nMouka hladká: -2,00!", "Doklad byl úspěšně uložen!"}));
    EXPECT_EQ(prompter().records()[0].message.caption, "Talirka ");
    EXPECT_EQ(printedNumbers, QStringList({issueNumber(1)})) << "printed before the next document";
    // After a save, the document offers the next number and keeps no article line.
    EXPECT_EQ(doc->header().CISLO, issueNumber(2));
    EXPECT_FALSE(doc->hasArticle());
}

// Flour starts at 5 and issuing 2 leaves 3. Each reopening moves the card only by the difference
// from the stored quantity: unchanged stays at 3, 3 gives 5 - 3 = 2, and 0.5 gives 4.5. Only one
// issue row stays stored.
TEST_F(Issue, ReopenedUnchangedOrChangedMovesOnlyTheDifference) {
    issueLine(session(), *doc, "10000101", 2);
    ASSERT_TRUE(doc->save());
    ASSERT_DOUBLE_EQ(balance(*db, "10000101"), 3);
    const struct {
        double quantity; // -1: unchanged
        double balance;
    } steps[] = {{-1, 3}, {3, 2}, {0.5, 4.5}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.quantity);
        // The callback receives the statement that lists the issues to choose from, and returns
        // the number to reopen. The check confirms that only issues of the session's canteen, with
        // empty oznac, are offered.
        ASSERT_TRUE(doc->oprava([](const QString& statement) {
            EXPECT_TRUE(statement.contains("where TYP=\"V\" and oznac = \"\" group by")) << statement.toStdString();
            return std::optional<QString>(issueNumber(1));
        }));
        if (step.quantity >= 0) {
            // Writing the cell directly skips the column logic, so colExit is called to recompute
            // the line as if the user had left the field.
            session().dm.table3.store(0, "MNOZSTVI", step.quantity);
            doc->colExit(0, "MNOZSTVI");
        }
        ASSERT_TRUE(doc->save());
        EXPECT_DOUBLE_EQ(balance(*db, "10000101"), step.balance);
        EXPECT_EQ(db->scalar("select count(*) from vse where typ = \"V\""), "1");
    }
}

namespace {
// Each entry in groups adds one sugar line in that group. The answer is given to the group-zero
// question; saved is the expected result, and indexskup is the expected stored "skupina|indexskup"
// pairs.
struct GroupSaveCase : NamedCase {
    std::vector<int> groups; // one line per entry
    const char* answer;      // "" = no question expected
    bool saved;
    const char* indexskup;
};
class IssueGroups : public Issue, public ::testing::WithParamInterface<GroupSaveCase> {};
} // namespace

// Mixing group 0 with named groups asks whether to keep group zero: "ne" saves nothing, while
// "ano" saves with code 0 for group 0. Lines that are all in group 0 are saved without asking. A
// refused save leaves sugar at 10 and the lines in the buffer.
TEST_P(IssueGroups, GroupZeroQuestionAndCodes) {
    const auto& c = GetParam();
    for (int g : c.groups) issueLine(session(), *doc, "10000201", 1, g);
    prompter().clear();
    if (*c.answer) prompter().answer(c.answer);
    EXPECT_EQ(doc->save(), c.saved);
    if (*c.answer) {
        EXPECT_EQ(prompter().records().front().message.text, "POZOR - opravdu ponechat ve výdejce skupinu NULA?");
        EXPECT_EQ(prompter().records().front().message.buttons, QStringList({"ano", "ne"}));
    } else if (c.saved) {
        EXPECT_EQ(prompter().texts(), QStringList({"Doklad byl úspěšně uložen!"}));
    }
    EXPECT_EQ(stored("skupina, indexskup"), c.indexskup);
    if (!c.saved) {
        EXPECT_DOUBLE_EQ(balance(*db, "10000201"), 10);
        EXPECT_EQ(doc->lineCount(), int(c.groups.size()));
    }
}

// "codes" shows that group n is stored with indexskup 10 + n, taken from nameThreeGroups. Group 4
// has no named row, so its save is refused without the group-zero question.
INSTANTIATE_TEST_SUITE_P(Cases, IssueGroups,
                         ::testing::Values(GroupSaveCase{{"mixed_no"}, {1, 0}, "ne", false, ""},
                                           GroupSaveCase{{"mixed_yes"}, {1, 0}, "ano", true, "1|11,0|0"},
                                           GroupSaveCase{{"all_zero"}, {0, 0}, "", true, "0|0,0|0"},
                                           GroupSaveCase{{"codes"}, {1, 2, 3}, "", true, "1|11,2|12,3|13"},
                                           GroupSaveCase{{"outside_the_groups"}, {1, 4}, "", false, ""}),
                         CaseName());

// The three named rows give three groups. Both 4 and -1 are refused when the field is left, yet
// they stay in the cell. The save is then refused with the same message, and nothing reaches vse.
TEST_F(Issue, AGroupOutsideTheCanteensGroupsIsRefused) {
    EXPECT_EQ(doc->groups.count(), 3);
    issueLine(session(), *doc, "10000101", 1, 2);
    for (const char* typed : {"4", "-1"}) {
        prompter().clear();
        session().dm.table3.store(0, "SKUPINA", QString(typed).toInt());
        doc->colExit(0, "SKUPINA");
        EXPECT_EQ(prompter().texts(), QStringList({"Chybně vyplněné číslo skupiny!"})) << typed;
        EXPECT_EQ(prompter().records().back().message.caption, "Talirka ");
        EXPECT_EQ(session().dm.table3.valueAt(0, "SKUPINA").toInt(), QString(typed).toInt()) << "the value stays";
        EXPECT_FALSE(doc->save());
        EXPECT_EQ(prompter().lastText(), "Chybně vyplněné číslo skupiny!");
    }
    EXPECT_EQ(db->scalar("select count(*) from vse"), "0");
}

namespace {
// Each inner vector holds the values written to one article's allergen columns, in column order.
// Expected is the popis2 text every stored line must carry.
struct AllergenCase : NamedCase {
    std::vector<std::vector<int>> articles; // allergen columns per article line
    const char* expected;
};
class IssueAllergens : public Issue, public ::testing::WithParamInterface<AllergenCase> {};
} // namespace

// Each stored line carries the merged allergens of all the document's lines, not just its own. In
// "merged", {1, 7} and {7, 0, 3} give "1,3,7": the zero is dropped, the duplicate 7 appears once
// and the values are in ascending order.
TEST_P(IssueAllergens, EveryLineCarriesTheDocumentsList) {
    const auto& c = GetParam();
    for (size_t i = 0; i < c.articles.size(); ++i) {
        // Articles are numbered 300001, 300002, and so on; each one's card appends "01".
        const QString jkpov = QString::number(300001 + int(i));
        addArticle(*db, jkpov, QString("Zboží %1").arg(i));
        addCard(*db, jkpov + "01", 10, 100, QString("Zboží %1").arg(i));
        QStringList set;
        for (size_t k = 0; k < c.articles[i].size(); ++k)
            set << QString("%1 = %2").arg(k == 0 ? QString("alergen") : QString("alergen%1").arg(k + 1)).arg(c.articles[i][k]);
        if (!set.isEmpty()) db->exec("update cenik set " + set.join(", ") + " where jkpov = " + sql::q(jkpov));
        issueLine(session(), *doc, jkpov + "01", 1);
    }
    ASSERT_TRUE(doc->save());
    const auto rs = db->admin().query("select popis2 from vse where typ = \"V\"");
    ASSERT_EQ(rs.rowCount(), int(c.articles.size()));
    for (int r = 0; r < rs.rowCount(); ++r) EXPECT_EQ(rs.text(r, "popis2"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IssueAllergens,
    ::testing::Values(AllergenCase{{"merged"}, {{1, 7}, {7, 0, 3}}, "1,3,7"},
                      AllergenCase{{"none"}, {{}, {}}, ""},
                      AllergenCase{{"more_than_fifteen"},
                                   {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}, {17}},
                                   "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17"}),
    CaseName());

// A generated issue: its lines in the buffer, dated by them, numbered once; its batch goes with
// the save and stays when the window closes without one.
TEST_F(Issue, AGeneratedIssueUsesUpItsBatch) {
    // Batch 7 has two rows and batch 8 has one; only batch 7 may be used up.
    db->exec("insert into prackalv (identv, jkpov, mnozstvi) values (7, \"100001\", 2), (7, \"100002\", 1), "
             "(8, \"100001\", 9)");
    // What the generation from norms leaves in the buffer; a shortage line has no card.
    auto handOver = [&](bool shortage) {
        // Refills the work table as a generation would. In the shortage case, the sugar line has
        // an empty card and a zero price.
        const QString t = session().dm.pracTabulka;
        db->exec("delete from " + t);
        db->exec("insert into " + t +
                 " (jkpov, cislpoloz, text, mnozstvi, nakupcena, mj, datum, skupina, ico) values "
                 "(\"100001\", \"10000101\", \"Mouka hladká\", 2, 15.5, \"kg\", \"2023-12-30 00:00:00\", 1, \"\"), "
                 "(\"100002\", " + QString(shortage ? "\"\", \"Cukr krupice\", 1, 0" : "\"10000201\", \"Cukr krupice\", 1, 22.9") +
                 ", \"kg\", \"2023-12-30 00:00:00\", 1, \"malo\")");
    };
    handOver(true);
    {
        stock::IssueDocument g(session());
        // Setting Tag before FormShow keeps the buffer's lines and dates the document by them.
        // Their 2023-12-30 gives the issue number 21230001.
        g.Tag = 7;
        g.header().POPIS = "Kumulace 7";
        g.FormShow();
        g.header().PROVOZOVNA = "1";
        EXPECT_EQ(g.header().CISLO, "21230001");
        EXPECT_EQ(g.header().DATUM, QDate(2023, 12, 30));
        EXPECT_EQ(g.lineCount(), 2);
        EXPECT_FALSE(g.save()) << "a shortage line without a card";
        // The line named, among the many a generation makes.
        EXPECT_EQ(prompter().lastText(), "Řádek 2: Cukr krupice chybí na skladě. Nelze uložit, špatné vyplnění hodnot!");
        // Closing without saving keeps the batch.
        prompter().answer("ne");
        // Answering "ne" closes the window without saving, and batch 7 keeps both of its rows.
        EXPECT_TRUE(g.konec());
        EXPECT_EQ(db->scalar("select count(*) from prackalv where identv = 7"), "2");
    }
    handOver(false);
    stock::IssueDocument g(session());
    g.Tag = 7;
    g.header().POPIS = "Kumulace 7";
    g.FormShow();
    g.header().PROVOZOVNA = "1";
    // The failed attempt stored nothing, so the second attempt gets the same 21230001.
    ASSERT_TRUE(g.save()) << prompter().lastText().toStdString();
    EXPECT_EQ(stored("cislo, date(datum), ico, popis, skupina"),
              "21230001|2023-12-30||Kumulace 7|1,21230001|2023-12-30||Kumulace 7|1");
    EXPECT_EQ(db->scalar("select group_concat(identv) from prackalv"), "8") << "only its own batch is used up";
    // A successful save also clears Tag, which unlinks the document from its batch.
    EXPECT_EQ(g.Tag, 0);
}

// Canteens A and B number their issues in one sequence, but old data may hold one number in
// both: reopening and saving A's issue leaves B's alone.
TEST(IssueCanteens, ReopeningOneCanteensIssueLeavesTheOthers) {
    // Both canteens hold number 21240005. The session started as KUCHYN-A belongs to canteen A.
    TestDatabase db;
    db.addCanteen("Jídelna A", "A");
    db.addCanteen("Jídelna B", "B");
    addFlourAndSugar(db);
    db.exec("insert into vse (cislo, typ, datum, cislpoloz, jkpov, text, mnozstvi, nakupcena, oznac) values "
            "(\"21240005\", \"V\", \"2024-02-01\", \"10000101\", \"100001\", \"Mouka\", 1, 15.5, \"A\"), "
            "(\"21240005\", \"V\", \"2024-02-01\", \"10000201\", \"100002\", \"Cukr\", 4, 22.9, \"B\")");
    StartedSession st(db, "KUCHYN-A");
    ASSERT_EQ(st.s().aktOznac, "A");
    stock::IssueDocument doc(st.s());
    doc.FormShow();
    // Reopening that number loads only A's flour line, not B's sugar line.
    ASSERT_TRUE(doc.oprava([](const QString&) { return std::optional<QString>("21240005"); }));
    ASSERT_EQ(doc.lineCount(), 1);
    st.s().dm.table3.store(0, "MNOZSTVI", 3.0);
    ASSERT_TRUE(doc.save()) << st.prompter.lastText().toStdString();
    EXPECT_EQ(db.scalar("select group_concat(concat_ws('|', oznac, cislpoloz, mnozstvi) order by oznac) from vse"),
              "A|10000101|3.0000,B|10000201|4.0000");
    // The stored line of 1 had not been taken off the card, so the balance moves by the change
    // only: 5 - (3 - 1) = 3. B's sugar stays at 10.
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 3) << "5 - (3 - 1)";
    EXPECT_DOUBLE_EQ(balance(db, "10000201"), 10);
}

// The trigger refuses every insert into vse. The save reports the database's message; no row is
// stored, flour stays at 5 and the buffer keeps its line, so the card update does not outlast the
// failed insert.
TEST_F(Issue, ATriggerRefusingTheInsertChangesNothing) {
    issueLine(session(), *doc, "10000101", 2);
    db->exec("create trigger vse_refuse before insert on vse for each row "
             "signal sqlstate '45000' set message_text = 'insert refused'");
    EXPECT_FALSE(doc->save());
    EXPECT_EQ(prompter().lastText(), "Doklad se nepodařilo uložit:\ninsert refused");
    EXPECT_EQ(db->scalar("select count(*) from vse"), "0");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 5);
    EXPECT_EQ(doc->lineCount(), 1);
    EXPECT_TRUE(doc->hasArticle());
}

// The line commands of the issue: "q", the sum of selected lines and several-line deletion.
TEST_F(Issue, QPutsTheChosenCardOnFurtherLinesWithTheOldOne) {
    // Card 10000102 has price 16 and quantity 4.
    addCard(*db, "10000102", 16, 4);
    issueLine(session(), *doc, "10000101", 1);
    issueLine(session(), *doc, "10000201", 1);
    issueLine(session(), *doc, "10000101", 2);
    auto& t3 = session().dm.table3;
    // "Popis zboží" on line 1 took card 10000102 in place of 10000101.
    doc->rememberCardPair("10000102", "10000101");
    t3.store(0, "CISLPOLOZ", QString("10000102"));
    t3.setRecNo(1);
    EXPECT_FALSE(doc->qEnabled());
    EXPECT_FALSE(doc->q());
    t3.setRecNo(2);
    EXPECT_TRUE(doc->qEnabled());
    ASSERT_TRUE(doc->q());
    EXPECT_EQ(t3.text("CISLPOLOZ"), "10000102");
    EXPECT_DOUBLE_EQ(t3.number("NAKUPCENA"), 16);
    EXPECT_DOUBLE_EQ(t3.number("CELKEM"), 32);
    EXPECT_FALSE(doc->qEnabled());

    // An empty selection gives no sum and a message. Rows 0 and 2 add 1 + 2 = 3.
    EXPECT_FALSE(doc->sumOfRows({}));
    EXPECT_EQ(prompter().lastText(), "Není co sčítat, vyberte řádky!");
    EXPECT_EQ(*doc->sumOfRows({0, 2}), core::Quantity(3));

    prompter().answer("OK");
    // Several rows ask in the plural and leave only the sugar line. With no selection, the current
    // line is deleted after a singular question.
    ASSERT_TRUE(doc->deleteLines({0, 2}));
    EXPECT_EQ(prompter().records().back().message.text, "Opravdu smazat vybrané řádky?");
    EXPECT_EQ(doc->lineCount(), 1);
    EXPECT_EQ(t3.text("CISLPOLOZ"), "10000201");
    prompter().answer("OK");
    ASSERT_TRUE(doc->deleteLines({}));
    EXPECT_EQ(prompter().records().back().message.text, "Opravdu smazat vybraný řádek?");
    EXPECT_EQ(doc->lineCount(), 0) << "the issue adds no blank line";
}

namespace {
// grouped lists, for each existing line, its group, quantity and price. quantity is the size of
// the group-0 sugar line to split. lines holds the expected split lines as group|quantity|total in
// id order.
struct SplitCase : NamedCase {
    stock::IssueDocument::SplitMode mode;
    std::vector<std::pair<int, std::pair<double, double>>> grouped; // group, (quantity, price)
    double quantity;
    const char* lines; // the new lines: group|quantity|total
};
class Cloning : public Issue, public ::testing::WithParamInterface<SplitCase> {};
} // namespace

// Groups 4 and 5 are named, and the form is shown again so that the document sees five groups.
// Each grouped entry gets its own card in the 400001nn range, then the group-0 sugar line is added
// last and split.
TEST_P(Cloning, SplitsTheLineAmongTheGroups) {
    const auto& c = GetParam();
    for (int g = 4; g <= 5; ++g)
        db->exec(QString("update dnorm set oznaceni = \"Skupina %1\", skupina = \"%1\" where poradi = %1 and oznac = \"\"").arg(g));
    doc->FormShow();
    int n = 0;
    for (const auto& [g, qp] : c.grouped) {
        const QString card = QString("400001%1").arg(++n, 2, 10, QChar('0'));
        addCard(*db, card, qp.second, 100);
        issueLine(session(), *doc, card, qp.first, g);
    }
    // In "value", the groups weigh 10 × 30 = 300 and 4 × 25 = 100, so 10 splits 75/25 into 7.5 and
    // 2.5, costing 171.75 and 57.25 at 22.90. Groups that have no lines, like 2, 3 and 4 in
    // "zero_volume_group_between", get no line.
    issueLine(session(), *doc, "10000201", c.quantity, 0);
    ASSERT_TRUE(doc->canSplit());
    ASSERT_TRUE(doc->klonovatSk(c.mode));
    EXPECT_EQ(db->scalar("select group_concat(concat_ws('|', skupina, mnozstvi, celkem) order by id) from " +
                         session().dm.pracTabulka + " where cislpoloz = \"10000201\""),
              c.lines);
    EXPECT_DOUBLE_EQ(db->scalar("select sum(mnozstvi) from " + session().dm.pracTabulka +
                                " where cislpoloz = \"10000201\"")
                         .toDouble(),
                     c.quantity);
    // After the split, the current record is the last line.
    EXPECT_EQ(session().dm.table3.recNo(), doc->lineCount() - 1);
}

// In "quantity_thirds", each of the three groups has quantity 1, so each gets 1/3 rounded to
// 0.333, and the last takes the rest, 0.334. That last line costs 0.334 × 22.90 = 7.6486, which
// rounds to 7.65.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cloning,
    ::testing::Values(SplitCase{{"value"},
                                stock::IssueDocument::SplitMode::Value,
                                {{1, {10, 30}}, {3, {4, 25}}},
                                10,
                                "1|7.5000|171.75,3|2.5000|57.25"},
                      SplitCase{{"quantity_thirds"},
                                stock::IssueDocument::SplitMode::Quantity,
                                {{1, {1, 3}}, {2, {1, 4}}, {4, {1, 5}}},
                                1,
                                "1|0.3330|7.63,2|0.3330|7.63,4|0.3340|7.65"},
                      SplitCase{{"zero_volume_group_between"},
                                stock::IssueDocument::SplitMode::Quantity,
                                {{1, {2, 3}}, {5, {2, 4}}},
                                3,
                                "1|1.5000|34.35,5|1.5000|34.35"},
                      // Parts to three places: 0.001 each would leave -0.0004 to the last group.
                      SplitCase{{"tiny_quantity_no_negative_line"},
                                stock::IssueDocument::SplitMode::Quantity,
                                {{1, {1, 3}}, {2, {1, 4}}, {3, {1, 5}}},
                                0.0016,
                                "1|0.0010|0.02,2|0.0006|0.01"},
                      // 80/20 by value: 0.00112 to three places is 0.001, the rest 0.0004.
                      SplitCase{{"tiny_quantity_by_value"},
                                stock::IssueDocument::SplitMode::Value,
                                {{1, {4, 10}}, {2, {1, 10}}},
                                0.0014,
                                "1|0.0010|0.02,2|0.0004|0.01"}),
    CaseName());

// A line with a group cannot be split. When group-0 lines are present, a zero quantity refuses the
// split by value. Once every line is in group 0, the split by quantity is refused because there
// are no groups. Neither refusal adds lines.
TEST_F(Issue, CloningRefusals) {
    issueLine(session(), *doc, "10000101", 2, 1);
    EXPECT_FALSE(doc->canSplit()) << "a line with a group is not split";
    issueLine(session(), *doc, "10000201", 3, 0);
    ASSERT_TRUE(doc->canSplit());
    session().dm.table3.store(0, "MNOZSTVI", 0.0);
    EXPECT_FALSE(doc->klonovatSk(stock::IssueDocument::SplitMode::Value));
    EXPECT_EQ(prompter().lastText(), "Řádky s nulovým množstvím nebo cenou! Nelze pokračovat v klonování.");
    session().dm.table3.store(0, "SKUPINA", 0);
    session().dm.table3.store(0, "MNOZSTVI", 2.0);
    session().dm.table3.setRecNo(1);
    EXPECT_FALSE(doc->klonovatSk(stock::IssueDocument::SplitMode::Quantity));
    EXPECT_EQ(prompter().lastText(), "Žádné skupiny ve výdejce! Nelze pokračovat v klonování.");
    EXPECT_EQ(doc->lineCount(), 2);

    // A plain copy: the line again at the end; a blank line is not copied.
    session().dm.table3.setRecNo(1);
    // Copies the current sugar line to the end, with quantity 3. A blank new line is refused, so
    // the count stays at 4.
    ASSERT_TRUE(doc->klonovatRadek());
    EXPECT_EQ(db->scalar("select group_concat(concat_ws('|', cislpoloz, mnozstvi) order by id) from " +
                         session().dm.pracTabulka),
              "10000101|2.0000,10000201|3.0000,10000201|3.0000");
    doc->newLine();
    EXPECT_FALSE(doc->klonovatRadek());
    EXPECT_EQ(doc->lineCount(), 4);
}

// Two workstations issuing from one card while a third holds the save lock: both wait, both
// documents stand, the balance is what the movements say, and only the later one warns.
TEST(IssueWorkstations, TwoIssuesFromOneCardAtOnce) {
    // Ten units are received and each station issues 6, so the movements give 10 - 6 - 6 = -2. The
    // holder keeps the counter for the date locked, so both saves must wait for its commit.
    TestDatabase db;
    addFlourAndSugar(db);
    // Ten units received: the card's balance is what its movements say.
    db.exec("insert into vse (cislo, typ, datum, cislpoloz, jkpov, text, mnozstvi, nakupcena, celkem) values "
            "(\"20240001\", \"P\", \"2024-01-02\", \"10000101\", \"100001\", \"Mouka hladká\", 10, 15.5, 155)");
    db.exec("update sklkarta set mnoz = 10 where cislokarty = \"10000101\"");
    StartedSession a(db, "KUCHYN-1"), b(db, "SKLAD-2");
    stock::IssueDocument docA(a.s()), docB(b.s());
    for (auto* d : {&docA, &docB}) {
        d->FormShow();
        d->header().PROVOZOVNA = "1";
    }
    issueLine(a.s(), docA, "10000101", 6);
    issueLine(b.s(), docB, "10000101", 6);
    a.prompter.clear();
    b.prompter.clear();
    db::Connection holder;
    holder.open(db.params());
    holdDocumentCounter(holder, stock::DocumentKind::issue(), docA.header().DATUM);
    std::atomic<int> done{0};
    bool savedA = false, savedB = false;
    std::thread ta([&] { savedA = docA.save(); ++done; });
    std::thread tb([&] { savedB = docB.save(); ++done; });
    // Half a second with done still at 0 shows that both threads are blocked on the lock, not
    // finished.
    QThread::msleep(500);
    EXPECT_EQ(done, 0) << "both wait for the lock";
    holder.exec("commit");
    ta.join();
    tb.join();
    EXPECT_TRUE(savedA);
    EXPECT_TRUE(savedB);
    EXPECT_EQ(db.scalar("select count(distinct cislo) from vse where typ = \"V\""), "2");
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), -2);
    EXPECT_DOUBLE_EQ(db.scalar("select sum(case typ when \"P\" then mnozstvi else -mnozstvi end) from vse where "
                               "cislpoloz = \"10000101\"")
                         .toDouble(),
                     -2);
    const QString warning = "POZOR - karta do minusu: 10000101\nMouka hladká: -2,00!";
    // Comparing the two booleans with EXPECT_NE requires exactly one station to show the minus
    // warning.
    EXPECT_NE(a.prompter.texts().contains(warning), b.prompter.texts().contains(warning)) << "only the later saver";
}

// Both stations generate from batch 3. After A saves, B is asked whether to save anyway: "ne"
// stores nothing and keeps B's line, while "ano" stores it under a second number. Flour ends at 5
// - 2 - 2 = 1.
TEST(IssueWorkstations, BothSavingOneBatchAsksTheLaterOne) {
    TestDatabase db;
    addFlourAndSugar(db);
    db.exec("insert into prackalv (identv, jkpov, mnozstvi) values (3, \"100001\", 2)");
    StartedSession a(db, "KUCHYN-1"), b(db, "SKLAD-2");
    auto generated = [&](StartedSession& st) {
        const QString t = st.s().dm.pracTabulka;
        db.exec("insert into " + t + " (jkpov, cislpoloz, text, mnozstvi, nakupcena, mj, datum) values "
                "(\"100001\", \"10000101\", \"Mouka hladká\", 2, 15.5, \"kg\", \"2024-03-04 00:00:00\")");
        auto d = std::make_unique<stock::IssueDocument>(st.s());
        d->Tag = 3;
        d->FormShow();
        d->header().PROVOZOVNA = "1";
        return d;
    };
    auto docA = generated(a);
    auto docB = generated(b);
    ASSERT_TRUE(docA->save());
    b.prompter.clear();
    b.prompter.answer("ne");
    EXPECT_FALSE(docB->save());
    EXPECT_EQ(b.prompter.records().front().message.text,
              "Kumulace norem č. 3 už byla vydána nebo smazána. Uložit výdejku přesto?");
    EXPECT_EQ(db.scalar("select count(*) from vse where typ = \"V\""), "1");
    EXPECT_EQ(docB->lineCount(), 1);
    b.prompter.answer("ano");
    EXPECT_TRUE(docB->save());
    EXPECT_EQ(db.scalar("select count(distinct cislo) from vse where typ = \"V\""), "2");
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 1);
}

// Both workstations reopen one issue: the later save asks, and "přepsat" makes its version stand
// with the balances following it.
TEST(IssueWorkstations, BothReopeningOneIssue) {
    // The stored issue holds 1 and the card holds 4, so the card started from 5. A's change to 2
    // gives 4 - (2 - 1) = 3. B answers "přepsat" to store 3, and the balance becomes 5 - 3 = 2.
    // Taking 3 - 1 from A's result of 3 would have given 1.
    TestDatabase db;
    addFlourAndSugar(db);
    db.exec("insert into vse (cislo, typ, datum, cislpoloz, jkpov, text, mnozstvi, nakupcena, celkem) values "
            "(\"21240001\", \"V\", \"2024-02-01\", \"10000101\", \"100001\", \"Mouka hladká\", 1, 15.5, 15.5)");
    db.exec("update sklkarta set mnoz = 4 where cislokarty = \"10000101\"");
    StartedSession a(db, "KUCHYN-1"), b(db, "SKLAD-2");
    stock::IssueDocument docA(a.s()), docB(b.s());
    for (auto* d : {&docA, &docB}) {
        d->FormShow();
        ASSERT_TRUE(d->oprava([](const QString&) { return std::optional<QString>("21240001"); }));
    }
    a.s().dm.table3.store(0, "MNOZSTVI", 2.0);
    b.s().dm.table3.store(0, "MNOZSTVI", 3.0);
    ASSERT_TRUE(docA.save());
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 3);
    b.prompter.clear();
    b.prompter.answer("přepsat");
    ASSERT_TRUE(docB.save());
    EXPECT_EQ(b.prompter.records().front().message.text,
              "Doklad 21240001 mezitím uložila jiná stanice. Přepsat jej touto verzí?");
    EXPECT_EQ(db.scalar("select group_concat(mnozstvi) from vse where typ = \"V\""), "3.0000");
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 2) << "5 - 3: what the stored movements say";
}

// "Provozovna:" must be a number before a card is picked; "Popis" keeps its 600 characters.
TEST_F(Issue, BadHeaderInput) {
    // Empty text and "12a" are both refused before a card is picked, and the field is cleared.
    // "12" is accepted. The description of 704 characters is stored as its first 600 characters,
    // quotes and backslash included.
    for (const char* typed : {"", "12a"}) {
        prompter().clear();
        doc->header().PROVOZOVNA = typed;
        EXPECT_FALSE(doc->mayPick()) << typed;
        EXPECT_EQ(prompter().lastText(), "Není vyplněno číslo provozovny!");
        EXPECT_EQ(prompter().records().back().message.caption, "Talirka ");
        EXPECT_EQ(doc->header().PROVOZOVNA, "");
    }
    doc->header().PROVOZOVNA = "12";
    EXPECT_TRUE(doc->mayPick());
    issueLine(session(), *doc, "10000101", 1);
    doc->header().POPIS = QString("\"'\\ ") + QString(700, QChar(u'ž'));
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(db->scalar("select popis from vse where typ = \"V\""), (QString("\"'\\ ") + QString(700, QChar(u'ž'))).left(600));
}
