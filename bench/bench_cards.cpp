// The stock-card browser over a store at its users' scale: 5,000 articles, 20,000 cards and
// 1,000,000 movements (--size 10 / 300: a tenth / three times that). Timed against the floor (the same statements by a bare client): opening
// the browser (window, the three lists, positioning) and moving the price-list cursor, each move
// showing the article's cards and reading the movements of the first card (five rows at a time, and by
// the Down key as the user goes through the list). Measured on a
// database without the indexes of the data maintenance and after its index check.
#include "benchsupport.h"

#include "app/datamodul.h"
#include "cards/cardbrowser.h"
#include "core/cp1250.h"
#include "cards/skarta.h"
#include "db/sqltext.h"
#include "schema/schema.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QTest>
#include <QElapsedTimer>
#include <memory>

using namespace bench;
using testing_support::StartedSession;

int main(int argc, char** argv) {
    const int size = sizeFromArguments(argc, argv);
    return bench::main(argc, argv, [size](int runs) {
        const StoreScale scale = scaled(StoreScale{}, size);
        noteSize(size);
        TestDatabase db;
        buildStore(db.admin(), scale);
        StartedSession st(db, "BENCH", false);
        // Over TCP on loopback, as a workstation reaches its server.
        auto p = db.params();
        p.socket.clear();
        app::DataModuleStartup(st.s()).run(p);
        Floor floor(p);
        note(QString("%1 articles, %2 cards, %3 movements")
                 .arg(db.scalar("select count(*) from cenik"), db.scalar("select count(*) from sklkarta"),
                      db.scalar("select count(*) from vse")));
        auto traced = [&]() -> db::Connection& { return st.s().conn(); };

        for (bool indexed : {false, true}) {
            if (indexed) {
                note("index check created: " + schema::ensureIndexes(db.admin()).join(", "));
            } else {
                for (const char* index : {"jkpovs on sklkarta", "cislokarty on sklkarta", "jkpovc on cenik", "cislpoloz on vse"})
                    db.exec(QString("drop index ") + index);
            }
            const QString label = indexed ? " (indexed)" : " (no indexes)";
            // Without the movement index every move reads the whole movement table: fewer of them.
            const int moves = indexed ? std::max(runs, 300) : runs;
            std::unique_ptr<cards::Tfskarta> f;
            const int middle = scale.articles / 2;
            const QString article = articleNumber(middle), card = cardNumber(scale, middle * 4 + 2);
            // The least work that shows the same window: the first screen of the price list, the
            // article's cards and the card's movements, each through its index.
            Floor limitClient(p);
            const std::vector<QByteArray> openLimit{
                core::toCp1250("select id, jkpov, nazev, mj from cenik where jkpov >= " + sql::q(article) +
                               " order by jkpov limit 40"),
                core::toCp1250("select * from sklkarta where jkpov = " + sql::q(article)),
                core::toCp1250("select * from vse where CISLPOLOZ = " + sql::q(card))};
            auto open = [&](int tag, bool nonZero) {
                f = std::make_unique<cards::Tfskarta>(st.s());
                f->Tag = tag;
                if (tag == 0) {
                    f->najdi = true;
                    f->najdi_jkpov = article;
                    f->najdi_kartu = card;
                }
                f->jen_nenulove = nonZero;
                f->show();
                QApplication::processEvents();
            };
            auto closeWindow = [&] { f.reset(); };
            print(compare(floor, {.name = "browser open from the receipt, mode 0, positioned" + label,
                                  .traced = traced,
                                  .program = [&] { open(0, false); },
                                  .prepare = closeWindow,
                                  .target = 1.5,
                                  .pairs = runs,
                                  .limit = [&] { limitClient.replay(openLimit); }}));
            print(compare(floor, {"browser open by name, mode 2, only non-zero cards" + label, traced,
                                  [&] { open(2, true); }, closeWindow, 1.5, runs}));
            open(0, false);
            // Moves after the whole price list arrived.
            f->browser().completePriceList();
            QApplication::processEvents();

            print(compare(floor, {"  of it the card query alone (one article's cards)" + label, traced,
                                  [&] { st.s().conn().query(f->browser().cardStatement(article)); }, {}, 0, runs}));
            int move = 0;
            std::vector<double> reading, painting;
            print(compare(floor, {.name = "price-list cursor move" + label,
                                  .traced = traced,
                                  .program =
                                      [&] {
                                          QElapsedTimer t;
                                          t.start();
                                          auto* g = f->DBGrid2;
                                          const int rows = g->model()->rowCount();
                                          g->setCurrentIndex(g->model()->index((++move * 5) % rows, 0));
                                          reading.push_back(t.nsecsElapsed() / 1e6);
                                          QApplication::processEvents();   // the grids repaint as the user sees them
                                          painting.push_back(t.nsecsElapsed() / 1e6 - reading.back());
                                      },
                                  .target = 2,
                                  .pairs = moves,
                                  .limit = [&] { limitClient.replay({openLimit[1], openLimit[2]}); }}));
            print("  of it the move with both queries and the grids told", summarize(reading));
            print("  of it the repaint", summarize(painting));

            // As the user goes through the list: one row down by the key, the list scrolling only
            // at its edge; back to the top at the end of the list.
            f->DBGrid2->setFocus();

            print(compare(floor, {.name = "price-list cursor move by the Down key" + label,
                                  .traced = traced,
                                  .program =
                                      [&] {
                                          auto* g = f->DBGrid2;
                                          if (g->currentIndex().row() + 1 >= g->model()->rowCount())
                                              QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
                                          else QTest::keyClick(g, Qt::Key_Down);
                                          QApplication::processEvents();
                                      },
                                  .target = 2,
                                  .pairs = moves,
                                  .limit = [&] { limitClient.replay({openLimit[1], openLimit[2]}); }}));

            f.reset();
        }

        // What the compressed protocol costs on loopback and what it saves on a slow line: the whole
        // card table (a large list, one statement) read with and without it, with the bytes the
        // server sent for it.
        for (const bool compress : {true, false}) {
            auto q = p;
            q.compress = compress;
            db::Connection c;
            c.open(q);
            Floor bare(q);
            const QString label = compress ? " (Compress=yes)" : " (Compress=no)";
            const auto before = bare.bytes();
            const QString list = "select * from sklkarta order by\nmnoz\n" + cards::CardBrowser::cardOrderTail(0);
            bare.replay({core::toCp1250(list)});
            const auto after = bare.bytes();
            print(compare(bare, {"  card table, all cards" + label, [&]() -> db::Connection& { return c; },
                                 [&] { c.query(list); },
                                 {}, 0, runs}));
            // The server's own count includes the status query's answer: a few hundred bytes.
            note(QString("  bytes the server sent for the card table%1: %2").arg(label).arg(after.first - before.first));
        }
    }, 9);
}
