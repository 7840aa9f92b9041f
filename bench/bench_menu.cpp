// The menu editors over ten years of menus of two canteens, 2,000 norms and 1,000,000 movements
// (--size 10 / 300: one year and 100,000 movements / thirty years and 3,000,000):
// opening a week, a norm into a slot, the print (check, report, PDF and picture), the export of
// 26 weeks to the web menu server and the week's allergen check, each against its floor.
#include "benchsupport.h"

#include "app/session.h"
#include "core/cp1250.h"
#include "db/sqltext.h"
#include "menu/allergencheck.h"
#include "menu/menuprint.h"
#include "menu/webmenu.h"
#include "menu/webserver.h"
#include "reporting/document.h"

#include <QDate>
#include <QFile>
#include <QImage>

namespace {

constexpr int kDays = 3654;          // ten years of menus, to 3.1.2025
const QDate kLastDay(2025, 1, 3);
const QDate kToday(2024, 7, 1);      // 26 weeks of menus follow

void buildData(bench::TestDatabase& db, const bench::StoreScale& scale, int days) {
    auto& c = db.admin();
    bench::buildStore(c, scale);
    const QString article = "concat(lpad(100 + %1 div 100, 3, '0'), lpad(%1 mod 100 + 1, 3, '0'))";
    c.exec("update cenik set alergen = id mod 15, alergen2 = (id * 7) mod 15");
    c.exec("update vse set oznac = 'A'");
    // 2,000 norms of five ingredient lines.
    c.exec(QString("insert into norma (typjid, popis, jkpov, mnozstvi) select concat('Skupina ', (seq div 5) mod 20), "
                   "concat('Jídlo číslo ', seq div 5), %1, 0.1 from seq_0_to_9999")
               .arg(article.arg(QString("((seq * 31) mod %1)").arg(scale.articles))));
    // Seven slots a day for both canteens.
    c.exec(QString("insert into jidelnicek (datum, poradi, typ, jidlo, alergeny, oznac) "
                   "select %1 + interval (seq div 14) day, seq mod 7 + 1, 'hlavní jídlo', concat('Jídlo číslo ', seq mod 1999), "
                   "'1,3,7', if((seq div 7) mod 2 = 0, 'A', 'B') from seq_0_to_%2")
               .arg(sql::date(kLastDay.addDays(1 - days)))
               .arg(days * 14 - 1));
}

// The issued articles' allergen columns of the days from `first` to `last` of canteen A, each
// combination once a day, read from the covering index and the price list joined in a hash.
QString issued(const QDate& first, const QDate& last) {
    return "set statement join_cache_level = 4 for select distinct date(vse.DATUM) as den, cenik.alergen, cenik.alergen2, "
           "cenik.alergen3, cenik.alergen4, cenik.alergen5, cenik.alergen6, cenik.alergen7, cenik.alergen8 from vse "
           "left join cenik on cenik.jkpov = vse.JKPOV where vse.TYP = \"V\" and vse.DATUM >= " + sql::datetime(first) +
           " and vse.DATUM < " + sql::datetime(last.addDays(1)) + " and vse.oznac = \"A\"";
}

} // namespace

int main(int argc, char** argv) {
    const int size = bench::sizeFromArguments(argc, argv);
    return bench::main(argc, argv, [size](int runs) {
        bench::TestDatabase db;
        bench::StoreScale scale;
        scale.articles = 2000;
        scale.cards = 8000;
        scale.years = 10;
        scale = bench::scaled(scale, size);
        const int days = std::max(190, kDays * size / 100);
        bench::noteSize(size);
        buildData(db, scale, days);
        menu_testing::WebServer web;
        testing_support::StartedSession st(db, "BENCH");
        app::Session& s = st.s();
        s.aktOznac = "A";
        web.configure(s.env.configPath(), menu_testing::WebServer::testPort());
        s.settings.writeBool("TForm4", "Aktivnpenosjdelnkunainternet1_Checked", true);
        s.settings.writeProperty("TForm4", "suiInputDialog1", "ValueText", "12345678");
        bench::note(QString("%1 days of menus of two canteens (%2 rows), 2,000 norms, %3 movements")
                        .arg(days)
                        .arg(days * 14)
                        .arg(scale.movements));

        menu::WeekMenu m(s, menu::EditorKind::Weekly);
        m.clock = [] { return kToday; };
        m.open();
        bench::Floor floor(s.conn().params());

        bench::Operation open{"menu: open a week", [&]() -> db::Connection& { return s.conn(); }, [&] { m.open(); }};
        open.pairs = runs;
        // The least work: what the window shows, in one round trip: the week's rows of the canteen
        // in the shown slots through the date index, and the norm list through its index.
        bench::Floor limitClient(s.conn().params(), true);
        const QDate monday = m.weekDay(0);
        const QString weekRows = "select * from jidelnicek where datum between " + sql::date(monday) + " and " +
                                 sql::date(monday.addDays(6)) + " and oznac = \"A\"";
        const QString normList = "select min(id) as id, typjid, popis from norma group by typjid, popis order by typjid, popis";
        open.limit = [&] {
            limitClient.replay({core::toCp1250(weekRows + " and poradi in (2, 3) order by datum, poradi;\n" + normList)});
        };
        bench::print(bench::compare(floor, open));

        m.second = m.third = true;
        m.filterChanged();
        m.selectedBlock = 1;
        m.day(1).locate("poradi", 3);
        m.normList().locate("popis", "Jídlo číslo 1234");
        const QString slot = m.day(1).value("id").toString();
        auto clearSlot = [&] {
            db.admin().exec("update jidelnicek set jidlo = '', alergeny = '' where id = " + slot);
            m.refreshDays();
        };
        // What the slot gets, for the limit's write.
        m.insertNorm();
        const QString merged = db.scalar("select alergeny from jidelnicek where id = " + slot);
        clearSlot();
        bench::Operation insert{"menu: insert a norm", [&]() -> db::Connection& { return s.conn(); },
                                [&] { m.insertNorm(); }, clearSlot};
        insert.pairs = runs;
        // The least work: the slot read for update with the allergens of the norm's articles, then
        // the write, the commit and the day's rows again: two round trips.
        insert.limit = [&] {
            limitClient.replay({core::toCp1250(
                "start transaction;\nselect j.alergeny, c.alergen, c.alergen2, c.alergen3, c.alergen4, c.alergen5, c.alergen6, "
                "c.alergen7, c.alergen8 from jidelnicek j left join norma n on n.typjid = 'Skupina 14' and n.popis = 'Jídlo číslo 1234' "
                "left join cenik c on c.jkpov = n.jkpov where j.id = " + slot + " for update")});
            limitClient.replay({core::toCp1250("update jidelnicek set alergeny = " + sql::q(merged) +
                                               ", jidlo = concat(jidlo, if(length(jidlo) > 0, ', ', ''), 'Jídlo číslo 1234') where id = " +
                                               slot + ";\ncommit;\nselect * from jidelnicek where datum = " + sql::date(m.weekDay(1)) +
                                               " and oznac = \"A\" and poradi in (2, 3, 4, 5) order by poradi")});
        };
        bench::print(bench::compare(floor, insert));

        menu::MenuPrint print(s);
        print.openFile = [](const QString&) {};
        bench::Operation tisk{"menu: tisk (check, report, PDF, picture)", [&]() -> db::Connection& { return s.conn(); },
                              [&] {
                                  if (!print.print(m)) throw std::runtime_error("the print wrote nothing");
                              }};
        // The generated menus do not tell the issued allergens: the check asks, the cook goes on.
        auto goOn = [&] { st.prompter.answer("pokračovat"); };
        tisk.prepare = goOn;
        tisk.prepareFloor = [] {};
        tisk.pairs = runs;
        // The least reading: the issued allergens and the menu rows of the week, the organisation
        // and the legend in one round trip (the drawing of the PDF and the picture is in neither
        // the floor nor the limit).
        const QString issuedWeek = issued(m.weekDay(0), m.weekDay(6));
        tisk.limit = [&] {
            limitClient.replay({core::toCp1250(issuedWeek + ";\n" + weekRows + " and jidlo <> '' order by datum, poradi;\n" +
                                               "select ico from ident;\nselect alergen, popis from alergeny")});
        };
        bench::print(bench::compare(floor, tisk));
        {
            // Where the print's time goes beside its statements: the report laid out, the picture
            // of page 1, the PDF written.
            std::shared_ptr<reporting::Document> doc;
            QImage picture;
            const bench::Figures laidOut = bench::measure(runs, [&] { doc = print.report(m); });
            const bench::Figures drawn = bench::measure(runs, [&] { picture = menu::Tjid_tisk::picture(*doc); });
            const QString pdf = print.pdfPath() + ".bench.pdf";
            const bench::Figures written = bench::measure(runs, [&] {
                if (!doc->savePdf(pdf)) throw std::runtime_error("the PDF was not written");
            });
            QFile::remove(pdf);
            bench::note(QString("tisk in parts: report read and laid out %1 ms, picture %2 ms, PDF %3 ms (medians)")
                            .arg(laidOut.median, 0, 'f', 2)
                            .arg(drawn.median, 0, 'f', 2)
                            .arg(written.median, 0, 'f', 2));
        }

        QList<QDate> week;
        for (int d = 0; d < 7; ++d) week << m.weekDay(d);
        menu::AllergenCheck check(s);
        bench::Operation checkOp{"menu: the week's allergen check", [&]() -> db::Connection& { return s.conn(); },
                                 [&] { check.differences(m, week); }};
        checkOp.pairs = runs;
        // The least work: each day's distinct allergen columns of its issued articles, and the
        // week's menu rows, in one round trip.
        checkOp.limit = [&] {
            limitClient.replay({core::toCp1250(issuedWeek + ";\n" + weekRows + " and jidlo <> ''")});
        };
        bench::print(bench::compare(floor, checkOp));

        menu::WebMenu wm(s);
        wm.connection();
        const db::ConnectionParams webParams = *menu::WebMenu::serverParams(s.env.configPath());
        bench::Floor webFloor(webParams), webLimit(webParams);
        std::vector<QByteArray> webSent;
        // The allergen check before the export reads the store; the rows go to the web server: the
        // floor replays both connections' statements.
        bench::Operation exportOp{"menu: export of 26 weeks", [&]() -> db::Connection& { return s.conn(); },
                                  [&] {
                                      db::StatementTrace& t = wm.connection().trace();
                                      const auto outer = t.observer;
                                      webSent.clear();
                                      t.observer = [&, outer](const QString& st) {
                                          if (outer) outer(st);
                                          webSent.push_back(core::toCp1250(st));
                                      };
                                      const bool done = wm.nainternet(m);
                                      t.observer = outer;
                                      if (!done) throw std::runtime_error("the export failed");
                                  }};
        exportOp.alsoTraced = {{[&]() -> db::Connection& { return wm.connection(); }, &webFloor}};
        exportOp.prepare = goOn;
        exportOp.prepareFloor = [] {};
        exportOp.pairs = runs;
        // The least work: the store read once (the menu rows of the days after today and the
        // issued allergens of those days, one round trip), and the web statements as the program
        // sends them (one reading of the stored days and one write per batch).
        const QString after = "select * from jidelnicek where datum > " + sql::date(kToday) + " and oznac = \"A\" order by datum, poradi";
        const QString issuedExport = issued(kToday.addDays(1), kLastDay);
        exportOp.limit = [&] {
            limitClient.replay({core::toCp1250(issuedExport + ";\n" + after)});
            webLimit.replay(webSent);
        };
        bench::print(bench::compare(floor, exportOp));
        bench::note(QString("web rows: %1").arg(web.db.scalar("select count(*) from jidelnicek")));
    });
}
