// The menu print: the report's lines, its footer and legend, and the PDF and picture files.
//
// To look at the printed menu:
//   TALIRKA_PRINT_DIR=/tmp/menu scripts/test -R MenuPrintTest.FilesOfAWeek
//   pdftoppm -png -r 80 /tmp/menu/jidelnicek.pdf /tmp/menu/jidelnicek
#include "menufixture.h"

#include "db/sqltext.h"
#include "menu/menuprint.h"
#include "reporting/preview.h"
#include "ui/fileopener.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

using namespace menu_testing;
using menu::EditorKind;

namespace {

// Builds a week in the shared menu fixture's editor, writes meals straight into the jidelnicek
// table, and checks what menu::MenuPrint makes of that week. The checks cover the report's band
// lines, the footer's height and legend, the alternating shading of days, and the PDF and JPEG
// written into the program directory. Each test opens the editor before calling meal, because meal
// only updates rows that the opened week already has. Replacing print.now fixes the footer's
// timestamp, and replacing print.openFile keeps a viewer from starting. The external pdfinfo and
// pdftotext tools read the PDF back.
class MenuPrintTest : public MenuTest {
protected:
    // A meal into a slot of the displayed week.
    void meal(const QDate& day, int poradi, const QString& jidlo, const QString& alergeny, const QString& oznac = "A") {
        // An update, not an insert: when no row matches the date, slot and mark, nothing changes.
        // The empty-week test relies on this when it places a meal under mark B that the A menu
        // never shows.
        db->exec("update jidelnicek set jidlo = " + sql::q(jidlo) + ", alergeny = " + sql::q(alergeny) + " where datum = " +
                 sql::date(day) + " and poradi = " + sql::num(poradi) + " and oznac = " + sql::q(oznac));
    }
    // Returns the program's standard output decoded as UTF-8, after waiting up to 30 s. A program
    // that cannot start gives an empty string, so the caller's contains checks fail.
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Monday of the week that most tests print. The expected title runs from 2. to 6. března, so
    // the weekly editor's report spans Monday to Friday.
    const QDate mon{2026, 3, 2};
};

} // namespace

TEST_F(MenuPrintTest, AWeekPrintsItsDaysLegendAndClosingText) {
    auto m = editor(mon);
    m->ownSnack = true;
    m->closingText = "Dobrou chuť!";
    m->open();
    meal(mon, 1, "Rohlík s máslem", "1,7");          // slot 1 is not printed: its allergens do not count
    meal(mon, 2, "Hovězí vývar", "9");
    meal(mon, 3, "Guláš, knedlík", " 1, 3 ");
    meal(mon.addDays(2), 7, "Jablko", "");
    meal(mon.addDays(2), 3, "Rizoto", "7");
    meal(mon.addDays(3), 3, "Pstruh", "4");
    menu::MenuPrint print(session());
    // A fixed clock makes the last footer field exact: 27.2.2026 10:05.
    print.now = [] { return QDateTime(QDate(2026, 2, 27), QTime(10, 5)); };
    const auto doc = print.report(*m);
    // Expected order: the title, then a header and its details by slot for each day with meals,
    // then the footer. Tuesday has no meals and gets no header. Only Monday's header carries the
    // alergeny caption. Allergens print exactly as stored, spaces included (" 1, 3 "). The legend
    // lists each printed number once in ascending order (1, 3, 4, 7, 9), followed by the closing
    // text and the signature.
    EXPECT_EQ(doc->lines(), QStringList({
                                "1|title|JÍDELNÍ LÍSTEK | 2. března 2026  -  6. března 2026",
                                "1|datumHeader|pondělí 2. března | alergeny",
                                "1|detail|polévka | Hovězí vývar | 9",
                                "1|detail|hlavní jídlo | Guláš, knedlík |  1, 3 ",
                                "1|datumHeader|středa 4. března",
                                "1|detail|hlavní jídlo | Rizoto | 7",
                                "1|detail|svačina | Jablko",
                                "1|datumHeader|čtvrtek 5. března",
                                "1|detail|hlavní jídlo | Pstruh | 4",
                                "1|pageFooter|1. obiloviny obsahující lepek | 3. vejce a výrobky z nich | 4. ryby a výrobky z nich | "
                                "7. mléko a výrobky z něj (včetně laktózy) | 9. celer a výrobky z něj | Dobrou chuť! | "
                                "Talírka – jídelní lístek | 27.2.2026 10:05",
                            }));
}

TEST_F(MenuPrintTest, TheFooterGrowsWithTheLegendAndDaysAreShadedInTurn) {
    auto m = editor(mon);
    m->open();
    meal(mon, 3, "Guláš", "7,3");
    meal(mon.addDays(1), 3, "Rizoto", "1");
    meal(mon.addDays(2), 3, "Buchty", "1,3");
    menu::MenuPrint print(session());
    const auto doc = print.report(*m);
    // The last band named pageFooter is kept. If there is none, -1 stays and the ASSERT stops the
    // test before it indexes.
    int footer = -1;
    for (int b = 0; b < int(doc->bands.size()); ++b)
        if (doc->bands[b].name == "pageFooter") footer = b;
    ASSERT_GE(footer, 0);
    EXPECT_NEAR(doc->bands[footer].height, 112 * menu::kUnit, 1e-9) << "19 × 3 + 55 units";
    // Compares only the first three legend entries, fields 0 to 2 of the footer line. Guláš lists
    // "7,3", yet 7 comes after 3.
    EXPECT_EQ(doc->lines("pageFooter").value(0).section(" | ", 0, 2),
              "1. obiloviny obsahující lepek | 3. vejce a výrobky z nich | 7. mléko a výrobky z něj (včetně laktózy)");
    // Turns every dump line that sets a background on a day header or detail into "band=colour".
    QStringList shades;
    for (const QString& l : doc->dump())
        if (l.contains("@background") && (l.contains("|detail|") || l.contains("|datumHeader|")))
            shades << l.section('|', 1, 1) + '=' + l.section('|', 3);
    // Three days: each header shares its detail's shade, and the shade alternates grey, white,
    // grey by day in print order.
    EXPECT_EQ(shades, QStringList({"datumHeader=#dddddd", "detail=#dddddd", "datumHeader=#ffffff", "detail=#ffffff",
                                   "datumHeader=#dddddd", "detail=#dddddd"}));
}

TEST_F(MenuPrintTest, AnEmptyWeekPrintsTitleAndFooterOnly) {
    auto m = editor(mon);
    m->open();
    meal(mon, 3, "Guláš", "1", "B");   // another canteen's menu
    menu::MenuPrint print(session());
    print.now = [] { return QDateTime(QDate(2026, 2, 27), QTime(8, 0)); };
    const auto doc = print.report(*m);
    // With no A meals there are no day bands and no legend, so the footer holds only the signature
    // and the time, written 8:00 without a leading zero.
    EXPECT_EQ(doc->lines(), QStringList({"1|title|JÍDELNÍ LÍSTEK | 2. března 2026  -  6. března 2026",
                                         "1|pageFooter|Talírka – jídelní lístek | 27.2.2026 8:00"}));
}

TEST_F(MenuPrintTest, FilesOfAWeek) {
    auto m = editor(mon);
    m->open();
    meal(mon, 3, "Svíčková na smetaně, houskový knedlík", "1,3,7,9");
    meal(mon.addDays(1), 2, "Čočková polévka", "");
    const QString dir = session().env.programDir;
    // The PDF is removed and the JPEG is filled with junk. The checks below can then pass only on
    // files that this print writes, because a junk JPEG loads as a null image.
    QFile::remove(dir + "/jidelnicek.pdf");
    QFile stale(dir + "/jidelnicek.jpg");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    menu::MenuPrint print(session());
    QStringList opened;
    // Records the path instead of opening a viewer. Exactly one path, the PDF, is expected; the
    // JPEG is never handed over.
    print.openFile = [&](const QString& path) { opened << path; };
    ASSERT_TRUE(print.print(*m));
    EXPECT_EQ(opened, QStringList{dir + "/jidelnicek.pdf"});

    const QString info = run("pdfinfo", {dir + "/jidelnicek.pdf"});
    // The regex ends the page count at the newline, so a count of 10 or 12 cannot match "1".
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    // With -layout, each expected phrase stays on one line of text, including the Tuesday header
    // and the celery legend entry.
    const QString text = run("pdftotext", {"-layout", dir + "/jidelnicek.pdf", "-"});
    for (const char* t : {"JÍDELNÍ LÍSTEK", "Svíčková na smetaně, houskový knedlík", "Čočková polévka", "úterý 3. března",
                          "9. celer a výrobky z něj"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;

    const QImage jpeg(dir + "/jidelnicek.jpg", "JPG");
    ASSERT_FALSE(jpeg.isNull());
    // A4 at 96 dpi is 794 × 1123 pixels, and 132 comes off each side length: 662 × 991.
    EXPECT_EQ(jpeg.size(), QSize(794 - 132, 1123 - 132)) << "A4 at 96 dpi less a sixth of its width on both sides";

    // Only when TALIRKA_PRINT_DIR is set. Old copies are removed first, because QFile::copy does
    // not overwrite an existing file.
    if (const QString keep = qEnvironmentVariable("TALIRKA_PRINT_DIR"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        for (const char* f : {"jidelnicek.pdf", "jidelnicek.jpg"}) {
            QFile::remove(keep + '/' + f);
            QFile::copy(dir + '/' + f, keep + '/' + f);
        }
    }
}

TEST_F(MenuPrintTest, AFullWeekOfLongTextsKeepsEveryPage) {
    // The full-day editor, with every slot switched on before it opens.
    auto m = editor(mon, EditorKind::FullDay);
    m->slotOn.fill(true);
    m->open();
    const QString longText = "Kuřecí stehno pečené na tymiánu s bramborovou kaší a salátem";
    for (int d = 0; d < 7; ++d)
        for (int n = 1; n <= 8; ++n) meal(mon.addDays(d), n, QString("%1. %2").arg(n).arg(longText), "1,7", "");
    menu::MenuPrint print(session());
    print.openFile = [](const QString&) {};
    ASSERT_TRUE(print.print(*m));
    const QString dir = session().env.programDir;
    const QString info = run("pdfinfo", {dir + "/jidelnicek.pdf"});
    // Fifty-six long meals do not fit on one page. A second page is expected, and Sunday 8 March
    // must appear on it, so later days carry over to the next page and are not dropped.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    const QString page2 = run("pdftotext", {"-f", "2", "-l", "2", dir + "/jidelnicek.pdf", "-"});
    EXPECT_TRUE(page2.contains("neděle 8. března")) << page2.toStdString();
    const QImage jpeg(dir + "/jidelnicek.jpg", "JPG");
    // The picture keeps the one-page size 662 × 991 even though the PDF has two pages.
    EXPECT_EQ(jpeg.size(), QSize(662, 991));
}

// A desktop without a PDF viewer: "tisk" shows the menu in the program's preview; a file the
// program cannot show is named with its place.
TEST_F(MenuPrintTest, WithoutAViewerThePrintIsShownInThePreview) {
    auto m = editor(mon);
    m->open();
    meal(mon, 3, "Guláš", "1");
    QStringList handed;
    // Returning false makes the desktop report that it cannot open the file. The opener is reset
    // to the default right after printing, so other tests are unaffected.
    ui::setDesktopOpener([&](const QString& path) {
        handed << path;
        return false;
    });
    // capture.documents then holds the documents that the preview was given during the print.
    reporting::PreviewCapture capture;
    menu::MenuPrint print(session());
    ASSERT_TRUE(print.print(*m));
    ui::setDesktopOpener({});
    const QString pdf = session().env.programDir + "/jidelnicek.pdf";
    EXPECT_EQ(handed, QStringList{pdf});
    ASSERT_EQ(capture.documents.size(), 1u);
    EXPECT_TRUE(capture.documents[0]->lines().join('\n').contains("Guláš"));
    // The fallback to the preview shows no message through the prompter.
    EXPECT_TRUE(prompter().texts().isEmpty()) << prompter().texts().join('\n').toStdString();
}
