// Documents, balances and numbers when several workstations work on one database, and when a
// save is refused or fails half way.
#include "stockfixture.h"

#include "cards/cardnumbering.h"
#include "cards/cardopening.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

using namespace testing_support;
using namespace stock_test;

namespace {

// A stored receipt line written as a save writes it; the card's balance is raised as a save would.
void storeReceiptLine(TestDatabase& db, const QString& cislo, const QString& datum, const QString& card,
                      double quantity, double price) {
    // Writes one stored receipt line. The group (jkpov) is the card's first six characters, and
    // the total is quantity times price: card "10000101" with 2 at 15.5 gives group "100001" and
    // total 31. The date gets a midnight time.
    db.exec(QString("insert into vse (cislo, typ, datum, cislpoloz, jkpov, text, mnozstvi, nakupcena, celkem, "
                    "dodavatel) values (%1, \"P\", %2, %3, %4, \"zboží\", %5, %6, %7, \"Mlýn\")")
                .arg(sql::q(cislo), sql::q(datum + " 00:00:00"), sql::q(card), sql::q(card.left(6)),
                     sql::num(quantity), sql::num(price), sql::num(quantity * price)));
    // Raises mnoz on every sklkarta row carrying this card number. With a duplicated card number
    // both rows would rise, unlike the save tested in ADuplicateCardNumberMovesOneCard.
    db.exec(QString("update sklkarta set mnoz = mnoz + %1 where cislokarty = %2").arg(sql::num(quantity), sql::q(card)));
}

// Joins the receipt's lines in id order as "card|quantity|date", separated by commas, e.g.
// "10000101|2.0000|2024-01-02". Only rows of type "P" under that number count.
QString storedLines(TestDatabase& db, const QString& cislo) {
    return db.scalar("select group_concat(concat_ws('|', cislpoloz, mnozstvi, date(datum)) order by id) from vse "
                     "where typ = \"P\" and cislo = " +
                     sql::q(cislo));
}

// The answer handed to oprava's chooser: always the given number, whatever the chooser is shown.
std::optional<QString> pick(const QString& cislo) {
    return cislo;
}

// Two sessions with different workstation names share one test database. Flour and sugar are added
// before either session starts, so both see the same cards.
class Workstations : public ::testing::Test {
protected:
    void SetUp() override {
        addFlourAndSugar(db);
        a = std::make_unique<StartedSession>(db, "KUCHYN-1");
        b = std::make_unique<StartedSession>(db, "SKLAD 2");
    }
    // Each call gives the caller a new receipt on that session's workstation, shown first and then
    // given the fixture's header.
    std::unique_ptr<stock::ReceiptDocument> open(StartedSession& st) {
        auto doc = std::make_unique<stock::ReceiptDocument>(st.s());
        doc->FormShow();
        fillHeader(*doc);
        return doc;
    }
    TestDatabase db;
    std::unique_ptr<StartedSession> a, b;
};

} // namespace

// Receipt 20230005 re-dated into 2024 makes 20230006 the next number by date; that number is held
// by a stored receipt, which the new one must neither replace nor take stock from.
TEST_F(Workstations, ANewReceiptAfterAReDatingLeavesTheStoredOnesAlone) {
    // Flour starts at 5 and sugar at 10 (see the balances in GuardWithRefusedSave and
    // AConnectionKilledDuringTheSaveRunsItAgainOnce). These two stored receipts raise them to 7
    // and 13.
    storeReceiptLine(db, "20230005", "2023-06-01", "10000101", 2, 15.5);
    storeReceiptLine(db, "20230006", "2023-06-02", "10000201", 3, 22.9);
    auto doc = open(*a);
    // The chooser lambda ignores the text it is given and always picks 20230005.
    ASSERT_TRUE(doc->oprava([](const QString&) { return pick("20230005"); }));
    doc->header().DATUM = QDate(2024, 1, 2);
    // Calling DateEdit1Exit after setting DATUM acts as leaving the date field, which is where the
    // number is chosen by date.
    doc->DateEdit1Exit();
    ASSERT_EQ(doc->header().CISLO, "20230005") << "a reopened document keeps its number";
    ASSERT_TRUE(doc->save());

    // Re-dating the same buffer after its save leads to a new document: 20230005 and 20230006 are
    // both held, so the next free number is 20230007.
    doc->header().DATUM = QDate(2024, 3, 1);
    doc->DateEdit1Exit();
    EXPECT_EQ(doc->header().CISLO, "20230007") << "the next number of 2024 that no receipt holds";
    // The header is filled again after the renumbering, before the new line goes in.
    fillHeader(*doc);
    receiveLine(a->s(), *doc, "10000201", 1);
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(a->prompter.lastText(), "Doklad byl uložen");

    EXPECT_EQ(storedLines(db, "20230005"), "10000101|2.0000|2024-01-02");
    EXPECT_EQ(storedLines(db, "20230006"), "10000201|3.0000|2023-06-02");
    EXPECT_EQ(storedLines(db, "20230007"), "10000201|1.0000|2024-03-01");
    // 5 + 2 = 7: saving the reopened 20230005 again does not count its 2 a second time.
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 7);
    // 10 + 3 from 20230006 + 1 from 20230007 = 14. The new receipt took nothing from 20230006.
    EXPECT_DOUBLE_EQ(balance(db, "10000201"), 14);
}

namespace {
// savedAs holds "NOW" where the current year's four digits go. notice tells whether the
// renumbering message is expected instead of the plain "saved".
struct NoticeCase : NamedCase {
    bool otherSavesFirst; // the second workstation saves the shown number meanwhile
    bool yearTypedOnly;   // the year changed in "Datum:" without leaving the field
    const char* savedAs;
    bool notice;
};
class RenumberingNotice : public Workstations, public ::testing::WithParamInterface<NoticeCase> {};
} // namespace

// Workstation a shows a number. Workstation b may save first, and either may only have its date
// typed into 2024 without leaving the field.
TEST_P(RenumberingNotice, OnlyWhenTheShownNumberWasTakenMeanwhile) {
    const auto& c = GetParam();
    auto docA = open(*a);
    receiveLine(a->s(), *docA, "10000101", 2);
    if (c.otherSavesFirst) {
        auto docB = open(*b);
        receiveLine(b->s(), *docB, "10000201", 1);
        // The date is set without DateEdit1Exit, so b's shown number is not chosen again for 2024
        // before its save.
        if (c.yearTypedOnly) docB->header().DATUM = QDate(2024, 5, 5);
        ASSERT_TRUE(docB->save());
    }
    if (c.yearTypedOnly) docA->header().DATUM = QDate(2024, 5, 6);
    // Taken before the save, so the notice can be checked to name the number that was shown.
    const QString shown = docA->header().CISLO;
    ASSERT_TRUE(docA->save());
    // "NOW0002" becomes the first four characters of receiptNumber(0) followed by "0002".
    const QString expected = QString(c.savedAs).replace("NOW", receiptNumber(0).left(4));
    EXPECT_EQ(db.scalar("select cislo from vse where cislpoloz = \"10000101\""), expected);
    if (c.notice)
        EXPECT_EQ(a->prompter.lastText(), "Doklad byl uložen pod číslem " + expected + ". Číslo " + shown +
                                              " mezitím dostal doklad uložený na jiné stanici.");
    else
        EXPECT_EQ(a->prompter.lastText(), "Doklad byl uložen");
}

// Alone: the year's first number, no notice. Taken meanwhile: the next number, with the notice. A
// typed 2024 date: numbered in 2024, and no notice even when b took 20240001 first.
INSTANTIATE_TEST_SUITE_P(Cases, RenumberingNotice,
                         ::testing::Values(NoticeCase{"alone", false, false, "NOW0001", false},
                                           NoticeCase{"number_taken_meanwhile", true, false, "NOW0002", true},
                                           NoticeCase{"only_the_year_changed", false, true, "20240001", false},
                                           NoticeCase{"year_changed_on_both", true, true, "20240002", false}),
                         CaseName());

namespace {
// message is a function because exhaustedMessage is only computed when the case runs. arrange
// prepares the database after the document is opened.
struct RefusalCase : NamedCase {
    bool totalPrice = false;
    double flourQuantity = 2;
    bool lastWithoutArticle = false;   // a last line with a quantity typed but no article
    std::function<void(TestDatabase&)> arrange;
    std::function<QString()> message;
};
class GuardWithRefusedSave : public Workstations, public ::testing::WithParamInterface<RefusalCase> {};

} // namespace

// "ano" to the guard question with a save that does not go through acts as "storno".
TEST_P(GuardWithRefusedSave, KeepsEveryLine) {
    // Each case answers "ano" to the closing question, then has the save refused in its own way.
    const auto& c = GetParam();
    auto doc = open(*a);
    if (c.arrange) c.arrange(db);
    doc->vpc = c.totalPrice;
    receiveLine(a->s(), *doc, "10000201", 1);
    receiveLine(a->s(), *doc, "10000101", c.flourQuantity);
    if (c.totalPrice) {
        typeInto(a->s(), *doc, 0, "CELKEM", 30);
        typeInto(a->s(), *doc, 1, "CELKEM", 10);
    }
    // A new line with only a quantity, for the "bad fill" refusal.
    if (c.lastWithoutArticle) {
        doc->newLine();
        typeInto(a->s(), *doc, doc->lineCount() - 1, "MNOZSTVI", 1);
    }
    const int lines = doc->lineCount();
    const QString number = doc->header().CISLO;
    // The wait for a held save lock is cut to one second so the lock case fails quickly. It is put
    // back right after konec, before any assertion.
    const int saved = stock::DocumentCounter::waitSeconds;
    stock::DocumentCounter::waitSeconds = 1;
    a->prompter.answer("ano");
    const bool closes = doc->konec();
    stock::DocumentCounter::waitSeconds = saved;
    // Ends any transaction still open on the test database's connection before the counts below
    // are read.
    db.exec("rollback");

    EXPECT_FALSE(closes);
    // The first prompt recorded is the guard question. The last one is the refusal, checked next.
    EXPECT_EQ(a->prompter.records().front().message.text, "Uložit aktuelní doklad?");
    EXPECT_EQ(a->prompter.lastText(), c.message());
    EXPECT_EQ(doc->lineCount(), lines);
    EXPECT_TRUE(doc->hasArticle());
    EXPECT_EQ(doc->header().CISLO, number);
    // No receipt row was stored, and flour keeps its starting 5.
    EXPECT_EQ(db.scalar("select count(*) from vse where typ = \"P\""), "0");
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardWithRefusedSave,
    ::testing::Values(
        RefusalCase{{"bad_fill"}, false, 2, true, {}, [] { return QString("Nelze uložit, špatné vyplnění hodnot"); }},
        RefusalCase{{"zero_values"}, false, 0, false, {}, [] { return QString("Nelze uložit, nulové hodnoty!"); }},
        RefusalCase{{"no_free_card_number"},
                    true,
                    3,
                    false,
                    [](TestDatabase& db) {
                        // Adds cards 10000102 to 10000199 (n = 2 gives "10000102"). With 10000101
                        // already there, every two-digit number in group 100001 is taken.
                        for (int n = 2; n <= 99; ++n)
                            addCard(db, QString("100001%1").arg(n, 2, 10, QChar('0')), 1, 0);
                    },
                    [] { return cards::CardNumbering::exhaustedMessage("100001"); }},
        RefusalCase{{"save_lock_held_elsewhere"},
                    false,
                    2,
                    false,
                    [](TestDatabase& db) { holdDocumentCounter(db.admin(), stock::DocumentKind::receipt()); },
                    [] {
                        // The text expected when the document counter is held on another
                        // connection.
                        return QString(
                            "Doklad nelze uložit, jiná stanice právě ukládá doklad. Uložte jej prosím znovu.");
                    }},
        RefusalCase{{"statement_refused_by_the_server"},
                    false,
                    2,
                    false,
                    [](TestDatabase& db) {
                        // The trigger refuses every insert into vse with SQLSTATE 45000. Its
                        // message_text is expected after the save's error prefix.
                        db.exec("create trigger vse_refuse before insert on vse for each row "
                                "signal sqlstate '45000' set message_text = 'insert refused'");
                    },
                    [] { return QString("Doklad se nepodařilo uložit:\ninsert refused"); }}),
    CaseName());

namespace {
// Saves `doc` on workstation a while another connection holds card 10000101: once the save waits
// for that row, `meanwhile` runs, a's connection is killed and the row let go.
bool saveKilledWhileWaitingForACard(TestDatabase& db, StartedSession& a, stock::DocumentBuffer& doc,
                                    const std::function<void()>& meanwhile = {}) {
    // The server's id of workstation a's connection, used to find it in the process list and to
    // kill it.
    const QString victim = a.s().conn().query("select connection_id() as id").text(0, "id");
    db::Connection holder, killer;
    holder.open(db.params());
    killer.open(db.params());
    // holder locks card 10000101's row in an open transaction, so a's update of that card waits.
    holder.exec("start transaction");
    holder.exec("select mnoz from sklkarta where cislokarty = \"10000101\" for update");
    // Polls up to 200 times, 25 ms apart (about 5 s), until a's connection is running an update of
    // sklkarta. After that, or when time is up, it runs meanwhile, kills a's connection and
    // releases the lock.
    std::thread k([&] {
        for (int i = 0; i < 200; ++i) {
            const auto rs = killer.query("select count(*) as n from information_schema.processlist where id = " +
                                         victim + " and info like 'update sklkarta%'");
            if (rs.integer(0, "n") > 0) break;
            QThread::msleep(25);
        }
        if (meanwhile) meanwhile();
        killer.exec("kill connection " + victim);
        // The other workstation finishes its work meanwhile.
        holder.exec("rollback");
    });
    // Blocks on the main thread until the kill ends the wait.
    const bool saved = doc.save();
    // Joined before returning, because the thread uses holder, killer and victim from this frame.
    k.join();
    return saved;
}
} // namespace

// The connection dies while the save waits for a card row another workstation holds: the server
// rolls the half-written document back, and the save, finding nothing of it stored, runs again
// whole on a new connection: the document stands once, with every line.
TEST_F(Workstations, AConnectionKilledDuringTheSaveRunsItAgainOnce) {
    auto doc = open(*a);
    receiveLine(a->s(), *doc, "10000101", 2);
    receiveLine(a->s(), *doc, "10000201", 1);
    ASSERT_TRUE(saveKilledWhileWaitingForACard(db, *a, *doc)) << a->prompter.lastText().toStdString();
    EXPECT_EQ(a->prompter.lastText(), "Doklad byl uložen");
    // Two rows under one number: the save ran again whole exactly once, with nothing doubled.
    EXPECT_EQ(db.scalar("select count(*) from vse where typ = \"P\""), "2");
    EXPECT_EQ(db.scalar("select count(distinct cislo) from vse where typ = \"P\""), "1");
    // 5 + 2 and 10 + 1: each balance was raised once.
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 7);
    EXPECT_DOUBLE_EQ(balance(db, "10000201"), 11);
}

// The same, while another workstation stores a document of as many lines under the very number
// the cut-off save had taken (on a cluster: the node that died held the number's counter). Those
// rows are not the save's own: it runs again under the next number, and both documents stand.
TEST_F(Workstations, AnotherDocumentUnderTheNumberIsNotTakenForTheCutOffSave) {
    auto doc = open(*a);
    receiveLine(a->s(), *doc, "10000101", 2);
    receiveLine(a->s(), *doc, "10000201", 1);
    // The number the cut-off save had taken, captured before the save starts.
    const QString number = doc->header().CISLO;
    db::Connection other;
    other.open(db.params());
    // Two foreign rows, as many as the document has lines, go in under that number before a's
    // connection is killed.
    const bool saved = saveKilledWhileWaitingForACard(db, *a, *doc, [&] {
        for (int line = 0; line < 2; ++line)
            other.exec("insert into vse (cislo, typ, datum, cislpoloz, jkpov, text, mnozstvi, nakupcena, celkem, "
                       "dodavatel) values (" + sql::q(number) +
                       ", \"P\", now(), \"10000301\", \"100003\", \"cizí\", 1, 1, 1, \"Jiný dodavatel\")");
    });

    ASSERT_TRUE(saved) << a->prompter.lastText().toStdString();
    // The foreign rows stay under the number. The save did not take them for its own.
    EXPECT_EQ(db.scalar("select group_concat(dodavatel order by id) from vse where typ = \"P\" and cislo = " +
                        sql::q(number)),
              "Jiný dodavatel,Jiný dodavatel");
    // Rows under any other number are a's two lines, all under one new number.
    const QString others = " from vse where typ = \"P\" and cislo <> " + sql::q(number);
    EXPECT_EQ(db.scalar("select group_concat(concat(cislpoloz, '|', mnozstvi) order by id)" + others),
              "10000101|2.0000,10000201|1.0000");
    EXPECT_EQ(db.scalar("select count(distinct cislo)" + others), "1");
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 7);
    EXPECT_DOUBLE_EQ(balance(db, "10000201"), 11);
}

namespace {
struct BothReopenCase : NamedCase {
    const char* answer;
    const char* stored; // quantity stored in the end
    double balance;
    bool secondSaved;
};
class ReopenedTwice : public Workstations, public ::testing::WithParamInterface<BothReopenCase> {};
} // namespace

// Receipt 20240001 holds 2 kg of flour, so flour is at 7. a reopens it and saves 3, bringing flour
// to 8. Then b's save of 4 is asked about before it replaces a's version.
TEST_P(ReopenedTwice, TheLaterSaveAsksBeforeReplacing) {
    const auto& c = GetParam();
    storeReceiptLine(db, "20240001", "2024-02-01", "10000101", 2, 15.5);
    auto docA = open(*a);
    auto docB = open(*b);
    ASSERT_TRUE(docA->oprava([](const QString&) { return pick("20240001"); }));
    ASSERT_TRUE(docB->oprava([](const QString&) { return pick("20240001"); }));
    typeInto(a->s(), *docA, 0, "MNOZSTVI", 3);
    typeInto(b->s(), *docB, 0, "MNOZSTVI", 4);
    ASSERT_TRUE(docA->save());
    b->prompter.clear();
    b->prompter.answer(c.answer);
    EXPECT_EQ(docB->save(), c.secondSaved);
    EXPECT_EQ(b->prompter.records().front().message.text,
              "Doklad 20240001 mezitím uložila jiná stanice. Přepsat jej touto verzí?");
    EXPECT_EQ(b->prompter.records().front().message.buttons, QStringList({"přepsat", "zpět"}));
    // Going back keeps a's 3 and flour at 8. Replacing stores 4, and flour rises 3 → 4 to 9.
    EXPECT_EQ(storedLines(db, "20240001"), QString("10000101|%1|2024-02-01").arg(c.stored));
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), c.balance);
    if (!c.secondSaved) {
        // Going back leaves b's document reopened, with one line and its typed 4 kept in table3.
        EXPECT_EQ(docB->lineCount(), 1);
        EXPECT_DOUBLE_EQ(b->s().dm.table3.number("MNOZSTVI"), 4);
        EXPECT_TRUE(docB->reopened());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReopenedTwice,
                         ::testing::Values(BothReopenCase{"back_writes_nothing", "zpět", "3.0000", 8, false},
                                           BothReopenCase{"replace", "přepsat", "4.0000", 9, true}),
                         CaseName());

// Old data may hold one card number twice: a receipt moves one of them, the first.
TEST_F(Workstations, ADuplicateCardNumberMovesOneCard) {
    // A second sklkarta row with card number 10000101 and quantity 1.
    addCard(db, "10000101", 15.5, 1);
    ASSERT_EQ(db.scalar("select count(*) from sklkarta where cislokarty = \"10000101\""), "2");
    auto doc = open(*a);
    receiveLine(a->s(), *doc, "10000101", 2);
    ASSERT_TRUE(doc->save());
    // Only the first row by id rises, 5 + 2 = 7. The duplicate keeps its 1.
    EXPECT_EQ(db.scalar("select group_concat(mnoz order by id) from sklkarta where cislokarty = \"10000101\""),
              "7.0000,1.0000");
}

// "nová karta" on two workstations at the same moment: each card gets its own number.
TEST_F(Workstations, CardsOpenedAtTheSameMomentGetTwoNumbers) {
    // Five rounds, each starting both card openings together.
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> ready{0};
        std::optional<QString> na, nb;
        auto openCard = [&](StartedSession& st, std::optional<QString>& out) {
            // Each thread counts itself in, then spins until both have, so the two saves start at
            // nearly the same moment.
            ++ready;
            while (ready < 2) std::this_thread::yield();
            out = cards::CardOpening::save(st.s(), {"100001", "Mouka hladká", "kg", "1", 0}, "7,5",
                                           QDate(2024, 3, 1));
        };
        std::thread ta([&] { openCard(*a, na); });
        std::thread tb([&] { openCard(*b, nb); });
        ta.join();
        tb.join();
        ASSERT_TRUE(na && nb);
        EXPECT_NE(*na, *nb);
    }
    // 1 existing card in group 100001 plus 2 per round over 5 rounds = 11, all with distinct
    // numbers.
    EXPECT_EQ(db.scalar("select count(*) from sklkarta where jkpov = \"100001\""), "11");
    EXPECT_EQ(db.scalar("select count(distinct cislokarty) from sklkarta where jkpov = \"100001\""), "11");
}
