// The document list and the coefficient list, over the store of reportfixture.h.
#include "reportfixture.h"

#include "reports/seznam.h"

using namespace testing_support;
using namespace reports_test;

namespace {

// A fixed "today", so the page header reads "Ze dne: 1.12.2026".
const QDate kToday(2026, 12, 1);

// Prints the document list from the choices without the dialog. It returns the one previewed
// document, or null when nothing was shown.
class DocumentList : public StoreTest {
protected:
    std::shared_ptr<const reporting::Document> print(const Choices& c) {
        return shown([&] { reports::printDocumentList(session(), choices(c), kToday, nullptr); });
    }
};

// Turns on supplier groups only when both kumulace and sdokl are set, as the tests below show.
Choices documents(const char* from, const char* to, const QString& types, bool kumulace, bool sdokl) {
    Choices c = period(from, to, types);
    c.kumulace = kumulace;
    c.sdokl = sdokl;
    return c;
}

// Page header and footer are left out of the comparison, so page numbers play no part.
const QStringList kBands{"typHeader", "dodavatelHeader", "detail", "dodavatelFooter", "typFooter"};

} // namespace

// The three-line receipt of 2.4. is one row of 35.50; the card opening of 10.3. comes last,
// under a "PŘÍJMY" of its own.
TEST_F(DocumentList, OneRowPerDocumentByType) {
    // Receipt 20240006 adds up to 10.00 + 20.00 + 5.50 = 35.50, so its type total is 100.00 +
    // 35.50 = 135.50. Issue 21240004 is 40 + 40 = 80.00.
    const auto doc = print(documents("2024-03-01", "2024-04-30", "PVZ", false, true));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->lines("pageHeader").value(0), "Seznam dokladů za období | Ze dne: | 1.12.2026 | Od data: | 1.3.2024 | Do data: | "
                                                 "30.4.2024 | Č.dokladu | Typ | Ze dne: | Dodavatel | Celkem");
    EXPECT_EQ(bandLines(*doc, kBands),
              QStringList({"typHeader|PŘÍJMY", "detail|20240005 | P | 1.3.2024 | Alfa s.r.o. Brno FA-1 | 100,00",
                           "detail|20240006 | P | 2.4.2024 | Beta a.s. Olomouc B-7 | 35,50", "typFooter|CELKEM PŘÍJMY | 135,50",
                           "typHeader|VÝDEJE", "detail|21240004 | V | 15.3.2024 | Výdejka | 80,00",
                           "detail|21240005 | V | 31.3.2024 | Výdejka | 30,00", "typFooter|CELKEM VÝDEJE | 110,00",
                           "typHeader|PŘÍJMY", "detail|Z | 10.3.2024 | Zavedení karty | 0,00", "typFooter|CELKEM PŘÍJMY | 0,00"}));
}

// Alfa: 120.33 + 100.00; Beta: 120.33 + 0.33 + 35.50. Issues never get a supplier group.
TEST_F(DocumentList, SupplierTotalsWithBothOptions) {
    // Starting on 1.2. drops 20240001 and 21240001. The receipt 20240002 is 0.33 + 20 + 100 =
    // 120.33, and issue 21240002 is 1 + 20 + 105 + 50 = 176.00. Receipts total 220.33 + 156.16 =
    // 376.49, and 0.33 prints as ",33".
    const auto doc = print(documents("2024-02-01", "2024-04-30", "PV", true, true));
    ASSERT_TRUE(doc);
    EXPECT_EQ(bandLines(*doc, kBands),
              QStringList({"typHeader|PŘÍJMY", "dodavatelHeader|Alfa s.r.o.",
                           "detail|20240004 | P | 6.2.2024 | Alfa s.r.o. Brno FA-1 | 120,33",
                           "detail|20240005 | P | 1.3.2024 | Alfa s.r.o. Brno FA-1 | 100,00", "dodavatelFooter|Alfa s.r.o. | 220,33",
                           "dodavatelHeader|Beta a.s.", "detail|20240002 | P | 3.2.2024 | Beta a.s. Olomouc B-7 | 120,33",
                           "detail|20240003 | P | 4.2.2024 | Beta a.s. Olomouc B-7 | ,33",
                           "detail|20240006 | P | 2.4.2024 | Beta a.s. Olomouc B-7 | 35,50", "dodavatelFooter|Beta a.s. | 156,16",
                           "typFooter|CELKEM PŘÍJMY | 376,49", "typHeader|VÝDEJE", "detail|21240002 | V | 10.2.2024 | Výdejka | 176,00",
                           "detail|21240003 | V | 20.2.2024 | Výdejka | 96,00", "detail|21240004 | V | 15.3.2024 | Výdejka | 80,00",
                           "detail|21240005 | V | 31.3.2024 | Výdejka | 30,00", "typFooter|CELKEM VÝDEJE | 382,00"}));
}

TEST_F(DocumentList, NoSupplierGroupsUnlessBothOptions) {
    // With only one option set, the type totals match the grouped run while no supplier band
    // appears.
    for (const auto& [kumulace, sdokl] : {std::pair{true, false}, std::pair{false, true}}) {
        const auto doc = print(documents("2024-02-01", "2024-04-30", "PV", kumulace, sdokl));
        ASSERT_TRUE(doc);
        const QString all = doc->lines().join('\n');
        EXPECT_FALSE(all.contains("dodavatelHeader") || all.contains("dodavatelFooter"));
        EXPECT_EQ(doc->lines("typFooter"), QStringList({"CELKEM PŘÍJMY | 376,49", "CELKEM VÝDEJE | 382,00"}));
    }
}

TEST_F(DocumentList, OneSupplierOrNothing) {
    // The whole year for Alfa gives 320.00 + 120.33 + 100.00 = 540.33. No issue carries a
    // supplier, so only the receipts' footer is left.
    Choices c = documents("2024-01-01", "2024-12-31", "PV", false, true);
    c.supplier = "Alfa s.r.o.";
    const auto alfa = print(c);
    ASSERT_TRUE(alfa);
    EXPECT_EQ(alfa->lines("typFooter"), QStringList({"CELKEM PŘÍJMY | 540,33"}));
    // A "from" date after the "to" date gives no document and prompts the no-data message.
    EXPECT_FALSE(print(documents("2024-05-01", "2024-04-01", "PVZ", false, true)));
    EXPECT_EQ(prompter().texts(), QStringList({"Pro zadané podmínky nejsou žádná data k tisku."}));
    prompter().clear();
    // With no type ticked there is also no document, but this time no message is shown.
    EXPECT_FALSE(print(documents("2024-01-01", "2024-12-31", "", false, true)));
    EXPECT_TRUE(prompter().texts().isEmpty());
}

TEST_F(DocumentList, CoefficientListPrintsEveryArticle) {
    // Articles are listed by name. Those without a basket or coefficient print 0 and 0,000, and
    // the coefficient is shown with three decimals.
    db->exec("update cenik set kos_skup = 3, kos_koef = 1.25 where jkpov = \"120001\"");
    reporting::PreviewCapture capture;
    reports::Seznamkoeficient1Click(session(), kToday, nullptr);
    ASSERT_EQ(capture.documents.size(), 1u);
    EXPECT_EQ(bandLines(capture.last(), {"pageHeader", "detail"}),
              QStringList({"pageHeader|Seznam zadaných koeficientů | Ze dne: | 1.12.2026 | JKPOV | Název | Koš | Koeficient",
                           "detail|120002 | Cukr krupice | 0 | 0,000", "detail|310001 | Mléko | 0 | 0,000",
                           "detail|120001 | Mouka hladká | 3 | 1,250", "detail|140001 | Olej | 0 | 0,000",
                           "detail|150001 | Pepř | 0 | 0,000", "detail|130001 | Rýže | 0 | 0,000", "detail|310002 | Sůl | 0 | 0,000"}));
}
