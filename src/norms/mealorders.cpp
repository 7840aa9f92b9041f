#include "norms/mealorders.h"

#include "norms/mealsource.h"
#include "app/session.h"
#include "core/dbase.h"
#include "db/connection.h"
#include "db/sqltext.h"

#include <QDir>

#include <type_traits>
#include <unordered_set>

namespace norms {

namespace {

const QString kLunch = QStringLiteral("oběd");

// The meal-ordering program's dBase files in the folder of the date's school year. The selects it
// would run become filters here; numbers compare as numbers whether a field is N or C.
class DbfMealOrders : public MealOrders {
public:
    explicit DbfMealOrders(core::Environment env) : env_(std::move(env)) {}

    MealList meals(const QDate& date) override {
        return guarded([&] {
            const core::DbfTable t = open(date, "jidlo.dbf");
            const int id = t.requireField("id"), mesic = t.requireField("mesic"), rok = t.requireField("rok"),
                      jidlo = t.requireField("jidlo");
            // Orders of the second meal in the month mean the program serves three meals a day.
            double sum = 0;
            for (int r = 0; r < t.recordCount(); ++r)
                if (!t.isDeleted(r) && is(t, r, mesic, date.month()) && is(t, r, rok, date.year()) &&
                    is(t, r, jidlo, 2))
                    sum += t.number(r, id).value_or(0);
            MealList m;
            m.meals = sum > 0 ? QStringList{"přesnídávka", kLunch, "svačina"} : QStringList{kLunch};
            m.selected = 0;
            return m;
        });
    }

    int countPortions(const QDate& date, int meal, int pupilGroup) override {
        if (meal <= 0) return 0;
        return guarded([&] {
            const core::DbfTable orders = open(date, "jidlo.dbf");
            const core::DbfTable pupils = open(date, "zaci.dbf");
            const int pid = pupils.requireField("ID"), skupina = pupils.requireField("skupina");
            std::unordered_set<double> diners;
            for (int r = 0; r < pupils.recordCount(); ++r)
                if (!pupils.isDeleted(r) && is(pupils, r, skupina, pupilGroup))
                    if (const auto v = pupils.number(r, pid)) diners.insert(*v);

            const int id = orders.requireField("id"), mesic = orders.requireField("mesic"),
                      rok = orders.requireField("rok"), zrusen = orders.requireField("zrusen"),
                      jidlo = orders.requireField("jidlo"),
                      day = orders.requireField(QString("den%1").arg(date.day()));
            int count = 0;
            for (int r = 0; r < orders.recordCount(); ++r) {
                if (orders.isDeleted(r) || !orders.isBlank(r, zrusen) || !orders.isBlank(r, day)) continue;
                if (!is(orders, r, mesic, date.month()) || !is(orders, r, rok, date.year()) ||
                    !is(orders, r, jidlo, meal))
                    continue;
                const auto v = orders.number(r, id);
                if (v && diners.count(*v)) ++count;
            }
            return count;
        });
    }

private:
    static bool is(const core::DbfTable& t, int row, int field, int value) {
        const auto v = t.number(row, field);
        return v && *v == value;
    }

    core::DbfTable open(const QDate& date, const QString& name) const {
        const QString folder = mealOrdersFolder(env_, date);
        const QString path = core::findFileNoCase(folder, name);
        if (path.isEmpty())
            throw MealOrdersError(
                QString("chybí soubor %1").arg(QDir::toNativeSeparators(folder + "/" + name)).toStdString());
        return core::DbfTable::read(path);
    }

    template <typename F> static std::invoke_result_t<F> guarded(F f) {
        try {
            return f();
        } catch (const core::DbfError& e) {
            throw MealOrdersError(e.what());
        }
    }

    core::Environment env_;
};

// The meal-ordering program's own database on the program's server, reached with the account
// that ident names; a connection of its own for each read.
class SqlMealOrders : public MealOrders {
public:
    explicit SqlMealOrders(app::Session& s) : s_(s) {}

    MealList meals(const QDate&) override {
        return withConnection([&](db::Connection& c) {
            MealList m;
            for (const Meal& meal : mealsOfDay(c))
                m.meals << meal.name;
            m.selected = -1;
            return m;
        });
    }

    int countPortions(const QDate& date, int meal, int pupilGroup) override {
        if (meal <= 0) return 0;
        return withConnection([&](db::Connection& c) {
            QString srok;
            const QVector<Meal> list = mealsOfDay(c, &srok);
            // The list leaves out empty names, so a position is not always the meal's number.
            if (meal > list.size()) return 0;
            // Numbers without quotes: they compare as numbers whatever type the columns have.
            const auto rs = c.query(
                QString("select count(*) as pocet from jidlo\n"
                        "where mesic = %1 and rok = %2 and ifnull(zrusen, \"\") = \"\" and jidlo = %3\n"
                        "and ifnull(den%4, \"\") = \"\"\n"
                        "and id in (select ID from zaci where skupina = %5 and srok = %6)")
                    .arg(sql::num(date.month()), sql::num(date.year()), sql::num(list[meal - 1].number),
                         QString::number(date.day()), sql::num(pupilGroup), sql::q(srok)));
            return int(rs.integer(0, "pocet"));
        });
    }

private:
    struct Meal {
        QString name;
        int number; // jidlo of the orders
    };

    // The meals of the latest school year in dni: jidlo1 and every other one that has a name.
    static QVector<Meal> mealsOfDay(db::Connection& c, QString* srok = nullptr) {
        const auto rs = c.query("select srok, jidlo1, jidlo2, jidlo3, jidlo4, jidlo5, jidlo6 from dni order "
                                "by srok desc limit 1");
        if (rs.isEmpty())
            throw MealOrdersError("v databázi objednávek chybí jídla dne (tabulka dni je prázdná)");
        if (srok) *srok = rs.textAt(0, 0);
        QVector<Meal> meals{{rs.textAt(0, 1), 1}};
        for (int n = 2; n <= 6; ++n)
            if (!rs.textAt(0, n).trimmed().isEmpty()) meals.push_back({rs.textAt(0, n), n});
        return meals;
    }

    template <typename F> std::invoke_result_t<F, db::Connection&> withConnection(F f) {
        const MealDatabase m = mealDatabase(s_);
        if (m.name.isEmpty()) throw MealOrdersError("v tabulce ident není zadána databáze objednávek");
        db::ConnectionParams p = s_.conn().params();
        p.user = m.user;
        p.password = m.password;
        p.database = m.name;
        db::Connection c;
        // Its statements go into the program's statement trace with the main connection's.
        const db::StatementTrace& main = s_.conn().trace();
        c.trace().setFile(main.file());
        c.trace().setActive(main.active());
        c.trace().observer = main.observer;
        try {
            c.open(p);
            return f(c);
        } catch (const db::Error& e) {
            throw MealOrdersError(e.what());
        }
    }

    app::Session& s_;
};

} // namespace

std::unique_ptr<MealOrders> openMealOrders(app::Session& s) {
    if (s.zdrojPoctu == "sql") return std::make_unique<SqlMealOrders>(s);
    if (s.zdrojPoctu == "dbf") return std::make_unique<DbfMealOrders>(s.env);
    return nullptr;
}

} // namespace norms
