// The allergen lists and the allergen string rules.
#include "support/testdatabase.h"

#include "cards/allergens.h"
#include "core/allergenstring.h"
#include "db/sqltext.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "reporting/qstringprint.h"
#include "reports/allergenlists.h"
#include "reports/commands.h"

using namespace testing_support;

namespace {

// A fixed "today" passed to the reports, so their footers read "Ze dne: 1.12.2026" on any run.
const QDate kToday(2026, 12, 1);

// Puts the k-th number into column "alergen" for k = 0 and "alergen{k+1}" after that, so {7, 0, 3}
// fills alergen = 7, alergen2 = 0, alergen3 = 3. An empty list leaves every allergen column out of
// the insert.
void addArticle(TestDatabase& db, const QString& jkpov, const QString& nazev, const QList<int>& allergens) {
    QStringList cols{"jkpov", "nazev"}, values{sql::q(jkpov), sql::q(nazev)};
    for (int k = 0; k < allergens.size(); ++k) {
        cols << (k == 0 ? QString("alergen") : QString("alergen%1").arg(k + 1));
        values << sql::num(allergens[k]);
    }
    db.exec("insert into cenik (" + cols.join(", ") + ") values (" + values.join(", ") + ")");
}

// Holds rows 0, 1, 3, 7 and 8 in alergeny. Rýže uses 12, which has no row, and Olej names no
// allergen at all.
class AllergenLists : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Clears the table first, so the rows inserted below are the only ones the reports read.
        db->exec("delete from alergeny");
        // The description of 8 carries escaped double quotes inside the double-quoted SQL string.
        // The printed lines must show them as plain quotes.
        db->exec("insert into alergeny (alergen, popis) values (0, \"bez alergenu\"), (1, \"Obiloviny obsahující lepek\"), "
                 "(3, \"Vejce\"), (7, \"Mléko\"), (8, \"Skořápkové plody \\\"ořechy\\\"\")");
        addArticle(*db, "120001", "Mouka hladká", {7, 0, 3});
        addArticle(*db, "310001", "Mléko", {0, 7});
        addArticle(*db, "130001", "Rýže", {12});
        addArticle(*db, "140001", "Olej", {});
        addArticle(*db, "150001", "Ořechy", {8, 8, 0, 0, 0, 0, 0, 1});
    }
    // Runs the per-article allergen report and returns its document, or null when none was
    // previewed. It then checks that the work table _alrg is gone, both from "show tables" and
    // from a direct select.
    std::shared_ptr<const reporting::Document> articles() {
        reporting::PreviewCapture capture;
        reports::Alergenyknormm1Click(session(), kToday, nullptr);
        EXPECT_EQ(session().conn().query("show tables like \"_alrg\"").rowCount(), 0);
        EXPECT_THROW(session().conn().query("select 1 from _alrg"), std::exception);
        return capture.documents.empty() ? nullptr : capture.documents[0];
    }
};

} // namespace

// Row 0 ("bez alergenu") must not be printed, and the rest come in number order.
TEST_F(AllergenLists, TheAllergenTableWithoutRowZero) {
    reporting::PreviewCapture capture;
    reports::Seznamalergen1Click(session(), kToday, nullptr);
    ASSERT_EQ(capture.documents.size(), 1u);
    EXPECT_EQ(capture.last().lines(),
              QStringList({"1|title|SEZNAM ALERGENŮ", "1|detail|1 | Obiloviny obsahující lepek", "1|detail|3 | Vejce",
                           "1|detail|7 | Mléko", "1|detail|8 | Skořápkové plody \"ořechy\"", "1|pageFooter|Ze dne: 1.12.2026 | Strana: 1"}));
}

// Every article with any allergen column filled, in name order: its list starts at its first
// number, each description on the line of its column; a number without a row gets an empty line.
TEST_F(AllergenLists, ArticlesWithTheirAllergens) {
    const auto doc = articles();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->lines(), QStringList({"1|title|SEZNAM DEFINOVANÝCH ALERGENŮ ", "1|detail|Mléko | 7 | Mléko",
                                         "1|detail|Mouka hladká | 7, 3 | Mléko | Vejce",
                                         "1|detail|Ořechy | 8, 8, 1 | Skořápkové plody \"ořechy\" | Skořápkové plody \"ořechy\" | "
                                         "Obiloviny obsahující lepek",
                                         "1|detail|Rýže | 12", "1|pageFooter|Ze dne: 1.12.2026 | Strana: 1"}));
    // Description lines 15 units apart, the block 35 units and 15 more per column down to the last
    // one filled.
    struct Block {
        QString name;
        QList<int> filledLines;
        double units;
    };
    // The height is 35 units plus 15 for each line after the first, down to the last line with a
    // description. For example, Ořechy has its last line at 8, giving 35 + 7 × 15 = 140. Rýže has
    // none, so it stays at 35.
    const QList<Block> expected{{"Mléko", {2}, 50}, {"Mouka hladká", {1, 3}, 65}, {"Ořechy", {1, 2, 8}, 140}, {"Rýže", {}, 35}};
    QList<Block> got;
    const auto first = doc->pageAt(0);
    for (const auto& pb : first->bands) {
        const reporting::Band& b = doc->bands[pb.band];
        if (b.name != "detail") continue;
        // The band height is converted back into units, so the result can be compared with the
        // figures above.
        Block blk{doc->textOf(pb, "NAZEV"), {}, pb.height / reports::kAllergenUnit};
        for (int k = 1; k <= 8; ++k) {
            // The items popis, popis2 … popis8 match the allergen columns one to one. Mouka's zero
            // in column 2 leaves popis2 empty, so its filled lines are {1, 3}.
            const QString item = k == 1 ? QString("popis") : QString("popis%1").arg(k);
            if (!doc->textOf(pb, item).isEmpty()) {
                blk.filledLines << k;
                EXPECT_NEAR(doc->itemRect(pb, b.indexOf(item)).top() - doc->itemRect(pb, b.indexOf("NAZEV")).top(),
                            15 * k * reports::kAllergenUnit, 1e-6);
            }
        }
        got << blk;
    }
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_EQ(got[i].filledLines, expected[i].filledLines) << got[i].name.toStdString();
        EXPECT_NEAR(got[i].units, expected[i].units, 1e-6) << got[i].name.toStdString();
    }
}

// With both tables empty, each report still previews a document that holds only its title.
TEST_F(AllergenLists, AnEmptyTableGivesTheTitlesOnly) {
    db->exec("delete from alergeny");
    db->exec("delete from cenik");
    reporting::PreviewCapture capture;
    reports::Seznamalergen1Click(session(), kToday, nullptr);
    reports::Alergenyknormm1Click(session(), kToday, nullptr);
    ASSERT_EQ(capture.documents.size(), 2u);
    EXPECT_EQ(capture.documents[0]->lines("title"), QStringList({"SEZNAM ALERGENŮ"}));
    EXPECT_EQ(capture.documents[0]->lines("detail"), QStringList());
    EXPECT_EQ(capture.documents[1]->lines("title"), QStringList({"SEZNAM DEFINOVANÝCH ALERGENŮ "}));
    EXPECT_EQ(capture.documents[1]->lines("detail"), QStringList());
}

// Zeros are dropped while repeats and column order are kept. All zeros give an empty string.
TEST(ArticleAllergenList, NonZeroColumnsInTheirOrder) {
    EXPECT_EQ(core::articleAllergenList({7, 0, 3}), "7, 3");
    EXPECT_EQ(core::articleAllergenList({0, 7}), "7");
    EXPECT_EQ(core::articleAllergenList({3, 3, 1}), "3, 3, 1");
    EXPECT_EQ(core::articleAllergenList({0, 0, 0}), "");
}

// The allergen columns are given per article, next to the string already held. The result is what
// spojalergeny must return for them.
struct MergeCase {
    const char* name;
    QList<QList<int>> articles;   // allergen columns per article
    QString existing, result;
};
// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeRule : public DbTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeRule, GivesAnAllergenString) {
    QStringList jkpovs;
    // The articles get the numbers 900000, 900001 … in list order.
    for (int i = 0; i < GetParam().articles.size(); ++i) {
        const QString jkpov = QString("90000%1").arg(i);
        addArticle(*db, jkpov, "Článek", GetParam().articles[i]);
        jkpovs << sql::q(jkpov);
    }
    db::Connection& c = session().conn();
    // An empty "in ()" is not valid SQL, so a single empty-string value stands in when no article
    // was added. Every allergen column is created as 00 for the rows selected.
    c.exec("create temporary table _alerg select jkpov, 00 as alergen, 00 as alergen2, 00 as alergen3, 00 as alergen4, "
           "00 as alergen5, 00 as alergen6, 00 as alergen7, 00 as alergen8 from cenik where jkpov in (" +
           (jkpovs.isEmpty() ? QString("\"\"") : jkpovs.join(", ")) + ")");
    EXPECT_EQ(cards::spojalergeny(c, GetParam().existing), GetParam().result);
}

// In these cases the result is ascending and comma-separated without spaces, each number once and
// no zero. In the untidy string, spaces and empty or non-numeric entries are dropped and "07"
// counts as 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRule,
    ::testing::Values(MergeCase{"ThreeOneAndSeven", {{3}, {1}}, "7", "1,3,7"}, MergeCase{"Nothing", {{0}}, "", ""},
                      MergeCase{"NoArticles", {}, "", ""},
                      MergeCase{"UntidyExisting", {{3}, {0, 8}}, "1, 3,,07,x", "1,3,7,8"},
                      MergeCase{"RepeatsOnce", {{5, 5, 2}, {2, 0, 0, 0, 0, 0, 0, 5}}, "2", "2,5"},
                      MergeCase{"ExistingOnly", {}, " 4 ,", "4"}),
    [](const auto& info) { return std::string(info.param.name); });
