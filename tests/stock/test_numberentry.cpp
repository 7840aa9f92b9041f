// A number the columns cannot hold, typed into a document grid (a 12-digit quantity, a scanned
// EAN-13, a quantity whose line value CELKEM cannot hold): told with the quantity message, nothing
// sent, the line as it was, and the program goes on.
#include "stockfixture.h"

#include "app/osetrenichyb.h"
#include "stock/prijemka.h"
#include "stock/vydejka.h"

#include <QDir>

using namespace testing_support;
using namespace stock_test;

namespace {

struct EntryCase : NamedCase {
    bool issue;
    const char* typed;
};

class NumberEntry : public DbTest, public ::testing::WithParamInterface<EntryCase> {};

// A line of the expensive card (1 000 Kč) with 2 in it, in the window's buffer.
void addLine(app::Session& s, stock::DocumentBuffer& doc) {
    auto& t3 = s.dm.table3;
    if (t3.isEmpty() || !doc.isBlank(t3.rowCount() - 1)) doc.newLine();
    t3.last();
    t3.storeRow(t3.recNo(), {{"JKPOV", "100003"}, {"CISLPOLOZ", "10000301"}, {"TEXT", "Šafrán"}, {"NAKUPCENA", 1000.0},
                             {"MJ", "kg"}, {"MNOZSTVI", 2.0}, {"CELKEM", 2000.0}});
}

} // namespace

TEST_P(NumberEntry, IsToldAndNothingIsSent) {
    addArticle(*db, "100003", "Šafrán");
    addCard(*db, "10000301", 1000, 50, "Šafrán");
    app::ErrorHandler handler(session().env.programDir, prompter(), &session().conn());
    int exits = 0;
    handler.setExitAction([&](int) { ++exits; });
    handler.install();
    std::unique_ptr<stock::DocumentWindow> f;
    stock::DocumentBuffer* doc = nullptr;
    if (GetParam().issue) {
        auto w = std::make_unique<stock::Tfvydejka>(session());
        doc = &w->document();
        f = std::move(w);
    } else {
        auto w = std::make_unique<stock::TForm1>(session());
        w->setDate(QDate::currentDate());
        doc = &w->document();
        f = std::move(w);
    }
    f->show();
    addLine(session(), *doc);
    f->gridModel().reload();
    const int row = session().dm.table3.recNo();
    prompter().clear();
    auto& m = f->gridModel();
    const QString line = "select concat_ws('|', mnozstvi, celkem) from " + session().dm.pracTabulka + " where cislpoloz = '10000301'";
    QStringList sent;
    session().conn().trace().observer = [&](const QString& statement) { sent << statement; };
    EXPECT_FALSE(m.setData(m.index(row, f->gridColumn("MNOZSTVI")), GetParam().typed, Qt::EditRole));
    session().conn().trace().observer = {};
    EXPECT_EQ(prompter().texts(), QStringList{"Chyba při vyplnění položky množství!"});
    EXPECT_TRUE(sent.isEmpty()) << sent.join('\n').toStdString();
    EXPECT_EQ(db->scalar(line), "2.0000|2000.00");
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(QDir(session().env.inProgramDir("screen")).exists());
    // The line takes a quantity that fits.
    EXPECT_TRUE(m.setData(m.index(row, f->gridColumn("MNOZSTVI")), "3", Qt::EditRole));
    EXPECT_EQ(db->scalar(line).section('|', 0, 0), "3.0000");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, NumberEntry,
    ::testing::Values(EntryCase{{"receiptLetters"}, false, "abc"}, EntryCase{{"receiptTwelveDigits"}, false, "100000000000"},
                      EntryCase{{"receiptEan13"}, false, "8594001234567"},
                      EntryCase{{"receiptLineValueTooLarge"}, false, "99999999999"},
                      EntryCase{{"issueTwelveDigits"}, true, "100000000000"},
                      EntryCase{{"issueEan13"}, true, "8594001234567"},
                      EntryCase{{"issueLineValueTooLarge"}, true, "99999999999"},
                      EntryCase{{"issueExponent"}, true, "1e300"}),
    CaseName());
