// "Normy do výdejky" at a canteen's scale: an accumulation of 300 articles, each shared by three
// diner groups, split over 2,000 cards (several per article, the smallest balance first), beside
// 30,000 rows of older accumulations. Timed against the floor (the same statements by a bare
// client): from the chosen accumulation to the issue window's buffer filled with its lines.
#include "benchsupport.h"

#include "app/datamodul.h"
#include "app/session.h"
#include "db/sqltext.h"
#include "norms/normstoissue.h"
#include "stock/issuedocument.h"

using namespace bench;
using testing_support::StartedSession;

namespace {
constexpr int kArticles = 300;
constexpr int kCards = 2000;
constexpr int kOlder = 100; // older accumulations of the same articles
} // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv, [](int runs) {
        TestDatabase db;
        auto& a = db.admin();
        const auto article = [](int i) { return QString::number(100001 + i); };
        bulkInsert(a, "sklkarta", {"cislokarty", "jkpov", "nazev", "jedn", "mcena", "mnoz"}, kCards,
                   [&](int k) {
                       const int i = k % kArticles;
                       return QStringList{
                           sql::q(article(i) + QString("%1").arg(k / kArticles + 1, 2, 10, QChar('0'))),
                           sql::q(article(i)),
                           sql::q("Zboží " + article(i)),
                           "\"kg\"",
                           sql::num(10 + k % 13),
                           sql::num(0.5 + (k % 7) * 0.3)};
                   });
        // The need of each article is 60 % of its stock: no shortage, every group takes several cards.
        for (int v = 1; v <= kOlder + 1; ++v)
            db.exec("insert into prackalv (jkpov, datum, text, mj, mnozstvi, identv, ucelkem, s1, s2, s3, "
                    "popis, oznac) "
                    "select jkpov, \"2024-03-06 00:00:00\", min(nazev), \"kg\", round(sum(mnoz) * 0.6, 3), " +
                    QString::number(v) +
                    ", round(sum(mnoz) * 0.6, 3), 50, 33.3333, 16.6667, \"Guláš(30/1), Guláš(20/2), "
                    "Guláš(10/3)\", "
                    "\"\" from sklkarta group by jkpov order by jkpov");
        const int identv = kOlder + 1;

        StartedSession st(db, "BENCH", false);
        auto p = db.params();
        p.socket.clear();
        app::DataModuleStartup(st.s()).run(p);
        Floor floor(p);
        note(QString("%1 accumulation rows, %2 cards; the accumulation: %3 articles in three groups")
                 .arg(db.scalar("select count(*) from prackalv"), db.scalar("select count(*) from sklkarta"))
                 .arg(kArticles));
        auto traced = [&]() -> db::Connection& { return st.s().conn(); };

        int lines = 0;
        const auto generate = [&] {
            norms::NormsToIssue gen(st.s());
            if (!gen.generate(identv)) throw std::runtime_error("the generation stopped");
            // What the issue window's entry point does before it shows the lines.
            stock::takeGeneratedLines(st.s());
            lines = gen.lineCount;
        };
        print(
            compare(floor, {"accumulation split into the issue buffer (300 articles, 3 groups, 2,000 cards)",
                            traced,
                            generate,
                            {},
                            0,
                            runs}));
        note(QString("%1 issue lines generated").arg(lines));
        const Figures f = measure(runs, generate);
        print("split, from the choice to the buffer filled", f, 1000);
    });
}
