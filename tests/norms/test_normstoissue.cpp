// "Normy do výdejky": an accumulation checked against the stock, split among the groups and over
// the cards, handed to the issue window as its lines.
#include "normsfixture.h"

#include "norms/normsplit.h"
#include "norms/normstoissue.h"

#include <QDir>
#include <QFile>

using namespace testing_support;
using namespace stock_test;
using namespace norms_test;

namespace {

// Each test has canteens A and B, a session as KUCHYN, the groups from addGroups and a fresh
// generator whose openFile only records the path, so a shortage list is never shown in a viewer.
class NormsToIssueTest : public DbTest {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>();
        db->addCanteen("ZŠ Lipová", "A");
        db->addCanteen("MŠ Javorová", "B");
        started = std::make_unique<StartedSession>(*db, "KUCHYN");
        addGroups(*db);
        gen = std::make_unique<norms::NormsToIssue>(session());
        gen->openFile = [this](const QString& path) { opened << path; };
    }
    // The generated lines: group, card, "malo", quantity, price.
    QString lines() {
        return scalarOn(session().conn(),
                        "select group_concat(concat_ws('|', SKUPINA, CISLPOLOZ, ICO, MNOZSTVI, "
                        "NAKUPCENA) order by id separator ';') from prac_n");
    }
    // The shortage list is written to _chybi.txt in the program directory.
    QString listPath() { return session().env.inProgramDir("_chybi.txt"); }
    std::unique_ptr<norms::NormsToIssue> gen;
    QStringList opened;
};

struct SplitCase : NamedCase {
    QList<std::tuple<QString, double, double>> cards; // card, price, balance
    QList<AccumulationRow> rows;
    const char* answer; // to the shortage question, "" for none
    const char* expected;
};

class Split : public NormsToIssueTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Split, GivesTheIssueLinesPerGroupAndCard) {
    const SplitCase& c = GetParam();
    for (const auto& [card, price, balance] : c.cards)
        addCard(*db, card, price, balance);
    addAccumulation(*db, 7, c.rows);
    if (*c.answer) prompter().answer(c.answer);
    // Generating from accumulation 7 must succeed in every case, including those that stop at the
    // shortage question and are answered "pokračovat".
    ASSERT_TRUE(gen->generate(7));
    EXPECT_EQ(lines(), c.expected);
    EXPECT_TRUE(prompter().allAnswersUsed());
    EXPECT_EQ(gen->popis, "Guláš(30/1), ");
    // The cards themselves change only when the issue is saved.
    for (const auto& [card, price, balance] : c.cards)
        EXPECT_EQ(stock_test::balance(*db, card), balance) << card.toStdString();
}

// The flour article 100001 with its need q and each group's share in percent.
const AccumulationRow flour(double q, QMap<int, double> shares) {
    return {"100001", "Mouka hladká", q, shares};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(
        SplitCase{{"SmallestBalanceFirst"},
                  {{"10000101", 10, 2}, {"10000102", 12, 10}},
                  {flour(4, {{1, 75}, {2, 25}})},
                  "",
                  "1|10000101||2.0000|10.0000;1|10000102||1.0000|12.0000;2|10000102||1.0000|12.0000"},
        SplitCase{{"RoundingRestOnTheLastGroup"},
                  {{"10000101", 10, 5}},
                  {flour(1, {{1, 33.3334}, {2, 33.3333}, {3, 33.3333}})},
                  "",
                  "1|10000101||0.3333|10.0000;2|10000101||0.3333|10.0000;3|10000101||0.3334|10.0000"},
        SplitCase{{"NeedToThreePlacesSharesToFour"},
                  {{"10000101", 10, 5}},
                  {flour(1.0005, {{1, 50}, {2, 50}})},
                  "",
                  "1|10000101||0.5003|10.0000;2|10000101||0.5007|10.0000"},
        SplitCase{{"NoStockAShortageLinePerGroup"},
                  {},
                  {flour(4, {{1, 75}, {2, 25}})},
                  "pokračovat",
                  "1||malo|3.0000|0.0000;2||malo|1.0000|0.0000"},
        SplitCase{{"CardsThenTheShortage"},
                  {{"10000101", 10, 0.5}, {"10000102", 12, 0.3}},
                  {flour(1, {{1, 100}})},
                  "pokračovat",
                  "1|10000102||0.3000|12.0000;1|10000101||0.5000|10.0000;1||malo|0.2000|0.0000"},
        SplitCase{{"GroupZeroOnlyIssuedWithoutGroup"},
                  {{"10000101", 10, 5}},
                  {flour(2, {{0, 100}})},
                  "",
                  "0|10000101||2.0000|10.0000"},
        SplitCase{{"RevisedToZeroGivesNoLine"}, {{"10000101", 10, 5}}, {flour(0, {{1, 100}})}, "", ""},
        // 0.0014 needs 0.001; group 1's part to four places, 0.0011, would leave -0.0001 to group 2.
        SplitCase{{"TinyNeedGivesNoNegativeLine"},
                  {{"10000101", 10, 5}},
                  {flour(0.0014, {{1, 80}, {2, 20}})},
                  "",
                  "1|10000101||0.0010|10.0000"},
        SplitCase{{"TinyNeedGivesNoNegativeShortage"},
                  {},
                  {flour(0.0014, {{1, 80}, {2, 20}})},
                  "pokračovat",
                  "1||malo|0.0010|0.0000"},
        SplitCase{{"ArticlesAndDaysInTheAccumulationsOrder"},
                  {{"10000101", 10, 5}, {"10000201", 20, 5}},
                  {{"100002", "Cukr", 1, {{2, 100}}},
                   flour(1, {{1, 100}}),
                   {"100002", "Cukr", 2, {{1, 100}}, kDay.addDays(1)}},
                  "",
                  "2|10000201||1.0000|20.0000;1|10000101||1.0000|10.0000;1|10000201||2.0000|20.0000"}),
    CaseName());

// Quotes and backslashes in the article name and in the description pass through to the line and
// to popis as typed; the date is the accumulation's day, and TYP and CISLO stay empty.
TEST_F(NormsToIssueTest, TheLinesCarryTheArticleTheDayAndTheDescriptionAsTyped) {
    addCard(*db, "10000101", 10, 5);
    addAccumulation(*db, 3, {{"100001", "Mouka \"00\" \\ hladká", 1, {{1, 100}}}},
                    "Knedlík \"bílý\" \\(30/1)");
    ASSERT_TRUE(gen->generate(3));
    EXPECT_EQ(scalarOn(session().conn(),
                       "select concat_ws('|', JKPOV, TEXT, MJ, date(DATUM), TYP, CISLO) from prac_n"),
              "100001|Mouka \"00\" \\ hladká|kg|2024-03-06||");
    EXPECT_EQ(gen->popis, "Knedlík \"bílý\" \\(30/1)");
    EXPECT_EQ(gen->lineCount, 1);
}

// The issue window shows what the lines are worth before the save computes it again.
TEST_F(NormsToIssueTest, TheLinesCarryTheirValue) {
    addCard(*db, "10000101", 12.5, 0.3);
    addCard(*db, "10000102", 0.3333, 10);
    addAccumulation(*db, 2, {flour(1.5, {{1, 100}})});
    ASSERT_TRUE(gen->generate(2));
    // Card 101 has the smaller balance and goes first: 0.3 at 12.5 is 3.75; the remaining 1.2 from
    // card 102 at 0.3333 is 0.39996, stored as 0.40.
    EXPECT_EQ(scalarOn(session().conn(),
                       "select group_concat(concat_ws('|', CISLPOLOZ, MNOZSTVI, CELKEM) order by id separator ';') from prac_n"),
              "10000101|0.3000|3.75;10000102|1.2000|0.40");
}

TEST_F(NormsToIssueTest, EightyCardsOfATenthGiveEightyLines) {
    // Eighty card numbers 10000101 to 10000180; arg pads i to two digits with zeros.
    for (int i = 1; i <= 80; ++i)
        addCard(*db, QString("100001%1").arg(i, 2, 10, QChar('0')), 10, 0.1);
    addAccumulation(*db, 1, {flour(8, {{1, 100}})});
    ASSERT_TRUE(gen->generate(1));
    // Eighty tenths cover the need of 8 exactly: one line per card, summing to 8.0000, and no
    // shortage line.
    EXPECT_EQ(scalarOn(session().conn(),
                       "select concat(count(*), '|', sum(MNOZSTVI), '|', sum(ICO = 'malo')) from prac_n"),
              "80|8.0000|0");
}

// The split takes its balances from the CardStock it is given: of the 4 needed, group 1's 3
// empties card 101 (2) and takes 1 from 102, and group 2's 1 takes another from 102, leaving 102
// with 8 and 101 out of the available list.
TEST(CardCopy, TheSplitConsumesTheCopyOfTheCards) {
    norms::CardStock cards;
    cards.add("100001", "10000101", norms::toUnits(2), 10);
    cards.add("100001", "10000102", norms::toUnits(10), 12);
    norms::AccumulationLine l;
    l.jkpov = "100001";
    l.ucelkem = norms::toUnits(4);
    l.shares[1] = norms::toUnits(75);
    l.shares[2] = norms::toUnits(25);
    const auto portions = norms::splitAccumulation({l}, cards);
    ASSERT_EQ(portions.size(), 3u);
    const auto left = cards.available("100001");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->cislokarty, "10000102");
    EXPECT_EQ(left[0]->mnoz, norms::toUnits(8));
}

// Another workstation issued the accumulation after this one listed it: the user is told so, and
// no empty issue is generated.
TEST_F(NormsToIssueTest, AnAccumulationIssuedMeanwhileIsToldNotGeneratedEmpty) {
    addCard(*db, "10000101", 10, 4);
    addAccumulation(*db, 1, {flour(4, {{1, 100}})});
    norms::AccumulationList list(session());
    list.open();
    const auto chosen = list.choose({0});
    ASSERT_EQ(chosen, 1);
    db->exec("delete from prackalv where identv = 1"); // the other workstation's issue saved
    // generate looks for the accumulation again and, finding it gone, returns false with one
    // message, no lines and no list opened.
    EXPECT_FALSE(gen->generate(*chosen));
    EXPECT_EQ(prompter().texts(),
              QStringList({"Kumulace norem č. 1 už byla vydána nebo smazána na jiné stanici, výdejku z ní nelze "
                           "vytvořit."}));
    EXPECT_EQ(gen->lineCount, 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(NormsToIssueTest, WithoutShortageNoListAndNoQuestion) {
    addCard(*db, "10000101", 10, 4);
    addAccumulation(*db, 1, {flour(4, {{1, 100}})});
    // Stock of 4 covers the need of 4, so generate asks nothing and writes no _chybi.txt.
    ASSERT_TRUE(gen->generate(1));
    EXPECT_TRUE(prompter().texts().isEmpty());
    EXPECT_FALSE(QFile::exists(listPath()));
    EXPECT_TRUE(opened.isEmpty());
}

// Flour stock is 2.5 against a need of 3 + 1, so 1.5 is missing; article 1000040000001 has no card
// at all; Cukr's card, added after the accumulation, covers its 1, so Cukr is not listed.
TEST_F(NormsToIssueTest, ShortagesAreListedOpenedAndStoppingChangesNothing) {
    addCard(*db, "10000101", 10, 2.5);
    addCard(*db, "10000102", 10, 0);                                               // no stock: not counted
    const QString longName = "Brambory konzumní žluté, varné typ B, pytel 25 kgx"; // 50 characters
    addAccumulation(*db, 4,
                    {flour(3, {{1, 100}}),
                     flour(1, {{2, 100}}),
                     {"1000040000001", longName, 15000, {{1, 100}}},
                     {"100002", "Cukr", 1, {{1, 100}}}});
    addCard(*db, "10000201", 20, 1);
    // Another canteen's accumulation under another number is no part of it.
    addAccumulation(*db, 5, {flour(100, {{1, 100}})}, "", "B");
    // A row already in the session's issue buffer, which must survive the stop.
    db->exec("insert into " + session().dm.pracTabulka + " (JKPOV, MNOZSTVI) values (\"100009\", 1)");
    // "zpět" stops, and generate returns false.
    prompter().answer("zpět");

    EXPECT_FALSE(gen->generate(4));

    // Each listed line: the article number padded to 10 characters (a longer one is not cut), the
    // name padded to 50, then the missing quantity right-aligned in 15 with a minus sign and a
    // decimal comma; that is 6 + 4 for 100001, 12 + 38 for its name, and 11 + 4 for "-1,5".
    const QByteArray expected = QString("CHYBĚJÍCÍ POLOŽKY NA SKLADĚ\n"
                                        "\n"
                                        "1000040000001" +
                                        longName + QString(9, ' ') + "-15000\n" + "100001" + QString(4, ' ') +
                                        "Mouka hladká" + QString(38, ' ') + QString(11, ' ') +
                                        "-1,5\n"
                                        "\n"
                                        "DOPLŇTE, UPRAVTE PŘED POKRAČOVÁNÍM!\n")
                                    .toUtf8();
    QFile f(listPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_EQ(opened, QStringList{listPath()});
    ASSERT_EQ(prompter().records().size(), 1u);
    const auto& q = prompter().records().front().message;
    EXPECT_EQ(q.text, "POZOR - pokud budete pokračovat, vystavujete se riziku nekonzistence konečných stavů. "
                      "Opravdu pokračovat?");
    // A stop icon, with the buttons in this order.
    EXPECT_EQ(q.icon, ui::Icon::Stop);
    EXPECT_EQ(q.buttons, (QStringList{"pokračovat", "zpět"}));
    // The missing articles with the question itself, whether a viewer opened the file or not, and
    // Enter answers "zpět".
    EXPECT_EQ(q.details, QString::fromUtf8(expected) + "\nSeznam je uložen v souboru " + QDir::toNativeSeparators(listPath()));
    EXPECT_EQ(q.buttons.value(q.defaultButton), "zpět");
    // Nothing changed: no generated lines, the buffer as it was, the accumulation kept.
    EXPECT_FALSE(session().conn().succeeds("select 1 from prac_n"));
    EXPECT_EQ(db->scalar("select group_concat(JKPOV) from " + session().dm.pracTabulka), "100009");
    // Accumulation 4 keeps all four of its rows.
    EXPECT_EQ(db->scalar("select count(*) from prackalv where identv = 4"), "4");
}

TEST_F(NormsToIssueTest, AListThatCannotBeWrittenIsToldAndTheQuestionStillAsked) {
    addAccumulation(*db, 1, {flour(1, {{1, 100}})});
    // A directory in the list's place makes the file impossible to write.
    ASSERT_TRUE(QDir(session().env.programDir).mkdir("_chybi.txt"));
    prompter().answer("pokračovat");
    ASSERT_TRUE(gen->generate(1));
    const QStringList texts = prompter().texts();
    // The failure is told first and the question is still asked; nothing is opened, and
    // "pokračovat" gives the shortage line.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("Seznam chybějících položek nelze zapsat do souboru " + listPath()))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith("POZOR - pokud budete pokračovat"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(lines(), "1||malo|1.0000|0.0000");
}

TEST_F(NormsToIssueTest, TheWorkingWindowIsHiddenForTheQuestionAndFollowsTheArticles) {
    addAccumulation(*db, 1, {flour(1, {{1, 100}}), {"100002", "Cukr", 1, {{1, 100}}}});
    QStringList seen;
    // The recorded order: the working window hidden before the question and shown after it, then
    // one progress call per article with its 0-based row and the row count.
    gen->working = [&seen](bool visible) { seen << (visible ? "shown" : "hidden"); };
    gen->progress = [&seen](int row, int rows, const QString& text) {
        seen << QString("%1/%2 %3").arg(row).arg(rows).arg(text);
    };
    prompter().answer("pokračovat");
    ASSERT_TRUE(gen->generate(1));
    EXPECT_EQ(seen, (QStringList{"hidden", "shown", "0/2 Mouka hladká", "1/2 Cukr"}));
}

// TForm15's list: the canteen's accumulations, one choice, deleting the selected ones.
class AccumulationListTest : public NormsToIssueTest {
protected:
    void SetUp() override {
        NormsToIssueTest::SetUp();
        // Canteen A has accumulations 1 and 2, the second a day later; accumulation 3 belongs to
        // canteen B and must not be listed.
        addAccumulation(*db, 1, {flour(1, {{1, 100}}), {"100002", "Cukr", 1, {{1, 100}}}});
        addAccumulation(*db, 2, {{"100001", "Mouka hladká", 2, {{1, 100}}, kDay.addDays(1)}});
        addAccumulation(*db, 3, {flour(3, {{1, 100}})}, "", "B");
        list = std::make_unique<norms::AccumulationList>(session());
        list->open();
    }
    QString shown() {
        // The identv of each listed row, joined by commas.
        QStringList r;
        for (int i = 0; i < list->list.rowCount(); ++i)
            r << list->list.valueAt(i, "identv").toString();
        return r.join(",");
    }
    std::unique_ptr<norms::AccumulationList> list;
};

TEST_F(AccumulationListTest, ShowsTheCanteensAccumulationsWithTheCursorOnTheLast) {
    EXPECT_EQ(shown(), "1,2");
    // recNo is 0-based: 1 is the second and last row.
    EXPECT_EQ(list->list.recNo(), 1);
}

TEST_F(AccumulationListTest, ExactlyOneRowMustBeChosen) {
    // No row and two rows are refused alike, with the same message and no choice made.
    for (const QList<int>& rows : {QList<int>{}, QList<int>{0, 1}}) {
        prompter().clear();
        EXPECT_FALSE(list->choose(rows));
        EXPECT_EQ(prompter().texts(), QStringList{"Vyberte pouze jednu kumulaci"});
    }
    // One row gives that row's identv.
    EXPECT_EQ(list->choose({0}), 1);
}

TEST_F(AccumulationListTest, DeletingAsksAndRemovesOnlyTheSelected) {
    // An empty selection is refused before any question.
    EXPECT_FALSE(list->smazat({}));
    EXPECT_EQ(prompter().lastText(), "Vyberte alespoň jednu kumulaci");
    prompter().answer("storno");
    // "storno" deletes nothing: all three accumulations remain.
    EXPECT_FALSE(list->smazat({0}));
    EXPECT_EQ(prompter().lastText(), "Opravdu smazat vybrané kumulace?");
    EXPECT_EQ(prompter().records().back().message.buttons, (QStringList{"OK", "storno"}));
    EXPECT_EQ(db->scalar("select group_concat(distinct identv order by identv) from prackalv"), "1,2,3");
    prompter().answer("OK");
    // "OK" deletes accumulation 1 only, canteen B's 3 stays, and the reloaded list shows 2.
    EXPECT_TRUE(list->smazat({0}));
    EXPECT_EQ(db->scalar("select group_concat(distinct identv order by identv) from prackalv"), "2,3");
    EXPECT_EQ(shown(), "2");
}

} // namespace
