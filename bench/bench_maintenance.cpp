// The data maintenance over a store at its users' scale (20,000 cards, 1,000,000 movements, about
// 1 % of the cards with a wrong balance and some with a stale name): the card-by-card algorithm
// (price list and sums read once, one update per stored card, autocommit) against the set-based
// command on identical copies, which must leave identical reports and tables. Then the whole
// command against its floor, and a backup of the same database.
#include "benchsupport.h"

#include "core/rounding.h"
#include "db/sqltext.h"
#include "schema/schema.h"
#include "service/backup.h"
#include "service/maintenance.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

using namespace bench;
using testing_support::StartedSession;

namespace {

const QString kBalance =
    "sum(case when typ = \"Z\" or typ = \"P\" then mnozstvi when typ = \"V\" then -mnozstvi else 0 end)";

// What goes wrong between two checks: stale balances on about 1 % of the cards, stale names.
void spoil(db::Connection& c) {
    c.exec("update sklkarta set mnoz = mnoz + 1.5 where id % 100 = 0");
    c.exec("update sklkarta set nazev = 'starý název' where id % 250 = 3");
}

// When each step of the set-based command ended (the progress bar's steps).
struct StepClock : service::MaintenanceDisplay {
    QElapsedTimer t;
    QHash<int, double> at;   // step -> ms since the start
    void showStav(int) override { t.start(); }
    void setStav(int step) override { at[step] = double(t.nsecsElapsed()) / 1e6; }
    // The card names and the balances with their residues, without the index check and the two
    // movement statements both ways share.
    double namesAndBalances() const { return (at[2] - at[1]) + (at[5] - at[3]); }
};

// The check card by card, as the menu command did it before it became set-based; `stepsMs` gets
// the time of the card names and the balances (the steps the two ways do differently).
QStringList cardByCard(db::Connection& c, double& stepsMs) {
    QElapsedTimer t;
    t.start();
    QHash<QString, QString> articles;
    const auto cenik = c.query("select jkpov, nazev from cenik");
    for (int i = cenik.rowCount() - 1; i >= 0; --i) articles.insert(cenik.text(i, "jkpov"), cenik.text(i, "nazev"));
    const auto cards = c.query("select id, cislokarty, nazev from sklkarta");
    for (int i = 0; i < cards.rowCount(); ++i) {
        const auto a = articles.constFind(cards.text(i, "cislokarty").left(6));
        if (a != articles.constEnd())
            c.exec("update sklkarta set nazev = " + sql::q(*a) + " where id = " + cards.text(i, "id"));
    }
    stepsMs = double(t.nsecsElapsed()) / 1e6;
    c.exec("update vse set celkem = 0 where mnozstvi = 0");
    c.exec("update vse, cenik set vse.text = cenik.nazev where vse.jkpov = cenik.jkpov");
    t.restart();

    QHash<QString, double> in, out;
    const auto p = c.query("select sum(mnozstvi) as summn, cislpoloz from vse where typ = \"Z\" or typ = \"P\" group by cislpoloz");
    for (int i = 0; i < p.rowCount(); ++i) in.insert(p.text(i, "cislpoloz"), p.number(i, "summn"));
    const auto v = c.query("select sum(mnozstvi) as summn, cislpoloz from vse where typ = \"V\" group by cislpoloz");
    for (int i = 0; i < v.rowCount(); ++i) out.insert(v.text(i, "cislpoloz"), v.number(i, "summn"));
    QStringList report;
    const auto again = c.query("select id, cislokarty, nazev, mnoz from sklkarta");
    for (int i = 0; i < again.rowCount(); ++i) {
        const QString cislo = again.text(i, "cislokarty"), nazev = again.text(i, "nazev"), id = again.text(i, "id");
        double mnoz = again.number(i, "mnoz");
        const double computed = core::round4(in.value(cislo) - out.value(cislo));
        if (core::round4(mnoz - computed) != 0) {
            report << service::DataMaintenance::reportLine(cislo, nazev, core::Quantity::fromDouble(mnoz), "vypočtené",
                                                                     core::Quantity::fromDouble(computed));
            c.exec("update sklkarta set mnoz = " + sql::num(computed, 4) + " where id = " + id);
            mnoz = computed;
        }
        if ((mnoz < 0 && mnoz > -0.0004) || (mnoz > 0 && mnoz < 0.0004)) {
            const auto line = c.query("select id from vse where cislpoloz = " + sql::q(cislo) +
                                      " and typ = \"V\" order by mnozstvi desc, id limit 1");
            if (line.isEmpty()) continue;
            c.exec("update vse set mnozstvi = mnozstvi + " + sql::num(mnoz, 4) + " where id = " + line.text(0, "id"));
            c.exec("update sklkarta set mnoz = 0 where id = " + id);
            report << service::DataMaintenance::reportLine(cislo, nazev, core::Quantity::fromDouble(mnoz), "revize", core::Quantity());
        }
    }
    stepsMs += double(t.nsecsElapsed()) / 1e6;
    return report;
}

double timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv, [](int runs) {
        const StoreScale scale;
        TestDatabase a;
        buildStore(a.admin(), scale);
        schema::ensureIndexes(a.admin());
        a.exec("update sklkarta k left join (select cislpoloz, " + kBalance +
               " as stav from vse group by cislpoloz) s on s.cislpoloz = k.cislokarty set k.mnoz = ifnull(s.stav, 0)");
        spoil(a.admin());
        // The same data for the set-based command.
        TestDatabase b(false);
        for (const QString& table : a.scalar("select group_concat(table_name) from information_schema.tables where "
                                             "table_schema = database() and table_type = 'BASE TABLE'")
                                        .split(',')) {
            a.exec(QString("create table `%1`.`%2` like `%2`").arg(b.name(), table));
            a.exec(QString("insert into `%1`.`%2` select * from `%2`").arg(b.name(), table));
        }
        note(QString("%1 cards, %2 movements, %3 cards with a wrong balance")
                 .arg(a.scalar("select count(*) from sklkarta"), a.scalar("select count(*) from vse"),
                      a.scalar("select count(*) from sklkarta where id % 100 = 0")));

        QStringList perCard, setBased;
        double perCardSteps = 0;
        const double perCardMs = timed([&] { perCard = cardByCard(a.admin(), perCardSteps); });
        StartedSession st(b, "BENCH");
        StepClock clock;
        service::DataMaintenance m(st.s(), st.prompter, clock);
        const double setBasedMs = timed([&] { setBased = m.udrzba(); });
        const double setBasedSteps = clock.namesAndBalances();
        if (perCard != setBased) throw std::runtime_error("the two checks reported differently");
        for (const char* table : {"sklkarta", "vse", "cenik"}) {
            const auto sums = a.admin().query(QString("checksum table `%1`.`%3`, `%2`.`%3`").arg(a.name(), b.name(), table));
            if (sums.textAt(0, 1) != sums.textAt(1, 1))
                throw std::runtime_error(std::string("the two checks left different ") + table);
        }
        note(QString("report: %1 lines, identical; sklkarta, vse and cenik identical").arg(setBased.size()));
        note(QString("card names and balances: card by card %1 ms, set-based %2 ms, %3 times faster (target >= 10: %4)")
                 .arg(perCardSteps, 0, 'f', 0)
                 .arg(setBasedSteps, 0, 'f', 0)
                 .arg(perCardSteps / setBasedSteps, 0, 'f', 1)
                 .arg(perCardSteps / setBasedSteps >= 10 ? "met" : "MISSED"));
        note(QString("whole first check with the two movement statements: card by card %1 ms, set-based %2 ms")
                 .arg(perCardMs, 0, 'f', 0)
                 .arg(setBasedMs, 0, 'f', 0));

        // The one read of the movements both ways pay, along the card index and over the whole table.
        for (const char* hint : {"", " ignore index (cislpoloz)"})
            note(QString("  the sums%1: %2 ms").arg(hint).arg(timed([&] {
                     b.admin().query("select cislpoloz, " + kBalance + " as stav from vse" + hint + " group by cislpoloz");
                 }), 0, 'f', 0));
        Floor floor(b.params());
        service::MaintenanceDisplay none;
        service::DataMaintenance again(st.s(), st.prompter, none);
        print(compare(floor, {"Údržba datových souborů (whole command, 1 % of the cards wrong)",
                              [&]() -> db::Connection& { return st.s().conn(); }, [&] { again.udrzba(); },
                              [&] { spoil(b.admin()); }, 0, runs}));

        QTemporaryDir dir;
        print("Záloha dat (mysqldump and the archive)", measure(std::min(runs, 3), [&] {
                  if (!service::Backup(b.params(), dir.path()).zaloha(dir.path()).ok)
                      throw std::runtime_error("the backup failed");
              }));
    }, 3);
}
