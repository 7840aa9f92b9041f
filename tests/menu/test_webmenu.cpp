// The web menu server: the menu picture and the export of the coming days' main courses, against
// a second database with its own account on the test server.
#include "menufixture.h"
#include "webserver.h"

#include "core/inifile.h"
#include "db/sqltext.h"
#include "menu/menuprint.h"
#include "menu/webmenu.h"

#include <QFile>
#include <QTcpServer>

using namespace menu_testing;

namespace {

// Tests menu::WebMenu, which exports the coming days' main courses and uploads the printed picture
// to the database of a WebServer. It also tests the allergen check that both printing and export
// run against the articles issued each day. SetUp configures the server for the test port, and
// server() can point the configuration elsewhere or nowhere. switchOn writes the export switch and
// id under the same keys that the main window's switch stores. meal updates the local menu by a
// date string, and webRows reads every server row back as one text to compare.
class WebMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // A fresh server for each test, configured before the test body runs.
        web = std::make_unique<WebServer>();
        server(WebServer::testPort());
    }
    void TearDown() override {
        // The web server is released before the base fixture tears down.
        web.reset();
        MenuTest::TearDown();
    }
    // The web server in the program's configuration; port 0: none.
    void server(int port) { web->configure(session().env.configPath(), port); }
    // The id is written exactly as given, blanks included, so a test can check how a blank id is
    // handled.
    void switchOn(bool on, const QString& ico) {
        session().settings.writeBool("TForm4", "Aktivnpenosjdelnkunainternet1_Checked", on);
        session().settings.writeProperty("TForm4", "suiInputDialog1", "ValueText", ico);
    }
    void meal(const QString& day, int poradi, const QString& jidlo, const QString& alergeny, const QString& oznac = "A") {
        // Like the print tests' meal, an update: a date, slot and mark with no row changes
        // nothing.
        db->exec("update jidelnicek set jidlo = " + sql::q(jidlo) + ", alergeny = " + sql::q(alergeny) + " where datum = " +
                 sql::q(day) + " and poradi = " + sql::num(poradi) + " and oznac = " + sql::q(oznac));
    }
    QString webRows() {
        // One line per server row, ordered by date then mark, with fields joined by "|". concat_ws
        // skips NULL columns, so a NULL column shortens the line instead of leaving an empty
        // field.
        return web->db.scalar("select group_concat(concat_ws('|', ico, oznac, datum, jidlo, text_a, text_b, text_c, alergen_a, "
                           "alergen_b, alergen_c) order by datum, oznac separator '\\n') from jidelnicek");
    }
    // Binds a free local port and closes it at once, which gives a port with nothing listening.
    static int closedPort() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        const int port = s.serverPort();
        s.close();
        return port;
    }
    std::unique_ptr<WebServer> web;
};

} // namespace

TEST_F(WebMenuTest, TheExportSendsTheMainCoursesOfTheDaysAfterToday) {
    auto m = editor({2026, 3, 4});
    m->second = m->third = true;
    m->open();               // the week of 9.3.
    // VyberTyden moves the editor back to the week of 2.3., which becomes the week shown last. The
    // rows of the week of 9.3. stay in the table.
    m->VyberTyden({2026, 3, 2});
    // A mark-B editor is opened so that B rows exist. The mark goes back to A for the export.
    session().aktOznac = "B";
    auto other = editor({2026, 3, 4});
    other->open();
    session().aktOznac = "A";
    meal("2026-03-04", 3, "Dnešní", "1");   // today: not sent
    meal("2026-03-05", 3, "Guláš", "1");
    // Quotes and a backslash must reach the server unchanged.
    meal("2026-03-05", 4, "Rizoto \"s parmazánem\" \\ 2", "7");
    meal("2026-03-09", 3, "Svíčková", "1,3,7");
    meal("2026-03-09", 5, "Buchty", "1,3");
    meal("2026-03-09", 3, "Cizí", "4", "B");
    // A stale A row for 9.3. with a B allergen of 9. The expected text shows it replaced, with
    // alergen_b emptied.
    web->db.exec("insert into jidelnicek (ico, oznac, datum, jidlo, text_a, text_b, text_c, alergen_b) values "
              "('12345678', 'A', '2026-03-09', 1, 'staré', 'stará B', 'stará C', '9')");
    switchOn(true, "12345678");
    menu::WebMenu wm(session());
    EXPECT_TRUE(wm.nainternet(*m));
    EXPECT_TRUE(prompter().texts().isEmpty()) << prompter().lastText().toStdString();
    // Every day after today that has rows, up to the end of the week shown last.
    QStringList expected;
    // Eleven days, 5.3. to 15.3., each as one row with jidlo 1 and empty texts. The two days with
    // meals are then overwritten by index: 0 for 5.3. and 4 for 9.3.
    for (QDate d(2026, 3, 5); d <= QDate(2026, 3, 15); d = d.addDays(1))
        expected << "12345678|A|" + d.toString("yyyy-MM-dd") + "|1||||||";
    // Slots 3, 4 and 5 fill the A, B and C columns. 5.3. has slots 3 and 4, so C stays empty. 9.3.
    // has slots 3 and 5, so B stays empty.
    expected[0] = "12345678|A|2026-03-05|1|Guláš|Rizoto \"s parmazánem\" \\ 2||1|7|";
    expected[4] = "12345678|A|2026-03-09|1|Svíčková||Buchty|1,3,7||1,3";
    EXPECT_EQ(webRows().toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(web->db.scalar("select group_concat(concat(ico, ':', radku)) from jidelnicek_dopln_volani"), "12345678:11")
        << "one call, after all rows";
}

// The web server's tables are exactly the columns the menu server's operator lists, without a
// key column of our own; the export and the picture upload work against them.
TEST_F(WebMenuTest, TheServersTablesHaveNoKeyColumnOfOurs) {
    // Lists one table's columns in order, from information_schema for the current database.
    auto columns = [&](const QString& table) {
        return web->db.scalar("select group_concat(column_name order by ordinal_position) from information_schema.columns "
                              "where table_schema = database() and table_name = " + sql::q(table));
    };
    EXPECT_EQ(columns("jidelnicek"), "ico,oznac,datum,jidlo,text_a,text_b,text_c,alergen_a,alergen_b,alergen_c");
    EXPECT_EQ(columns("jidelnicek_pdf"), "ico,datum,PDF");
}

// Half a year of days (26 weeks, three main courses a day), some already on the server: a few
// statements in all, not one round trip per row.
TEST_F(WebMenuTest, HalfAYearGoesInAFewStatements) {
    const QDate today(2026, 3, 4);
    QStringList values;
    // 26 × 7 = 182 days after 4.3., each with main courses in slots 3 to 5 whose allergen text is
    // the slot number.
    for (int d = 1; d <= 26 * 7; ++d) {
        const QString day = sql::date(today.addDays(d));
        for (int poradi = 3; poradi <= 5; ++poradi)
            values << QString("(%1, %2, 'hlavní jídlo', %3, %4, 'A')")
                          .arg(day)
                          .arg(poradi)
                          .arg(sql::q(QString("Jídlo %1/%2").arg(d).arg(poradi)), sql::q(QString::number(poradi)));
    }
    // All 546 rows (182 × 3) in a single insert.
    db->exec("insert into jidelnicek (datum, poradi, typ, jidlo, alergeny, oznac) values " + values.join(", "));
    // Days 1-10 are there from an earlier export, day 2 twice (the table has no key to stop it).
    for (int d = 1; d <= 10; ++d)
        web->db.exec("insert into jidelnicek (ico, oznac, datum, jidlo, text_a, text_b, text_c) values ('12345678', 'A', " +
                     sql::date(today.addDays(d)) + ", 1, 'staré', 'staré', 'staré')");
    web->db.exec("insert into jidelnicek (ico, oznac, datum, jidlo, text_a) values ('12345678', 'A', " +
                 sql::date(today.addDays(2)) + ", 1, 'staré')");
    // Another canteen's row of day 1 is not touched.
    web->db.exec("insert into jidelnicek (ico, oznac, datum, jidlo, text_a) values ('12345678', 'B', " +
                 sql::date(today.addDays(1)) + ", 1, 'cizí')");
    auto m = editor(today);
    m->open();
    switchOn(true, "12345678");
    menu::WebMenu wm(session());
    QStringList sent;
    // Records every statement sent over WebMenu's connection, so the round trips can be counted.
    wm.connection().trace().observer = [&](const QString& statement) { sent << statement; };
    ASSERT_TRUE(wm.nainternet(*m));
    EXPECT_TRUE(prompter().texts().isEmpty()) << prompter().lastText().toStdString();
    // At most 10 statements for 182 days.
    EXPECT_LE(sent.size(), 10) << sent.join("\n---\n").left(3000).toStdString();
    // 183 rows across 182 dates: day 2's doubled row is kept. The next check expects all 183 rows,
    // both copies included, to carry the new texts.
    EXPECT_EQ(web->db.scalar("select count(*) from jidelnicek where oznac = 'A'"), QString::number(26 * 7 + 1));
    EXPECT_EQ(web->db.scalar("select count(distinct datum) from jidelnicek where oznac = 'A'"), QString::number(26 * 7));
    EXPECT_EQ(web->db.scalar("select count(*) from jidelnicek where oznac = 'A' and text_a = concat('Jídlo ', datediff(datum, "
                             "'2026-03-04'), '/3') and text_b = concat('Jídlo ', datediff(datum, '2026-03-04'), '/4') and "
                             "text_c = concat('Jídlo ', datediff(datum, '2026-03-04'), '/5') and alergen_a = '3' and "
                             "alergen_b = '4' and alergen_c = '5' and jidlo = 1"),
              QString::number(26 * 7 + 1));
    // The B row of day 1 keeps its old text.
    EXPECT_EQ(web->db.scalar("select text_a from jidelnicek where oznac = 'B'"), "cizí");
    EXPECT_EQ(web->db.scalar("select group_concat(concat(ico, ':', radku)) from jidelnicek_dopln_volani"), "12345678:184");
}

TEST_F(WebMenuTest, NothingIsSentWithoutTheSwitchTheIdOrTheServer) {
    auto m = editor({2026, 3, 4});
    m->open();
    meal("2026-03-09", 3, "Svíčková", "1,3,7");
    menu::WebMenu off(session());
    // With the switch off, the call succeeds and sends nothing.
    switchOn(false, "12345678");
    EXPECT_TRUE(off.nainternet(*m));
    switchOn(true, "  ");
    // A blank id brings up kNoIcoText. "zahodit" is the queued answer to it, and the call still
    // returns true.
    prompter().answer("zahodit");
    EXPECT_TRUE(off.nainternet(*m));
    EXPECT_EQ(prompter().lastText(), menu::kNoIcoText);
    // Port 0 leaves no server configured. A WebMenu made after this change reports
    // kNoWebServerText.
    server(0);
    menu::WebMenu none(session());
    switchOn(true, "12345678");
    EXPECT_TRUE(none.nainternet(*m));
    EXPECT_EQ(prompter().lastText(), menu::kNoWebServerText);
    // None of the three calls reached the server.
    EXPECT_EQ(web->db.scalar("select count(*) from jidelnicek"), "0");
    EXPECT_EQ(web->db.scalar("select count(*) from jidelnicek_dopln_volani"), "0");
}

TEST_F(WebMenuTest, ThePrintedPictureIsStoredForItsWeek) {
    auto m = editor({2026, 3, 4});
    m->open();
    meal("2026-03-10", 3, "Svíčková", "1,3,7");
    menu::MenuPrint print(session());
    print.openFile = [](const QString&) {};
    menu::WebMenu wm(session());
    // Printing and uploading twice must leave a single row for the week, holding the bytes of the
    // file that was written last.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(print.print(*m));
        ASSERT_TRUE(wm.doblobu(print.jpegPath(), "12345678", m->monday()));
    }
    QFile f(print.jpegPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GT(bytes.size(), 1000);
    EXPECT_EQ(web->db.scalar("select count(*) from jidelnicek_pdf"), "1");
    EXPECT_EQ(web->db.scalar("select concat(ico, ' ', datum) from jidelnicek_pdf"), "12345678 2026-03-09");
    // hex() returns upper case, hence toUpper on the local bytes.
    EXPECT_EQ(web->db.scalar("select hex(PDF) from jidelnicek_pdf"), QString::fromLatin1(bytes.toHex().toUpper()));
    EXPECT_FALSE(wm.doblobu(print.jpegPath(), "", m->monday())) << "no organisation id: no upload";
    EXPECT_TRUE(prompter().texts().isEmpty());
}

TEST_F(WebMenuTest, AnUnreachableServerIsToldAndEndsNothing) {
    auto m = editor({2026, 3, 4});
    m->open();
    meal("2026-03-09", 3, "Svíčková", "1,3,7");
    server(closedPort());
    switchOn(true, "12345678");
    menu::WebMenu wm(session());
    // Fails with kExportFailedText, followed by the reason on the next line.
    EXPECT_FALSE(wm.nainternet(*m));
    EXPECT_TRUE(prompter().lastText().startsWith(menu::kExportFailedText + "\n")) << prompter().lastText().toStdString();
    menu::MenuPrint print(session());
    print.openFile = [](const QString&) {};
    ASSERT_TRUE(print.print(*m));
    EXPECT_FALSE(wm.doblobu(print.jpegPath(), "12345678", m->monday()));
    EXPECT_TRUE(prompter().lastText().startsWith(menu::kUploadFailedText + "\n")) << prompter().lastText().toStdString();
    // Neither failure changes the local menu.
    EXPECT_EQ(db->scalar("select jidlo from jidelnicek where datum = '2026-03-09' and poradi = 3 and oznac = 'A'"), "Svíčková");
}

// [Internet] SSL= and SSLCA= reach the web menu server's connection: verifying against the test
// server's authority exports, against the system's store the export is refused with the reason.
TEST_F(WebMenuTest, TheWebServersEncryptionSettingsAreRead) {
    auto m = editor({2026, 3, 4});
    m->open();
    meal("2026-03-09", 3, "Svíčková", "1,3,7");
    switchOn(true, "12345678");
    const struct {
        const char* ssl;
        bool withCa;
        bool exported;
    } cases[] = {{"overit", false, false}, {"overit", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withCa ? "with its authority" : "against the system store");
        {
            core::IniFile ini(session().env.configPath());
            ini.writeString("Internet", "SSL", c.ssl);
            ini.writeString("Internet", "SSLCA", c.withCa ? qEnvironmentVariable("TALIRKA_TEST_TLS_CA") : QString());
            // Saved before serverParams reads the file.
            ini.save();
        }
        const auto params = menu::WebMenu::serverParams(session().env.configPath());
        ASSERT_TRUE(params);
        // Both cases give Tls::Verified; only the authority differs.
        EXPECT_EQ(params->tls, db::Tls::Verified);
        menu::WebMenu wm(session());
        EXPECT_EQ(wm.nainternet(*m), c.exported);
        if (c.exported) {
            EXPECT_TRUE(webRows().contains("12345678|A|2026-03-09|1|Svíčková|")) << webRows().toStdString();
        } else {
            EXPECT_TRUE(prompter().lastText().contains("Certifikát serveru se nepodařilo ověřit (SSL=overit)"))
                << prompter().lastText().toStdString();
        }
    }
}

TEST_F(WebMenuTest, AllergensThatDifferFromTheIssuedArticlesAreAskedAbout) {
    auto m = editor({2026, 3, 4});
    m->open();   // the week of 9.3.
    // Issues (TYP V) on 9.3. are 100001 and 100003 under mark A and 100002 under mark B. 10.3. has
    // only a P movement, and 11.3. has 100001 issued.
    db->exec("insert into vse (CISLO, TYP, DATUM, JKPOV, oznac) values "
             "('21260001', 'V', '2026-03-09 00:00:00', '100001', 'A'), ('21260001', 'V', '2026-03-09 00:00:00', '100003', 'A'), "
             "('21260002', 'V', '2026-03-09 00:00:00', '100002', 'B'), ('21260003', 'P', '2026-03-10 00:00:00', '100002', 'A'), "
             "('21260004', 'V', '2026-03-11 00:00:00', '100001', 'A')");
    meal("2026-03-09", 3, "Guláš", "1,3");   // issued 1 and 7; another canteen's 3 does not count
    meal("2026-03-10", 3, "Palačinky", "3,7");   // a receipt is no issue: not judged
    meal("2026-03-11", 2, "Polévka", "1");
    // Only 9.3. is listed: issued 1 and 7 against the menu's 1,3 gives "missing 7" and "extra 3".
    // 11.3., whose slot 2 soup shows 1 against issued 100001, is not listed.
    const QString question = "Alergeny v lístku nesouhlasí s vydanými surovinami:\n"
                             "9.3.2026: chybí v lístku 7; v lístku navíc 3\n"
                             "Pokračovat?";

    menu::MenuPrint print(session());
    QStringList opened;
    print.openFile = [&](const QString& path) { opened << path; };
    prompter().answer("zpět");
    // "zpět" declines: print returns false before either file is written and before anything is
    // opened.
    EXPECT_FALSE(print.print(*m));
    ASSERT_EQ(prompter().records().size(), 1u);
    EXPECT_EQ(prompter().records().front().message.caption, "Kontrola alergenů");
    EXPECT_EQ(prompter().lastText(), question);
    EXPECT_FALSE(QFile::exists(print.pdfPath()));
    EXPECT_FALSE(QFile::exists(print.jpegPath()));
    EXPECT_TRUE(opened.isEmpty());

    switchOn(true, "12345678");
    menu::WebMenu wm(session());
    prompter().answer("zpět");
    // The export asks the same question and, declined, sends nothing and makes no completion call.
    EXPECT_FALSE(wm.nainternet(*m));
    EXPECT_EQ(prompter().lastText(), question);
    EXPECT_EQ(web->db.scalar("select count(*) from jidelnicek"), "0");
    EXPECT_EQ(web->db.scalar("select count(*) from jidelnicek_dopln_volani"), "0");

    prompter().answer("pokračovat");
    // "pokračovat" goes ahead despite the mismatch, and the PDF is opened.
    EXPECT_TRUE(print.print(*m));
    EXPECT_EQ(opened, QStringList{print.pdfPath()});

    // Mended, the menu goes without a question.
    meal("2026-03-09", 3, "Guláš", "7, 1");
    prompter().clear();
    EXPECT_TRUE(wm.nainternet(*m));
    EXPECT_TRUE(prompter().texts().isEmpty());
    EXPECT_EQ(web->db.scalar("select text_a from jidelnicek where datum = '2026-03-09'"), "Guláš");
}

// The issued allergens of a day are every number of every issued article: numbers outside the
// list's range count as they are, an article missing from the price list adds nothing (its day is
// still judged), an article issued twice or two with the same allergens count once; another
// canteen's issues do not count. The same with and without the movements' covering index.
TEST_F(WebMenuTest, EveryIssuedAllergenNumberCounts) {
    auto m = editor({2026, 3, 4});
    m->open();   // the week of 9.3.
    // Allergen columns by article: 100006 has 8, 70 and 14; 100007 has -2, 62 and 0; 100008 has 7
    // and zeros.
    db->exec("insert into cenik (jkpov, nazev, mj, alergen, alergen2, alergen8) values "
             "('100006', 'Ořechy', 'kg', 8, 70, 14), ('100007', 'Koření', 'kg', -2, 62, 0), ('100008', 'Máslo', 'kg', 7, 0, 0)");
    db->exec("insert into vse (CISLO, TYP, DATUM, JKPOV, oznac) values "
             "('21260001', 'V', '2026-03-09 00:00:00', '100006', 'A'), ('21260001', 'V', '2026-03-09 00:00:00', '100001', 'A'), "
             "('21260001', 'V', '2026-03-09 00:00:00', '999999', 'A'), ('21260002', 'V', '2026-03-10 00:00:00', '100007', 'A'), "
             "('21260002', 'V', '2026-03-10 10:30:00', '100006', 'A'), ('21260003', 'V', '2026-03-11 00:00:00', '100005', 'A'), "
             "('21260004', 'V', '2026-03-12 00:00:00', '999999', 'A'), ('21260005', 'V', '2026-03-13 00:00:00', '100003', 'A'), "
             "('21260005', 'V', '2026-03-13 00:00:00', '100008', 'A'), ('21260006', 'V', '2026-03-13 12:00:00', '100003', 'A'), "
             "('21260007', 'V', '2026-03-13 00:00:00', '100002', 'B')");
    meal("2026-03-09", 3, "Guláš", "1,8,14");
    meal("2026-03-10", 3, "Palačinky", "8,14,62,70");
    meal("2026-03-11", 3, "Knedlíky", "1");
    meal("2026-03-12", 3, "Rizoto", "9");
    meal("2026-03-13", 3, "Kakao", "7");
    // 9.3.: issued 8, 70, 14 and 1, with 999999 adding nothing, against 1,8,14 in the menu, so 70
    // is missing. 10.3.: issued -2 and 62, plus 100006 again at another time, against 8,14,62,70,
    // so -2 is missing and 0 is not reported. 12.3.: only 999999 was issued, so the menu's 9 is
    // extra. 13.3.: mark B's issue does not count.
    const QString expected = "Alergeny v lístku nesouhlasí s vydanými surovinami:\n"
                             "9.3.2026: chybí v lístku 70\n"
                             "10.3.2026: chybí v lístku -2\n"
                             "12.3.2026: v lístku navíc 9\n"
                             "Pokračovat?";
    prompter().answer("zpět");
    EXPECT_FALSE(menu::MenuPrint(session()).print(*m));
    EXPECT_EQ(prompter().lastText(), expected);

    // The check must give the same text without the typdatumzbozi index.
    db->exec("drop index typdatumzbozi on vse");
    prompter().answer("zpět");
    EXPECT_FALSE(menu::MenuPrint(session()).print(*m));
    EXPECT_EQ(prompter().lastText(), expected);
}
