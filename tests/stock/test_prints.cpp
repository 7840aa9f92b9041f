// The document prints, compared line by line with what the printed page carries.
//
// To look at a receipt the way the store keeper gets it:
//   TALIRKA_PRINT_DIR=/tmp/prints scripts/test -R DocumentPrint.ReceiptAndIssuePdfs
//   pdftoppm -png -r 100 /tmp/prints/prijemka.pdf /tmp/prints/prijemka
// and open /tmp/prints/prijemka-1.png (vydejka.pdf likewise).
#include "support/testdatabase.h"
#include "test_prints_data.h"

#include "db/sqltext.h"
#include "reporting/document.h"
#include "reporting/dotisku.h"
#include "reporting/preview.h"
#include "stock/documentwindow.h"
#include "stock/qtisk2.h"
#include "stock/tisdokl.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace testing_support;
using namespace prints_test;

namespace {

// Fixture over DbTest for document prints: each test fills the session's buffer table first and
// then calls stock::buildDocumentPrint, whose output reflects what was written there.
class DocumentPrint : public DbTest {
protected:
    // Writes one row per line through insertLine, with the same header h on every row. Rows are
    // appended, so a test that fills twice clears the table first.
    void fillBuffer(const Header& h, const QVector<Line>& lines) {
        for (const Line& l : lines) db->exec(insertLine(session().dm.pracTabulka, h, l));
    }
    // Picks the dump entries of one band. The second '|' field names the band and everything from
    // the third field on is kept, so an entry "1|summary|skupc1|30,98" yields "skupc1|30,98".
    // Unlike lines(), these entries carry named items and attributes such as @background.
    QStringList itemsOf(const reporting::Document& d, const QString& band) {
        QStringList out;
        for (const QString& l : d.dump())
            if (l.section('|', 1, 1) == band) out << l.section('|', 2);
        return out;
    }
};

// Page footer expected on both one-page documents, receipt and issue alike, so it does not depend
// on the document kind.
const QString kFooter = "Převzal: | Jana Nováková | Rozúčtoval: | Petr Svoboda | Talírka – skladová evidence jídelny | "
                        "Strana 1";

} // namespace

// The receipt header carries the supplier block and six columns with no group column. The total is
// 125,00 + 122,25 = 247,25.
TEST_F(DocumentPrint, ReceiptPrintsTheSupplierBlockAndNoGroupColumn) {
    fillBuffer(kReceipt, kReceiptLines);
    const auto doc = stock::buildDocumentPrint(session());
    EXPECT_EQ(doc->lines(),
              QStringList({"1|pageHeader|Příjem zboží | Číslo dokladu | 20240001 | Datum: | 5.3.2024 | Středisko | 1 | "
                           "Dodavatel: | Pekárna U Mlýna | IČO: | 12345678 | Sídlo: | Brno, Mlýnská 5 | Čis. dokl. dod.: | "
                           "F2024/77 | Číslo karty | Číslo zboží | Popis zboží | Množství | Nákupní cena Kč | Celkem Kč",
                           "1|detail|10100101 | 101001 | Mouka hladká | 10,0000 | 12,50 | 125,00",
                           "1|detail|20300201 | 203002 | Máslo | 2,5000 | 48,90 | 122,25",
                           "1|summary|Celkem za doklad Kč: | 247,25", "1|pageFooter|" + kFooter}));
    // Odd lines grey, even lines white.
    const QStringList shades = itemsOf(*doc, "detail").filter("@background");
    // Shading follows the line's place in the document: the first detail line gets #eaeaea and the
    // second #ffffff.
    EXPECT_EQ(shades, QStringList({"@background|#eaeaea", "@background|#ffffff"}));
}

// aktNazev is printed right after the issue title. Description and allergens form one header item
// joined by a literal backslash-n. The total is 18,75 + 12,23 + 59,70 = 90,68, and group 2's
// subtotal is 18,75 + 12,23 = 30,98.
TEST_F(DocumentPrint, IssuePrintsDescriptionAllergensGroupsAndSubtotalsInTheirPositions) {
    session().aktNazev = "ZŠ Lipová";
    fillBuffer(kIssue, kIssueLines);
    const auto doc = stock::buildDocumentPrint(session());
    EXPECT_EQ(doc->lines(),
              QStringList({"1|pageHeader|Výdej zboží | ZŠ Lipová | Číslo dokladu | 21240003 | Datum: | 6.3.2024 | "
                           "Středisko | 2 | Oběd 6.3., \\nALERGENY: 1,3,7 | Číslo karty | Číslo zboží | Popis zboží | "
                           "Množství | Nákupní cena Kč | Celkem Kč | Skup.",
                           "1|detail|10100101 | 101001 | Mouka hladká | 1,5000 | 12,50 | 18,75 | 2",
                           "1|detail|20300201 | 203002 | Máslo | 0,2500 | 48,90 | 12,23 | 2",
                           "1|detail|30100101 | 301001 | Mléko | 3,0000 | 19,90 | 59,70 | 7",
                           "1|summary|Celkem za doklad Kč: | 90,68 | z toho sk.2 | 30,98 | z toho sk.7 | 59,70",
                           "1|pageFooter|" + kFooter}));
    // Subtotals sit in named positions: group 2 takes the first free position (skup1/skupc1) while
    // group 7 keeps position 7. The regex counts only label items, because skupc names have no
    // digit right after skup, so 2 means one label per group present.
    const QStringList summary = itemsOf(*doc, "summary");
    EXPECT_TRUE(summary.contains("skup1|z toho sk.2"));
    EXPECT_TRUE(summary.contains("skupc1|30,98"));
    EXPECT_TRUE(summary.contains("skup7|z toho sk.7"));
    EXPECT_TRUE(summary.contains("skupc7|59,70"));
    EXPECT_EQ(summary.filter(QRegularExpression("^skup\\d+\\|")).size(), 2);
}

TEST_F(DocumentPrint, DescriptionAndAllergenLineVariants) {
    struct Case {
        QString popis, popis2, printed;
    };
    // Allergens alone still start with the escaped line break, allergens made of spaces count as
    // none, and a description of spaces is kept as typed before the allergen part.
    for (const Case& c : {Case{"", "1,3,7", "\\nALERGENY: 1,3,7"}, Case{"Svačina", "", "Svačina"},
                          Case{"Svačina", "  ", "Svačina"}, Case{"  ", "4", "  \\nALERGENY: 4"}}) {
        // Clears the buffer so each case prints a single line under its own header.
        db->exec("delete from " + session().dm.pracTabulka);
        Header h = kIssue;
        h.popis = c.popis;
        h.popis2 = c.popis2;
        fillBuffer(h, {kIssueLines[0]});
        const auto doc = stock::buildDocumentPrint(session());
        EXPECT_TRUE(itemsOf(*doc, "pageHeader").contains("popis|" + c.printed)) << c.popis.toStdString() << "/"
                                                                                 << c.popis2.toStdString();
    }
}

// Nine lines, one per group in scrambled order, each of quantity 1 at g + 0.5. Groups 1, 3, 4 and
// 5 fill positions 1 to 4 in ascending order, not insertion order. Groups 6, 9 and 10 stay in
// their own positions, and position 5 stays empty because only four groups lie below six. The
// total is 49 + 9 × 0.5 = 53,50.
TEST_F(DocumentPrint, SubtotalsFillTheFirstFivePositionsInOrderAndKeepGroupsSixToTenInTheirOwn) {
    QVector<Line> lines;
    for (int g : {9, 4, 1, 5, 0, 3, 6, 10, 11})
        lines.push_back({"10100101", "101001", "Mouka", 1, double(g) + 0.5, double(g) + 0.5, g});
    fillBuffer(kIssue, lines);
    const auto doc = stock::buildDocumentPrint(session());
    const QStringList summary = itemsOf(*doc, "summary");
    const QStringList expected{"skup1|z toho sk.1", "skup2|z toho sk.3", "skup3|z toho sk.4", "skup4|z toho sk.5",
                               "skup6|z toho sk.6", "skup9|z toho sk.9", "skup10|z toho sk.10"};
    EXPECT_EQ(summary.filter(QRegularExpression("^skup\\d+\\|")), expected);
    EXPECT_TRUE(summary.contains("skupc10|10,50"));
    // Group 0 and the out-of-range 11 have no subtotal, yet count in the total.
    EXPECT_TRUE(summary.contains("celkem|53,50"));
}

// A group set on a receipt line is ignored, so receipts get no skup items at all.
TEST_F(DocumentPrint, ReceiptNeverPrintsSubtotalsAndAnEmptyBufferStillPrintsItsHeader) {
    QVector<Line> lines = kReceiptLines;
    lines[0].group = 3;
    fillBuffer(kReceipt, lines);
    EXPECT_EQ(itemsOf(*stock::buildDocumentPrint(session()), "summary").filter(QRegularExpression("^skup")).size(), 0);

    // With the buffer cleared, the print still has one page of header, summary and footer, a zero
    // total and no detail band.
    db->exec("delete from " + session().dm.pracTabulka);
    const auto empty = stock::buildDocumentPrint(session());
    ASSERT_EQ(empty->pageCount(), 1);
    QStringList bands;
    for (const QString& l : empty->lines()) bands << l.section('|', 1, 1);
    EXPECT_EQ(bands, QStringList({"pageHeader", "summary", "pageFooter"}));
    EXPECT_TRUE(empty->lines("summary").contains("Celkem za doklad Kč: | 0,00"));

    // printDocument hands the document to the preview and the capture records it. Even an empty
    // buffer gives exactly one document and no message from the prompter.
    reporting::PreviewCapture capture;
    stock::printDocument(session(), nullptr);
    ASSERT_EQ(capture.documents.size(), 1u);
    EXPECT_TRUE(prompter().texts().isEmpty());
}

// The directory comes from TALIRKA_PRINT_DIR when set; otherwise a temporary directory is used,
// which disappears with tmp.
TEST_F(DocumentPrint, ReceiptAndIssuePdfsAreOnePageEach) {
    QTemporaryDir tmp;
    const QString dir = qEnvironmentVariableIsSet("TALIRKA_PRINT_DIR") ? qEnvironmentVariable("TALIRKA_PRINT_DIR") : tmp.path();
    // mkpath creates the directory the variable names if it does not exist yet, so savePdf has
    // somewhere to write.
    QDir().mkpath(dir);
    session().aktNazev = "ZŠ Lipová";
    // Holds references to the shared header and line data, which outlive the loop.
    struct Case {
        const char* file;
        const Header& header;
        const QVector<Line>& lines;
        const char* offered;   // the file the preview's "PDF" offers
    };
    for (const Case& c : {Case{"prijemka.pdf", kReceipt, kReceiptLines, "prijemka-20240001.pdf"},
                          Case{"vydejka.pdf", kIssue, kIssueLines, "vydejka-21240003.pdf"}}) {
        db->exec("delete from " + session().dm.pracTabulka);
        fillBuffer(c.header, c.lines);
        const auto doc = stock::buildDocumentPrint(session());
        EXPECT_EQ(doc->pageCount(), 1);
        // The preview offers a file in the home directory named after the kind and the document
        // number, e.g. vydejka-21240003.pdf for issue 21240003.
        EXPECT_EQ(reporting::TPrevForm(doc, prompter()).suggestedPdfPath(), QDir::home().filePath(c.offered));
        const QString path = dir + "/" + c.file;
        ASSERT_TRUE(doc->savePdf(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A saved PDF begins with the %PDF signature. This checks that a PDF file was written, not
        // how it looks.
        EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    }
}
