// Counting one diner group's portions for a day from the meal-ordering program: 30,000 orders
// (1,000 diners in ten groups, three meals, September to June) in its "jidlo.dbf" and the same
// orders in its database. The files are compared with reading their bytes, the database with
// the same statements replayed by a bare client.
#include "benchsupport.h"

#include "norms/mealsource.h"
#include "db/sqltext.h"
#include "norms/mealorders.h"
#include "support/mealorders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace bench;
using testing_support::MealOrdersData;
using testing_support::MealOrdersDatabase;
using testing_support::StartedSession;

namespace {

// The school year's size: 1,000 diners × 3 meals × 10 months gives the 30,000 orders, and `1 + id
// % kGroups` spreads the diners over groups 1 to 10.
constexpr int kDiners = 1000, kGroups = 10, kMeals = 3;
// The counted day falls inside the generated months, so its orders exist in both the files and the
// database.
const QDate kDay(2014, 10, 7);
// Group 3 holds the diners with `id % 10 == 2`, that is ids 2, 12, …, 992: 100 diners.
constexpr int kGroup = 3, kMeal = 2;

// Builds the diners and one order per diner, meal and month; the files and the database are both
// filled from this one object.
MealOrdersData schoolYearOfOrders() {
    MealOrdersData d;
    for (int id = 1; id <= kDiners; ++id)
        d.diners.push_back({id, 1 + id % kGroups, false, false, QString("strávník %1").arg(id)});
    int n = 0;
    for (int month = 0; month < 10; ++month) {
        // Maps month 0..9 to months 9, 10, 11, 12, 1, …, 6. Months from 9 on fall in 2014 and the
        // rest in 2015. For example, month 4 gives `(12) % 12 + 1 = 1` in 2015.
        const int mesic = (8 + month) % 12 + 1, rok = mesic >= 9 ? 2014 : 2015;
        for (int id = 1; id <= kDiners; ++id)
            for (int meal = 1; meal <= kMeals; ++meal) {
                // `n` counts across all months, diners and meals, so every 17th order built gets
                // "Z" in that field and the others get an empty string.
                MealOrdersData::Order o{id, mesic, rok, meal, ++n % 17 == 0 ? "Z" : "", {}, false};
                // A day is marked when `(id + day + meal) % 7 == 0`, about four or five days per
                // order. All 31 day slots are tested in every month. On the counted day (day 7,
                // meal 2), the group-3 diners marked are those with `id % 7 == 5`: ids 12, 82, …,
                // 992.
                for (int day = 1; day <= 31; ++day)
                    if ((id + day + meal) % 7 == 0) o.marks[day] = "X";
                d.orders.push_back(o);
            }
    }
    return d;
}

} // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv, [](int runs) {
        const MealOrdersData data = schoolYearOfOrders();
        TestDatabase db;
        StartedSession st(db, "BENCH", false);
        // Over TCP on loopback, as a workstation reaches its server.
        auto p = db.params();
        p.socket.clear();
        app::DataModuleStartup(st.s()).run(p);
        app::Session& s = st.s();

        // The files.
        QTemporaryDir dir;
        const QString folder = dir.filePath("obedar/data20142015");
        data.writeDbf(folder);
        s.env.programDir = dir.filePath("program");
        QDir().mkpath(s.env.programDir);
        // The file source is chosen by hand here, while the database part below has
        // `mealCountSource` choose it.
        s.zdrojPoctu = "dbf";
        note(QString("%1 orders of %2 diners; JIDLO.DBF %3 bytes")
                 .arg(data.orders.size())
                 .arg(data.diners.size())
                 .arg(QFileInfo(folder + "/JIDLO.DBF").size()));
        {
            // Opened once, so each run times only `countPortions`.
            auto reader = norms::openMealOrders(s);
            int count = 0;
            std::vector<double> program, floorMs;
            qint64 bytes = 0;
            // Each run times the program first, then the floor: both files read whole. `bytes` is
            // reset so the note reports one run's reading.
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                count = reader->countPortions(kDay, kMeal, kGroup);
                // Nanoseconds to milliseconds, e.g. 2,500,000 ns → 2.5 ms.
                program.push_back(t.nsecsElapsed() / 1e6);
                t.start();
                bytes = 0;
                for (const char* name : {"/JIDLO.DBF", "/zaci.dbf"}) {
                    QFile f(folder + name);
                    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the files");
                    bytes += f.readAll().size();
                }
                floorMs.push_back(t.nsecsElapsed() / 1e6);
            }
            note(QString("files: group %1 ordered %2 portions of meal %3 on %4 (floor: reading %5 bytes)")
                     .arg(kGroup)
                     .arg(count)
                     .arg(kMeal)
                     .arg(kDay.toString(Qt::ISODate))
                     .arg(bytes));
            Comparison c;
            c.name = "count portions from jidlo.dbf";
            c.program = summarize(program);
            c.floor = summarize(floorMs);
            // Program median over floor median, e.g. 6 ms / 2 ms = 3; a zero floor median gives 0
            // instead of dividing by zero.
            c.ratio = c.floor.median > 0 ? c.program.median / c.floor.median : 0;
            print(c);
            print("count portions from jidlo.dbf", c.program, 200);
        }

        // The database.
        MealOrdersDatabase mdb(db.admin());
        // Loads the same diners and orders as the files, so both sources count the same data.
        mdb.fill(data);
        // The old rows are deleted first, so `ident` holds only the new row naming the meal
        // database and its credentials.
        db.exec("delete from ident");
        db.exec(QString("insert into ident (ico, obedar_databaze, obedar_user, obedar_pass) values (\"1\", "
                        "%1, %2, %3)")
                    .arg(sql::q(mdb.name()), sql::q(mdb.user()), sql::q(mdb.password())));
        s.zdrojPoctu = norms::mealCountSource(s, QDate::currentDate());
        // Stops the benchmark instead of timing a source other than the database.
        if (s.zdrojPoctu != "sql") throw std::runtime_error("the meal-ordering database was not chosen");
        auto reader = norms::openMealOrders(s);
        int count = 0;
        // The program's TCP parameters with the meal database's name, user and password.
        auto meal = p;
        meal.user = mdb.user();
        meal.password = mdb.password();
        meal.database = mdb.name();
        // The ident row is read on the program's connection, the orders on one of their own.
        Floor floor(p);
        Operation op;
        op.name = "count portions from the meal-ordering database";
        op.traced = [&]() -> db::Connection& { return s.conn(); };
        op.program = [&] { count = reader->countPortions(kDay, kMeal, kGroup); };
        // Before each floor replay: a connect as the program's user on its own parameters. After
        // it, the meal database's parameters are used for the orders.
        op.prepareFloor = [&] {
            floor.setParams(p);
            floor.replay({"connect " + p.user.toUtf8()});
            floor.setParams(meal);
        };
        op.pairs = runs;
        // `count` keeps the result of the last program run.
        const Comparison c = compare(floor, op);
        note(QString("database: group %1 ordered %2 portions").arg(kGroup).arg(count));
        print(c);
        print("count portions from the meal-ordering database", c.program, 200);
    });
}
