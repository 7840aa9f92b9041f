// "Výhled nedostatku surovin": the canteen's recalculations of a period against the stock of the
// articles' cards; an article is short from the first day its running need exceeds the stock.
#include "support/testdatabase.h"
#include "../reporting/qstringprint.h"
#include "recalculations.h"

#include "db/sqltext.h"
#include "norms/vyhled.h"
#include "reporting/document.h"
#include "reporting/preview.h"

#include <QFile>

using namespace testing_support;

namespace {

// The tests' period runs seven days from this Monday, 4.3. to 10.3.2024, which is also the date
// range in the expected file name.
const QDate kMonday(2024, 3, 4);

// Each test starts from a new database with one canteen marked "A" and a session started as
// KUCHYN. The session() and prompter() the tests call come from DbTest. The helpers below fill in
// the recalculations and stock cards that the preview reads.
class Shortages : public DbTest {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>();
        db->addCanteen("ZŠ Lipová", "A");
        started = std::make_unique<StartedSession>(*db, "KUCHYN");
    }
    // Adds one recalculation of a single article with its total need on the given day. ident_ is
    // raised before use, so every call gets its own number starting at 1. The canteen defaults to
    // "A".
    void need(const QString& jkpov, const QString& text, const QDate& day, double celkem, const QString& oznac = "A") {
        addRecalc(*db, ++ident_, day, "Hrachová", 10, 1, {{jkpov, text, celkem}}, oznac);
    }
    // Inserts a stock card holding mnoz of the article. The first test shows that cards of one
    // article add up and that a negative quantity counts as nothing.
    void card(const QString& number, const QString& jkpov, double mnoz) {
        db->exec("insert into sklkarta (cislokarty, jkpov, nazev, jedn, mcena, mnoz) values (" + sql::q(number) + ", " +
                 sql::q(jkpov) + ", \"x\", \"kg\", 10, " + sql::num(mnoz) + ")");
    }
    // Gives one string per short article, in the order compute returns them: article, stock, first
    // short day, shortage on that day, shortage at the period's end, and text.
    QStringList shortages(const QDate& od, const QDate& to) {
        QStringList out;
        for (const auto& s : norms::ShortagePreview(session()).compute(od, to))
            out << QString("%1|%2|%3|%4|%5|%6").arg(s.jkpov).arg(s.stock.toDouble()).arg(s.from.toString("d.M."))
                       .arg(s.shortThatDay.toDouble()).arg(s.shortByEnd.toDouble()).arg(s.text);
        return out;
    }
    int ident_ = 0;
};

TEST_F(Shortages, AnArticleIsShortFromTheDayItsRunningNeedExceedsTheStock) {
    // Worked case: cards of 6 + 4 + 0 give a stock of 10. The running need is 4, 8, 12, 15, so
    // Hrách is short from 6.3. by 12 − 10 = 2, and by the end by 15 − 10 = 5.
    card("10100101", "101001", 6);
    card("10100102", "101001", 4);
    card("10100103", "101001", -2);   // a card in minus holds nothing
    for (int d = 0; d < 4; ++d) need("101001", "Hrách", kMonday.addDays(d), d == 3 ? 3 : 4);
    need("202002", "Koření", kMonday.addDays(1), 0.5);     // no cards: short from its first day
    need("303003", "Sůl", kMonday, 1);
    card("30300301", "303003", 5);                         // enough
    need("101001", "Hrách", kMonday.addDays(7), 50);       // outside the period
    need("101001", "Hrách", kMonday, 50, "B");             // the other canteen
    EXPECT_EQ(shortages(kMonday, kMonday.addDays(6)),
              QStringList({"202002|0|5.3.|0.5|0.5|Koření", "101001|10|6.3.|2|5|Hrách"}));
    // The period's first day counts from midnight, its last day to the end.
    EXPECT_EQ(shortages(kMonday.addDays(2), kMonday.addDays(3)), QStringList());
    // Only the need of 11.3. falls in this period: 50 against the stock of 10 leaves 40 short,
    // both on the day and by the end.
    EXPECT_EQ(shortages(kMonday.addDays(7), kMonday.addDays(7)), QStringList({"101001|10|11.3.|40|40|Hrách"}));
}

TEST_F(Shortages, TheReportIsSavedAsPdfInTheProgramFolderThenPreviewed) {
    card("10100101", "101001", 10);
    for (int d = 0; d < 4; ++d) need("101001", "Hrách", kMonday.addDays(d), d == 3 ? 3 : 4);
    norms::ShortagePreview p(session());
    const QString path = session().env.inProgramDir("nedostatek_20240304_20240310.pdf");
    const auto printed = p.print(kMonday, kMonday.addDays(6));
    EXPECT_EQ(printed.path, path);
    EXPECT_EQ(prompter().lastText(), "Výhled uložen do souboru " + path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    ASSERT_TRUE(printed.doc);
    printed.doc->completeLayout();
    EXPECT_EQ(printed.doc->lines(),
              QStringList({"1|pageHeader|VÝHLED NEDOSTATKU SUROVIN 4.3.2024 - 10.3.2024 | ZŠ Lipová | JKPOV | Text | "
                           "Mj | Zásoba | Chybí od | Chybí v den | Chybí do konce",
                           "1|detail|101001 | Hrách | kg | 10,0000 | 6.3.2024 | 2,0000 | 5,0000",
                           "1|pageFooter|Strana 1"}));
}

struct RefusedCase {
    const char* name;
    int from, to;   // days after Monday
    const char* message;
};

class ShortagesRefused : public Shortages, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ShortagesRefused, AreToldAndWriteNoFile) {
    // A stock of 100 against a need of 4 leaves nothing short in the first case. The second case
    // asks for a period that ends before it starts.
    card("10100101", "101001", 100);
    need("101001", "Hrách", kMonday, 4);
    norms::ShortagePreview p(session());
    const QDate od = kMonday.addDays(GetParam().from), to = kMonday.addDays(GetParam().to);
    const auto printed = p.print(od, to);
    EXPECT_EQ(printed.path, "");
    EXPECT_EQ(prompter().texts(), QStringList({GetParam().message}));
    EXPECT_FALSE(printed.doc);
    EXPECT_FALSE(QFile::exists(session().env.inProgramDir(norms::ShortagePreview::fileName(od, to))));
}

// The last argument names each instantiation after its case, so the runner reports NothingShort
// and FromAfterTo.
INSTANTIATE_TEST_SUITE_P(Cases, ShortagesRefused,
                         ::testing::Values(RefusedCase{"NothingShort", 0, 6, "V zadaném období nic nechybí."},
                                           RefusedCase{"FromAfterTo", 3, 2, "Chybné období!"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
